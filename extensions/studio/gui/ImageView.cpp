/*
 * Shows one image through a single child node, which is either a CCSprite or a CCScale9Sprite.
 * m_bScale9Enabled records which of the two it is, and the casts here rely on that flag, so flag
 * and node must change together, as they do in setScale9Enabled. Loading stores the name and type,
 * fills the node, then fits it and puts the anchor, flips, colour and opacity back on. The stored
 * name and type let a mode switch reload the same image into the new node.
 */
#include "extensions/studio/gui/ImageView.h"

#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

// Widens the return type to CCObject*; a pointer to ImageView::create itself would have a
// different function type.
CCObject* createImageViewObject() { return ImageView::create(); }

cocostudio::ObjectFactory::TypeEntry s_imageViewEntry("ImageView", &createImageViewObject);

}  // namespace

ImageView* ImageView::create() {
  ImageView* view = new ImageView();
  if (view->init()) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

void ImageView::createRenderers() {
  m_pImageRenderer = CCSprite::create();
  addRenderer(m_pImageRenderer, -1, -1);
}

void ImageView::loadTexture(const char* fileName, TextureResType texType) {
  if (fileName == nullptr || *fileName == '\0') return;
  // Stored before loading because setScale9Enabled and copyOwnProperties load again from these two
  // fields.
  m_strTextureFile = fileName;
  m_eImageTexType = texType;
  loadRendererImage(m_pImageRenderer, fileName, texType);
  if (m_bScale9Enabled && (texType == UI_TEX_TYPE_LOCAL || texType == UI_TEX_TYPE_PLIST)) {
    static_cast<extension::CCScale9Sprite*>(m_pImageRenderer)->setCapInsets(m_capInsets);
  }
  // Taken before fitting: the plain-sprite fit copies this size into m_size when the content size
  // is in charge.
  m_imageTextureSize = m_pImageRenderer->getContentSize();
  fitImageRenderer();
  reapplyAnchorPoint();
  applyFlipXToRenderers();
  applyFlipYToRenderers();
  applyColorAndOpacityTo(m_pImageRenderer);
}

void ImageView::setTextureRect(const CCRect& rect) {
  if (m_bScale9Enabled) return;
  static_cast<CCSprite*>(m_pImageRenderer)->setTextureRect(rect);
}

void ImageView::setScale9Enabled(bool able) {
  if (able == m_bScale9Enabled) return;
  // Switched before loadTexture runs, so that the casts there match the new node.
  m_bScale9Enabled = able;
  removeRenderer(m_pImageRenderer);
  if (able) {
    m_pImageRenderer = extension::CCScale9Sprite::create();
  } else {
    m_pImageRenderer = CCSprite::create();
  }
  loadTexture(m_strTextureFile.c_str(), m_eImageTexType);
  addRenderer(m_pImageRenderer, -1, -1);
  if (able) {
    // ignoreContentAdaptWithSize(false) also overwrites m_bPrevIgnoreSize, so the old choice is
    // saved and written back. If it was true, the call leaves false, the next line restores true,
    // and leaving nine-slice mode later returns to true.
    const bool ignoreBefore = m_bIgnoreSize;
    ignoreContentAdaptWithSize(false);
    m_bPrevIgnoreSize = ignoreBefore;
  } else {
    ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
  }
  // loadTexture returns early when no file name is stored, so the insets are handed to the new
  // node here as well.
  setCapInsets(m_capInsets);
}

void ImageView::setCapInsets(const CCRect& capInsets) {
  m_capInsets = capInsets;
  if (m_bScale9Enabled) static_cast<extension::CCScale9Sprite*>(m_pImageRenderer)->setCapInsets(capInsets);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
  if (m_bScale9Enabled && ignore) return;
  Widget::ignoreContentAdaptWithSize(ignore);
  m_bPrevIgnoreSize = ignore;
}

void ImageView::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  m_pImageRenderer->setAnchorPoint(point);
}

const CCSize& ImageView::getContentSize() const { return m_imageTextureSize; }

CCNode* ImageView::getVirtualRenderer() { return m_pImageRenderer; }

std::string ImageView::getDescription() const { return "ImageView"; }

void ImageView::fitImageRenderer() {
  if (m_bIgnoreSize) {
    // Reached when setScale9Enabled(true) reloads the image before it turns size-ignoring off;
    // m_size then stays as it was.
    if (m_bScale9Enabled) return;
    m_pImageRenderer->setScale(1.0f);
    m_size = m_imageTextureSize;
  } else if (m_bScale9Enabled) {
    static_cast<extension::CCScale9Sprite*>(m_pImageRenderer)->setPreferredSize(m_size);
  } else {
    stretchRendererTo(m_pImageRenderer, m_size);
  }
}

void ImageView::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitImageRenderer();
}

void ImageView::applyColorToRenderers() { applyColorTo(m_pImageRenderer); }

void ImageView::applyOpacityToRenderers() { applyOpacityTo(m_pImageRenderer); }

void ImageView::applyColorAndOpacityToRenderers() { applyColorAndOpacityTo(m_pImageRenderer); }

void ImageView::applyFlipXToRenderers() {
  // A nine-slice node is sized by its preferred size, which leaves its scale free to mirror it. A
  // plain sprite's scale carries the stretch, so it uses the sprite's own flip flag.
  if (m_bScale9Enabled) {
    m_pImageRenderer->setScaleX(m_bFlipX ? -1.0f : 1.0f);
  } else {
    static_cast<CCSprite*>(m_pImageRenderer)->setFlipX(m_bFlipX);
  }
}

void ImageView::applyFlipYToRenderers() {
  if (m_bScale9Enabled) {
    m_pImageRenderer->setScaleY(m_bFlipY ? -1.0f : 1.0f);
  } else {
    static_cast<CCSprite*>(m_pImageRenderer)->setFlipY(m_bFlipY);
  }
}

Widget* ImageView::newCloneInstance() { return ImageView::create(); }

void ImageView::copyOwnProperties(Widget* model) {
  auto* view = dynamic_cast<ImageView*>(model);
  if (view == nullptr) return;
  m_bPrevIgnoreSize = view->m_bPrevIgnoreSize;
  // The mode goes first so that the image is loaded straight into the kind of node the model uses.
  setScale9Enabled(view->m_bScale9Enabled);
  loadTexture(view->m_strTextureFile.c_str(), view->m_eImageTexType);
  setCapInsets(view->m_capInsets);
}

}  // namespace cocos2d::ui
