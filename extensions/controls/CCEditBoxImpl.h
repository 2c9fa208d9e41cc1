/*
 * Splits an edit box into a control and an abstract platform half, with the enums both sides
 * share. Configuration, geometry and keyboard requests go down through the virtual calls. Editing
 * events come back through the delegate stored here, with the control reached by a back pointer.
 */
#pragma once

#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {
class CCNode;
}

namespace cocos2d::extension {

class CCEditBox;
class CCEditBoxDelegate;

// Fixed to int so that any value a script passes is a valid one.
enum EditBoxInputMode : int {
  kEditBoxInputModeAny = 0,
  kEditBoxInputModeEmailAddr,
  kEditBoxInputModeNumeric,
  kEditBoxInputModePhoneNumber,
  kEditBoxInputModeUrl,
  kEditBoxInputModeDecimal,
  kEditBoxInputModeSingleLine
};

// On iOS each flag sets one property of the field and resets no other, so Password followed by
// Sensitive still masks the text.
enum EditBoxInputFlag : int {
  kEditBoxInputFlagPassword = 0,
  kEditBoxInputFlagSensitive,
  kEditBoxInputFlagInitialCapsWord,
  kEditBoxInputFlagInitialCapsSentence,
  kEditBoxInputFlagInitialCapsAllCharacters
};

// Also picks the script event sent when editing ends: Done gives "returnDone", Default plain
// "return".
enum KeyboardReturnType : int {
  kKeyboardReturnTypeDefault = 0,
  kKeyboardReturnTypeDone,
  kKeyboardReturnTypeSend,
  kKeyboardReturnTypeSearch,
  kKeyboardReturnTypeGo
};

// The platform half of an edit box, which the control owns and drives.
class CCEditBoxImpl {
 public:
  explicit CCEditBoxImpl(CCEditBox* editBox) : m_pEditBox(editBox) {}
  virtual ~CCEditBoxImpl() = default;

  // Must precede the other setters: the iOS half creates its text field here, and they dereference
  // it.
  virtual bool initWithSize(const CCSize& size) = 0;
  virtual void setFont(const char* fontName, int fontSize) = 0;
  virtual void setFontColor(const ccColor3B& color) = 0;
  virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
  virtual void setPlaceholderFontColor(const ccColor3B& color) = 0;
  virtual void setInputMode(EditBoxInputMode inputMode) = 0;
  virtual void setInputFlag(EditBoxInputFlag inputFlag) = 0;
  virtual void setMaxLength(int maxLength) = 0;
  // Negative means no limit; iOS counts UTF-16 units, so a surrogate pair uses two.
  virtual int getMaxLength() = 0;
  virtual void setReturnType(KeyboardReturnType returnType) = 0;
  virtual bool isEditing() = 0;
  virtual void setText(const char* text) = 0;
  virtual const char* getText() = 0;
  virtual void setPlaceHolder(const char* text) = 0;
  // iOS ignores a non-negative distance unless this box is being edited, but a negative one always
  // passes.
  virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
  virtual void openKeyboard() = 0;
  virtual void closeKeyboard() = 0;
  virtual void setPosition(const CCPoint& pos) = 0;
  virtual void setVisible(bool visible) = 0;
  virtual void setContentSize(const CCSize& size) = 0;
  virtual void setAnchorPoint(const CCPoint& anchorPoint) = 0;
  virtual void visit() = 0;
  virtual void onEnter() = 0;

  void setDelegate(CCEditBoxDelegate* delegate) { m_pDelegate = delegate; }
  CCEditBoxDelegate* getDelegate() const { return m_pDelegate; }
  CCEditBox* getCCEditBox() const { return m_pEditBox; }

 protected:
  CCEditBoxDelegate* m_pDelegate = nullptr;
  // Not owned: the box holds this object through a unique_ptr.
  CCEditBox* m_pEditBox;
};

}  // namespace cocos2d::extension
