#pragma once

// Places in the scripts, "source:line", as log lines name them.

#include <string>

struct lua_State;

namespace cocos2d {

// The line the innermost Lua function running in L is at, looking into the
// coroutine that a running coroutine.resume (or a coroutine.wrap function)
// runs; "" when no Lua function runs.
std::string luaRunningLine(lua_State* L);

// Where the function at index was written ("main.lua:12", its first line);
// "" for no Lua function. The stack is left as it was.
std::string luaFunctionPlace(lua_State* L, int index);

}  // namespace cocos2d
