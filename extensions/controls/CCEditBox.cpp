/*
 * Joins a button, which supplies the background and the touch handling, to a CCEditBoxImplIOS
 * object that does the text editing. Most setters store the value in the box and pass it on to
 * that object; the geometry overrides update the button first and then the object, so that both
 * stay in the same place. A touch released inside the box opens the keyboard, and the keyboard
 * notifications then shift the view if the box would be covered. The implementation object exists
 * only from initWithSizeAndBackgroundSprite until the destructor, hence the null checks before its
 * use.
 */
#include "extensions/controls/CCEditBox.h"

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "extensions/controls/CCEditBoxImplIOS.h"
#include "extensions/controls/CCScale9Sprite.h"

namespace cocos2d::extension {

namespace {

// A gap kept between the keyboard's top edge and the box.
constexpr float kKeyboardMargin = 4;

// Never seen: it is drawn at opacity 0 and only gives the box something to stretch.
CCScale9Sprite* defaultBackground() {
  static const unsigned char kPixels[10 * 10 * 4] = {};
  auto* texture = new CCTexture2D();
  texture->initWithData(kPixels, kCCTexture2DPixelFormat_RGBA8888, 10, 10, CCSize(10, 10));
  CCScale9Sprite* sprite =
      CCScale9Sprite::createWithSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 10, 10)));
  // Drops the reference from new; the sprite frame keeps its own.
  texture->release();
  if (sprite) sprite->setOpacity(0);
  return sprite;
}

}  // namespace

// Only the size is required: a null normal sprite is replaced by the invisible one, and null
// pressed or disabled sprites leave those states without a background of their own. The box is
// returned autoreleased.
CCEditBox* CCEditBox::create(const CCSize& size, CCScale9Sprite* normalSprite, CCScale9Sprite* pressedSprite,
                             CCScale9Sprite* disabledSprite) {
  auto* box = new CCEditBox();
  if (!normalSprite) normalSprite = defaultBackground();
  if (!box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
    delete box;
    return nullptr;
  }
  if (pressedSprite) box->setBackgroundSpriteForState(pressedSprite, CCControlStateHighlighted);
  if (disabledSprite) box->setBackgroundSpriteForState(disabledSprite, CCControlStateDisabled);
  box->autorelease();
  return box;
}

// The implementation was given a pointer to this box, so it is destroyed first, while the box's
// members still exist.
CCEditBox::~CCEditBox() {
  m_pEditBoxImpl.reset();
  unregisterScriptEditBoxHandler();
}

// The button part is set up first; overrides that it may call meanwhile find no implementation and
// update only the button. The implementation must exist before setPreferredSize and setPosition so
// that it receives their values.
bool CCEditBox::initWithSizeAndBackgroundSprite(const CCSize& size, CCScale9Sprite* normalSprite) {
  if (!CCControlButton::initWithBackgroundSprite(normalSprite)) return false;
  m_pEditBoxImpl = std::make_unique<CCEditBoxImplIOS>(this);
  m_pEditBoxImpl->initWithSize(size);
  // Hands over a delegate that was set before the implementation existed.
  m_pEditBoxImpl->setDelegate(m_pDelegate);
  setZoomOnTouchDown(false);
  setPreferredSize(size);
  setPosition(CCPoint(0, 0));
  // Despite the action's name it is bound to the finger being lifted inside the box, so pressing
  // and sliding off doesn't open the keyboard.
  addTargetWithActionForControlEvent(this, cccontrol_selector(CCEditBox::touchDownAction), CCControlEventTouchUpInside);
  return true;
}

void CCEditBox::touchDownAction(CCObject*, CCControlEvent) {
  // The "began" listener may remove the box while its keyboard opens.
  const CCKeepAlive hold(this);
  if (m_pEditBoxImpl) m_pEditBoxImpl->openKeyboard();
}

void CCEditBox::setDelegate(CCEditBoxDelegate* delegate) {
  m_pDelegate = delegate;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setDelegate(delegate);
}

void CCEditBox::registerScriptEditBoxHandler(int handler) { scriptEditBoxHandler_.reset(handler); }

void CCEditBox::unregisterScriptEditBoxHandler() { scriptEditBoxHandler_.reset(); }

// Null is ignored and leaves the old text; pass an empty string to clear it.
void CCEditBox::setText(const char* text) {
  if (!text) return;
  m_strText = text;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setText(text);
}

// Asks the implementation rather than m_strText, which setText alone updates here and which can
// therefore lag behind what the user typed. The result is never null.
const char* CCEditBox::getText() {
  if (m_pEditBoxImpl) {
    if (const char* text = m_pEditBoxImpl->getText()) return text;
  }
  return "";
}

// A null name clears the stored name and still stores the size, but the implementation keeps the
// font it had.
void CCEditBox::setFont(const char* fontName, int fontSize) {
  m_strFontName = fontName ? fontName : "";
  m_nFontSize = fontSize;
  if (fontName && m_pEditBoxImpl) m_pEditBoxImpl->setFont(fontName, fontSize);
}

// The implementation takes name and size together, so a name set while the size is -1, meaning not
// set, is only stored. A later setFontSize(24) then passes on both.
void CCEditBox::setFontName(const char* fontName) {
  m_strFontName = fontName ? fontName : "";
  if (m_pEditBoxImpl && m_nFontSize != -1) m_pEditBoxImpl->setFont(m_strFontName.c_str(), m_nFontSize);
}

