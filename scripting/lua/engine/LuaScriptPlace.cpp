#include "scripting/lua/engine/LuaScriptPlace.h"

extern "C" {
#include <lua.h>
}

namespace cocos2d {

namespace {

// Coroutines resumed inside coroutines, looked into at most this deep.
constexpr int kDeepestCoroutine = 16;

std::string placeOf(const lua_Debug& info, int line) {
  return std::string(info.short_src) + ":" + std::to_string(line);
}

// The coroutine a C function running at the level runs: the first argument
// of coroutine.resume, or the one upvalue of a coroutine.wrap function.
// Null for any other function, and for a coroutine that is not running
// (suspended, dead, or stopped by an error), whose lines made no call now.
lua_State* coroutineRunBy(lua_State* L, lua_Debug* info) {
  if (!lua_checkstack(L, 2)) return nullptr;
  lua_State* thread = nullptr;
  if (lua_getlocal(L, info, 1) != nullptr) {
    thread = lua_tothread(L, -1);
    lua_pop(L, 1);
  }
  if (thread == nullptr && lua_getinfo(L, "f", info) != 0) {
    if (lua_iscfunction(L, -1) && lua_getupvalue(L, -1, 1) != nullptr) {
      thread = lua_tothread(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_Debug top;
  if (thread == nullptr || thread == L || lua_status(thread) != 0 || lua_getstack(thread, 0, &top) == 0) return nullptr;
  return thread;
}

std::string runningLine(lua_State* L, int depth) {
  lua_Debug info;
  for (int level = 0; lua_getstack(L, level, &info) != 0; ++level) {
    if (lua_getinfo(L, "Sl", &info) == 0) continue;
    if (info.currentline > 0) return placeOf(info, info.currentline);
    if (depth >= kDeepestCoroutine || info.what == nullptr || info.what[0] != 'C') continue;
    if (lua_State* coroutine = coroutineRunBy(L, &info)) {
      std::string place = runningLine(coroutine, depth + 1);
      if (!place.empty()) return place;
    }
  }
  return std::string();
}

}  // namespace

std::string luaRunningLine(lua_State* L) { return L != nullptr ? runningLine(L, 0) : std::string(); }

std::string luaFunctionPlace(lua_State* L, int index) {
  if (!lua_isfunction(L, index) || lua_iscfunction(L, index) || !lua_checkstack(L, 1)) return std::string();
  lua_pushvalue(L, index);
  lua_Debug info;
  // ">" takes the function off the stack.
  if (lua_getinfo(L, ">S", &info) == 0) return std::string();
  return placeOf(info, info.linedefined);
}

}  // namespace cocos2d
