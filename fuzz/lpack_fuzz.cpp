// Bytes from outside (files, sockets) read by string.unpack: the first byte is
// the template's length, then the template, then the data.
#include <cstddef>
#include <cstdint>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "scripting/lua/modules/lpack.h"

namespace {

lua_State* sharedState() {
  static lua_State* L = [] {
    lua_State* made = luaL_newstate();
    luaL_openlibs(made);
    luaopen_pack(made);
    lua_settop(made, 0);
    return made;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t templateLength = data[0] % 32;
  if (size - 1 < templateLength) return 0;
  lua_State* L = sharedState();
  lua_getglobal(L, "string");
  lua_getfield(L, -1, "unpack");
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 1 + templateLength), size - 1 - templateLength);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 1), templateLength);
  lua_pcall(L, 2, LUA_MULTRET, 0);
  lua_settop(L, 0);
  return 0;
}