// The counterpart of setFontName: the size waits in m_nFontSize until a name is known.
void CCEditBox::setFontSize(int fontSize) {
  m_nFontSize = fontSize;
  if (m_pEditBoxImpl && !m_strFontName.empty()) m_pEditBoxImpl->setFont(m_strFontName.c_str(), m_nFontSize);
}

void CCEditBox::setFontColor(const ccColor3B& color) {
  m_colText = color;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setFontColor(color);
}

// The placeholder has its own name and size, which follow the same rules as the text font and are
// independent of it.
void CCEditBox::setPlaceholderFont(const char* fontName, int fontSize) {
  m_strPlaceholderFontName = fontName ? fontName : "";
  m_nPlaceholderFontSize = fontSize;
  if (fontName && m_pEditBoxImpl) m_pEditBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void CCEditBox::setPlaceholderFontName(const char* fontName) {
  m_strPlaceholderFontName = fontName ? fontName : "";
  if (m_pEditBoxImpl && m_nPlaceholderFontSize != -1)
    m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), m_nPlaceholderFontSize);
}

void CCEditBox::setPlaceholderFontSize(int fontSize) {
  m_nPlaceholderFontSize = fontSize;
  if (m_pEditBoxImpl && !m_strPlaceholderFontName.empty())
    m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), m_nPlaceholderFontSize);
}

void CCEditBox::setPlaceholderFontColor(const ccColor3B& color) {
  m_colPlaceHolder = color;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setPlaceholderFontColor(color);
}

// As in setText, null keeps the current placeholder.
void CCEditBox::setPlaceHolder(const char* text) {
  if (!text) return;
  m_strPlaceHolder = text;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setPlaceHolder(text);
}

void CCEditBox::setInputMode(EditBoxInputMode inputMode) {
  m_eEditBoxInputMode = inputMode;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setInputMode(inputMode);
}

void CCEditBox::setInputFlag(EditBoxInputFlag inputFlag) {
  m_eEditBoxInputFlag = inputFlag;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setInputFlag(inputFlag);
}

void CCEditBox::setMaxLength(int maxLength) {
  m_nMaxLength = maxLength;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setMaxLength(maxLength);
}

void CCEditBox::setReturnType(KeyboardReturnType returnType) {
  m_eKeyboardReturnType = returnType;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setReturnType(returnType);
}

// The implementation gets the same value as the button, in the parent's coordinates, and has to
// work out any screen position itself.
void CCEditBox::setPosition(const CCPoint& position) {
  CCControlButton::setPosition(position);
  if (m_pEditBoxImpl) m_pEditBoxImpl->setPosition(position);
}

void CCEditBox::setVisible(bool visible) {
  CCControlButton::setVisible(visible);
  if (m_pEditBoxImpl) m_pEditBoxImpl->setVisible(visible);
}

void CCEditBox::setContentSize(const CCSize& size) {
  CCControlButton::setContentSize(size);
  if (m_pEditBoxImpl) m_pEditBoxImpl->setContentSize(size);
}

void CCEditBox::setAnchorPoint(const CCPoint& anchorPoint) {
  CCControlButton::setAnchorPoint(anchorPoint);
  if (m_pEditBoxImpl) m_pEditBoxImpl->setAnchorPoint(anchorPoint);
}

// Gives the implementation a call each time the box is drawn, after the button and its children.
void CCEditBox::visit() {
  CCControlButton::visit();
  if (m_pEditBoxImpl) m_pEditBoxImpl->visit();
}

void CCEditBox::onEnter() {
  CCControlButton::onEnter();
  if (m_pEditBoxImpl) m_pEditBoxImpl->onEnter();
}

// Closes the keyboard so that it doesn't stay open for a box that has left the running scene.
void CCEditBox::onExit() {
  CCControlButton::onExit();
  if (m_pEditBoxImpl) m_pEditBoxImpl->closeKeyboard();
}

// Compares the box with the keyboard's final frame in world coordinates, so scaled or moved
// parents are taken into account. Without an overlap nothing moves.
void CCEditBox::keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
  CCRect box =
      CCRectApplyAffineTransform(CCRect(0, 0, getContentSize().width, getContentSize().height), nodeToWorldTransform());
  // Moves the whole rectangle down, so a box that ends just above the keyboard also counts as
  // covered. With its bottom at 100 and the keyboard's top at 250, the shift is 250 - 96 = 154.
  box.origin.y -= kKeyboardMargin;
  if (!box.intersectsRect(info.end)) return;
  // How far the box's bottom edge sits under the keyboard's top edge.
  m_fAdjustHeight = info.end.getMaxY() - box.getMinY();
  if (m_pEditBoxImpl) m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, m_fAdjustHeight);
}

void CCEditBox::keyboardDidShow(CCIMEKeyboardNotificationInfo&) {}

// Passes the stored shift with its sign reversed, so a move of 154 is undone by -154.
void CCEditBox::keyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, -m_fAdjustHeight);
}

void CCEditBox::keyboardDidHide(CCIMEKeyboardNotificationInfo&) {}

}  // namespace cocos2d::extension
