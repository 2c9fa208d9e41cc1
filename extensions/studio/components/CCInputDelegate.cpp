/*
 * Switches an object's touch, accelerometer and keypad input by adding it to the director's
 * dispatchers or taking it out. Each setter returns at once when its value is unchanged, so
 * repeated calls do not register twice. The flags are set before the dispatcher is looked up, so
 * they tell what was asked for, not that a registration took place.
 */
#include "extensions/studio/components/CCInputDelegate.h"

#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d::extension {

CCInputDelegate::~CCInputDelegate() {
  // The delegate test matters: clearing without it would cut off another object that has taken the
  // accelerometer since.
  if (m_bAccelerometerEnabled && AccelerometerDispatcher::sharedAccelerometerDispather()->getDelegate() == this) {
    AccelerometerDispatcher::sharedAccelerometerDispather()->addDelegate(nullptr);
  }
}

bool CCInputDelegate::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  // Claims the touch. In a targeted mode, which swallows, delegates later in the order then do not
  // see it, so override this to claim only some touches.
  return true;
}

void CCInputDelegate::didAccelerate(CCAcceleration* accelerationValue) { (void)accelerationValue; }

void CCInputDelegate::registerTouches() {
  CCTouchDispatcher* dispatcher = directorTouchDispatcher();
  if (dispatcher == nullptr) return;
  if (m_nTouchMode == kCCTouchesAllAtOnce) {
    dispatcher->addStandardDelegate(this, 0);
  } else {
    dispatcher->addTargetedDelegate(this, m_nTouchPriority, true);
  }
}

void CCInputDelegate::unregisterTouches() {
  if (CCTouchDispatcher* dispatcher = directorTouchDispatcher()) dispatcher->removeDelegate(this);
}

void CCInputDelegate::setTouchEnabled(bool enabled) {
  if (enabled == m_bTouchEnabled) return;
  m_bTouchEnabled = enabled;
  if (enabled) {
    registerTouches();
  } else {
    unregisterTouches();
  }
}

void CCInputDelegate::setTouchMode(int mode) {
  if (mode == m_nTouchMode) return;
  m_nTouchMode = mode;
  // The mode is read only while registering, so a change has to leave and register again, removal
  // first.
  if (m_bTouchEnabled) {
    unregisterTouches();
    registerTouches();
  }
}

// In all-at-once mode the new registration still uses 0; the stored priority takes effect once
// another mode is set.
void CCInputDelegate::setTouchPriority(int priority) {
  if (priority == m_nTouchPriority) return;
  m_nTouchPriority = priority;
  if (m_bTouchEnabled) {
    unregisterTouches();
    registerTouches();
  }
}

void CCInputDelegate::setAccelerometerEnabled(bool enabled) {
  if (enabled == m_bAccelerometerEnabled) return;
  m_bAccelerometerEnabled = enabled;
  // Turning off leaves alone a delegate that took the accelerometer since.
  if (!enabled && AccelerometerDispatcher::sharedAccelerometerDispather()->getDelegate() != this) return;
  if (CCAccelerometer* accelerometer = directorAccelerometer()) accelerometer->setDelegate(enabled ? this : nullptr);
}

void CCInputDelegate::setKeypadEnabled(bool enabled) {
  if (enabled == m_bKeypadEnabled) return;
  m_bKeypadEnabled = enabled;
  CCKeypadDispatcher* keypad = directorKeypadDispatcher();
  if (keypad == nullptr) return;
  if (enabled) {
    keypad->addDelegate(this);
  } else {
    keypad->removeDelegate(this);
  }
}

}  // namespace cocos2d::extension
