#include "scripting/lua/bindings/LuaBindingSupport.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d {

void luaPushEngineObject(lua_State* L, CCObject* object, const char* type) {
  if (object == nullptr) {
    lua_pushnil(L);
    return;
  }
  const int top = lua_gettop(L);
  toluafix_push_ccobject(L, static_cast<int>(object->objectId), &object->luaId, object, type);
  // An unregistered type name pushes nothing; a bound function counts on one value.
  if (lua_gettop(L) == top) lua_pushnil(L);
}

void LuaExceptionText::copy(const char* what) {
  if (what == nullptr) what = "";
  const std::size_t length = std::min(std::strlen(what), sizeof text - 1);
  std::memcpy(text, what, length);
  text[length] = '\0';
}

int luaRaiseException(lua_State* L, const LuaExceptionText& exception) {
  luaL_where(L, 1);
  lua_pushstring(L, exception.text);
  lua_concat(L, 2);
  return lua_error(L);
}

void* luaValueArgument(lua_State* L, int index) {
  void* value = tolua_tousertype(L, index, nullptr);
  if (value == nullptr) luaL_error(L, "deleted value in argument #%d", index);
  return value;
}

namespace {

void clearEntry(lua_State* L, int table, void* key) {
  if (!lua_istable(L, table)) return;
  lua_pushlightuserdata(L, key);
  lua_pushnil(L);
  lua_rawset(L, table);
}

}  // namespace

void luaForgetDeletedValue(lua_State* L, int index) {
  if (!lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return;
  const int top = lua_gettop(L);
  const int userdata = index < 0 && index > LUA_REGISTRYINDEX ? top + index + 1 : index;
  auto** box = static_cast<void**>(lua_touserdata(L, userdata));
  if (box == nullptr || *box == nullptr) return;
  void* freed = *box;
  *box = nullptr;

  // The one-userdata-per-address table: the class's own, else the registry's.
  if (lua_getmetatable(L, userdata)) {
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, -2);
    clearEntry(L, lua_gettop(L), freed);
  }
  lua_pushstring(L, "tolua_ubox");
  lua_rawget(L, LUA_REGISTRYINDEX);
  clearEntry(L, lua_gettop(L), freed);
  lua_pushstring(L, "tolua_gc");
  lua_rawget(L, LUA_REGISTRYINDEX);
  clearEntry(L, lua_gettop(L), freed);
  lua_settop(L, top);
}

}  // namespace cocos2d
