#pragma once

// What a binding says of a script's call once per cause: the causes said are
// kept in the Lua state's registry, so each run of a game hears each once.

#include <string>

#include <tolua++.h>

namespace cocos2d {

// True the first time the state is told the cause; the stack is left as it was.
inline bool luaFirstTimeSaid(lua_State* L, const std::string& cause) {
  lua_getfield(L, LUA_REGISTRYINDEX, "varnowe.said");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "varnowe.said");
  }
  lua_pushlstring(L, cause.data(), cause.size());
  lua_rawget(L, -2);
  const bool first = lua_isnil(L, -1);
  lua_pop(L, 1);
  if (first) {
    lua_pushlstring(L, cause.data(), cause.size());
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  return first;
}

}  // namespace cocos2d
