#pragma once

// The progress timer shows a sprite, so the binding requires one; any number
// is stored as a type (the timer draws only the two it knows).

#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_progress {

inline CCProgressTimer* create(CCSprite* sprite, lua_State* L) {
  return CCProgressTimer::create(luaRequired(L, sprite, "create", 2));
}

inline void setSprite(CCProgressTimer* self, CCSprite* sprite, lua_State* L) {
  self->setSprite(luaRequired(L, sprite, "setSprite", 2));
}

inline void setType(CCProgressTimer* self, int type) { self->setType(static_cast<CCProgressTimerType>(type)); }

}  // namespace cocos2d::lua_progress
