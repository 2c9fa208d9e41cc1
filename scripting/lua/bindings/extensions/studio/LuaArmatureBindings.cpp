#include "scripting/lua/bindings/extensions/studio/LuaArmatureHelpers.h"
#include "scripting/lua/bindings/extensions/studio/LuaStudioBindings.h"

#include "cocos2dx/base/CCAffineTransform.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::lua_armature {

namespace {

// Without init, an armature's, bone's or animation's functions would reach
// bone lists, tweens and display managers that do not exist yet.
void initialise(CCObject* object) {
  if (auto* armature = dynamic_cast<cocostudio::CCArmature*>(object))
    armature->init();
  else if (auto* bone = dynamic_cast<cocostudio::CCBone*>(object))
    bone->init();
  else if (auto* animation = dynamic_cast<cocostudio::CCArmatureAnimation*>(object))
    animation->init(nullptr);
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
    if (missing) tolua_setcollector(L, type, collector);
  }
  lua_pop(L, 1);
}

}  // namespace

void prepareArmatureClasses(lua_State* L) {
  giveCollector(L, "CCAffineTransform", collectTransform);
  giveCollector(L, "const CCAffineTransform", collectTransform);
  for (const char* type : {"CCArmature", "CCArmatureAnimation", "CCBone"}) luaPrepareCreations(L, type, initialise);
}

}  // namespace cocos2d::lua_armature
