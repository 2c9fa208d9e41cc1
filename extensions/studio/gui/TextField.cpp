/*
 * Implements a text input widget: UICCTextField is the label that takes keyboard input, and
 * TextField wraps it with widget size, touch and events. The label acts as its own delegate and
 * raises flags when something happens; TextField::update reads them once a frame, clears them and
 * tells the listener. The maximum length and the password mask count UTF-8 characters, not bytes.
 * In password mode the label keeps the real text but draws a mask, so the mask is made again after
 * the text changes.
 */
#include "extensions/studio/gui/TextField.h"

#include <cstring>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createTextFieldObject() { return TextField::create(); }

cocostudio::ObjectFactory::TypeEntry s_textFieldEntry("TextField", &createTextFieldObject);

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 & 0xC0 is 0x80 and starts nothing, while
// 0xC3 & 0xC0 is 0xC0 and does.
bool startsCharacter(unsigned char byte) { return (byte & 0xC0) != 0x80; }

int characterCount(const std::string& text) { return static_cast<int>(ccUtf8CharacterCount(text)); }

// The first count characters, never half of one.
std::string firstCharacters(const std::string& text, int count) {
  if (count <= 0) return std::string();
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!startsCharacter(static_cast<unsigned char>(text[i]))) continue;
    // Cuts where the character after the last one wanted begins. For count 2 in the bytes 61 C3 A9
    // 62, characters start at 0, 1 and 3, so the cut falls at 3 and the two-byte one stays whole.
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

}  // namespace

UICCTextField* UICCTextField::create(const char* placeholder, const char* fontName, float fontSize) {
  auto* field = new UICCTextField();
  if (!field->initWithString("", fontName, fontSize)) {
    field->release();
    return nullptr;
  }
  field->autorelease();
  if (placeholder != nullptr) field->setPlaceHolder(placeholder);
  return field;
}

void UICCTextField::onEnter() {
  CCTextFieldTTF::onEnter();
  setDelegate(this);
}

// Returning false lets the keyboard attach; the flag waits for TextField::update to report it.
bool UICCTextField::onTextFieldAttachWithIME(CCTextFieldTTF* sender) {
  (void)sender;
  m_bAttachWithIME = true;
  return false;
}

bool UICCTextField::onTextFieldDetachWithIME(CCTextFieldTTF* sender) {
  (void)sender;
  m_bDetachWithIME = true;
  return false;
}

// A lone newline goes on to the base class without raising the insert flag. For other input, true
// refuses the text once the maximum is reached.
bool UICCTextField::onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int length) {
  (void)sender;
  if (length == 1 && std::strcmp(text, "\n") == 0) return false;
  m_bInsertText = true;
  return m_bMaxLengthEnabled && getCharCount() >= m_nMaxLength;
}

bool UICCTextField::onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* deletedText, int length) {
  (void)sender, (void)deletedText, (void)length;
  m_bDeleteBackward = true;
  return false;
}

void UICCTextField::insertText(const char* text, int length) {
  if (text == nullptr || length <= 0) return;
  std::string typed(text, static_cast<size_t>(length));
  if (typed != "\n" && m_bMaxLengthEnabled) {
    const std::string current = getString();
    const int have = characterCount(current);
    if (have >= m_nMaxLength) {
      // A full field drops the input before the base class sees it, so no flag is raised and just
      // the mask is drawn again.
      if (m_bPasswordEnabled) setPasswordText(current.c_str());
      return;
    }
    // Longer input is cut to what still fits: with a maximum of 5, 3 held and 4 typed, the first 2
    // go in.
    if (have + characterCount(typed) > m_nMaxLength) typed = firstCharacters(typed, m_nMaxLength - have);
  }
  CCTextFieldTTF::insertText(typed.c_str(), static_cast<int>(typed.size()));
  // The base call draws the plain text, so the mask has to go on after it. An empty field is left
  // alone so that its placeholder stays visible.
  if (m_bPasswordEnabled && getCharCount() >= 1) {
    const std::string current = getString();
    setPasswordText(current.c_str());
  }
}

