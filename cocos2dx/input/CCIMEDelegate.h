#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

// The keyboard's frame before and after its animation, in design units, and
// how long the animation takes.
struct CCIMEKeyboardNotificationInfo {
  CCRect begin;
  CCRect end;
  float duration = 0;
};

// Anything that takes keyboard text. Registered with the dispatcher for its
// whole life; only a subclass that answers true to canAttachWithIME can ever
// be attached.
class CCIMEDelegate {
 public:
  CCIMEDelegate();
  virtual ~CCIMEDelegate();

  virtual bool attachWithIME();
  virtual bool detachWithIME();

 protected:
  friend class CCIMEDispatcher;

  virtual bool canAttachWithIME() { return false; }
  virtual void didAttachWithIME() {}
  virtual bool canDetachWithIME() { return false; }
  virtual void didDetachWithIME() {}
  // length bytes of UTF-8, not terminated.
  virtual void insertText(const char* text, int length) { (void)text, (void)length; }
  virtual void deleteBackward() {}
  virtual const char* getContentText() { return nullptr; }

  virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
  virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
  virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
  virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
};

}  // namespace cocos2d
