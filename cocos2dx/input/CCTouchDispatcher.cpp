/*
 * Routes the view's touch phases to the registered delegates while letting those delegates
 * register and unregister from inside their callbacks. The four phase entry points funnel into
 * touches, which sets m_bLocked, walks the targeted handlers touch by touch and then hands what is
 * left to the standard ones. A touch claimed at began is remembered in its handler's claimed set,
 * and that set decides who hears the later phases. While the lock is set, additions and removals
 * go to queues that applyPendingChanges empties after the outermost dispatch. The arrays come from
 * init, which the first registration runs if nobody did before, so a null targeted array means
 * nothing is registered yet.
 */
#include "cocos2dx/input/CCTouchDispatcher.h"

#include <algorithm>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/input/CCTouchDelegateProtocol.h"
#include "cocos2dx/input/CCTouchHandler.h"
#include "cocos2dx/platform/CCTouch.h"

namespace cocos2d {

namespace {

// The caller owns the returned array through the reference that new gives it and must release it.
CCArray* newArray(unsigned int capacity) {
  auto* array = new CCArray();
  array->initWithCapacity(capacity);
  return array;
}

}  // namespace

// Releasing an array lets go of its handlers, and a handler that dies releases the delegate object
// it retained.
CCTouchDispatcher::~CCTouchDispatcher() {
  CC_SAFE_RELEASE(m_pTargetedHandlers);
  CC_SAFE_RELEASE(m_pStandardHandlers);
  CC_SAFE_RELEASE(m_pHandlersToAdd);
}

// Starts from nothing even when called again: earlier registrations, queued changes and the lock
// are all dropped. The three arrays are made together, which is why other methods test only
// m_pTargetedHandlers before using any of them.
bool CCTouchDispatcher::init() {
  CC_SAFE_RELEASE(m_pTargetedHandlers);
  CC_SAFE_RELEASE(m_pStandardHandlers);
  CC_SAFE_RELEASE(m_pHandlersToAdd);
  m_pTargetedHandlers = newArray(8);
  m_pStandardHandlers = newArray(4);
  m_pHandlersToAdd = newArray(8);
  m_handlersToRemove.clear();
  m_handlersToRemove.reserve(8);
  m_bLocked = m_bToAdd = m_bToRemove = m_bToQuit = false;
  m_bDispatchEvents = true;
  return true;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority) {
  (void)priority;
  // The handler comes back autoreleased, so it lives on only because addHandler puts it into an
  // array. Null means the delegate was refused, and then nothing is registered.
  CCTouchHandler* handler = CCStandardTouchHandler::handlerWithDelegate(delegate, 0);
  if (handler != nullptr) addHandler(handler, false);
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches) {
  (void)priority;
  CCTouchHandler* handler = CCTargetedTouchHandler::handlerWithDelegate(delegate, 0, swallowsTouches);
  if (handler != nullptr) addHandler(handler, true);
}

void CCTouchDispatcher::addHandler(CCTouchHandler* handler, bool targeted) {
  if (m_pTargetedHandlers == nullptr) init();
  if (!m_bLocked) {
    forceAddHandler(handler, targeted ? m_pTargetedHandlers : m_pStandardHandlers);
    return;
  }
  // A removal still waiting for this delegate is cancelled instead of queueing an addition.
  // m_bToRemove may stay set with an empty queue, which later costs only an empty loop.
  auto queued = std::find(m_handlersToRemove.begin(), m_handlersToRemove.end(), handler->getDelegate());
  if (queued != m_handlersToRemove.end()) {
    // Removed and added again in one dispatch: the registered handler stays.
    m_handlersToRemove.erase(queued);
    return;
  }
  m_pHandlersToAdd->addObject(handler);
  m_bToAdd = true;
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
  if (delegate == nullptr || m_pTargetedHandlers == nullptr) return;
  if (!m_bLocked) {
    forceRemoveDelegate(delegate);
    return;
  }
  // The search covers only the additions still waiting. A delegate that is already registered
  // falls through to the removal queue and keeps receiving callbacks until the outermost dispatch
  // ends.
  if (CCTouchHandler* pending = findHandler(m_pHandlersToAdd, delegate)) {
    // Added and removed again in one dispatch: it is never registered.
    m_pHandlersToAdd->removeObject(pending);
    return;
  }
  m_handlersToRemove.push_back(delegate);
  m_bToRemove = true;
}

void CCTouchDispatcher::removeAllDelegates() {
  if (m_pTargetedHandlers == nullptr) return;
  if (m_bLocked) {
    // Emptying the arrays here would pull them from under the loops in touches, so only the wish
    // is recorded.
    m_bToQuit = true;
    return;
  }
  m_pStandardHandlers->removeAllObjects();
  m_pTargetedHandlers->removeAllObjects();
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* delegate) {
  if (m_pTargetedHandlers == nullptr) return nullptr;
  if (CCTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) return handler;
  return findHandler(m_pStandardHandlers, delegate);
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCArray* array, CCTouchDelegate* delegate) {
  for (unsigned int i = 0; i < array->count(); ++i) {
    auto* handler = static_cast<CCTouchHandler*>(array->objectAtIndex(i));
    if (handler->getDelegate() == delegate) return handler;
  }
  return nullptr;
}

// Counts registered handlers only; additions still waiting for the end of a dispatch are not
// included.
unsigned int CCTouchDispatcher::getTargetedHandlerCount() const {
  return m_pTargetedHandlers != nullptr ? m_pTargetedHandlers->count() : 0;
}

unsigned int CCTouchDispatcher::getStandardHandlerCount() const {
  return m_pStandardHandlers != nullptr ? m_pStandardHandlers->count() : 0;
}

// Keeps the array sorted by ascending priority and puts a new handler before those of equal
// priority. With handlers A and B both at 0, a new C at 0 finds no lower priority, so index stays
// 0 and the order becomes C, A, B. A delegate already in the array ends the search without
// inserting anything.
void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, CCArray* array) {
  unsigned int index = 0;
  for (unsigned int i = 0; i < array->count(); ++i) {
    auto* existing = static_cast<CCTouchHandler*>(array->objectAtIndex(i));
    if (existing->getDelegate() == handler->getDelegate()) return;
    if (existing->getPriority() < handler->getPriority()) ++index;
  }
  array->insertObject(handler, index);
}

