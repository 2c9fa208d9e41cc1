#pragma once

#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/platform/CCEGLViewProtocol.h"

namespace cocos2d {

class CCArray;
class CCSet;
class CCEvent;
class CCTouchDelegate;
class CCTouchHandler;

// Phase indices of CCTouchDispatcher::touches.
enum {
  CCTOUCHDISPATCH_BEGAN = 0,
  CCTOUCHDISPATCH_MOVED = 1,
  CCTOUCHDISPATCH_ENDED = 2,
  CCTOUCHDISPATCH_CANCELLED = 3,
};

// Receives the GL view's touches and hands them to the registered delegates:
// targeted ones first, one touch at a time (a swallowing one that claimed a
// touch hides it from the rest), then standard ones with the remaining set.
// Registration changes made from inside a delegate wait until the dispatch
// ends: removals first, then additions, then a pending remove-all.
// Main thread only.
class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
 public:
  CCTouchDispatcher() = default;
  ~CCTouchDispatcher() override;

  bool init();

  bool isDispatchEvents() const { return m_bDispatchEvents; }
  // While off, every touch from the view is dropped.
  void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

  // Every handler is made with priority 0, whatever the caller passes, so the
  // most recently added delegate of a kind is served first. A delegate that
  // already has a handler of that kind is not added again.
  void addStandardDelegate(CCTouchDelegate* delegate, int priority);
  void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
  void removeDelegate(CCTouchDelegate* delegate);
  void removeAllDelegates();

  // The first handler of the delegate among the targeted, then the standard
  // handlers; null when it has none.
  CCTouchHandler* findHandler(CCTouchDelegate* delegate);
  unsigned int getTargetedHandlerCount() const;
  unsigned int getStandardHandlerCount() const;

  void touches(CCSet* touches, CCEvent* event, unsigned int phaseIndex);

  void touchesBegan(CCSet* touches, CCEvent* event) override;
  void touchesMoved(CCSet* touches, CCEvent* event) override;
  void touchesEnded(CCSet* touches, CCEvent* event) override;
  void touchesCancelled(CCSet* touches, CCEvent* event) override;

 protected:
  void forceAddHandler(CCTouchHandler* handler, CCArray* array);
  void forceRemoveDelegate(CCTouchDelegate* delegate);
  static CCTouchHandler* findHandler(CCArray* array, CCTouchDelegate* delegate);
  void addHandler(CCTouchHandler* handler, bool targeted);
  void applyPendingChanges();

  CCArray* m_pTargetedHandlers = nullptr;
  CCArray* m_pStandardHandlers = nullptr;
  bool m_bLocked = false;
  bool m_bToAdd = false;
  bool m_bToRemove = false;
  CCArray* m_pHandlersToAdd = nullptr;
  std::vector<CCTouchDelegate*> m_handlersToRemove;
  bool m_bToQuit = false;
  bool m_bDispatchEvents = true;
};

}  // namespace cocos2d
