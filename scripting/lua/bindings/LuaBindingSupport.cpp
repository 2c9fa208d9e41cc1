#include "scripting/lua/bindings/LuaBindingSupport.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/script/ccMistakes.h"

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
  toluafix_push_ccobject(L, object->objectId, &object->luaId, object, type);
  // An unregistered type name pushes nothing; a bound function counts on one value.
  if (lua_gettop(L) == top) lua_pushnil(L);
}

std::vector<CCObject*>& luaHeldObjects = *new std::vector<CCObject*>();

int luaProtectedCall(lua_State* L, int arguments, int results, int handler) {
  const std::size_t depth = luaHeldObjects.size();
  const int status = lua_pcall(L, arguments, results, handler);
  luaReleaseHeldObjects(depth);
  return status;
}

namespace {

// The registry key of the entry function of luaEngineCall.
const char kEngineCallEntry = 0;

struct EngineCall {
  LuaEngineWork work;
  void* data;
  int results;
};

// Below it the work's arguments; on top the light userdata of its EngineCall.
int enterEngineCall(lua_State* L) {
  const auto* call = static_cast<const EngineCall*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  call->work(L, call->data);
  return std::min(call->results, lua_gettop(L));
}

bool pushEngineCallEntry(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kEngineCallEntry));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

void luaPrepareEngineCalls(lua_State* L) {
  if (pushEngineCallEntry(L)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushlightuserdata(L, const_cast<char*>(&kEngineCallEntry));
  lua_pushcfunction(L, enterEngineCall);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

bool luaEngineCall(lua_State* L, int arguments, int results, LuaEngineWork work, void* data) {
  if (!pushEngineCallEntry(L)) {
    luaPrepareEngineCalls(L);
    pushEngineCallEntry(L);
  }
  lua_insert(L, -(arguments + 1));
  EngineCall call{work, data, results};
  lua_pushlightuserdata(L, &call);
  if (luaProtectedCall(L, arguments + 1, results, 0) == 0) return true;
  // The message stays a string where it is one: a conversion would allocate.
  const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
  CCLog("[LUA ERROR] %s", message != nullptr ? message : "(an error value that is not a string)");
  lua_pop(L, 1);
  for (int i = 0; i < results; ++i) lua_pushnil(L);
  return false;
}

void luaRefuseDyingObject() { throw std::runtime_error("invalid 'self': the object is being destroyed"); }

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

namespace {

[[noreturn]] void raiseDeletedValue(lua_State* L, int index) {
  luaL_error(L, "deleted value in argument #%d", index);
  for (;;) {
  }  // luaL_error does not return
}

}  // namespace

void* luaValueArgument(lua_State* L, int index) {
  void* value = tolua_tousertype(L, index, nullptr);
  if (value == nullptr) raiseDeletedValue(L, index);
  return value;
}

void luaRequireLiveArgument(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return;
  if (tolua_uservalue(L, index) == nullptr) raiseDeletedValue(L, index);
}

namespace {

void clearEntry(lua_State* L, int table, void* key) {
  if (!lua_istable(L, table)) return;
  lua_pushlightuserdata(L, key);
  lua_pushnil(L);
  lua_rawset(L, table);
}

}  // namespace

void luaPushEngineView(lua_State* L, CCObject* owner, const void* object, const ToluaViewPath& path, const char* type) {
  if (tolua_uservalue(L, 1) == object) {
    tolua_pushview(L, type, 1, path);
    return;
  }
  luaPushEngineObject(L, owner, "CCObject");
  // The path starts from the owner's userdata's pointer.
  if (tolua_uservalue(L, -1) == object)
    tolua_pushview(L, type, -1, path);
  else
    lua_pushnil(L);
  lua_remove(L, -2);
}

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
    tolua_pushubox(L, -1);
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

namespace {

// The retains a script made of an engine object while its userdata holds
// the script's reference, by the object's address; absent for none.
const char kScriptRetains = 0;

// Leaves the table on the top; nil where none was made and make is false.
void pushScriptRetains(lua_State* L, bool make) {
  lua_pushlightuserdata(L, const_cast<char*>(&kScriptRetains));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!make || lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushlightuserdata(L, const_cast<char*>(&kScriptRetains));
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

int scriptRetains(lua_State* L, CCObject* object) {
  pushScriptRetains(L, false);
  int count = 0;
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    count = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return count;
}

// Only clears where count is 0, so it can run inside a collection.
void setScriptRetains(lua_State* L, CCObject* object, int count) {
  pushScriptRetains(L, count > 0);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, object);
    if (count > 0)
      lua_pushinteger(L, count);
    else
      lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

// The collector leaves the object's userdata alone from now on.
void forgetCollection(lua_State* L, CCObject* object) {
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  clearEntry(L, lua_gettop(L), object);
  lua_pop(L, 1);
}

// The registry forgets an object that lives on without its userdata (taken
// by the collector, or emptied by delete), or whose last reference goes
// now: its end logs nothing, and its next push makes a userdata anew.
void forgetUserdata(lua_State* L, CCObject* object) {
  if (object->luaId == 0) return;
  toluafix_remove_collected_ccobject(L, object->luaId);
  object->luaId = 0;
}

// The object's userdata, as the script's call gave it: pushing it anew could
// run a collection step in the script's own call, before the engine's work.
void pushScriptsUserdata(lua_State* L, CCObject* object) {
  if (tolua_toengineobject(L, 1) == object)
    lua_pushvalue(L, 1);
  else
    luaPushEngineObject(L, object, "CCObject");
}

// A script's release or autorelease past its own retains ends the reference
// the object's userdata holds for it.
void giveBackByScript(lua_State* L, CCObject* object) {
  pushScriptsUserdata(L, object);
  if (!tolua_isowning(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  if (const int retains = scriptRetains(L, object); retains > 0) {
    setScriptRetains(L, object, retains - 1);
    lua_pop(L, 1);
    return;
  }
  tolua_setowning(L, -1, false);
  tolua_value_root_add(L, object);
  forgetCollection(L, object);
}

// The collector of a userdata holding the script's reference whose class
// has no collector of its own.
int collectHeldReference(lua_State* L) {
  if (auto* object = static_cast<CCObject*>(tolua_toengineobject(L, 1))) luaCollectHeldReference(L, object);
  return 0;
}

}  // namespace

void luaUserdataHoldsReference(lua_State* L, CCObject* object) {
  tolua_setowning(L, -1, true);
  tolua_setownedcollector(L, collectHeldReference);
  setScriptRetains(L, object, 0);
}

void luaCollectHeldReference(lua_State* L, CCObject* object) {
  if (object->retainCount() == 1 || !tolua_islisted(L, 1)) forgetUserdata(L, object);
  setScriptRetains(L, object, 0);
  object->release();
}

void luaDeleteEngineObject(lua_State* L, int index, CCObject* object) {
  forgetCollection(L, object);
  setScriptRetains(L, object, 0);
  if (object->retainCount() > 1) forgetUserdata(L, object);
  object->release();
  luaForgetDeletedValue(L, index);
}

namespace lua_objects {

void retain(CCObject* self, lua_State* L) {
  pushScriptsUserdata(L, self);
  if (tolua_isowning(L, -1)) setScriptRetains(L, self, scriptRetains(L, self) + 1);
  lua_pop(L, 1);
  self->retain();
}

void release(CCObject* self, lua_State* L) {
  giveBackByScript(L, self);
  self->release();
}

CCObject* autorelease(CCObject* self, lua_State* L) {
  giveBackByScript(L, self);
  return self->autorelease();
}

CCString* createWithContentsOfFile(const char* fileName) {
  CCString* text = CCString::createWithContentsOfFile(fileName);
  if (text == nullptr) ccSayFileNotRead("CCString:createWithContentsOfFile: file", fileName);
  return text;
}

}  // namespace lua_objects

}  // namespace cocos2d
