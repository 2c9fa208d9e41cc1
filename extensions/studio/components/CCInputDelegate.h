#pragma once

#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/input/CCKeypadDelegate.h"
#include "cocos2dx/input/CCTouchDelegateProtocol.h"

namespace cocos2d::extension {

// Input switches for an object that is not a layer: each registers this
// delegate with the director's touch dispatcher, accelerometer or keypad
// dispatcher. The dispatchers reach the object only through a CCObject, so
// the class that adds this base must also be one.
class CCInputDelegate : public CCTouchDelegate, public CCAccelerometerDelegate, public CCKeypadDelegate {
 public:
  CCInputDelegate() = default;
  // Leaves the accelerometer, which does not keep its delegate alive.
  ~CCInputDelegate() override;

  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void didAccelerate(CCAcceleration* accelerationValue) override;

  virtual bool isTouchEnabled() const { return m_bTouchEnabled; }
  virtual void setTouchEnabled(bool enabled);
  virtual bool isAccelerometerEnabled() const { return m_bAccelerometerEnabled; }
  virtual void setAccelerometerEnabled(bool enabled);
  virtual bool isKeypadEnabled() const { return m_bKeypadEnabled; }
  virtual void setKeypadEnabled(bool enabled);
  // kCCTouchesAllAtOnce (0) registers as a standard delegate with priority 0;
  // any other mode as a targeted, swallowing one with the touch priority.
  virtual void setTouchMode(int mode);
  virtual int getTouchMode() const { return m_nTouchMode; }
  virtual void setTouchPriority(int priority);
  virtual int getTouchPriority() const { return m_nTouchPriority; }

 protected:
  bool m_bTouchEnabled = false;
  bool m_bAccelerometerEnabled = false;
  bool m_bKeypadEnabled = false;
  int m_nTouchPriority = 0;
  int m_nTouchMode = kCCTouchesAllAtOnce;

 private:
  void registerTouches();
  void unregisterTouches();
};

}  // namespace cocos2d::extension
