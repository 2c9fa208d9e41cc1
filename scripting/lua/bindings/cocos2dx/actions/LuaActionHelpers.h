#pragma once

// Action operations whose Lua form the engine does not offer as such. Each is
// named after its Lua function, which the self error names.

#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/effects/CCActionCamera.h"
#include "cocos2dx/node/CCAction.h"

namespace cocos2d::lua_actions {

// CCObject::copy typed for the script; the copy has a reference count of 1.
inline CCFiniteTimeAction* copy(CCFiniteTimeAction* self) { return static_cast<CCFiniteTimeAction*>(self->copy()); }
inline CCActionInterval* copy(CCActionInterval* self) { return static_cast<CCActionInterval*>(self->copy()); }

// The engine only writes the three places; the script gets them back as results.
inline void sphericalRadius(CCOrbitCamera* self, float& radius, float& zenith, float& azimuth) {
  self->sphericalRadius(&radius, &zenith, &azimuth);
}

}  // namespace cocos2d::lua_actions
