#pragma once

// The values the Lua API reference shows: a Lua expression evaluated in a Lua
// state, written as the reference writes it. lua_api_values fills the
// reference with them at build time and the reference test reads them again
// from its own state, both through this one function.

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace cocos2d {

// A number as Lua's tostring writes it, a string quoted, a boolean as true or
// false, nil for an expression that fails or has no value, and the type name
// for anything else. The stack is left as it was.
inline std::string luaApiValue(lua_State* L, const std::string& expression) {
  static const char* const kFormat =
      "local ok, value = pcall(function(expression)\n"
      "  return assert(loadstring('return ' .. expression))()\n"
      "end, ...)\n"
      "if not ok or value == nil then return 'nil' end\n"
      "if type(value) == 'string' then return string.format('%q', value) end\n"
      "if type(value) == 'number' or type(value) == 'boolean' then return tostring(value) end\n"
      "return type(value)";
  const int top = lua_gettop(L);
  std::string text = "nil";
  if (luaL_loadstring(L, kFormat) == 0) {
    lua_pushlstring(L, expression.data(), expression.size());
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) text = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return text;
}

}  // namespace cocos2d
