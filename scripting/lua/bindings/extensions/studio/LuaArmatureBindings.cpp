#include "scripting/lua/bindings/extensions/studio/LuaArmatureHelpers.h"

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

}  // namespace

void initialiseArmatureCreations(lua_State* L) {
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
