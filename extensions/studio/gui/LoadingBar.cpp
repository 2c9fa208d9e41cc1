/*
 * Shows a percent as a bar whose image is shortened from its free end. A plain sprite has its
 * texture rectangle cut and is scaled to the bar's size, while a nine-slice sprite is given a
 * shorter preferred size. m_bScale9Enabled says which of the two m_pBarRenderer points to, and the
 * casts rely on it. Loading an image measures it, fitBarRenderer derives the full length from that
 * or from the widget's size, and setPercent takes its share of the result.
 */
#include "extensions/studio/gui/LoadingBar.h"

#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createLoadingBarObject() { return LoadingBar::create(); }

cocostudio::ObjectFactory::TypeEntry s_loadingBarEntry("LoadingBar", &createLoadingBarObject);

}  // namespace

LoadingBar* LoadingBar::create() {
  LoadingBar* bar = new LoadingBar();
  if (bar->init()) {
    bar->autorelease();
    return bar;
  }
  delete bar;
  return nullptr;
}

void LoadingBar::createRenderers() {
  m_pBarRenderer = CCSprite::create();
  m_pBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
  addRenderer(m_pBarRenderer, -1, -1);
}

void LoadingBar::setDirection(LoadingBarType direction) {
  if (direction == m_nBarType) return;
  m_nBarType = direction;
  if (direction != LoadingBarTypeLeft && direction != LoadingBarTypeRight) return;
  orientRenderer();
  positionRenderer();
}

void LoadingBar::orientRenderer() {
  if (m_nBarType == LoadingBarTypeLeft) {
    m_pBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
    if (!m_bScale9Enabled) static_cast<CCSprite*>(m_pBarRenderer)->setFlipX(false);
  } else if (m_nBarType == LoadingBarTypeRight) {
    m_pBarRenderer->setAnchorPoint(CCPoint(1.0f, 0.5f));
    if (!m_bScale9Enabled) static_cast<CCSprite*>(m_pBarRenderer)->setFlipX(true);
  }
}

// The origin is the middle of the bar. With a length of 200 at 30 percent, the left type starts at
// -100 and reaches -40, and the right type starts at 100 and reaches 40.
void LoadingBar::positionRenderer() {
  if (m_nBarType == LoadingBarTypeLeft) {
    m_pBarRenderer->setPosition(CCPoint(m_fTotalLength * -0.5f, 0.0f));
  } else if (m_nBarType == LoadingBarTypeRight) {
    m_pBarRenderer->setPosition(CCPoint(m_fTotalLength * 0.5f, 0.0f));
  }
}

void LoadingBar::loadTexture(const char* texture, TextureResType texType) {
  if (texture == nullptr || *texture == '\0') return;
  m_eRenderBarTexType = texType;
  m_strTextureFile = texture;
  loadRendererImage(m_pBarRenderer, texture, texType);
  if (m_bScale9Enabled && (texType == UI_TEX_TYPE_LOCAL || texType == UI_TEX_TYPE_PLIST)) {
    static_cast<extension::CCScale9Sprite*>(m_pBarRenderer)->setCapInsets(m_capInsets);
  }
  applyColorAndOpacityTo(m_pBarRenderer);
  // Read while the image is still whole. After a cut to 50 percent a 200 wide image would measure
  // 100, and the next cut would start from that.
  m_barRendererTextureSize = m_pBarRenderer->getContentSize();
  orientRenderer();
  fitBarRenderer();
  // A new plain image comes whole: cut it back to the percent shown.
  setPercent(m_nPercent);
}

void LoadingBar::setScale9Enabled(bool enabled) {
  if (enabled == m_bScale9Enabled) return;
  m_bScale9Enabled = enabled;
  removeRenderer(m_pBarRenderer);
  if (enabled) {
    m_pBarRenderer = extension::CCScale9Sprite::create();
  } else {
    m_pBarRenderer = CCSprite::create();
  }
  orientRenderer();
  loadTexture(m_strTextureFile.c_str(), m_eRenderBarTexType);
  addRenderer(m_pBarRenderer, -1, -1);
  if (enabled) {
    // ignoreContentAdaptWithSize overwrites m_bPrevIgnoreSize, so the mode from before is written
    // back after it; switching nine-slice off hands that value to the same method.
    const bool ignoreBefore = m_bIgnoreSize;
    ignoreContentAdaptWithSize(false);
    m_bPrevIgnoreSize = ignoreBefore;
  } else {
    ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
  }
  setCapInsets(m_capInsets);
  setPercent(m_nPercent);
}

