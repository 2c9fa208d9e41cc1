#pragma once

#include <memory>
#include <string>

#include "cocos2dx/input/CCIMEDelegate.h"
#include "cocos2dx/script/ScriptHandler.h"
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

// A single-line text input: a button over a nine-slice background that, when
// tapped, lets the user type into the platform's text field. The box keeps the
// configuration and forwards it to its platform half, keeps that half's view
// in step with the node, and moves the view out of the keyboard's way.
class CCEditBox : public CCControlButton, public CCIMEDelegate {
 public:
  // Autoreleased; null when initialisation fails. Without a normal background
  // the box gets an invisible one.
  static CCEditBox* create(const CCSize& size, CCScale9Sprite* normalSprite = nullptr,
                           CCScale9Sprite* pressedSprite = nullptr, CCScale9Sprite* disabledSprite = nullptr);
  ~CCEditBox() override;

  bool initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* normalSprite);

  void setDelegate(CCEditBoxDelegate* delegate);
  CCEditBoxDelegate* getDelegate() const { return m_pDelegate; }
  // The box owns the handler: a replaced one, and its own as it ends, is released.
  void registerScriptEditBoxHandler(int handler);
  void unregisterScriptEditBoxHandler();
  int getScriptEditBoxHandler() const { return scriptEditBoxHandler_.id(); }

  // A null text changes nothing.
  void setText(const char* text);
  // Never null.
  const char* getText();
  void setFont(const char* fontName, int fontSize);
  void setFontName(const char* fontName);
  void setFontSize(int fontSize);
  void setFontColor(const ccColor3B& color);
  void setPlaceholderFont(const char* fontName, int fontSize);
  void setPlaceholderFontName(const char* fontName);
  void setPlaceholderFontSize(int fontSize);
  void setPlaceholderFontColor(const ccColor3B& color);
  void setPlaceHolder(const char* text);
  const char* getPlaceHolder() const { return m_strPlaceHolder.c_str(); }
  void setInputMode(EditBoxInputMode inputMode);
  void setInputFlag(EditBoxInputFlag inputFlag);
  void setMaxLength(int maxLength);
  int getMaxLength() const { return m_nMaxLength; }
  void setReturnType(KeyboardReturnType returnType);
  KeyboardReturnType getReturnType() const { return m_eKeyboardReturnType; }

  void setPosition(const CCPoint& position) override;
  void setVisible(bool visible) override;
  void setContentSize(const CCSize& size) override;
  void setAnchorPoint(const CCPoint& anchorPoint) override;
  void visit() override;
  void onEnter() override;
  void onExit() override;

  // The control's touch-up-inside: the box starts editing.
  void touchDownAction(CCObject* sender, CCControlEvent controlEvent);
  CCEditBoxImpl* getImpl() const { return m_pEditBoxImpl.get(); }

  void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override;
  void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) override;
  void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) override;
  void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) override;

  const std::string& getFontName() const { return m_strFontName; }
  int getFontSize() const { return m_nFontSize; }
  const std::string& getPlaceholderFontName() const { return m_strPlaceholderFontName; }
  int getPlaceholderFontSize() const { return m_nPlaceholderFontSize; }
  const ccColor3B& getFontColor() const { return m_colText; }
  const ccColor3B& getPlaceholderFontColor() const { return m_colPlaceHolder; }
  EditBoxInputMode getInputMode() const { return m_eEditBoxInputMode; }
  EditBoxInputFlag getInputFlag() const { return m_eEditBoxInputFlag; }

 private:
  std::unique_ptr<CCEditBoxImpl> m_pEditBoxImpl;
  CCEditBoxDelegate* m_pDelegate = nullptr;
  EditBoxInputMode m_eEditBoxInputMode = kEditBoxInputModeSingleLine;
  EditBoxInputFlag m_eEditBoxInputFlag = kEditBoxInputFlagInitialCapsAllCharacters;
  KeyboardReturnType m_eKeyboardReturnType = kKeyboardReturnTypeDefault;
  std::string m_strText;
  std::string m_strPlaceHolder;
  std::string m_strFontName;
  std::string m_strPlaceholderFontName;
  int m_nFontSize = -1;
  int m_nPlaceholderFontSize = -1;
  ccColor3B m_colText = {255, 255, 255};
  ccColor3B m_colPlaceHolder = {166, 166, 166};
  int m_nMaxLength = 0;
  float m_fAdjustHeight = 0;
  ScriptHandler scriptEditBoxHandler_;
};

}  // namespace cocos2d::extension
