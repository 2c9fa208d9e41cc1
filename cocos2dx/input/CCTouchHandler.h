#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCSet;
class CCTouchDelegate;

// One registration of a touch delegate with the touch dispatcher. The handler
// keeps the object behind the delegate alive while it is registered.
class CCTouchHandler : public CCObject {
 public:
  ~CCTouchHandler() override;

  // Stores both and retains the delegate's object; false for a null delegate
  // or one that is not also a CCObject.
  virtual bool initWithDelegate(CCTouchDelegate* delegate, int priority);

  CCTouchDelegate* getDelegate() const { return m_pDelegate; }
  int getPriority() const { return m_nPriority; }

 protected:
  CCTouchHandler() = default;

  CCTouchDelegate* m_pDelegate = nullptr;
  CCObject* m_pDelegateObject = nullptr;
  int m_nPriority = 0;
};

// A delegate that receives the touches no swallowing targeted handler took,
// as one set per phase.
class CCStandardTouchHandler : public CCTouchHandler {
 public:
  // Autoreleased; null when the delegate cannot be registered.
  static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority);
};

// A delegate that receives one touch at a time and follows the touches it
// claimed at began until they end or are cancelled.
class CCTargetedTouchHandler : public CCTouchHandler {
 public:
  ~CCTargetedTouchHandler() override;

  // Autoreleased; null when the delegate cannot be registered.
  static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows);
  bool initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows);

  bool isSwallowsTouches() const { return m_bSwallowsTouches; }
  void setSwallowsTouches(bool swallows) { m_bSwallowsTouches = swallows; }
  CCSet* getClaimedTouches() const { return m_pClaimedTouches; }

 private:
  bool m_bSwallowsTouches = false;
  CCSet* m_pClaimedTouches = nullptr;
};

}  // namespace cocos2d
