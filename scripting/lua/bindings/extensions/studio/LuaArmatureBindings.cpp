#include "scripting/lua/bindings/extensions/studio/LuaArmatureHelpers.h"

#include "cocos2dx/base/CCAffineTransform.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::lua_armature {

namespace {

// Upvalue: a generated new, new_local or .call.
int newInitialised(lua_State* L) {
  const int count = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, count, LUA_MULTRET);
  if (lua_gettop(L) >= 1 && lua_isuserdata(L, 1)) {
    auto* object = static_cast<CCObject*>(tolua_tousertype(L, 1, nullptr));
    if (auto* armature = dynamic_cast<cocostudio::CCArmature*>(object))
      armature->init();
    else if (auto* bone = dynamic_cast<cocostudio::CCBone*>(object))
      bone->init();
    else if (auto* animation = dynamic_cast<cocostudio::CCArmatureAnimation*>(object))
      animation->init(nullptr);
  }
  return lua_gettop(L);
}

// The transforms the armature functions return are copies made with new; the
// type has no class of its own to carry their collector.
int collectTransform(lua_State* L) {
  delete static_cast<CCAffineTransform*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

void giveCollector(lua_State* L, const char* type, lua_CFunction collector) {
  luaL_getmetatable(L, type);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, ".collector");
    lua_rawget(L, -2);
    const bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (missing) {
      lua_pushstring(L, ".collector");
      lua_pushcfunction(L, collector);
      lua_rawset(L, -3);
    }
  }
  lua_pop(L, 1);
}

}  // namespace

void prepareArmatureClasses(lua_State* L) {
  giveCollector(L, "CCAffineTransform", collectTransform);
  giveCollector(L, "const CCAffineTransform", collectTransform);
  for (const char* type : {"CCArmature", "CCArmatureAnimation", "CCBone"}) {
    luaL_getmetatable(L, type);
    for (const char* name : {"new", "new_local", ".call"}) {
      lua_pushstring(L, name);
      lua_pushstring(L, name);
      lua_rawget(L, -3);
      if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        continue;
      }
      lua_pushcclosure(L, newInitialised, 1);
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
  }
}

}  // namespace cocos2d::lua_armature
