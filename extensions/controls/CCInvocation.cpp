/*
 * Stores a target, a member function and an event so that they can be called together later. The
 * object from create is autoreleased, so whoever keeps it beyond the current pool must retain it.
 */
#include "extensions/controls/CCInvocation.h"

namespace cocos2d::extension {

CCInvocation* CCInvocation::create(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent) {
  auto* invocation = new CCInvocation(target, action, controlEvent);
  invocation->autorelease();
  return invocation;
}

CCInvocation::CCInvocation(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent)
    : m_action(action), m_target(target), m_controlEvent(controlEvent) {}

void CCInvocation::invoke(CCObject* sender) {
  if (m_target != nullptr && m_action != nullptr) (m_target->*m_action)(sender, m_controlEvent);
}

}  // namespace cocos2d::extension