void UICCTextField::deleteBackward() {
  CCTextFieldTTF::deleteBackward();
  if (getCharCount() >= 1 && m_bPasswordEnabled) {
    const std::string current = getString();
    setPasswordText(current.c_str());
  }
}

// Accepts one visible ASCII character, codes 33 to 126; anything else keeps the character in use.
// An empty string fails because its first byte is 0, and a lone byte from 0x80 up because it is
// negative as a signed char.
void UICCTextField::setPasswordStyleText(const char* styleText) {
  if (styleText == nullptr || std::strlen(styleText) > 1) return;
  const auto value = static_cast<signed char>(styleText[0]);
  if (value < 33 || value > 126) return;
  m_strPasswordStyleText = styleText;
}

// Goes to CCLabelTTF directly, so just the drawn text changes and getString still gives the real
// one. A two-byte letter gets one mask character, not two. Null counts as empty.
void UICCTextField::setPasswordText(const char* text) {
  int count = characterCount(text != nullptr ? text : "");
  if (m_bMaxLengthEnabled && count > m_nMaxLength) count = m_nMaxLength;
  std::string mask;
  for (int i = 0; i < count; ++i) mask += m_strPasswordStyleText;
  CCLabelTTF::setString(mask.c_str());
}

TextField::~TextField() {
  m_pTextFieldEventListener = nullptr;
  m_pfnTextFieldEventSelector = nullptr;
}

TextField* TextField::create() {
  TextField* field = new TextField();
  if (field->init()) {
    field->autorelease();
    return field;
  }
  delete field;
  return nullptr;
}

bool TextField::init() {
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  return true;
}

void TextField::onEnter() {
  Widget::onEnter();
  // update turns the label's flags into events, so without this the listener would hear nothing.
  scheduleUpdate();
}

// A field made with new has no label until init runs: what needs it logs a
// line and does nothing.
bool TextField::hasLabel(const char* operation) const {
  if (m_pTextFieldRenderer != nullptr) return true;
  ccSayOnceOf(this, "%s: not initialised (no label)", operation);
  return false;
}

void TextField::createRenderers() {
  {
    // The scope ends with the braces, so it covers the font name given here and not one set later.
    const DefaultFontScope defaults;
    m_pTextFieldRenderer = UICCTextField::create("input words here", "Thonburi", 20);
  }
  addRenderer(m_pTextFieldRenderer, -1, -1);
}

void TextField::setTouchSize(const CCSize& size) {
  m_fTouchWidth = size.width;
  m_fTouchHeight = size.height;
}

void TextField::setText(const std::string& text) {
  if (!hasLabel("setText")) return;
  std::string shown = text;
  if (m_pTextFieldRenderer->isMaxLengthEnabled() && characterCount(shown) > m_pTextFieldRenderer->getMaxLength()) {
    shown = firstCharacters(shown, m_pTextFieldRenderer->getMaxLength());
  }
  if (m_pTextFieldRenderer->isPasswordEnabled()) {
    m_pTextFieldRenderer->setPasswordText(shown.c_str());
    // insertText adds to what is there, so the old text is emptied first. It takes the same path
    // as typing, which stores the real text, draws the mask and can raise the insert flag.
    m_pTextFieldRenderer->setString("");
    m_pTextFieldRenderer->insertText(shown.c_str(), static_cast<int>(shown.size()));
  } else {
    m_pTextFieldRenderer->setString(shown.c_str());
  }
  fitTextFieldRenderer();
}

// Gives the real text in password mode too, not the mask.
const char* TextField::getStringValue() {
  if (!hasLabel("getStringValue")) return nullptr;
  return m_pTextFieldRenderer->getString();
}

void TextField::setPlaceHolder(const std::string& value) {
  if (!hasLabel("setPlaceHolder")) return;
  m_pTextFieldRenderer->setPlaceHolder(value.c_str());
  fitTextFieldRenderer();
}

const char* TextField::getPlaceHolder() {
  if (!hasLabel("getPlaceHolder")) return nullptr;
  return m_pTextFieldRenderer->getPlaceHolder();
}

