#pragma once

#include <functional>

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// Opens everything scripts see after the standard libraries and the toluafix
// tables, in the one order the registrations rely on: the binding modules
// (later ones add to and replace functions in the class tables of earlier
// ones), the native-call bridge, the global functions `print` (as `print`)
// and CCLuaLoadChunksFromZIP, the memory snapshot, the extension modules, the
// preloaded modules and, last, the script module loader at package.loaders[2]
// (only for a state that a CCLuaStack owns). afterStep, when given, hears the
// name of each step as it completes.
void openLuaEnvironment(lua_State* L, lua_CFunction print,
                        const std::function<void(const char* step)>& afterStep = nullptr);

}  // namespace cocos2d
