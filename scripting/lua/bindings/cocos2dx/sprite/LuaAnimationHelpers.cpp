/*
 * Gives each animation its own frame objects: both entry points pass the frame list through
 * frameCopies, then either the engine's create or a hand-initialised CCAnimation takes the new
 * array.
 */
#include "scripting/lua/bindings/cocos2dx/sprite/LuaAnimationHelpers.h"

#include "cocos2dx/base/CCArray.h"

namespace cocos2d::lua_animations {

namespace {

CCArray* frameCopies(CCArray* frames) {
  // A null or empty list still asks for a capacity of 1; the loop then adds nothing and the result
  // is an empty array.
  CCArray* copies = CCArray::createWithCapacity(frames != nullptr && frames->count() > 0 ? frames->count() : 1);
  CCObject* element = nullptr;
  CCARRAY_FOREACH(frames, element) {
    if (dynamic_cast<CCAnimationFrame*>(element) != nullptr) {
      CCObject* frame = element->copy();
      copies->addObject(frame);
      // The array retains what it is given, so this drops the reference that copy() returned;
      // without it each copied frame would leak.
      frame->release();
    } else {
      copies->addObject(element);
    }
  }
  return copies;
}

}  // namespace

CCAnimation* createWithFrameCopies(CCArray* frames, float delayPerUnit, unsigned int loops) {
  return CCAnimation::create(frameCopies(frames), delayPerUnit, loops);
}

CCAnimation* copy(CCAnimation* self) {
  auto* animation = new CCAnimation();
  animation->initWithAnimationFrames(frameCopies(self->getFrames()), self->getDelayPerUnit(), self->getLoops());
  animation->setRestoreOriginalFrame(self->getRestoreOriginalFrame());
  return animation;
}

}  // namespace cocos2d::lua_animations