void TextField::setFontSize(int size) {
  if (!hasLabel("setFontSize")) return;
  m_pTextFieldRenderer->setFontSize(static_cast<float>(size));
  fitTextFieldRenderer();
}

int TextField::getFontSize() {
  if (!hasLabel("getFontSize")) return 0;
  // int's largest size is stored as 2^31, one past it.
  return ccTruncatedInt(m_pTextFieldRenderer->getFontSize());
}

void TextField::setFontName(const std::string& name) {
  if (!hasLabel("setFontName")) return;
  m_pTextFieldRenderer->setFontName(name.c_str());
  fitTextFieldRenderer();
}

const char* TextField::getFontName() {
  if (!hasLabel("getFontName")) return nullptr;
  return m_pTextFieldRenderer->getFontName();
}

// Text already held is not cut here; setText and setMaxLength do that while the limit is on.
void TextField::setMaxLengthEnabled(bool enable) {
  if (!hasLabel("setMaxLengthEnabled")) return;
  m_pTextFieldRenderer->setMaxLengthEnabled(enable);
  sayIfNoKeyFits();
}

bool TextField::isMaxLengthEnabled() {
  if (!hasLabel("isMaxLengthEnabled")) return false;
  return m_pTextFieldRenderer->isMaxLengthEnabled();
}

void TextField::setMaxLength(int length) {
  if (!hasLabel("setMaxLength")) return;
  m_pTextFieldRenderer->setMaxLength(length);
  m_bMaxLengthGiven = true;
  sayIfNoKeyFits();
  // Setting the held text again applies the new limit: with the limit on, "hello" and a length of
  // 3 become "hel".
  setText(m_pTextFieldRenderer->getString());
}

// The field drops a key that does not fit without an event, so a maximum
// of 0 drops every key unheard. Only a length given counts: the field is
// made with 0 and a game turns the maximum on before it sets one.
void TextField::sayIfNoKeyFits() {
  if (!m_bMaxLengthGiven || !m_pTextFieldRenderer->isMaxLengthEnabled()) return;
  const int length = m_pTextFieldRenderer->getMaxLength();
  if (length > 0) return;
  ccSayOnceOf(this,
              "its maximum length is %d, so every key typed is dropped, with no event; a maximum length of 1 or "
              "more lets keys in",
              length);
}

int TextField::getMaxLength() {
  if (!hasLabel("getMaxLength")) return 0;
  return m_pTextFieldRenderer->getMaxLength();
}

// Setting the same text again redraws it masked or plain to suit the new mode.
void TextField::setPasswordEnabled(bool enable) {
  if (!hasLabel("setPasswordEnabled")) return;
  m_pTextFieldRenderer->setPasswordEnabled(enable);
  setText(m_pTextFieldRenderer->getString());
}

bool TextField::isPasswordEnabled() {
  if (!hasLabel("isPasswordEnabled")) return false;
  return m_pTextFieldRenderer->isPasswordEnabled();
}

// The label may refuse the string, but it is remembered as given, with null as empty, for
// copyOwnProperties to pass to a clone.
void TextField::setPasswordStyleText(const char* styleText) {
  if (!hasLabel("setPasswordStyleText")) return;
  m_pTextFieldRenderer->setPasswordStyleText(styleText);
  m_passwordStyleText = styleText != nullptr ? styleText : "";
  setText(m_pTextFieldRenderer->getString());
}

// Lasts until the next fitTextFieldRenderer, which sets the dimensions by the size mode.
void TextField::setTextAreaSize(const CCSize& size) {
  if (!hasLabel("setTextAreaSize")) return;
  m_pTextFieldRenderer->setDimensions(size);
}

void TextField::setTextHorizontalAlignment(int alignment) {
  if (!hasLabel("setTextHorizontalAlignment") || !isTextAlignment(alignment)) return;
  m_pTextFieldRenderer->setHorizontalAlignment(static_cast<CCTextAlignment>(alignment));
}

void TextField::setTextVerticalAlignment(int alignment) {
  if (!hasLabel("setTextVerticalAlignment") || !isTextAlignment(alignment)) return;
  m_pTextFieldRenderer->setVerticalAlignment(static_cast<CCVerticalTextAlignment>(alignment));
}

