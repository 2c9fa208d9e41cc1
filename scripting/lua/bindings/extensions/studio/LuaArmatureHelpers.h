#pragma once

// What the generated armature unit needs beyond the common binding support.

#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCDatas.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

struct lua_State;

namespace cocos2d {

// A skin's data record, all its fields.
template <>
struct LuaInnerObjectCopy<cocostudio::CCBaseData> {
  static cocostudio::CCBaseData* make(const cocostudio::CCBaseData& record) {
    auto* copy = new cocostudio::CCBaseData();
    copy->copy(&record);
    return copy;
  }
};

}  // namespace cocos2d

namespace cocos2d::lua_armature {

// The four-number play of the animation's clock, which the animation's own
// play hides.
inline void play(cocostudio::CCArmatureAnimation* self, int durationTo, int durationTween, int loop, int tweenEasing) {
  self->cocostudio::CCProcessBase::play(durationTo, durationTween, loop, tweenEasing);
}

// Makes new, new_local and .call of the armature, its animation and its bones
// initialise what they make (without init, their functions would reach bone
// lists, tweens and display managers that do not exist yet), and gives the
// transform copies the functions return their collector.
void prepareArmatureClasses(lua_State* L);

}  // namespace cocos2d::lua_armature
