#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// Registers the core module into the global table of L: every class table,
// the bound functions of the classes whose engine side is bound, the global
// functions and constants, and tolua.resetcfunction. Returns 1 and leaves the
// stack as it found it. Called once per state, before any other binding module.
int registerCoreLuaBindings(lua_State* L);

// Declares the module's user types and enters each engine type's name hash
// into the type-name map, so that pushed objects are typed by their dynamic class.
void registerCoreLuaTypes(lua_State* L);

}  // namespace cocos2d