void TextField::attachWithIME() {
  if (!hasLabel("attachWithIME")) return;
  m_pTextFieldRenderer->attachWithIME();
}

void TextField::didNotSelectSelf() {
  if (!hasLabel("didNotSelectSelf")) return;
  m_pTextFieldRenderer->detachWithIME();
}

// These flag accessors pass straight through to the label. Its hooks raise a flag, update reads
// and clears it, and copyOwnProperties carries it to a clone.
bool TextField::getAttachWithIME() {
  if (!hasLabel("getAttachWithIME")) return false;
  return m_pTextFieldRenderer->getAttachWithIME();
}
void TextField::setAttachWithIME(bool attach) {
  if (!hasLabel("setAttachWithIME")) return;
  m_pTextFieldRenderer->setAttachWithIME(attach);
}
bool TextField::getDetachWithIME() {
  if (!hasLabel("getDetachWithIME")) return false;
  return m_pTextFieldRenderer->getDetachWithIME();
}
void TextField::setDetachWithIME(bool detach) {
  if (!hasLabel("setDetachWithIME")) return;
  m_pTextFieldRenderer->setDetachWithIME(detach);
}
bool TextField::getInsertText() {
  if (!hasLabel("getInsertText")) return false;
  return m_pTextFieldRenderer->getInsertText();
}
void TextField::setInsertText(bool insert) {
  if (!hasLabel("setInsertText")) return;
  m_pTextFieldRenderer->setInsertText(insert);
}
bool TextField::getDeleteBackward() {
  if (!hasLabel("getDeleteBackward")) return false;
  return m_pTextFieldRenderer->getDeleteBackward();
}
void TextField::setDeleteBackward(bool deleteBackward) {
  if (!hasLabel("setDeleteBackward")) return;
  m_pTextFieldRenderer->setDeleteBackward(deleteBackward);
}

// The target is stored without a retain, so it must be replaced or cleared with null before it
// goes away.
void TextField::addEventListenerTextField(CCObject* target, SEL_TextFieldEvent selector) {
  m_pTextFieldEventListener = target;
  m_pfnTextFieldEventSelector = selector;
}

void TextField::sendEvent(TextFieldEventType type) {
  if (m_pTextFieldEventListener != nullptr && m_pfnTextFieldEventSelector != nullptr) {
    (m_pTextFieldEventListener->*m_pfnTextFieldEventSelector)(this, type);
  }
}

// A flag holds no count, so several keys between two frames give one insert event. Pending events
// go out as attach, detach, insert, delete, whatever order they came in.
void TextField::update(float dt) {
  (void)dt;
  // Without a label there is no input to report, every frame.
  if (m_pTextFieldRenderer == nullptr) return;
  // A listener may drop the last other reference to this field.
  retain();
  if (getAttachWithIME()) {
    // Each flag is cleared before its event, so one that the listener raises again is kept and not
    // wiped.
    setAttachWithIME(false);
    sendEvent(TEXTFIELD_EVENT_ATTACH_WITH_IME);
  }
  if (getDetachWithIME()) {
    setDetachWithIME(false);
    sendEvent(TEXTFIELD_EVENT_DETACH_WITH_IME);
  }
  if (getInsertText()) {
    setInsertText(false);
    sendEvent(TEXTFIELD_EVENT_INSERT_TEXT);
    fitTextFieldRenderer();
  }
  if (getDeleteBackward()) {
    setDeleteBackward(false);
    sendEvent(TEXTFIELD_EVENT_DELETE_BACKWARD);
    fitTextFieldRenderer();
  }
  release();
}

// The label gets the node's anchor too, so the drawn text stays with the area that hitTest works
// out from that anchor.
void TextField::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  if (!hasLabel("setAnchorPoint")) return;
  m_pTextFieldRenderer->setAnchorPoint(point);
}

