#pragma once

extern "C" {
#include <lua.h>
}

namespace cocos2d {

// Sets the global CCLuaStackSnapshot(): a table with, for every table,
// userdata, Lua function, function with upvalues and thread reachable from the
// registry, its address (light userdata) -> a text whose first line says what
// it is and whose other lines name each reference to it, "<referrer> : <link>".
// A diagnostic for hunting leaks in scripts. Must run on the main thread:
// elsewhere it raises "Must require in main thread".
void registerLuaStackSnapshot(lua_State* L);

}  // namespace cocos2d
