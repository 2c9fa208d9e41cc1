#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d::extension {

// Bits of control events; event i is 1 << i.
typedef unsigned int CCControlEvent;

typedef void (CCObject::*SEL_CCControlHandler)(CCObject*, CCControlEvent);

#define cccontrol_selector(_SELECTOR) (cocos2d::extension::SEL_CCControlHandler)(&_SELECTOR)

// One target and action registered on a control for one event. The target is
// not retained: it must outlive the invocation or remove it.
class CCInvocation : public CCObject {
 public:
  static CCInvocation* create(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);
  CCInvocation(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);

  // Calls the action on the target with (sender, the event); nothing when either is missing.
  void invoke(CCObject* sender);

  virtual SEL_CCControlHandler getAction() const { return m_action; }
  virtual CCObject* getTarget() const { return m_target; }
  virtual CCControlEvent getControlEvent() const { return m_controlEvent; }

 private:
  SEL_CCControlHandler m_action;
  CCObject* m_target;
  CCControlEvent m_controlEvent;
};

}  // namespace cocos2d::extension
