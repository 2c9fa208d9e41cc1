#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

class CCObject;
class CustomUITextField;
class EAGLView;

enum class UIKeyboardType { Default, EmailAddress, NumbersAndPunctuation, PhonePad, URL, DecimalPad };
enum class UIReturnKeyType { Default, Done, Send, Search, Go };
enum class UITextAutocapitalizationType { None, Words, Sentences, AllCharacters };

// What a text field asks of its owner; the defaults allow everything.
class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(CustomUITextField* field) {
    (void)field;
    return true;
  }
  virtual bool textFieldShouldEndEditing(CustomUITextField* field) {
    (void)field;
    return true;
  }
  // True lets the return key insert a line break.
  virtual bool textFieldShouldReturn(CustomUITextField* field) {
    (void)field;
    return true;
  }
  // location and length in UTF-16 units of the current text.
  virtual bool shouldChangeCharactersInRange(CustomUITextField* field, int location, int length,
                                             const std::string& replacement) {
    (void)field, (void)location, (void)length, (void)replacement;
    return true;
  }
  virtual void textFieldEditingChanged(CustomUITextField* field) { (void)field; }
};

// The host's own single-line text field, laid over the GL view while an edit
// box is being edited. Typed text reaches it through the view while it is the
// first responder. Frames are in view points.
class CustomUITextField {
 public:
  CustomUITextField() = default;
  ~CustomUITextField();
  CustomUITextField(const CustomUITextField&) = delete;
  CustomUITextField& operator=(const CustomUITextField&) = delete;

  const std::string& text() const { return text_; }
  // Programmatic: no delegate question, no change event.
  void setText(const std::string& text);
  // UTF-16 units, as the platform counts them: kept as the text changes, so
  // a key costs the same at any length of text.
  int length() const { return length_; }
  // UTF-16 units of UTF-8 text: characters past the basic plane take two.
  static int utf16Length(const std::string& text);
  // The UTF-16 units utf16Length has counted in all, for tests and
  // measurements of what a key costs.
  static unsigned long long unitsCounted();
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& text) { placeholder_ = text; }

  bool secureTextEntry = false;
  bool autocorrection = true;
  UIKeyboardType keyboardType = UIKeyboardType::Default;
  UIReturnKeyType returnKeyType = UIReturnKeyType::Default;
  UITextAutocapitalizationType autocapitalization = UITextAutocapitalizationType::Sentences;
  std::string fontName;
  float fontSize = 17;
  ccColor4F textColor = {0, 0, 0, 1};
  bool hidden = false;

  const CCRect& frame() const { return frame_; }
  void setFrame(const CCRect& frame) { frame_ = frame; }
  // The bounds less the inset on every side, where text is drawn and edited.
  CCRect textRectForBounds(const CCRect& bounds) const;

  UITextFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(UITextFieldDelegate* delegate) { delegate_ = delegate; }
  // The object whose memory holds the field (an edit box), held while the
  // field asks or tells its delegate anything: a script the delegate calls may
  // let that object's last holder go. Not retained otherwise; may be null.
  void setOwner(CCObject* owner) { owner_ = owner; }

  EAGLView* superview() const { return superview_; }
  void addToView(EAGLView* view);
  void removeFromSuperview();

  bool isFirstResponder() const { return firstResponder_; }
  // Asks the delegate; a field off the view never takes the keyboard, nor one
  // that leaves the view while the delegates are asked.
  bool becomeFirstResponder();
  bool resignFirstResponder();

  // Keys typed while first responder; "\n" is the return key.
  void insertText(const std::string& utf8);
  void deleteBackward();

 private:
  std::string text_;
  int length_ = 0;
  std::string placeholder_;
  CCRect frame_;
  UITextFieldDelegate* delegate_ = nullptr;
  CCObject* owner_ = nullptr;
  EAGLView* superview_ = nullptr;
  bool firstResponder_ = false;
};

}  // namespace cocos2d
