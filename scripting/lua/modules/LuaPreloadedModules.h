#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// Fills package.preload with the native extension libraries ("cjson", "zlib",
// "pack", "socket.core", "mime.core", "lfs", "lsqlite3") and LuaSocket's Lua
// modules, so that scripts load them with require. Nothing runs until then.
void registerPreloadedLuaModules(lua_State* L);

}  // namespace cocos2d
