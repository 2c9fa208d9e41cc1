/*
 * Keeps the text of an edit field laid over the GL view and decides when that field has the
 * keyboard. Typing and deleting work only at the end of the text: each edit is offered to the
 * delegate, applied if allowed, then reported as a change. The length in UTF-16 units is updated
 * with each edit, so text_ and length_ must change together. Taking or giving up the keyboard is
 * passed on to the view.
 */
#include "cocos2dx/platform/ios/CustomUITextField.h"

#include <atomic>

#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"

namespace cocos2d {

namespace {

std::atomic<unsigned long long> unitsCountedInAll{0};

}  // namespace

// Counts lead bytes and skips continuation bytes, so it relies on well-formed UTF-8: C3 A9 gives 1
// unit, F0 9F 98 80 gives 2.
int CustomUITextField::utf16Length(const std::string& text) {
  int units = 0;
  for (unsigned char byte : text) {
    if (byte >= 0x80 && byte <= 0xBF) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  unitsCountedInAll.fetch_add(static_cast<unsigned long long>(units), std::memory_order_relaxed);
  return units;
}

unsigned long long CustomUITextField::unitsCounted() { return unitsCountedInAll.load(std::memory_order_relaxed); }

CustomUITextField::~CustomUITextField() {
  // Cleared first so that removeFromSuperview skips the keyboard notice and only unlinks the field
  // from its view.
  firstResponder_ = false;
  removeFromSuperview();
}

void CustomUITextField::setText(const std::string& text) {
  text_ = text;
  length_ = utf16Length(text_);
}

CCRect CustomUITextField::textRectForBounds(const CCRect& bounds) const {
  float scale = EAGLView::sharedEGLView() ? EAGLView::sharedEGLView()->contentScaleFactor() : 1.0f;
  // With a view scale of 2 and a content scale of 2 the inset is 5, so a width of 100 becomes 90.
  float inset = 5 * CCEGLView::sharedOpenGLView()->getScaleX() / (scale != 0 ? scale : 1.0f);
  return CCRect(bounds.origin.x + inset, bounds.origin.y + inset, bounds.size.width - 2 * inset,
                bounds.size.height - 2 * inset);
}

void CustomUITextField::addToView(EAGLView* view) {
  if (superview_ == view) return;
  removeFromSuperview();
  superview_ = view;
  if (view) view->addTextField(this);
}

void CustomUITextField::removeFromSuperview() {
  if (!superview_) return;
  EAGLView* view = superview_;
  // Both members are cleared before the view is called, so a nested call finds the field already
  // detached.
  superview_ = nullptr;
  if (firstResponder_) {
    firstResponder_ = false;
    view->textFieldKeyboardChanged(false);
  }
  view->removeTextField(this);
}

bool CustomUITextField::becomeFirstResponder() {
  if (firstResponder_) return true;
  if (!superview_) return false;
  const CCKeepAlive hold(owner_);
  if (delegate_ && !delegate_->textFieldShouldBeginEditing(this)) return false;
  // Only one responder holds the keyboard: the engine's own input gives it up.
  // Either delegate may take this field off the view (its box removed).
  CustomUITextField* other = superview_ ? superview_->firstResponderTextField() : nullptr;
  if (other != nullptr && other != this) other->resignFirstResponder();
  if (!superview_) return false;
  if (superview_->isFirstResponder()) superview_->resignFirstResponder();
  firstResponder_ = true;
  superview_->textFieldKeyboardChanged(true);
  return true;
}

bool CustomUITextField::resignFirstResponder() {
  if (!firstResponder_) return true;
  const CCKeepAlive hold(owner_);
  if (delegate_ && !delegate_->textFieldShouldEndEditing(this)) return false;
  firstResponder_ = false;
  if (superview_) superview_->textFieldKeyboardChanged(false);
  return true;
}

void CustomUITextField::insertText(const std::string& utf8) {
  if (utf8.empty()) return;
  const CCKeepAlive hold(owner_);
  std::string::size_type lineFeed = utf8.find('\n');
  // Without a line feed the count is npos and the whole string is taken; "ab\n" types "ab" and
  // then asks about return.
  std::string typed = utf8.substr(0, lineFeed);
  if (!typed.empty()) {
    if (!delegate_ || delegate_->shouldChangeCharactersInRange(this, length_, 0, typed)) {
      text_ += typed;
      length_ += utf16Length(typed);
      if (delegate_) delegate_->textFieldEditingChanged(this);
    }
  }
  if (lineFeed == std::string::npos) return;
  // A single-line field never holds a line break: return only asks the delegate.
  if (delegate_) delegate_->textFieldShouldReturn(this);
}

void CustomUITextField::deleteBackward() {
  if (text_.empty()) return;
  const CCKeepAlive hold(owner_);
  // Steps back over continuation bytes to the lead byte, so a whole character goes: for "a"
  // followed by E2 82 AC, n ends at 3 and one unit is removed.
  std::size_t n = 1;
  while (n < text_.size() && (static_cast<unsigned char>(text_[text_.size() - n]) & 0xC0) == 0x80) ++n;
  std::string last = text_.substr(text_.size() - n);
  int lastUnits = utf16Length(last);
  if (delegate_ && !delegate_->shouldChangeCharactersInRange(this, length_ - lastUnits, lastUnits, "")) return;
  text_.resize(text_.size() - n);
  length_ -= lastUnits;
  if (delegate_) delegate_->textFieldEditingChanged(this);
}

}  // namespace cocos2d
