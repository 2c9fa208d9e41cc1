/*
 * Builds the registration objects that the dispatcher stores, each tying a delegate to the
 * retained engine object behind it. The factories return an autoreleased handler or null, and the
 * targeted kind adds a set for the touches it has claimed.
 */
#include "cocos2dx/input/CCTouchHandler.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/input/CCTouchDelegateProtocol.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCTouchHandler::~CCTouchHandler() { CC_SAFE_RELEASE(m_pDelegateObject); }

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
  // The two classes are unrelated, so only a run-time cast can find the object; a null delegate
  // gives null as well.
  CCObject* object = dynamic_cast<CCObject*>(delegate);
  if (object == nullptr) {
    ccSayOnceHere("touch delegate refused: it is null or not an engine object");
    return false;
  }
  // Retained before the old object is released, so initialising again with the same delegate
  // cannot destroy it in between.
  object->retain();
  CC_SAFE_RELEASE(m_pDelegateObject);
  m_pDelegate = delegate;
  m_pDelegateObject = object;
  m_nPriority = priority;
  return true;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
  auto* handler = new CCStandardTouchHandler();
  if (!handler->initWithDelegate(delegate, priority)) {
    handler->release();
    return nullptr;
  }
  handler->autorelease();
  return handler;
}

CCTargetedTouchHandler::~CCTargetedTouchHandler() { CC_SAFE_RELEASE(m_pClaimedTouches); }

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority,
                                                                    bool swallows) {
  auto* handler = new CCTargetedTouchHandler();
  if (!handler->initWithDelegate(delegate, priority, swallows)) {
    handler->release();
    return nullptr;
  }
  handler->autorelease();
  return handler;
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallows) {
  if (!CCTouchHandler::initWithDelegate(delegate, priority)) return false;
  // Created only after the delegate was accepted, and kept if the handler is initialised again.
  if (m_pClaimedTouches == nullptr) m_pClaimedTouches = new CCSet();
  m_bSwallowsTouches = swallows;
  return true;
}

}  // namespace cocos2d
