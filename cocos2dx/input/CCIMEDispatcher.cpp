/*
 * Keeps the list of live text delegates and at most one attached delegate that receives typing.
 * Delegates enter the list in their base constructor and leave it in their base destructor, so the
 * list holds no owning references. Attaching and detaching first ask the delegates involved for
 * consent, then change the state, then notify. Keyboard notifications go to the whole list,
 * whoever is attached.
 */
#include "cocos2dx/input/CCIMEDispatcher.h"

#include <algorithm>

namespace cocos2d {

CCIMEDelegate::CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->addDelegate(this); }

CCIMEDelegate::~CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool CCIMEDelegate::attachWithIME() { return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool CCIMEDelegate::detachWithIME() { return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher() {
  // Allocated once and never deleted, so delegates destroyed during program exit can still
  // unregister.
  static auto* instance = new CCIMEDispatcher();
  return instance;
}

bool CCIMEDispatcher::isRegistered(const CCIMEDelegate* delegate) const {
  return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* delegate) {
  if (!delegate || isRegistered(delegate)) return;
  // Inserting at the front is what makes notifications run from newest to oldest.
  delegates_.insert(delegates_.begin(), delegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate) {
  auto at = std::find(delegates_.begin(), delegates_.end(), delegate);
  if (!delegate || at == delegates_.end()) return;
  // Cleared without didDetachWithIME: when the call comes from the base destructor, the derived
  // part that would handle it is already gone.
  if (attached_ == delegate) attached_ = nullptr;
  delegates_.erase(at);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate) {
  if (!delegate || !isRegistered(delegate)) return false;
  if (attached_) {
    // Both sides are asked before anything changes, so a refusal by either leaves the old delegate
    // attached.
    if (!attached_->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
    CCIMEDelegate* previous = attached_;
    // Cleared before the callback, so the previous delegate already sees itself as detached.
    attached_ = nullptr;
    previous->didDetachWithIME();
  } else if (!delegate->canAttachWithIME()) {
    return false;
  }
  attached_ = delegate;
  delegate->didAttachWithIME();
  return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate) {
  if (!delegate || delegate != attached_ || !delegate->canDetachWithIME()) return false;
  attached_ = nullptr;
  delegate->didDetachWithIME();
  return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* text, int length) {
  if (!text || length <= 0 || !attached_) return;
  attached_->insertText(text, length);
}

void CCIMEDispatcher::dispatchDeleteBackward() {
  if (attached_) attached_->deleteBackward();
}

// A delegate may go away while hearing a notification (a scene torn down from
// a keyboard handler): walk a copy and skip any that left meanwhile.
template <typename Call>
void CCIMEDispatcher::toEveryDelegate(Call call) {
  std::vector<CCIMEDelegate*> listeners = delegates_;
  // Delegates registered during the walk are not in the copy and first hear the next notification.
  for (CCIMEDelegate* delegate : listeners)
    if (isRegistered(delegate)) call(delegate);
}

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
  toEveryDelegate([&](CCIMEDelegate* d) { d->keyboardWillShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info) {
  toEveryDelegate([&](CCIMEDelegate* d) { d->keyboardDidShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
  toEveryDelegate([&](CCIMEDelegate* d) { d->keyboardWillHide(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info) {
  toEveryDelegate([&](CCIMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace cocos2d
