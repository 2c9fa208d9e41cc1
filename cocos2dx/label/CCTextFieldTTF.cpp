/*
 * Lets the player type into a label through the on-screen keyboard. The typed text is kept in
 * m_inputText, apart from what the label shows: that text, a mask of bullets, or the placeholder
 * while nothing is typed. Keyboard input arrives in insertText and deleteBackward, which ask the
 * delegate first and then normally go through setString, where typed text, character count and
 * picture are brought into step. A delegate answering true refuses or takes over the action.
 */
#include "cocos2dx/label/CCTextFieldTTF.h"

#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/platform/ios/CCEGLView.h"

namespace cocos2d {

namespace {

bool isContinuationByte(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

const char* const kBullet = "\xe2\x80\xa2";  // U+2022

// Init runs with empty text and the placeholder follows, so it is shown as a placeholder and not
// counted as input.
template <typename Init>
CCTextFieldTTF* createWith(const char* placeholder, Init init) {
  auto* field = new CCTextFieldTTF();
  if (!init(field)) {
    field->release();
    return nullptr;
  }
  field->autorelease();
  if (placeholder) field->setPlaceHolder(placeholder);
  return field;
}

}  // namespace

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                         CCTextAlignment alignment, const char* fontName,
                                                         float fontSize) {
  return createWith(placeholder, [&](CCTextFieldTTF* field) {
    return field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize);
  });
}

// Uses the label's three-argument init directly, which makes the field left-aligned and as large
// as its text.
CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                         float fontSize) {
  return createWith(placeholder,
                    [&](CCTextFieldTTF* field) { return field->CCLabelTTF::initWithString("", fontName, fontSize); });
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, CCTextAlignment alignment,
                                         const char* fontName, float fontSize) {
  if (placeholder) m_placeHolder = placeholder;
  return CCLabelTTF::initWithString(m_placeHolder.c_str(), fontName, fontSize, dimensions, alignment,
                                    kCCVerticalTextAlignmentTop);
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
  if (placeholder) m_placeHolder = placeholder;
  return CCLabelTTF::initWithString(m_placeHolder.c_str(), fontName, fontSize);
}

// The keyboard is opened only once attaching has succeeded, so a refusal leaves it as it was.
bool CCTextFieldTTF::attachWithIME() {
  bool attached = CCIMEDelegate::attachWithIME();
  if (attached) CCEGLView::sharedOpenGLView()->setIMEKeyboardState(true);
  return attached;
}

bool CCTextFieldTTF::detachWithIME() {
  bool detached = CCIMEDelegate::detachWithIME();
  if (detached) CCEGLView::sharedOpenGLView()->setIMEKeyboardState(false);
  return detached;
}

bool CCTextFieldTTF::canAttachWithIME() { return !m_pDelegate || !m_pDelegate->onTextFieldAttachWithIME(this); }

bool CCTextFieldTTF::canDetachWithIME() { return !m_pDelegate || !m_pDelegate->onTextFieldDetachWithIME(this); }

// Text up to the first line feed is inserted, and the line feed then ends the input. For "ab\ncd",
// "ab" is added, "\n" is offered to the delegate, and "cd" is dropped.
void CCTextFieldTTF::insertText(const char* text, int length) {
  if (!text || length <= 0) return;
  std::string typed(text, std::size_t(length));
  std::size_t lineFeed = typed.find('\n');
  bool hasLineFeed = lineFeed != std::string::npos;
  if (hasLineFeed) typed.resize(lineFeed);

  if (!typed.empty()) {
    // A refused insertion also leaves a line feed in the same text unacted on.
    if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, typed.c_str(), int(typed.size()))) return;
    setString((m_inputText + typed).c_str());
  }
  if (!hasLineFeed) return;
  // A delegate that answers true here keeps the field attached after a line feed.
  if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, "\n", 1)) return;
  detachWithIME();
}

void CCTextFieldTTF::deleteBackward() {
  std::size_t length = m_inputText.size();
  if (length == 0) return;
  // Counts the bytes of the last character by stepping back over UTF-8 continuation bytes. For
  // "a€" (61 E2 82 AC), AC and 82 are stepped over and E2 stops the loop at n = 3, leaving "a".
  // The bound on length ends it if no lead byte is found.
  std::size_t n = 1;
  while (n < length && isContinuationByte(static_cast<unsigned char>(m_inputText[length - n]))) ++n;
  if (m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_inputText.c_str() + length - n, int(n))) return;
  if (n == length) {
    m_inputText.clear();
    m_nCharCount = 0;
    CCLabelTTF::setString(m_placeHolder.c_str());
    return;
  }
  setString(m_inputText.substr(0, length - n).c_str());
}

void CCTextFieldTTF::setString(const char* text) {
  m_inputText = text ? text : "";
  // Counts characters, not bytes: "é" is one here, though its two bytes give two bullets in the
  // mask.
  m_nCharCount = static_cast<int>(ccUtf8CharacterCount(m_inputText));
  if (m_inputText.empty()) {
    CCLabelTTF::setString(m_placeHolder.c_str());
    return;
  }
  if (!m_bSecureTextEntry) {
    CCLabelTTF::setString(m_inputText.c_str());
    return;
  }
  // One bullet per byte, not per character: games laid out for the mask's
  // width count on it.
  std::string mask;
  // Each bullet takes three bytes in UTF-8.
  mask.reserve(m_inputText.size() * 3);
  for (std::size_t i = 0; i < m_inputText.size(); ++i) mask += kBullet;
  CCLabelTTF::setString(mask.c_str());
}

void CCTextFieldTTF::setPlaceHolder(const char* text) {
  m_placeHolder = text ? text : "";
  // With typed text present, the new placeholder is just stored until the input becomes empty.
  if (m_inputText.empty()) CCLabelTTF::setString(m_placeHolder.c_str());
}

void CCTextFieldTTF::setSecureTextEntry(bool value) {
  if (m_bSecureTextEntry == value) return;
  m_bSecureTextEntry = value;
  // Sets the same text again to redraw it with or without the mask, from a copy because setString
  // assigns m_inputText while reading its argument.
  std::string input = m_inputText;
  setString(input.c_str());
}

void CCTextFieldTTF::draw() {
  if (m_pDelegate && m_pDelegate->onDraw(this)) return;
  if (!m_inputText.empty()) {
    CCLabelTTF::draw();
    return;
  }
  // The placeholder is drawn in its own colour by swapping the label's colour for this one draw
  // and putting it back afterwards.
  ccColor3B kept = getColor();
  setColor(m_ColorSpaceHolder);
  CCLabelTTF::draw();
  setColor(kept);
}

}  // namespace cocos2d
