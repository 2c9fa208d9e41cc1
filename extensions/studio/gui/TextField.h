#pragma once

#include <string>

#include "cocos2dx/label/CCTextFieldTTF.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

// The editable label inside a TextField: a maximum length in UTF-8
// characters, a password mask, and flags that record what the keyboard did
// for the widget to report in its next update.
class UICCTextField : public CCTextFieldTTF, public CCTextFieldDelegate {
 public:
  UICCTextField() = default;
  ~UICCTextField() override = default;

  // Autoreleased; null when the label cannot be made.
  static UICCTextField* create(const char* placeholder, const char* fontName, float fontSize);

  // The field becomes its own delegate once it enters.
  void onEnter() override;

  bool onTextFieldAttachWithIME(CCTextFieldTTF* sender) override;
  bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) override;
  // A lone newline passes without a flag; a full field refuses the rest.
  bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) override;
  bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* deletedText, int length) override;

  // Cut on whole characters to what the maximum length still allows.
  void insertText(const char* text, int length) override;
  void deleteBackward() override;

  void setMaxLengthEnabled(bool enable) { m_bMaxLengthEnabled = enable; }
  bool isMaxLengthEnabled() const { return m_bMaxLengthEnabled; }
  void setMaxLength(int length) { m_nMaxLength = length; }
  int getMaxLength() const { return m_nMaxLength; }
  void setPasswordEnabled(bool enable) { m_bPasswordEnabled = enable; }
  bool isPasswordEnabled() const { return m_bPasswordEnabled; }
  // Only one printable character above the space; anything else is ignored.
  void setPasswordStyleText(const char* styleText);
  const std::string& getPasswordStyleText() const { return m_strPasswordStyleText; }
  // Shows the mask for the text's characters; the input text stays.
  void setPasswordText(const char* text);

  void setAttachWithIME(bool attach) { m_bAttachWithIME = attach; }
  bool getAttachWithIME() const { return m_bAttachWithIME; }
  void setDetachWithIME(bool detach) { m_bDetachWithIME = detach; }
  bool getDetachWithIME() const { return m_bDetachWithIME; }
  void setInsertText(bool insert) { m_bInsertText = insert; }
  bool getInsertText() const { return m_bInsertText; }
  void setDeleteBackward(bool deleteBackward) { m_bDeleteBackward = deleteBackward; }
  bool getDeleteBackward() const { return m_bDeleteBackward; }

 private:
  bool m_bMaxLengthEnabled = false;
  int m_nMaxLength = 0;
  bool m_bPasswordEnabled = false;
  std::string m_strPasswordStyleText = "*";
  bool m_bAttachWithIME = false;
  bool m_bDetachWithIME = false;
  bool m_bInsertText = false;
  bool m_bDeleteBackward = false;
};

enum TextFieldEventType : int {
  TEXTFIELD_EVENT_ATTACH_WITH_IME = 0,
  TEXTFIELD_EVENT_DETACH_WITH_IME = 1,
  TEXTFIELD_EVENT_INSERT_TEXT = 2,
  TEXTFIELD_EVENT_DELETE_BACKWARD = 3
};

typedef void (CCObject::*SEL_TextFieldEvent)(CCObject*, TextFieldEventType);
#define textfieldeventselector(_SELECTOR) (cocos2d::ui::SEL_TextFieldEvent)(&_SELECTOR)

// One line of editable text. A touch on it opens the keyboard; what the
// keyboard does reaches the listener in the field's next update, never from
// inside the keyboard's own call.
class TextField : public Widget {
 public:
  TextField() = default;
  ~TextField() override;

  // Autoreleased; null when init fails.
  static TextField* create();

  bool init() override;
  void onEnter() override;
  // Delivers the events the keyboard raised since the last frame.
  void update(float dt) override;

  void setText(const std::string& text);
  // The input text, never the mask.
  const char* getStringValue();
  void setPlaceHolder(const std::string& value);
  const char* getPlaceHolder();
  void setFontSize(int size);
  int getFontSize();
  void setFontName(const std::string& name);
  const char* getFontName();
  void setMaxLengthEnabled(bool enable);
  bool isMaxLengthEnabled();
  // Cuts the current text to the new length.
  void setMaxLength(int length);
  int getMaxLength();
  void setPasswordEnabled(bool enable);
  bool isPasswordEnabled();
  // The field may refuse the mask; the text given is kept and reported anyway.
  void setPasswordStyleText(const char* styleText);
  const char* getPasswordStyleText() const { return m_passwordStyleText.c_str(); }
  void setTouchSize(const CCSize& size);
  CCSize getTouchSize() const { return CCSize(m_fTouchWidth, m_fTouchHeight); }
  void setTouchAreaEnabled(bool enable) { m_bUseTouchArea = enable; }
  void setTextAreaSize(const CCSize& size);
  // A number that is none of the alignments (0 to 2) leaves the label as it is.
  void setTextHorizontalAlignment(int alignment);
  void setTextVerticalAlignment(int alignment);

  void attachWithIME();
  void didNotSelectSelf() override;

  bool getAttachWithIME();
  void setAttachWithIME(bool attach);
  bool getDetachWithIME();
  void setDetachWithIME(bool detach);
  bool getInsertText();
  void setInsertText(bool insert);
  bool getDeleteBackward();
  void setDeleteBackward(bool deleteBackward);

  // The target is not retained; a later call replaces both.
  void addEventListenerTextField(CCObject* target, SEL_TextFieldEvent selector);

  void setAnchorPoint(const CCPoint& point) override;
  // With the touch area on, the area around the anchor, edges included.
  bool hitTest(const CCPoint& point) override;
  bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
  // The inner field's size.
  const CCSize& getContentSize() const override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  UICCTextField* getTextFieldRenderer() const { return m_pTextFieldRenderer; }

 protected:
  bool hasLabel(const char* operation) const;
  void refreshAfterResize() override;
  void createRenderers() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  void fitTextFieldRenderer();
  void sendEvent(TextFieldEventType type);
  void sayIfNoKeyFits();

  UICCTextField* m_pTextFieldRenderer = nullptr;
  float m_fTouchWidth = 0;
  float m_fTouchHeight = 0;
  bool m_bUseTouchArea = false;
  CCObject* m_pTextFieldEventListener = nullptr;
  SEL_TextFieldEvent m_pfnTextFieldEventSelector = nullptr;
  std::string m_passwordStyleText;
  bool m_bMaxLengthGiven = false;
};

}  // namespace cocos2d::ui
