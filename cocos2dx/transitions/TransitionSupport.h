/*
 * Gives the transition sources the window size and the touch switch through the existing director;
 * without a director the size is zero and the switch does nothing.
 */
#pragma once

// Private to the transition sources.

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/scene/CCDirector.h"

namespace cocos2d {

inline CCSize transitionWinSize() {
  CCDirector* director = CCDirector::existingDirector();
  return director != nullptr ? director->getWinSize() : CCSizeZero;
}

inline void setTouchDispatch(bool on) {
  CCDirector* director = CCDirector::existingDirector();
  if (director != nullptr && director->getTouchDispatcher() != nullptr)
    director->getTouchDispatcher()->setDispatchEvents(on);
}

}  // namespace cocos2d
