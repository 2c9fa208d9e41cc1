#include "extensions/controls/CCEditBox.h"

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "extensions/controls/CCEditBoxImplIOS.h"

namespace cocos2d::extension {

CCEditBox* CCEditBox::create(const CCSize& size) {
  auto* box = new CCEditBox();
  if (!box->initWithSize(size)) {
    box->release();
    return nullptr;
  }
  box->autorelease();
  return box;
}

CCEditBox::~CCEditBox() { unregisterScriptEditBoxHandler(); }

bool CCEditBox::initWithSize(const CCSize& size) {
  if (!CCControl::init()) return false;
  m_pEditBoxImpl = std::make_unique<CCEditBoxImplIOS>(this);
  if (!m_pEditBoxImpl->initWithSize(size)) {
    m_pEditBoxImpl.reset();
    return false;
  }
  // Controls are placed by their centre.
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  setContentSize(size);
  return true;
}

void CCEditBox::setDelegate(CCEditBoxDelegate* delegate) {
  m_pDelegate = delegate;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setDelegate(delegate);
}

void CCEditBox::registerScriptEditBoxHandler(int handler) {
  unregisterScriptEditBoxHandler();
  m_nScriptEditBoxHandler = handler;
}

void CCEditBox::unregisterScriptEditBoxHandler() {
  if (m_nScriptEditBoxHandler == 0) return;
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine())
    engine->releaseHandler(m_nScriptEditBoxHandler);
  m_nScriptEditBoxHandler = 0;
}

void CCEditBox::setText(const char* text) {
  if (text && m_pEditBoxImpl) m_pEditBoxImpl->setText(text);
}

const char* CCEditBox::getText() { return m_pEditBoxImpl ? m_pEditBoxImpl->getText() : nullptr; }

void CCEditBox::setFont(const char* fontName, int fontSize) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setFont(fontName ? fontName : "", fontSize);
}

void CCEditBox::setFontColor(const ccColor3B& color) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setFontColor(color);
}

void CCEditBox::setPlaceholderFont(const char* fontName, int fontSize) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setPlaceholderFont(fontName ? fontName : "", fontSize);
}

void CCEditBox::setPlaceholderFontColor(const ccColor3B& color) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setPlaceholderFontColor(color);
}

void CCEditBox::setPlaceHolder(const char* text) {
  if (text && m_pEditBoxImpl) m_pEditBoxImpl->setPlaceHolder(text);
}

void CCEditBox::setInputMode(EditBoxInputMode inputMode) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setInputMode(inputMode);
}

void CCEditBox::setInputFlag(EditBoxInputFlag inputFlag) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setInputFlag(inputFlag);
}

void CCEditBox::setMaxLength(int maxLength) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->setMaxLength(maxLength);
}

int CCEditBox::getMaxLength() { return m_pEditBoxImpl ? m_pEditBoxImpl->getMaxLength() : -1; }

void CCEditBox::setReturnType(KeyboardReturnType returnType) {
  m_eReturnType = returnType;
  if (m_pEditBoxImpl) m_pEditBoxImpl->setReturnType(returnType);
}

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

void CCEditBox::visit() {
  CCControlButton::visit();
  if (m_pEditBoxImpl) m_pEditBoxImpl->visit();
}

void CCEditBox::onEnter() {
  CCControlButton::onEnter();
  if (m_pEditBoxImpl) m_pEditBoxImpl->onEnter();
}

void CCEditBox::onExit() {
  CCControlButton::onExit();
  if (m_pEditBoxImpl) m_pEditBoxImpl->closeKeyboard();
}

void CCEditBox::touchUpInside() {
  if (m_pEditBoxImpl) m_pEditBoxImpl->openKeyboard();
}

void CCEditBox::keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
  CCRect box =
      CCRectApplyAffineTransform(CCRect(0, 0, getContentSize().width, getContentSize().height), nodeToWorldTransform());
  m_fAdjustHeight = 0;
  if (!box.intersectsRect(info.end)) return;
  // How far the box's bottom edge sits under the keyboard's top edge.
  m_fAdjustHeight = info.end.getMaxY() - box.getMinY();
  if (m_pEditBoxImpl) m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, m_fAdjustHeight);
}

void CCEditBox::keyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
  if (m_pEditBoxImpl) m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, -m_fAdjustHeight);
}

}  // namespace cocos2d::extension
