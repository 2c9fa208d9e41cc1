#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d::ui {

class Widget;

// What the scrolling containers share: their own drag phases, and the phases
// of a descendant's touch that reach them through checkChildInfo.
class UIScrollInterface {
 public:
  virtual ~UIScrollInterface() = default;

  virtual void handlePress(const CCPoint& touchPoint) = 0;
  virtual void handleMove(const CCPoint& touchPoint) = 0;
  virtual void handleRelease(const CCPoint& touchPoint) = 0;
  virtual void interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) = 0;
};

}  // namespace cocos2d::ui
