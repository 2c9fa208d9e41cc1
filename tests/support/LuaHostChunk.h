#pragma once

// Lua text run as the script host runs a chunk.

#include <string>

#include "scripting/lua/bindings/LuaBindingSupport.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {

// luaL_dostring through the host's protected call, which lets go of what
// bound calls that raised an error still hold; name, when given, names the
// chunk in messages (else the text does, as luaL_dostring has it).
inline int runAsHost(lua_State* L, const std::string& code, const char* name = nullptr) {
  const int loaded =
      name != nullptr ? luaL_loadbuffer(L, code.data(), code.size(), name) : luaL_loadstring(L, code.c_str());
  return loaded != 0 ? loaded : luaProtectedCall(L, 0, LUA_MULTRET, 0);
}

}  // namespace cocos2d::testing
