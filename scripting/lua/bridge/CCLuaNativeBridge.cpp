#include "scripting/lua/bridge/CCLuaNativeBridge.h"

extern "C" {
#include <lauxlib.h>
}

#include "cocos2dx/script/ScriptIds.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaStack.h"

namespace cocos2d {

namespace {

const char kIdTable[] = "lua_bridge_function_id";
const char kRetainTable[] = "lua_bridge_function_id_retain";
const char kStateGuard[] = "lua_bridge_state_guard";

lua_State* bridgeState = nullptr;
int lastFunctionId = 0;

// Collected when its state closes: the id functions must not reach a closed state.
int forgetClosingState(lua_State* L) {
  if (bridgeState == L) bridgeState = nullptr;
  return 0;
}

// Pushes the registry table of that name, creating it when asked; false (and
// nothing pushed) when it is absent and not to be created.
bool pushRegistryTable(lua_State* L, const char* name, bool create) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  if (!create) return false;
  lua_newtable(L);
  lua_pushstring(L, name);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return true;
}

// With the id table at `table`, pushes the key whose value is id; false
// (nothing pushed) when there is none.
bool pushFunctionWithId(lua_State* L, int table, int id) {
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    const bool match = lua_type(L, -1) == LUA_TNUMBER && lua_tointeger(L, -1) == id;
    lua_pop(L, 1);
    if (match) return true;
  }
  return false;
}

// The count of retains left after one is let go; the function is forgotten at 0.
int releaseFunctionById(lua_State* L, int functionId) {
  const int top = lua_gettop(L);
  if (!pushRegistryTable(L, kIdTable, false)) return 0;
  const int ids = lua_gettop(L);
  if (!pushRegistryTable(L, kRetainTable, false)) {
    lua_settop(L, top);
    return 0;
  }
  const int counts = lua_gettop(L);

  lua_rawgeti(L, counts, functionId);
  if (!lua_isnumber(L, -1)) {
    lua_settop(L, top);
    return 0;
  }
  const int count = static_cast<int>(lua_tointeger(L, -1)) - 1;
  lua_pop(L, 1);
  if (count > 0) {
    lua_pushinteger(L, count);
    lua_rawseti(L, counts, functionId);
    lua_settop(L, top);
    return count;
  }
  lua_pushnil(L);
  lua_rawseti(L, counts, functionId);
  if (pushFunctionWithId(L, ids, functionId)) {
    lua_pushnil(L);
    lua_rawset(L, ids);
  }
  lua_settop(L, top);
  return 0;
}

}  // namespace

CCLuaStack* CCLuaNativeBridge::getStack() {
  return bridgeState != nullptr ? CCLuaStack::stackForState(bridgeState) : nullptr;
}

void CCLuaNativeBridge::setLuaState(lua_State* L) {
  bridgeState = L;
  if (L == nullptr) return;
  lua_pushstring(L, kStateGuard);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool guarded = !lua_isnil(L, -1);
  lua_pop(L, 1);
  // One guard per state: a replaced guard would forget the state when collected.
  if (guarded) return;
  lua_pushstring(L, kStateGuard);
  lua_newuserdata(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, forgetClosingState);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

lua_State* CCLuaNativeBridge::getLuaState() { return bridgeState; }

void CCLuaNativeBridge::startFunctionIdsAfter(int last) { lastFunctionId = last; }

int CCLuaNativeBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn) {
  if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) functionIndex = lua_gettop(L) + functionIndex + 1;
  if (!lua_isfunction(L, functionIndex)) return 0;
  const int top = lua_gettop(L);
  pushRegistryTable(L, kIdTable, true);
  const int ids = lua_gettop(L);
  pushRegistryTable(L, kRetainTable, true);
  const int counts = lua_gettop(L);

  lua_pushvalue(L, functionIndex);
  lua_rawget(L, ids);
  int id = 0;
  if (lua_isnumber(L, -1)) {
    id = static_cast<int>(lua_tointeger(L, -1));
  } else {
    // Past INT_MAX the count starts again from 1, over the ids still retained.
    id = nextFreeScriptId(lastFunctionId, [L, counts](int candidate) {
      lua_rawgeti(L, counts, candidate);
      const bool retained = !lua_isnil(L, -1);
      lua_pop(L, 1);
      return retained;
    });
    lua_pushvalue(L, functionIndex);
    lua_pushinteger(L, id);
    lua_rawset(L, ids);
  }
  lua_pop(L, 1);

  lua_rawgeti(L, counts, id);
  const int count = static_cast<int>(lua_tointeger(L, -1)) + 1;
  lua_pop(L, 1);
  lua_pushinteger(L, count);
  lua_rawseti(L, counts, id);
  if (retainCountReturn != nullptr) *retainCountReturn = count;
  lua_settop(L, top);
  return id;
}

// Native code calls these two from anywhere: each runs inside the engine's
// protected call.
int CCLuaNativeBridge::pushLuaFunctionById(int functionId) {
  lua_State* L = bridgeState;
  if (L == nullptr) return 0;
  bool found = false;
  // The id table and the function come back, or two nils when there is none.
  luaEngineCall(L, 0, 2, [functionId, &found](lua_State* S) {
    if (pushRegistryTable(S, kIdTable, false)) found = pushFunctionWithId(S, 1, functionId);
    if (!found) lua_settop(S, 0);
  });
  if (found) return -1;
  lua_pop(L, 2);
  return 0;
}

int CCLuaNativeBridge::releaseLuaFunctionById(int functionId) {
  lua_State* L = bridgeState;
  if (L == nullptr) return 0;
  int count = 0;
  luaEngineCall(L, 0, 0, [functionId, &count](lua_State* S) { count = releaseFunctionById(S, functionId); });
  return count;
}

}  // namespace cocos2d
