#pragma once

#include <vector>

#include "cocos2dx/input/CCIMEDelegate.h"

namespace cocos2d {

// The one road of keyboard text into the engine. Typed text and backspaces
// reach the attached delegate only; keyboard notifications reach every
// registered delegate, the most recently registered first. Main thread only.
class CCIMEDispatcher {
 public:
  static CCIMEDispatcher* sharedDispatcher();

  void dispatchInsertText(const char* text, int length);
  void dispatchDeleteBackward();

  void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
  void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
  void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

  bool attachDelegateWithIME(CCIMEDelegate* delegate);
  bool detachDelegateWithIME(CCIMEDelegate* delegate);

  bool isRegistered(const CCIMEDelegate* delegate) const;
  CCIMEDelegate* attachedDelegate() const { return attached_; }

 protected:
  friend class CCIMEDelegate;

  void addDelegate(CCIMEDelegate* delegate);
  void removeDelegate(CCIMEDelegate* delegate);

 private:
  CCIMEDispatcher() = default;

  template <typename Call>
  void toEveryDelegate(Call call);

  std::vector<CCIMEDelegate*> delegates_;
  CCIMEDelegate* attached_ = nullptr;
};

}  // namespace cocos2d