// A touch area replaces the widget's own test and is placed by the anchor. For 100 by 40 with an
// anchor of (0.5, 0.5) it covers x from -50 to 50 and y from -20 to 20, edges included.
bool TextField::hitTest(const CCPoint& point) {
  if (!m_bUseTouchArea) return Widget::hitTest(point);
  const CCPoint local = convertToNodeSpace(point);
  const float left = -m_fTouchWidth * getAnchorPoint().x;
  const float bottom = -m_fTouchHeight * getAnchorPoint().y;
  return local.x >= left && local.x <= left + m_fTouchWidth && local.y >= bottom && local.y <= bottom + m_fTouchHeight;
}

bool TextField::onTouchBegan(CCTouch* touch, CCEvent* event) {
  if (!hasLabel("onTouchBegan")) return false;
  const bool pass = Widget::onTouchBegan(touch, event);
  // m_bHit is read after the base call; a touch that missed does not attach the keyboard.
  if (m_bHit) m_pTextFieldRenderer->attachWithIME();
  return pass;
}

// Returned by reference, so the fallback has to outlive the call, as the constant CCSizeZero does.
const CCSize& TextField::getContentSize() const {
  if (!hasLabel("getContentSize")) return CCSizeZero;
  return m_pTextFieldRenderer->getContentSize();
}

CCNode* TextField::getVirtualRenderer() { return m_pTextFieldRenderer; }

std::string TextField::getDescription() const { return "TextField"; }

// When the size is ignored, zero dimensions let the label take the size of its text, and m_size
// follows it. With a fixed size the text is laid out in m_size and then stretched to it.
void TextField::fitTextFieldRenderer() {
  if (!hasLabel("fitTextFieldRenderer")) return;
  if (m_bIgnoreSize) {
    m_pTextFieldRenderer->setDimensions(CCSizeZero);
    m_pTextFieldRenderer->setScale(1.0f);
    m_size = m_pTextFieldRenderer->getContentSize();
    return;
  }
  m_pTextFieldRenderer->setDimensions(m_size);
  stretchRendererTo(m_pTextFieldRenderer, m_size);
}

void TextField::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitTextFieldRenderer();
}

void TextField::applyColorToRenderers() {
  if (!hasLabel("applyColorToRenderers")) return;
  applyColorTo(m_pTextFieldRenderer);
}

void TextField::applyOpacityToRenderers() {
  if (!hasLabel("applyOpacityToRenderers")) return;
  applyOpacityTo(m_pTextFieldRenderer);
}

void TextField::applyColorAndOpacityToRenderers() {
  if (!hasLabel("applyColorAndOpacityToRenderers")) return;
  applyColorAndOpacityTo(m_pTextFieldRenderer);
}

Widget* TextField::newCloneInstance() { return TextField::create(); }

void TextField::copyOwnProperties(Widget* model) {
  if (!hasLabel("copyOwnProperties")) return;
  auto* field = dynamic_cast<TextField*>(model);
  // A model never initialised has no label to copy: the copy keeps its defaults.
  if (field == nullptr || field->m_pTextFieldRenderer == nullptr) return;
  UICCTextField* from = field->m_pTextFieldRenderer;
  setText(from->getString());
  setPlaceHolder(from->getPlaceHolder());
  setFontSize(ccTruncatedInt(from->getFontSize()));
  {
    // Carries over whether the model's font name was a default or a chosen one, for this call
    // alone.
    const DefaultFontScope fontChoice(from->isFontNameDefault());
    setFontName(from->getFontName());
  }
  // The model's own line was said of the model.
  m_pTextFieldRenderer->setMaxLengthEnabled(from->isMaxLengthEnabled());
  m_pTextFieldRenderer->setMaxLength(from->getMaxLength());
  m_bMaxLengthGiven = field->m_bMaxLengthGiven;
  setPasswordEnabled(from->isPasswordEnabled());
  // Empty when the model was never given a character; the label then refuses it and keeps its own.
  setPasswordStyleText(field->m_passwordStyleText.c_str());
  // The flags go last because the setText calls above can raise the insert flag, and the clone
  // should hold just what the model still has to report.
  setAttachWithIME(from->getAttachWithIME());
  setDetachWithIME(from->getDetachWithIME());
  setInsertText(from->getInsertText());
  setDeleteBackward(from->getDeleteBackward());
}

}  // namespace cocos2d::ui
