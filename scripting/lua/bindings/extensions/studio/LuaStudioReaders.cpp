// The hand-written functions of the readers for scripts: delete on a shared
// reader, action manager, timeline cache or node reader, the scene reader's
// purge, the design size of a file and the version number of a text.

#include <iterator>

#include "cocos2dx/base/CCGeometry.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/SceneReader.h"
#include "extensions/studio/timeline/ActionTimelineCache.h"
#include "extensions/studio/timeline/NodeReader.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"
#include "scripting/lua/bindings/LuaTextArguments.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioBindings.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d {

namespace {

using cocostudio::ActionManager;
using cocostudio::GUIReader;
using cocostudio::timeline::ActionTimelineCache;
using cocostudio::timeline::NodeReader;
using extension::SceneReader;

// The scene reader is pushed plainly, so its userdata outlives it: after the
// shared reader dies, its userdata (if scripts hold one) is emptied, and a
// later call on it raises the self error instead of reaching freed memory.
void forgetSceneReader(lua_State* L, SceneReader* reader) {
  if (reader == nullptr) return;
  const int top = lua_gettop(L);
  for (const char* type : {"SceneReader", "const SceneReader"}) {
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) continue;
    tolua_pushubox(L, -1);
    if (!lua_istable(L, -1)) continue;
    lua_pushlightuserdata(L, reader);
    lua_rawget(L, -2);
    if (lua_isuserdata(L, -1)) luaForgetDeletedValue(L, -1);
  }
  lua_pushstring(L, "tolua_ubox");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, reader);
    lua_rawget(L, -2);
    if (lua_isuserdata(L, -1)) luaForgetDeletedValue(L, -1);
  }
  lua_settop(L, top);
}

void purgeSceneReader(lua_State* L) {
  SceneReader* shared = SceneReader::existingSharedReader();
  SceneReader::purge();
  forgetSceneReader(L, shared);
}

int sceneReaderPurge(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "SceneReader", 0, &tolua_err) || !tolua_isnoobj(L, 2, &tolua_err))
    return luaRaiseArgumentError(L, "purge", &tolua_err);
  if (tolua_tousertype(L, 1, nullptr) == nullptr) return luaRaiseInvalidSelf(L, "purge");
  purgeSceneReader(L);
  return 0;
}

// delete on a shared instance would leave its class pointing at a destroyed
// object: it purges the class instead. Any other object goes to the
// generated delete (upvalue 1), which also reports the errors.
struct SharedClass {
  const char* type;
  bool (*purgeIfShared)(lua_State* L, void* self);
};

const SharedClass kSharedClasses[] = {
    {"ActionManager",
     [](lua_State*, void* self) {
       if (!ActionManager::isShared(static_cast<ActionManager*>(self))) return false;
       ActionManager::purge();
       return true;
     }},
    {"SceneReader",
     [](lua_State* L, void* self) {
       if (self != SceneReader::existingSharedReader()) return false;
       purgeSceneReader(L);
       return true;
     }},
    {"GUIReader",
     [](lua_State*, void* self) {
       if (!GUIReader::isShared(static_cast<GUIReader*>(self))) return false;
       GUIReader::purge();
       return true;
     }},
    // Their instances stay to their classes: purge empties them.
    {"ActionTimelineCache",
     [](lua_State*, void* self) {
       if (!ActionTimelineCache::isShared(static_cast<ActionTimelineCache*>(self))) return false;
       ActionTimelineCache::getInstance()->purge();
       return true;
     }},
    {"NodeReader",
     [](lua_State*, void* self) {
       if (!NodeReader::isShared(static_cast<NodeReader*>(self))) return false;
       NodeReader::getInstance()->purge();
       return true;
     }},
};

int deleteOrPurge(lua_State* L) {
  const SharedClass& shared = kSharedClasses[lua_tointeger(L, lua_upvalueindex(2))];
  tolua_Error tolua_err;
  if (tolua_isusertype(L, 1, shared.type, 0, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err)) {
    void* self = tolua_tousertype(L, 1, nullptr);
    if (self != nullptr && shared.purgeIfShared(L, self)) return 0;
  }
  // Called in this frame, so that its errors carry the script's position.
  return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// A name never stored has no size: nil rather than a zero size that a
// script could not tell from a stored one.
int guiReaderGetFileDesignSize(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "const GUIReader", 0, &tolua_err) || !tolua_isstring(L, 2, 0, &tolua_err) ||
      !tolua_isnoobj(L, 3, &tolua_err))
    return luaRaiseArgumentError(L, "getFileDesignSize", &tolua_err);
  const auto* self = static_cast<const GUIReader*>(tolua_tousertype(L, 1, nullptr));
  if (self == nullptr) return luaRaiseInvalidSelf(L, "getFileDesignSize");
  if (luaNilSaid(L, 2, "GUIReader:getFileDesignSize", "fileName", "answers nil")) {
    lua_pushnil(L);
    return 1;
  }
  const char* fileName = tolua_tostring(L, 2, nullptr);
  if (!self->hasFileDesignSize(fileName)) {
    lua_pushnil(L);
    return 1;
  }
  luaPushValue(L, self->getFileDesignSize(fileName), "const CCSize");
  return 1;
}

// The number depends on the text alone, so the class table serves as self
// as well as a reader.
int guiReaderGetVersionInteger(lua_State* L) {
  tolua_Error tolua_err;
  const bool onClass = tolua_isusertable(L, 1, "GUIReader", 0, &tolua_err);
  if ((!onClass && !tolua_isusertype(L, 1, "GUIReader", 0, &tolua_err)) || !tolua_isstring(L, 2, 0, &tolua_err) ||
      !tolua_isnoobj(L, 3, &tolua_err))
    return luaRaiseArgumentError(L, "getVersionInteger", &tolua_err);
  if (!onClass && tolua_tousertype(L, 1, nullptr) == nullptr) return luaRaiseInvalidSelf(L, "getVersionInteger");
  const char* version = tolua_tostring(L, 2, nullptr);
  tolua_pushnumber(L, version != nullptr ? GUIReader::getVersionInteger(version) : 0);
  return 1;
}

void setFunction(lua_State* L, const char* type, const char* name, lua_CFunction function) {
  luaL_getmetatable(L, type);
  lua_pushstring(L, name);
  lua_pushcfunction(L, function);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void wrapDelete(lua_State* L, int index) {
  luaL_getmetatable(L, kSharedClasses[index].type);
  lua_pushstring(L, "delete");
  lua_pushstring(L, "delete");
  lua_rawget(L, -3);
  lua_pushinteger(L, index);
  lua_pushcclosure(L, luaGuarded<deleteOrPurge>, 2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace

void registerStudioReaderFunctions(lua_State* L) {
  for (int i = 0; i < int(std::size(kSharedClasses)); ++i) wrapDelete(L, i);
  setFunction(L, "SceneReader", "purge", luaGuarded<sceneReaderPurge>);
  setFunction(L, "GUIReader", "getFileDesignSize", luaGuarded<guiReaderGetFileDesignSize>);
  setFunction(L, "GUIReader", "getVersionInteger", luaGuarded<guiReaderGetVersionInteger>);
}

}  // namespace cocos2d
