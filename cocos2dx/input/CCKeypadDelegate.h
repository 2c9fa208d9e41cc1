#pragma once

namespace cocos2d {

// Keypad messages, the only two hardware keys of the engine.
enum ccKeypadMSGType {
  kTypeBackClicked = 1,
  kTypeMenuClicked = 2,
};

// Receives the keypad's back and menu messages. Every implementation is also
// a CCObject, which the keypad dispatcher retains while it is registered.
class CCKeypadDelegate {
 public:
  virtual void onBackClicked() {}
  virtual void onMenuClicked() {}

 protected:
  ~CCKeypadDelegate() = default;
};

}  // namespace cocos2d
