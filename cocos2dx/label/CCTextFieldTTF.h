#pragma once

#include <string>

#include "cocos2dx/input/CCIMEDelegate.h"
#include "cocos2dx/label/CCLabelTTF.h"

namespace cocos2d {

class CCTextFieldTTF;

// Lets a game veto what the field does; every answer true means "no".
class CCTextFieldDelegate {
 public:
  virtual ~CCTextFieldDelegate() = default;
  virtual bool onTextFieldAttachWithIME(CCTextFieldTTF* sender) {
    (void)sender;
    return false;
  }
  virtual bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) {
    (void)sender;
    return false;
  }
  virtual bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) {
    (void)sender, (void)text, (void)length;
    return false;
  }
  virtual bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* deletedText, int length) {
    (void)sender, (void)deletedText, (void)length;
    return false;
  }
  // True when the delegate has drawn the field itself.
  virtual bool onDraw(CCTextFieldTTF* sender) {
    (void)sender;
    return false;
  }
};

// A label that takes keyboard text. Shows the placeholder in its own colour
// while the input is empty; with secure entry it shows one bullet per
// character. A typed line feed ends the input and closes the keyboard.
class CCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate {
 public:
  CCTextFieldTTF() = default;
  ~CCTextFieldTTF() override = default;

  static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                  CCTextAlignment alignment, const char* fontName, float fontSize);
  static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);

  bool initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, CCTextAlignment alignment,
                           const char* fontName, float fontSize);
  bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);

  // Attaching also opens the keyboard of the GL view; detaching closes it.
  bool attachWithIME() override;
  bool detachWithIME() override;

  CCTextFieldDelegate* getDelegate() const { return m_pDelegate; }
  void setDelegate(CCTextFieldDelegate* delegate) { m_pDelegate = delegate; }

  // Characters, not bytes, of the input.
  int getCharCount() const { return m_nCharCount; }
  const ccColor3B& getColorSpaceHolder() const { return m_ColorSpaceHolder; }
  void setColorSpaceHolder(const ccColor3B& color) { m_ColorSpaceHolder = color; }

  // Null counts as empty.
  void setPlaceHolder(const char* text);
  const char* getPlaceHolder() const { return m_placeHolder.c_str(); }
  void setSecureTextEntry(bool value);
  bool isSecureTextEntry() const { return m_bSecureTextEntry; }

  // The input, never the placeholder or the mask. Null empties it.
  void setString(const char* text) override;
  const char* getString() override { return m_inputText.c_str(); }

  void draw() override;

  bool canAttachWithIME() override;
  bool canDetachWithIME() override;
  void insertText(const char* text, int length) override;
  void deleteBackward() override;
  const char* getContentText() override { return m_inputText.c_str(); }

 private:
  CCTextFieldDelegate* m_pDelegate = nullptr;
  int m_nCharCount = 0;
  std::string m_inputText;
  std::string m_placeHolder;
  ccColor3B m_ColorSpaceHolder = {127, 127, 127};
  bool m_bSecureTextEntry = false;
};

}  // namespace cocos2d
