#pragma once

// Animation operations whose Lua form the engine does not offer as such.

#include "cocos2dx/sprite/CCAnimation.h"

namespace cocos2d {
class CCArray;
}

namespace cocos2d::lua_animations {

// CCAnimation::create over copies of the animation frames (other elements
// pass as they are, for the engine to leave out), so the script's frames and
// the animation's stay apart.
CCAnimation* createWithFrameCopies(CCArray* frames, float delayPerUnit, unsigned int loops = 1);

// A new animation with copies of the frames and the same delay per unit,
// loops and restore flag; one reference, for the script.
CCAnimation* copy(CCAnimation* self);

}  // namespace cocos2d::lua_animations
