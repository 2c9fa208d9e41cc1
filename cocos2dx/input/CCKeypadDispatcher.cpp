/*
 * Delivers keypad messages to delegates, each wrapped in a handler that retains its object.
 * Outside a delivery, additions and removals act at once. During one, the lock diverts them into
 * two pending lists, which the outermost dispatch applies after its walk, removals first. A
 * delegate that removes itself from its own callback therefore stays retained until the walk is
 * over.
 */
#include "cocos2dx/input/CCKeypadDispatcher.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCKeypadHandler::~CCKeypadHandler() { CC_SAFE_RELEASE(m_pDelegateObject); }

CCKeypadHandler* CCKeypadHandler::create(CCKeypadDelegate* delegate) {
  auto* handler = new CCKeypadHandler();
  if (!handler->initWithDelegate(delegate)) {
    handler->release();
    return nullptr;
  }
  handler->autorelease();
  return handler;
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* delegate) {
  // A cross-cast, since CCKeypadDelegate does not derive from CCObject; it yields null for a null
  // delegate as well as for a foreign one.
  CCObject* object = dynamic_cast<CCObject*>(delegate);
  if (object == nullptr) {
    ccSayOnceHere("keypad delegate refused: it is null or not an engine object");
    return false;
  }
  // Retained before the old object is released, so initialising again with the same delegate
  // cannot destroy it in between.
  object->retain();
  CC_SAFE_RELEASE(m_pDelegateObject);
  m_pDelegate = delegate;
  m_pDelegateObject = object;
  return true;
}

CCKeypadDispatcher::CCKeypadDispatcher() {
  m_pDelegates = new CCArray();
  m_pDelegates->init();
  m_pHandlersToAdd = new CCArray();
  m_pHandlersToAdd->initWithCapacity(8);
  m_handlersToRemove.reserve(8);
}

CCKeypadDispatcher::~CCKeypadDispatcher() {
  CC_SAFE_RELEASE(m_pDelegates);
  CC_SAFE_RELEASE(m_pHandlersToAdd);
}

unsigned int CCKeypadDispatcher::getDelegateCount() const { return m_pDelegates->count(); }

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
  if (delegate == nullptr) return;
  if (!m_bLocked) {
    forceAddDelegate(delegate);
    return;
  }
  if (CCKeypadHandler* handler = CCKeypadHandler::create(delegate)) {
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
  }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
  if (delegate == nullptr) return;
  if (!m_bLocked) {
    forceRemoveDelegate(delegate);
    return;
  }
  // Removals are applied before additions; a removal that follows a pending
  // addition of the same delegate cancels that addition instead, so the end
  // state is the one the calls asked for in their order.
  for (unsigned int i = m_pHandlersToAdd->count(); i > 0; --i) {
    // Searched from the newest, so the latest pending addition is the one cancelled. If A is
    // registered and a callback adds then removes A, the old registration stays; if it removes
    // then adds A, A moves to the end of the order.
    auto* pending = static_cast<CCKeypadHandler*>(m_pHandlersToAdd->objectAtIndex(i - 1));
    if (pending->getDelegate() == delegate) {
      m_pHandlersToAdd->removeObjectAtIndex(i - 1);
      return;
    }
  }
  // Kept as a bare pointer without a retain; it is only compared with the handlers' delegates,
  // never called through.
  m_handlersToRemove.push_back(delegate);
  m_bToRemove = true;
}

void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* delegate) {
  if (CCKeypadHandler* handler = CCKeypadHandler::create(delegate)) m_pDelegates->addObject(handler);
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* delegate) {
  for (unsigned int i = 0; i < m_pDelegates->count(); ++i) {
    auto* handler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
    if (handler->getDelegate() == delegate) {
      m_pDelegates->removeObjectAtIndex(i);
      return;
    }
  }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(int msgType) {
  // A callback may dispatch another message. That inner call finds the lock set and returns early
  // below, leaving the unlocking and the pending changes to the outer walk.
  const bool outermost = !m_bLocked;
  m_bLocked = true;
  // The walk covers the handlers present when it began; the array cannot
  // change under it while locked.
  const unsigned int count = m_pDelegates->count();
  for (unsigned int i = 0; i < count && i < m_pDelegates->count(); ++i) {
    auto* handler = static_cast<CCKeypadHandler*>(m_pDelegates->objectAtIndex(i));
    if (handler == nullptr) break;
    CCKeypadDelegate* delegate = handler->getDelegate();
    if (msgType == kTypeMenuClicked) {
      delegate->onMenuClicked();
    } else if (msgType == kTypeBackClicked) {
      delegate->onBackClicked();
    }
  }
  if (!outermost) return true;
  m_bLocked = false;

  if (m_bToRemove) {
    m_bToRemove = false;
    std::vector<CCKeypadDelegate*> removals;
    removals.swap(m_handlersToRemove);
    for (CCKeypadDelegate* delegate : removals) forceRemoveDelegate(delegate);
    // Hands the emptied buffer back to keep its reserved capacity, unless new removals were queued
    // while these were applied.
    removals.clear();
    if (m_handlersToRemove.empty()) m_handlersToRemove.swap(removals);
  }
  if (m_bToAdd) {
    m_bToAdd = false;
    // The delegate array takes its own references before the pending list drops its own, so the
    // handlers survive the move.
    m_pDelegates->addObjectsFromArray(m_pHandlersToAdd);
    m_pHandlersToAdd->removeAllObjects();
  }
  return true;
}

}  // namespace cocos2d