void LoadingBar::setCapInsets(const CCRect& capInsets) {
  m_capInsets = capInsets;
  if (m_bScale9Enabled) static_cast<extension::CCScale9Sprite*>(m_pBarRenderer)->setCapInsets(capInsets);
}

void LoadingBar::setPercent(int percent) {
  if (percent < 0 || percent > 100) return;
  if (m_fTotalLength <= 0.0f) return;
  m_nPercent = percent;
  const float res = static_cast<float>(percent) / 100.0f;
  if (m_bScale9Enabled) {
    static_cast<extension::CCScale9Sprite*>(m_pBarRenderer)
        ->setPreferredSize(CCSize(m_fTotalLength * res, m_size.height));
    return;
  }
  // The cut is in image pixels: a 50 wide image on a bar 200 long has a scale of 4, so 30 percent
  // keeps 15 pixels and shows 60. Passing rect.size as the untrimmed size shrinks the content size
  // too, which keeps the anchored end in place.
  auto* sprite = static_cast<CCSprite*>(m_pBarRenderer);
  CCRect rect = sprite->getTextureRect();
  rect.size.width = m_barRendererTextureSize.width * res;
  sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore) {
  if (m_bScale9Enabled && ignore) return;
  Widget::ignoreContentAdaptWithSize(ignore);
  m_bPrevIgnoreSize = ignore;
}

const CCSize& LoadingBar::getContentSize() const { return m_barRendererTextureSize; }

CCNode* LoadingBar::getVirtualRenderer() { return m_pBarRenderer; }

std::string LoadingBar::getDescription() const { return "LoadingBar"; }

void LoadingBar::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitBarRenderer();
}

// Sets the full length and the renderer's scale. A plain bar that ignores its size takes the
// image's; otherwise the widget's size rules, so a 100 x 10 image on a 300 x 20 bar is scaled by 3
// and 2. A plain image without width or height would mean a division by zero, so it gets scale 1
// and is not repositioned.
void LoadingBar::fitBarRenderer() {
  const CCSize& texture = m_barRendererTextureSize;
  if (m_bIgnoreSize) {
    if (!m_bScale9Enabled) {
      m_fTotalLength = texture.width;
      m_pBarRenderer->setScale(1.0f);
      m_size = texture;
    }
  } else {
    m_fTotalLength = m_size.width;
    if (m_bScale9Enabled) {
      static_cast<extension::CCScale9Sprite*>(m_pBarRenderer)
          ->setPreferredSize(CCSize(m_fTotalLength * static_cast<float>(m_nPercent) / 100.0f, m_size.height));
    } else if (texture.width > 0.0f && texture.height > 0.0f) {
      m_pBarRenderer->setScaleX(m_size.width / texture.width);
      m_pBarRenderer->setScaleY(m_size.height / texture.height);
    } else {
      m_pBarRenderer->setScale(1.0f);
      return;
    }
  }
  positionRenderer();
}

void LoadingBar::applyColorToRenderers() { applyColorTo(m_pBarRenderer); }

void LoadingBar::applyOpacityToRenderers() { applyOpacityTo(m_pBarRenderer); }

void LoadingBar::applyColorAndOpacityToRenderers() { applyColorAndOpacityTo(m_pBarRenderer); }

Widget* LoadingBar::newCloneInstance() { return LoadingBar::create(); }

void LoadingBar::copyOwnProperties(Widget* model) {
  auto* bar = dynamic_cast<LoadingBar*>(model);
  if (bar == nullptr) return;
  m_bPrevIgnoreSize = bar->m_bPrevIgnoreSize;
  setScale9Enabled(bar->m_bScale9Enabled);
  loadTexture(bar->m_strTextureFile.c_str(), bar->m_eRenderBarTexType);
  setCapInsets(bar->m_capInsets);
  // Needs a length above 0 or the value is dropped, so it comes after the image is loaded.
  setPercent(bar->m_nPercent);
  setDirection(bar->m_nBarType);
}

}  // namespace cocos2d::ui
