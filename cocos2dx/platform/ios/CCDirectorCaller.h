#pragma once

#include <memory>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class DisplayLink;

// Owns the display link of the main run loop: each tick makes the view's GL
// context current and runs one pass of the director's main loop.
class CCDirectorCaller : public CCObject {
 public:
  static CCDirectorCaller* sharedDirectorCaller();
  // Releases the shared caller (its link stops at once); the next
  // sharedDirectorCaller makes a new one.
  static void destroy();

  // Truncated frames of 1/60 s: 1/60 s gives 1, 1/30 s gives 2, 1/45 s gives 1.
  static int frameIntervalForSeconds(double seconds);

  ~CCDirectorCaller() override;

  // The next refresh ticks, then every interval-th one.
  void startMainLoop();
  void setAnimationInterval(double seconds);
  void doCaller(DisplayLink* link);

  int interval() const { return interval_; }
  DisplayLink* displayLink() const { return displayLink_.get(); }

 private:
  CCDirectorCaller() = default;
  void setUpDisplayLink();

  std::shared_ptr<DisplayLink> displayLink_;
  int interval_ = 1;
};

}  // namespace cocos2d
