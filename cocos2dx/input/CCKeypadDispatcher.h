#pragma once

#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/input/CCKeypadDelegate.h"

namespace cocos2d {

class CCArray;

// One registration of a keypad delegate; keeps the delegate's object alive.
class CCKeypadHandler : public CCObject {
 public:
  ~CCKeypadHandler() override;

  // Autoreleased; null when the delegate is null or not a CCObject.
  static CCKeypadHandler* create(CCKeypadDelegate* delegate);
  virtual bool initWithDelegate(CCKeypadDelegate* delegate);

  CCKeypadDelegate* getDelegate() const { return m_pDelegate; }

 private:
  CCKeypadDelegate* m_pDelegate = nullptr;
  CCObject* m_pDelegateObject = nullptr;
};

// Delivers back and menu messages to every registered delegate in
// registration order. Messages enter only through dispatchKeypadMSG.
// Changes made by delegates during a delivery are applied after it, in the
// order they were asked for. Main thread only.
class CCKeypadDispatcher : public CCObject {
 public:
  CCKeypadDispatcher();
  ~CCKeypadDispatcher() override;

  // No duplicate check: a delegate added twice hears each message twice.
  void addDelegate(CCKeypadDelegate* delegate);
  // Removes the first registration of the delegate.
  void removeDelegate(CCKeypadDelegate* delegate);
  void forceAddDelegate(CCKeypadDelegate* delegate);
  void forceRemoveDelegate(CCKeypadDelegate* delegate);

  // kTypeBackClicked or kTypeMenuClicked; other types reach nobody. Always true.
  bool dispatchKeypadMSG(int msgType);

  unsigned int getDelegateCount() const;

 private:
  CCArray* m_pDelegates = nullptr;
  bool m_bLocked = false;
  bool m_bToAdd = false;
  bool m_bToRemove = false;
  // Handlers made at the request, so a queued delegate stays alive until applied.
  CCArray* m_pHandlersToAdd = nullptr;
  std::vector<CCKeypadDelegate*> m_handlersToRemove;
};

}  // namespace cocos2d