// Searches both arrays because one delegate may hold a standard and a targeted registration at the
// same time. The pointer is only compared, not followed.
void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* delegate) {
  if (CCTouchHandler* handler = findHandler(m_pStandardHandlers, delegate)) {
    m_pStandardHandlers->removeObject(handler);
  }
  if (CCTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) {
    m_pTargetedHandlers->removeObject(handler);
  }
}

void CCTouchDispatcher::touches(CCSet* touches, CCEvent* event, unsigned int phaseIndex) {
  if (touches == nullptr || phaseIndex > CCTOUCHDISPATCH_CANCELLED || m_pTargetedHandlers == nullptr) return;
  // A delegate may dispatch again from inside its callback; only the outermost
  // dispatch applies the queued changes, so no walk sees its array change.
  const bool outermost = !m_bLocked;
  m_bLocked = true;

  const unsigned int targetedCount = m_pTargetedHandlers->count();
  const unsigned int standardCount = m_pStandardHandlers->count();
  // A private copy is needed only when both kinds exist: swallowed touches are taken out of it for
  // the standard handlers, while the loop below keeps iterating over the untouched original. With
  // one kind alone nothing has to be hidden, so the caller's set is used directly.
  CCSet* mutableTouches = (targetedCount > 0 && standardCount > 0) ? touches->mutableCopy() : nullptr;
  CCSet* standardTouches = mutableTouches != nullptr ? mutableTouches : touches;

  if (targetedCount > 0) {
    for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
      auto* touch = static_cast<CCTouch*>(*it);
      if (touch == nullptr) continue;
      for (unsigned int i = 0; i < m_pTargetedHandlers->count(); ++i) {
        auto* handler = static_cast<CCTargetedTouchHandler*>(m_pTargetedHandlers->objectAtIndex(i));
        CCTouchDelegate* delegate = handler->getDelegate();
        bool claimed = false;
        if (phaseIndex == CCTOUCHDISPATCH_BEGAN) {
          claimed = delegate->ccTouchBegan(touch, event);
          // Recorded only after the delegate accepted, so later phases of this touch reach the
          // handlers that claimed it and skip the others.
          if (claimed) handler->getClaimedTouches()->addObject(touch);
        } else if (handler->getClaimedTouches()->containsObject(touch)) {
          claimed = true;
          switch (phaseIndex) {
            case CCTOUCHDISPATCH_MOVED:
              delegate->ccTouchMoved(touch, event);
              break;
            case CCTOUCHDISPATCH_ENDED:
              // The touch leaves the claimed set after the callback, so it still counts as claimed
              // while the delegate handles the end.
              delegate->ccTouchEnded(touch, event);
              handler->getClaimedTouches()->removeObject(touch);
              break;
            default:
              delegate->ccTouchCancelled(touch, event);
              handler->getClaimedTouches()->removeObject(touch);
              break;
          }
        }
        // Applies in later phases too: a swallowed touch stays hidden from the remaining handlers
        // when it moves or ends. The break leaves the handler loop, and the next touch starts
        // again from the first handler.
        if (claimed && handler->isSwallowsTouches()) {
          if (mutableTouches != nullptr) mutableTouches->removeObject(touch);
          break;
        }
      }
    }
  }

  // When every touch was swallowed the standard delegates get no call at all, rather than an empty
  // set.
  if (standardCount > 0 && standardTouches->count() > 0) {
    for (unsigned int i = 0; i < m_pStandardHandlers->count(); ++i) {
      auto* handler = static_cast<CCTouchHandler*>(m_pStandardHandlers->objectAtIndex(i));
      CCTouchDelegate* delegate = handler->getDelegate();
      switch (phaseIndex) {
        case CCTOUCHDISPATCH_BEGAN:
          delegate->ccTouchesBegan(standardTouches, event);
          break;
        case CCTOUCHDISPATCH_MOVED:
          delegate->ccTouchesMoved(standardTouches, event);
          break;
        case CCTOUCHDISPATCH_ENDED:
          delegate->ccTouchesEnded(standardTouches, event);
          break;
        default:
          delegate->ccTouchesCancelled(standardTouches, event);
          break;
      }
    }
  }

  CC_SAFE_RELEASE(mutableTouches);
  if (!outermost) return;
  // Unlocked before the queues are applied, so a registration change triggered while they are
  // applied acts at once instead of waiting for another dispatch.
  m_bLocked = false;
  applyPendingChanges();
}

