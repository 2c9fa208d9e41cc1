/*
 * Shows bitmap-font text through a CCLabelBMFont child that is thrown away and rebuilt whenever a
 * font is set. Text and font may arrive in either order: setText always stores a non-null string
 * but passes it on only after setFntFile has run, and setFntFile ends by applying the stored
 * string. Each change is followed by a fit, which updates either the widget's size or the label's
 * scale.
 */
#include "extensions/studio/gui/LabelBMFont.h"

#include "cocos2dx/label/CCLabelBMFont.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createLabelBMFontObject() { return LabelBMFont::create(); }

cocostudio::ObjectFactory::TypeEntry s_labelBMFontEntry("LabelBMFont", &createLabelBMFontObject);

}  // namespace

LabelBMFont* LabelBMFont::create() {
  LabelBMFont* label = new LabelBMFont();
  if (label->init()) {
    label->autorelease();
    return label;
  }
  delete label;
  return nullptr;
}

void LabelBMFont::createRenderers() {
  m_pLabelBMFontRenderer = CCLabelBMFont::create();
  addRenderer(m_pLabelBMFontRenderer, -1, -1);
}

void LabelBMFont::setFntFile(const char* fileName) {
  // A null or empty name changes nothing, so the current font and label stay.
  if (fileName == nullptr || *fileName == '\0') return;
  m_strFntFileName = fileName;
  // The old node has to go before createRenderers overwrites the pointer, or it would stay
  // attached with nothing here referring to it.
  if (m_pLabelBMFontRenderer != nullptr) removeRenderer(m_pLabelBMFontRenderer);
  createRenderers();
  if (!m_pLabelBMFontRenderer->initWithString("", fileName, kCCLabelAutomaticWidth, kCCTextAlignmentLeft,
                                              CCPointZero)) {
    // A failed load may leave the label half set up: start again from an empty one.
    removeRenderer(m_pLabelBMFontRenderer);
    createRenderers();
  }
  // The node is new and carries its own anchor, so the widget's anchor has to be put on it again.
  reapplyAnchorPoint();
  fitLabelBMFontRenderer();
  // Must be set before the setText call below, which would otherwise store the string and return.
  m_bFntFileHasInit = true;
  setText(m_strStringValue.c_str());
}

void LabelBMFont::setText(const char* value) {
  // Null keeps the old text, while an empty string is accepted and replaces it.
  if (value == nullptr) return;
  m_strStringValue = value;
  if (!m_bFntFileHasInit) return;
  m_pLabelBMFontRenderer->setString(value);
  fitLabelBMFontRenderer();
}

void LabelBMFont::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  m_pLabelBMFontRenderer->setAnchorPoint(point);
}

const CCSize& LabelBMFont::getContentSize() const { return m_pLabelBMFontRenderer->getContentSize(); }

CCNode* LabelBMFont::getVirtualRenderer() { return m_pLabelBMFontRenderer; }

std::string LabelBMFont::getDescription() const { return "LabelBMFont"; }

void LabelBMFont::fitLabelBMFontRenderer() {
  if (m_bIgnoreSize) {
    m_pLabelBMFontRenderer->setScale(1.0f);
    // The widget takes the text's size, so m_size changes with each string shown.
    m_size = m_pLabelBMFontRenderer->getContentSize();
    return;
  }
  stretchRendererTo(m_pLabelBMFontRenderer, m_size);
}

void LabelBMFont::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitLabelBMFontRenderer();
}

void LabelBMFont::applyColorToRenderers() { applyColorTo(m_pLabelBMFontRenderer); }

void LabelBMFont::applyOpacityToRenderers() { applyOpacityTo(m_pLabelBMFontRenderer); }

void LabelBMFont::applyColorAndOpacityToRenderers() { applyColorAndOpacityTo(m_pLabelBMFontRenderer); }

Widget* LabelBMFont::newCloneInstance() { return LabelBMFont::create(); }

void LabelBMFont::copyOwnProperties(Widget* model) {
  auto* label = dynamic_cast<LabelBMFont*>(model);
  if (label == nullptr) return;
  // The font goes first so the text reaches a ready label. If the model has no font yet, this call
  // returns early and setText only stores the string, leaving the clone waiting for a font too.
  setFntFile(label->m_strFntFileName.c_str());
  setText(label->m_strStringValue.c_str());
}

}  // namespace cocos2d::ui
