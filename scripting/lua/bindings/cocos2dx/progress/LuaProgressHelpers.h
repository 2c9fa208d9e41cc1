#pragma once

// The progress timer shows a sprite, so the binding requires one; a type is
// one of the two the timer draws, any other number is refused with a log line.

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_progress {

inline CCProgressTimer* create(CCSprite* sprite, lua_State* L) {
  return CCProgressTimer::create(luaRequired(L, sprite, "create", 2, "CCSprite"));
}

inline void setSprite(CCProgressTimer* self, CCSprite* sprite, lua_State* L) {
  self->setSprite(luaRequired(L, sprite, "setSprite", 2, "CCSprite"));
}

inline void setType(CCProgressTimer* self, int type) {
  if (type != kCCProgressTimerTypeRadial && type != kCCProgressTimerTypeBar) {
    CCLog("CCProgressTimer:setType: %d is neither kCCProgressTimerTypeRadial nor kCCProgressTimerTypeBar", type);
    return;
  }
  self->setType(static_cast<CCProgressTimerType>(type));
}

}  // namespace cocos2d::lua_progress
