#include "scripting/lua/tolua/tolua_fix.h"

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "scripting/lua/tolua/tolua_additions.h"

namespace {

const char kRefidPtr[] = "toluafix_refid_ptr_mapping";
const char kRefidType[] = "toluafix_refid_type_mapping";
const char kRefidFunction[] = "toluafix_refid_function_mapping";

// Written only while the Lua stack opens; main thread.
std::unordered_map<uint32_t, std::string>& typeMap() {
  static std::unordered_map<uint32_t, std::string> map;
  return map;
}

int handlerCounter = 0;

void pushRegistryTable(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void newRegistryTable(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_newtable(L);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

extern "C" {

void toluafix_open(lua_State* L) {
  newRegistryTable(L, kRefidPtr);
  newRegistryTable(L, kRefidType);
  newRegistryTable(L, kRefidFunction);
}

void toluafix_add_type_mapping(uint32_t typeHash, const char* type) {
  if (type == nullptr) return;
  typeMap().emplace(typeHash, type);
}

int toluafix_push_ccobject(lua_State* L, int uid, int* p_refid, void* object, const char* type) {
  if (object == nullptr || p_refid == nullptr) {
    lua_pushnil(L);
    return -1;
  }
  auto* ccobject = static_cast<cocos2d::CCObject*>(object);
  const auto found = typeMap().find(cocos2d::ccHashTypeName(typeid(*ccobject)));
  if (found != typeMap().end()) type = found->second.c_str();
  return toluafix_push_ccobject_as(L, uid, p_refid, object, type);
}

int toluafix_push_ccobject_as(lua_State* L, int uid, int* p_refid, void* object, const char* type) {
  if (object == nullptr || p_refid == nullptr) {
    lua_pushnil(L);
    return -1;
  }

  // An id from an earlier Lua state (the engine was replaced) registers again.
  bool registered = false;
  if (*p_refid != 0) {
    pushRegistryTable(L, kRefidPtr);
    lua_rawgeti(L, -1, *p_refid);
    registered = lua_touserdata(L, -1) == object;
    lua_pop(L, 2);
  }
  if (!registered) {
    *p_refid = uid;
    pushRegistryTable(L, kRefidPtr);
    lua_pushinteger(L, uid);
    lua_pushlightuserdata(L, object);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, kRefidType);
    lua_pushinteger(L, uid);
    lua_pushstring(L, type);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  tolua_pushusertype_rooted(L, object, type);
  return 0;
}

int toluafix_remove_ccobject(lua_State* L, int refid) {
  if (refid == 0) return -1;
  const int top = lua_gettop(L);

  pushRegistryTable(L, kRefidPtr);
  lua_pushinteger(L, refid);
  lua_rawget(L, -2);
  void* ptr = lua_touserdata(L, -1);
  lua_pop(L, 1);
  if (ptr == nullptr) {
    lua_settop(L, top);
    return -2;
  }
  lua_pushinteger(L, refid);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  pushRegistryTable(L, kRefidType);
  lua_pushinteger(L, refid);
  lua_rawget(L, -2);
  if (!lua_isstring(L, -1)) {
    cocos2d::CCLog("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p", refid, ptr);
    lua_settop(L, top);
    return -1;
  }
  const std::string type = lua_tostring(L, -1);
  lua_pop(L, 1);
  lua_pushinteger(L, refid);
  lua_pushnil(L);
  lua_rawset(L, -3);
  lua_pop(L, 1);

  luaL_getmetatable(L, type.c_str());
  lua_pushstring(L, "tolua_ubox");
  if (lua_istable(L, -2)) {
    lua_rawget(L, -2);
  } else {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    pushRegistryTable(L, "tolua_ubox");
  }
  const int ubox = lua_gettop(L);

  tolua_value_root_remove(L, ptr);

  if (lua_istable(L, ubox)) {
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);
  } else {
    lua_pushnil(L);
  }
  if (!lua_isuserdata(L, -1) || lua_islightuserdata(L, -1)) {
    cocos2d::CCLog("[LUA ERROR] remove CCObject with NULL ubox, refid: %d, ptr: %p, type: %s", refid, ptr,
                   type.c_str());
    lua_settop(L, top);
    return -3;
  }
  // Drops any peer table a script attached.
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  lua_setfenv(L, -2);

  void** box = static_cast<void**>(lua_touserdata(L, -1));
  if (box == nullptr || *box == nullptr) {
    cocos2d::CCLog("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s", refid, ptr,
                   type.c_str());
    lua_settop(L, top);
    return -1;
  }
  *box = nullptr;
  lua_pushlightuserdata(L, ptr);
  lua_pushnil(L);
  lua_rawset(L, ubox);
  lua_settop(L, top);
  return 0;
}

int toluafix_store_function(lua_State* L, int lo, int def) {
  (void)def;
  if (!lua_isfunction(L, lo)) return 0;
  const int absolute = lo < 0 && lo > LUA_REGISTRYINDEX ? lua_gettop(L) + lo + 1 : lo;
  const int handler = ++handlerCounter;
  pushRegistryTable(L, kRefidFunction);
  lua_pushinteger(L, handler);
  lua_pushvalue(L, absolute);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return handler;
}

void toluafix_get_function(lua_State* L, int handler) {
  pushRegistryTable(L, kRefidFunction);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  lua_pushinteger(L, handler);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

void toluafix_remove_function(lua_State* L, int handler) {
  pushRegistryTable(L, kRefidFunction);
  if (lua_istable(L, -1)) {
    lua_pushinteger(L, handler);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

int toluafix_check_function(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
  (void)type;
  (void)def;
  if (lua_gettop(L) >= std::abs(lo) && lua_isfunction(L, lo)) return 1;
  err->index = lo;
  err->array = 0;
  err->type = "[not function]";
  return 0;
}

int toluafix_check_table(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
  (void)type;
  return tolua_istable(L, lo, def, err);
}

int toluafix_return_index(lua_State* L, int lo, int def) {
  (void)L;
  (void)def;
  return lo;
}

}  // extern "C"
