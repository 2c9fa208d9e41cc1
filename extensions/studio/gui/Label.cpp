/*
 * Shows system-font text through one CCLabelTTF child. Setters that change the text, font or an
 * accepted alignment pass the value to that node and then call fitLabelRenderer, because each can
 * change the text's measured size. The fit either lets the widget take the text's size or
 * stretches the text to the widget's size, and it records the resulting scale as the normal one.
 * The pressed and normal looks are computed from that recorded scale, so the fit has to keep it
 * current.
 */
#include "extensions/studio/gui/Label.h"

#include <cstring>

#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createLabelObject() { return Label::create(); }

cocostudio::ObjectFactory::TypeEntry s_labelEntry("Label", &createLabelObject);

}  // namespace

Label* Label::create() {
  Label* label = new Label();
  if (label->init()) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

void Label::createRenderers() {
  m_pLabelRenderer = CCLabelTTF::create();
  addRenderer(m_pLabelRenderer, -1, -1);
}

void Label::setText(const std::string& text) {
  // The text is held only by the node; getStringValue and copyOwnProperties read it back from
  // there.
  m_pLabelRenderer->setString(text.c_str());
  fitLabelRenderer();
}

const char* Label::getStringValue() { return m_pLabelRenderer->getString(); }

int Label::getStringLength() { return static_cast<int>(std::strlen(m_pLabelRenderer->getString())); }

void Label::setFontSize(int size) {
  m_nFontSize = size;
  m_pLabelRenderer->setFontSize(static_cast<float>(size));
  fitLabelRenderer();
}

void Label::setFontName(const std::string& name) {
  m_strFontName = name;
  m_pLabelRenderer->setFontName(name.c_str());
  fitLabelRenderer();
}

void Label::setTextAreaSize(const CCSize& size) {
  m_pLabelRenderer->setDimensions(size);
  fitLabelRenderer();
}

const CCSize& Label::getTextAreaSize() const { return m_pLabelRenderer->getDimensions(); }

void Label::setTextHorizontalAlignment(int alignment) {
  // The check keeps a number outside the enumeration from being cast and sent to the node. With 5,
  // the text stays as it is and the getter returns 5; a later 1 clears the stored number, and the
  // getter reads the node again.
  if (!isTextAlignment(alignment)) {
    m_storedHorizontalAlignment = alignment;
    return;
  }
  m_storedHorizontalAlignment.reset();
  m_pLabelRenderer->setHorizontalAlignment(static_cast<CCTextAlignment>(alignment));
  fitLabelRenderer();
}

int Label::getTextHorizontalAlignment() const {
  return m_storedHorizontalAlignment.value_or(m_pLabelRenderer->getHorizontalAlignment());
}

void Label::setTextVerticalAlignment(int alignment) {
  if (!isTextAlignment(alignment)) {
    m_storedVerticalAlignment = alignment;
    return;
  }
  m_storedVerticalAlignment.reset();
  m_pLabelRenderer->setVerticalAlignment(static_cast<CCVerticalTextAlignment>(alignment));
  fitLabelRenderer();
}

int Label::getTextVerticalAlignment() const {
  return m_storedVerticalAlignment.value_or(m_pLabelRenderer->getVerticalAlignment());
}

void Label::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  m_pLabelRenderer->setAnchorPoint(point);
}

const CCSize& Label::getContentSize() const { return m_pLabelRenderer->getContentSize(); }

CCNode* Label::getVirtualRenderer() { return m_pLabelRenderer; }

std::string Label::getDescription() const { return "Label"; }

void Label::fitLabelRenderer() {
  if (m_bIgnoreSize) {
    // Zero dimensions let CCLabelTTF size itself to its text. They must be set before the content
    // size is read, or the old wrapping box would be measured instead.
    m_pLabelRenderer->setDimensions(CCSizeZero);
    m_pLabelRenderer->setScale(1.0f);
    m_size = m_pLabelRenderer->getContentSize();
    // Recorded so that releasing a press returns to scale 1.
    m_fNormalScaleValueX = m_fNormalScaleValueY = 1.0f;
    return;
  }
  // The wrapping box comes first, since it changes the content size that the stretch starts from.
  m_pLabelRenderer->setDimensions(m_size);
  stretchRendererTo(m_pLabelRenderer, m_size, &m_fNormalScaleValueX, &m_fNormalScaleValueY);
}

void Label::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitLabelRenderer();
}

void Label::showNormalState() {
  // With the option off, the scale set by the fit is left alone in both looks.
  if (!m_bTouchScaleChangeEnabled) return;
  m_pLabelRenderer->setScaleX(m_fNormalScaleValueX);
  m_pLabelRenderer->setScaleY(m_fNormalScaleValueY);
}

void Label::showPressedState() {
  if (!m_bTouchScaleChangeEnabled) return;
  // The offset is added to the recorded scale, not to the current one, so repeated presses do not
  // build up. A normal scale of 1.0 becomes 1.5 and 2.0 becomes 2.5, which means a stretched label
  // grows by a smaller share.
  m_pLabelRenderer->setScaleX(m_fNormalScaleValueX + m_fOnSelectedScaleOffset);
  m_pLabelRenderer->setScaleY(m_fNormalScaleValueY + m_fOnSelectedScaleOffset);
}

void Label::applyColorToRenderers() { applyColorTo(m_pLabelRenderer); }

void Label::applyOpacityToRenderers() { applyOpacityTo(m_pLabelRenderer); }

void Label::applyColorAndOpacityToRenderers() { applyColorAndOpacityTo(m_pLabelRenderer); }

void Label::applyFlipXToRenderers() { m_pLabelRenderer->setFlipX(m_bFlipX); }

void Label::applyFlipYToRenderers() { m_pLabelRenderer->setFlipY(m_bFlipY); }

Widget* Label::newCloneInstance() { return Label::create(); }

void Label::copyOwnProperties(Widget* model) {
  auto* label = dynamic_cast<Label*>(model);
  if (label == nullptr) return;
  CCLabelTTF* from = label->m_pLabelRenderer;
  {
    // The scope lives for the setFontName call alone, so the model's default-font answer affects
    // only that change.
    const DefaultFontScope fontChoice(from->isFontNameDefault());
    setFontName(label->m_strFontName);
  }
  // Read from the model's text node, not its m_nFontSize; the field and the new node then get the
  // same whole number.
  m_nFontSize = ccTruncatedInt(from->getFontSize());
  m_pLabelRenderer->setFontSize(static_cast<float>(m_nFontSize));
  fitLabelRenderer();
  m_pLabelRenderer->setString(from->getString());
  fitLabelRenderer();
  m_bTouchScaleChangeEnabled = label->m_bTouchScaleChangeEnabled;
  // Going through the getters and setters also carries over a number that is only stored.
  setTextHorizontalAlignment(label->getTextHorizontalAlignment());
  setTextVerticalAlignment(label->getTextVerticalAlignment());
  setTextAreaSize(from->getDimensions());
}

}  // namespace cocos2d::ui
