#include "scripting/lua/tolua/tolua_fix.h"

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/script/ScriptIds.h"
#include "scripting/lua/tolua/tolua_additions.h"

namespace {

const char kRefidPtr[] = "toluafix_refid_ptr_mapping";
const char kRefidType[] = "toluafix_refid_type_mapping";
const char kRefidFunction[] = "toluafix_refid_function_mapping";

// Written only while the Lua stack opens; main thread.
std::unordered_map<uint32_t, std::string>& typeMap() {
  static auto* map = new std::unordered_map<uint32_t, std::string>();
  return *map;
}

// Counted for the whole run, across states; main thread only.
int lastHandler = 0;

void pushRegistryTable(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

// tolua_value_root_remove, by a look-up that cannot step the collector.
void unroot(lua_State* L, void* ptr) {
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_value_root");
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

// An object's key in the registry tables. Lua's numbers are doubles: past
// 2^53 two ids would round to one key, so such an id is keyed by a light
// userdata holding its 64 bits, which, like a number, allocates nothing: the
// look-ups around a destruction must not step the collector.
constexpr uint64_t kLastExactId = uint64_t{1} << 53;
static_assert(sizeof(void*) >= sizeof(uint64_t), "an id past 2^53 is keyed by a pointer-sized value");

void pushObjectKey(lua_State* L, uint64_t id) {
  if (id <= kLastExactId) {
    lua_pushnumber(L, static_cast<lua_Number>(id));
  } else {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
  }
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

int toluafix_push_ccobject(lua_State* L, uint64_t uid, uint64_t* p_refid, void* object, const char* type) {
  if (object == nullptr || p_refid == nullptr) {
    lua_pushnil(L);
    return -1;
  }
  auto* ccobject = static_cast<cocos2d::CCObject*>(object);
  const auto found = typeMap().find(cocos2d::ccHashTypeName(typeid(*ccobject)));
  if (found != typeMap().end()) type = found->second.c_str();
  return toluafix_push_ccobject_as(L, uid, p_refid, object, type);
}

int toluafix_push_ccobject_as(lua_State* L, uint64_t uid, uint64_t* p_refid, void* object, const char* type) {
  // An object whose last reference went is being destroyed: scripts see it
  // as null from then on, so it gets no userdata again.
  if (object == nullptr || p_refid == nullptr || static_cast<cocos2d::CCObject*>(object)->retainCount() == 0) {
    lua_pushnil(L);
    return -1;
  }

  // An id from an earlier Lua state (the engine was replaced) registers again.
  bool registered = false;
  if (*p_refid != 0) {
    pushRegistryTable(L, kRefidPtr);
    pushObjectKey(L, *p_refid);
    lua_rawget(L, -2);
    registered = lua_touserdata(L, -1) == object;
    lua_pop(L, 2);
  }
  if (!registered) {
    *p_refid = uid;
    pushRegistryTable(L, kRefidPtr);
    pushObjectKey(L, uid);
    lua_pushlightuserdata(L, object);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, kRefidType);
    pushObjectKey(L, uid);
    lua_pushstring(L, type);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  tolua_pushusertype_rooted(L, object, type);
  return 0;
}

namespace {

// collected: the object's own userdata is being collected, so the ubox has no
// entry for it any more, which is as it should be and not logged.
int removeObject(lua_State* L, uint64_t refid, bool collected) {
  if (refid == 0) return -1;
  const int top = lua_gettop(L);
  // Nothing here steps the collector (tables are read with lua_getfield,
  // entries only cleared): a finalizer that ran now would find the object,
  // whose destruction has begun, still reachable.
  lua_getfield(L, LUA_REGISTRYINDEX, kRefidPtr);
  const int pointers = lua_gettop(L);
  pushObjectKey(L, refid);
  lua_rawget(L, pointers);
  void* ptr = lua_touserdata(L, -1);
  lua_pop(L, 1);
  if (ptr == nullptr) {
    lua_settop(L, top);
    return -2;
  }
  pushObjectKey(L, refid);
  lua_pushnil(L);
  lua_rawset(L, pointers);

  lua_getfield(L, LUA_REGISTRYINDEX, kRefidType);
  const int types = lua_gettop(L);
  pushObjectKey(L, refid);
  lua_rawget(L, types);
  if (lua_type(L, -1) != LUA_TSTRING) {
    cocos2d::CCLog("[LUA ERROR] remove CCObject with NULL type, refid: %llu, ptr: %p",
                   static_cast<unsigned long long>(refid), ptr);
    lua_settop(L, top);
    return -1;
  }
  // Stays on the stack, so the text lives to the end.
  const char* type = lua_tostring(L, -1);
  pushObjectKey(L, refid);
  lua_pushnil(L);
  lua_rawset(L, types);

  // The ubox the class was registered with, as pushes read it, else the registry's.
  lua_getfield(L, LUA_REGISTRYINDEX, type);
  tolua_pushubox(L, -1);
  const int ubox = lua_gettop(L);
  if (lua_istable(L, ubox)) {
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);
  } else {
    lua_pushnil(L);
  }
  if (!lua_isuserdata(L, -1) || lua_islightuserdata(L, -1)) {
    if (!collected)
      cocos2d::CCLog("[LUA ERROR] remove CCObject with NULL ubox, refid: %llu, ptr: %p, type: %s",
                     static_cast<unsigned long long>(refid), ptr, type);
    unroot(L, ptr);
    lua_settop(L, top);
    return -3;
  }
  void** box = static_cast<void**>(lua_touserdata(L, -1));
  if (box == nullptr || *box == nullptr) {
    cocos2d::CCLog("[LUA ERROR] remove CCObject with NULL userdata, refid: %llu, ptr: %p, type: %s",
                   static_cast<unsigned long long>(refid), ptr, type);
    unroot(L, ptr);
    lua_settop(L, top);
    return -1;
  }
  *box = nullptr;
  // Drops any peer table a script attached.
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  lua_setfenv(L, -2);
  lua_pushlightuserdata(L, ptr);
  lua_pushnil(L);
  lua_rawset(L, ubox);
  unroot(L, ptr);
  lua_settop(L, top);
  return 0;
}

}  // namespace

int toluafix_remove_ccobject(lua_State* L, uint64_t refid) { return removeObject(L, refid, false); }

int toluafix_remove_collected_ccobject(lua_State* L, uint64_t refid) { return removeObject(L, refid, true); }

int toluafix_store_function(lua_State* L, int lo, int def) {
  (void)def;
  if (!lua_isfunction(L, lo)) return 0;
  const int absolute = tolua_absindex(L, lo);
  pushRegistryTable(L, kRefidFunction);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  const int functions = lua_gettop(L);
  // Past INT_MAX the count starts again from 1, over the ids still stored.
  const int handler = cocos2d::nextFreeScriptId(lastHandler, [L, functions](int id) {
    lua_rawgeti(L, functions, id);
    const bool stored = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return stored;
  });
  lua_pushvalue(L, absolute);
  lua_rawseti(L, functions, handler);
  lua_pop(L, 1);
  return handler;
}

void toluafix_start_handlers_after(int last) { lastHandler = last; }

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
