/*
 * Routes text, composition and keyboard events from the host to whichever text input is active.
 * The host methods ask firstResponderTextField() first: a focused field gets the text, otherwise
 * it goes through the view's own insert, delete and marked-text methods to the shared
 * CCIMEDispatcher. Keyboard rects are converted from host points to the GL view's coordinates
 * before dispatch, and the last WillShow is remembered for replay when another edit is clicked.
 * Both input paths share markedText_, which a keyboard change clears.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/CustomUITextField.h"
#include "cocos2dx/platform/ios/EAGLView.h"

namespace cocos2d {

namespace {

// The platform's small system font, which the caret keeps clear of the keyboard by.
constexpr float kSmallSystemFontSize = 12.0f;

}  // namespace

void EAGLView::insertText(const char* utf8) {
  // Any insertion ends the composition, even a null one: the marked text is dropped before the
  // null check.
  hasMarkedText_ = false;
  markedText_.clear();
  if (!utf8) return;
  CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8, int(std::strlen(utf8)));
}

void EAGLView::deleteBackward() {
  hasMarkedText_ = false;
  markedText_.clear();
  CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void EAGLView::setMarkedText(const char* utf8) {
  markedText_ = utf8 ? utf8 : "";
  hasMarkedText_ = true;
}

void EAGLView::unmarkText() {
  if (!hasMarkedText_) return;
  std::string composed;
  // The state is cleared before dispatching, so a delegate that calls back in finds no composition
  // left to commit twice.
  composed.swap(markedText_);
  hasMarkedText_ = false;
  CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(composed.c_str(), int(composed.size()));
}

void EAGLView::hostTextInput(const char* utf8) {
  if (CustomUITextField* field = firstResponderTextField()) {
    if (utf8) field->insertText(utf8);
    return;
  }
  insertText(utf8);
}

void EAGLView::hostDeleteBackward() {
  if (CustomUITextField* field = firstResponderTextField()) {
    field->deleteBackward();
    return;
  }
  deleteBackward();
}

void EAGLView::hostMarkedText(const char* utf8) {
  // A host text field composes on its own: only the committed text reaches it.
  if (CustomUITextField* field = firstResponderTextField()) {
    // With a field in focus, markedText_ just remembers the latest composition; hasMarkedText_ is
    // not raised, so this text alone gives unmarkText() nothing to send. Empty input commits it:
    // "ni" followed by null inserts "ni" into the field.
    if (utf8 && *utf8)
      markedText_ = utf8;
    else if (!markedText_.empty())
      field->insertText(std::exchange(markedText_, std::string()));
    return;
  }
  if (utf8 && *utf8)
    setMarkedText(utf8);
  else
    unmarkText();
}

void EAGLView::onUIKeyboardNotification(HostKeyboardPhase phase, const HostRect& beginPoints, const HostRect& endPoints,
                                        float duration) {
  float h = frame_.size.height;
  // The host has one orientation, portrait: flip to a bottom-left origin.
  auto toGL = [&](const HostRect& r) {
    // A 216-point keyboard at y 264 in a 480-point frame gets y = 480 - 264 - 216 = 0, the bottom
    // edge; a content scale of 2 makes its height 432.
    return CCRect(r.x * contentScaleFactor_, (h - r.y - r.height) * contentScaleFactor_, r.width * contentScaleFactor_,
                  r.height * contentScaleFactor_);
  };
  CCRect begin = toGL(beginPoints);
  CCRect end = toGL(endPoints);
  float referenceHeight = h;

  CCEGLView* glView = CCEGLView::sharedOpenGLView();
  float originY = glView->getViewPortRect().origin.y;
  if (originY < 0) {
    begin.origin.y += originY;
    begin.size.height -= originY;
    end.size.height -= originY;
  }
  float scaleX = glView->getScaleX(), scaleY = glView->getScaleY();
  if (scaleX != 0 && scaleY != 0) {
    for (CCRect* r : {&begin, &end}) {
      r->origin.x /= scaleX;
      r->origin.y /= scaleY;
      r->size.width /= scaleX;
      r->size.height /= scaleY;
    }
  }

  CCIMEKeyboardNotificationInfo info;
  info.begin = begin;
  info.end = end;
  info.duration = duration;
  CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
  switch (phase) {
    case HostKeyboardPhase::WillShow:
      hasKeyboardShowNotification_ = true;
      // The host's unconverted rects are kept, so a replay converts them afresh with the scales
      // then in force.
      shownBegin_ = beginPoints;
      shownEnd_ = endPoints;
      shownDuration_ = duration;
      ime->dispatchKeyboardWillShow(info);
      break;
    case HostKeyboardPhase::DidShow:
      ime->dispatchKeyboardDidShow(info);
      // With all scales at 1, a 480-point frame and a 216-high keyboard at y 0 put the caret at
      // 480 - (0 + 216 + 12) = 252.
      caretRect_ = CCRect(end.origin.x, referenceHeight - (end.origin.y + end.size.height + kSmallSystemFontSize),
                          end.size.width, 0);
      keyboardShown_ = true;
      break;
    case HostKeyboardPhase::WillHide:
      ime->dispatchKeyboardWillHide(info);
      break;
    case HostKeyboardPhase::DidHide:
      caretRect_ = CCRectZero;
      ime->dispatchKeyboardDidHide(info);
      keyboardShown_ = false;
      break;
  }
}

void EAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
  // The host moves the view at once; the duration is kept for whoever animates.
  lastMoveDuration_ = duration;
  // Offsets start from originalRect_, so repeated moves do not add up, and a zero or negative
  // distance puts the view back. Distance 100 at scaleY 3 and content scale 2 lifts it 150 points.
  float d = std::max(distance, 0.0f) * CCEGLView::sharedOpenGLView()->getScaleY();
  if (contentScaleFactor_ != 0) d /= contentScaleFactor_;
  frame_.origin = CCPoint(originalRect_.origin.x, originalRect_.origin.y - d);
}

void EAGLView::doAnimationWhenAnotherEditBeClicked() {
  if (!hasKeyboardShowNotification_) return;
  HostRect begin = shownBegin_, end = shownEnd_;
  onUIKeyboardNotification(HostKeyboardPhase::WillShow, begin, end, shownDuration_);
}

void EAGLView::addTextField(CustomUITextField* field) {
  if (field && std::find(textFields_.begin(), textFields_.end(), field) == textFields_.end())
    textFields_.push_back(field);
}

// The list holds plain pointers that firstResponderTextField() dereferences, so a field has to be
// removed before it is destroyed.
void EAGLView::removeTextField(CustomUITextField* field) {
  textFields_.erase(std::remove(textFields_.begin(), textFields_.end(), field), textFields_.end());
}

CustomUITextField* EAGLView::firstResponderTextField() const {
  for (CustomUITextField* field : textFields_)
    if (field->isFirstResponder()) return field;
  return nullptr;
}

void EAGLView::textFieldKeyboardChanged(bool open) {
  hasMarkedText_ = false;
  markedText_.clear();
  if (HostBackend* host = context()) host->setTextInputActive(open);
  if (open && anotherEditClicked_) {
    anotherEditClicked_ = false;
    doAnimationWhenAnotherEditBeClicked();
  }
}

bool EAGLView::handleTouchesAfterKeyboardShow() {
  if (CustomUITextField* field = firstResponderTextField()) {
    field->resignFirstResponder();
    return true;
  }
  return false;
}

}  // namespace cocos2d