void CCTouchDispatcher::applyPendingChanges() {
  if (m_bToRemove) {
    m_bToRemove = false;
    std::vector<CCTouchDelegate*> removals;
    // The queue is swapped out first because releasing a handler can destroy its delegate, whose
    // cleanup may change the registrations again.
    removals.swap(m_handlersToRemove);
    for (CCTouchDelegate* delegate : removals) forceRemoveDelegate(delegate);
  }
  if (m_bToAdd) {
    m_bToAdd = false;
    for (unsigned int i = 0; i < m_pHandlersToAdd->count(); ++i) {
      CCObject* handler = m_pHandlersToAdd->objectAtIndex(i);
      // The queue mixes both kinds and stores no flag, so the handler's dynamic type picks its
      // array.
      if (auto* targeted = dynamic_cast<CCTargetedTouchHandler*>(handler)) {
        forceAddHandler(targeted, m_pTargetedHandlers);
      } else {
        forceAddHandler(static_cast<CCTouchHandler*>(handler), m_pStandardHandlers);
      }
    }
    m_pHandlersToAdd->removeAllObjects();
  }
  // Runs last, so it also drops the handlers added just above.
  if (m_bToQuit) {
    m_bToQuit = false;
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
  }
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* event) {
  // The explicit this is required: the parameter named touches hides the method of the same name.
  if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHDISPATCH_BEGAN);
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* event) {
  if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHDISPATCH_MOVED);
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* event) {
  if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHDISPATCH_ENDED);
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* event) {
  if (m_bDispatchEvents) this->touches(touches, event, CCTOUCHDISPATCH_CANCELLED);
}

}  // namespace cocos2d
