/*
 * Fills package.preload with C openers and with compiled chunks of embedded Lua text, so that
 * require finds them without searching the disk. The Lua modules are compiled here but not run. A
 * missing table or a module that does not compile is logged, and the stack returns to its entry
 * height either way.
 */
#include "scripting/lua/modules/LuaPreloadedModules.h"

#include <string>

extern "C" {
#include <lauxlib.h>

// Debian's headers for these pull in private headers of their sources.
int luaopen_cjson(lua_State* L);
int luaopen_zlib(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_lfs(lua_State* L);
}

#include "cocos2dx/base/CCLog.h"
#include "scripting/lua/modules/LuaSocketModuleTexts.h"
#include "scripting/lua/modules/lpack.h"
#include "scripting/lua/modules/lsqlite3.h"

namespace cocos2d {

void registerPreloadedLuaModules(lua_State* L) {
  const int top = lua_gettop(L);
  lua_getglobal(L, "package");
  if (!lua_istable(L, -1)) {
    CCLog("registerPreloadedLuaModules: no package library; modules not preloaded");
    lua_settop(L, top);
    return;
  }
  lua_getfield(L, -1, "preload");
  if (!lua_istable(L, -1)) {
    CCLog("registerPreloadedLuaModules: no package.preload; modules not preloaded");
    lua_settop(L, top);
    return;
  }
  // An absolute index stays right while values are pushed and popped above it.
  const int preload = lua_gettop(L);

  const struct {
    const char* name;
    lua_CFunction open;
  } libraries[] = {
      {"cjson", luaopen_cjson},         {"zlib", luaopen_zlib},
      {"pack", luaopen_pack},           {"socket.core", luaopen_socket_core},
      {"mime.core", luaopen_mime_core}, {"lfs", luaopen_lfs},
      {"lsqlite3", luaopen_lsqlite3},
  };
  for (const auto& library : libraries) {
    lua_pushcfunction(L, library.open);
    lua_setfield(L, preload, library.name);
  }

  size_t count = 0;
  const LuaModuleText* modules = luaSocketModuleTexts(&count);
  for (size_t i = 0; i < count; ++i) {
    // Turns the slash form into the name scripts require: socket/http becomes socket.http. The
    // chunk keeps the slash form for its error messages.
    std::string name = modules[i].chunkName;
    for (char& c : name)
      if (c == '/') c = '.';
    // A failed load leaves a message where the function would be; it is popped and the remaining
    // modules still load.
    if (luaL_loadbuffer(L, modules[i].text, modules[i].length, modules[i].chunkName) != 0) {
      CCLog("registerPreloadedLuaModules: %s does not load: %s", name.c_str(), lua_tostring(L, -1));
      lua_pop(L, 1);
      continue;
    }
    lua_setfield(L, preload, name.c_str());
  }
  lua_settop(L, top);
}

}  // namespace cocos2d
