#pragma once

#include <memory>
#include <string>

#include "cocos2dx/input/CCIMEDelegate.h"
#include "extensions/controls/CCControlButton.h"
#include "extensions/controls/CCEditBoxImpl.h"

namespace cocos2d::extension {

class CCEditBox;

// Hears a box's editing; each default does nothing.
class CCEditBoxDelegate {
 public:
  virtual ~CCEditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(CCEditBox* editBox) { (void)editBox; }
  virtual void editBoxEditingDidEnd(CCEditBox* editBox) { (void)editBox; }
  virtual void editBoxTextChanged(CCEditBox* editBox, const std::string& text) { (void)editBox, (void)text; }
  virtual void editBoxReturn(CCEditBox* editBox) { (void)editBox; }
};

// The edit-box control in its least form: a button that owns the platform half,
// forwards its settings to it, opens the keyboard when tapped and moves the
// view out of the keyboard's way.
class CCEditBox : public CCControlButton, public CCIMEDelegate {
 public:
  // Autoreleased; null when the platform half cannot be made.
  static CCEditBox* create(const CCSize& size);
  ~CCEditBox() override;

  bool initWithSize(const CCSize& size);

  void setDelegate(CCEditBoxDelegate* delegate);
  CCEditBoxDelegate* getDelegate() const { return m_pDelegate; }
  void registerScriptEditBoxHandler(int handler);
  void unregisterScriptEditBoxHandler();
  int getScriptEditBoxHandler() const { return m_nScriptEditBoxHandler; }

  void setText(const char* text);
  const char* getText();
  void setFont(const char* fontName, int fontSize);
  void setFontColor(const ccColor3B& color);
  void setPlaceholderFont(const char* fontName, int fontSize);
  void setPlaceholderFontColor(const ccColor3B& color);
  void setPlaceHolder(const char* text);
  void setInputMode(EditBoxInputMode inputMode);
  void setInputFlag(EditBoxInputFlag inputFlag);
  void setMaxLength(int maxLength);
  int getMaxLength();
  void setReturnType(KeyboardReturnType returnType);
  int getReturnType() const { return m_eReturnType; }

  void setPosition(const CCPoint& position) override;
  void setVisible(bool visible) override;
  void setContentSize(const CCSize& size) override;
  void setAnchorPoint(const CCPoint& anchorPoint) override;
  void visit() override;
  void onEnter() override;
  void onExit() override;

  // The control's touch-up-inside: the box starts editing.
  void touchUpInside();
  CCEditBoxImpl* getImpl() const { return m_pEditBoxImpl.get(); }

  void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override;
  void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) override;

 private:
  std::unique_ptr<CCEditBoxImpl> m_pEditBoxImpl;
  CCEditBoxDelegate* m_pDelegate = nullptr;
  int m_nScriptEditBoxHandler = 0;
  KeyboardReturnType m_eReturnType = kKeyboardReturnTypeDefault;
  float m_fAdjustHeight = 0;
};

}  // namespace cocos2d::extension
