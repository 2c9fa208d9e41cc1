#pragma once

#include "cocos2dx/node/CCComponent.h"
#include "extensions/studio/components/CCInputDelegate.h"

namespace cocos2d::extension {

// Game logic attached to a node: gives its owner per-frame updates, and takes
// touches, accelerometer samples and keypad messages through its input base.
class CCComController : public CCComponent, public CCInputDelegate {
 public:
  CCComController();
  ~CCComController() override;

  // Autoreleased.
  static CCComController* create();

  bool init() override;
  // Schedules the owner's update, which reaches the components.
  void onEnter() override;
  void onExit() override;
  void update(float dt) override;
  bool isEnabled() const override;
  void setEnabled(bool enabled) override;
};

}  // namespace cocos2d::extension
