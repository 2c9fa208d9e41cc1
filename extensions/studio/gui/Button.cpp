/*
 * Implements a push button that keeps three image renderers and a title, and shows the images
 * according to the widget's state. A load stores the file name and type, fills the renderer,
 * measures it, fits it to the widget and reapplies anchor, flip and colour. The fit leaves scale
 * factors behind, which the state methods use as the resting scale when they enlarge or restore an
 * image. Switching nine-slice mode replaces the image renderers and loads them again from the
 * stored names, so those names must stay in step with what was last asked for.
 */
#include "extensions/studio/gui/Button.h"

#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createButtonObject() { return Button::create(); }

// Constructed during static initialisation, this entry ties the type name "Button" to its creation
// function, so that a button can be made from its name.
cocostudio::ObjectFactory::TypeEntry s_buttonEntry("Button", &createButtonObject);

const float kZoomDuration = 0.05f;
// Added to the scale factor, not multiplied: a factor of 1.0 becomes 1.1, and 0.5 becomes 0.6.
const float kPressedGrow = 0.1f;
const ccColor3B kPressedGrey = {166, 166, 166};

// Starts from whatever scale the renderer has at the moment, so callers stop running actions first
// to keep two zooms from competing.
void zoomTo(CCNode* renderer, float scaleX, float scaleY) {
  renderer->runAction(CCScaleTo::create(kZoomDuration, scaleX, scaleY));
}

void setScales(CCNode* renderer, float scaleX, float scaleY) {
  renderer->setScaleX(scaleX);
  renderer->setScaleY(scaleY);
}

}  // namespace

Button* Button::create() {
  Button* button = new Button();
  if (button->init()) {
    button->autorelease();
    return button;
  }
  delete button;
  return nullptr;
}

bool Button::init() {
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  return true;
}

// The three images share one order because the states decide which of them is visible; the title's
// higher order keeps it in front.
void Button::createRenderers() {
  m_pButtonNormalRenderer = CCSprite::create();
  m_pButtonClickedRenderer = CCSprite::create();
  m_pButtonDisableRenderer = CCSprite::create();
  m_pTitleRenderer = CCLabelTTF::create();
  addRenderer(m_pButtonNormalRenderer, -2, -1);
  addRenderer(m_pButtonClickedRenderer, -2, -1);
  addRenderer(m_pButtonDisableRenderer, -2, -1);
  addRenderer(m_pTitleRenderer, -1, -1);
}

// A null or empty name leaves that image as it is, so a single image can be replaced through this
// call.
void Button::loadTextures(const char* normal, const char* selected, const char* disabled, TextureResType texType) {
  loadTextureNormal(normal, texType);
  loadTexturePressed(selected, texType);
  loadTextureDisabled(disabled, texType);
}

// The insets go in after the image, and only in nine-slice mode, since a plain sprite has none.
bool Button::loadImage(CCNode* renderer, const char* name, TextureResType type, const CCRect& insets) {
  const bool loaded = loadRendererImage(renderer, name, type);
  if (m_bScale9Enabled) {
    if (auto* scale9 = dynamic_cast<extension::CCScale9Sprite*>(renderer)) scale9->setCapInsets(insets);
  }
  return loaded;
}

// Runs after the fit. Anchor and flips are applied to the whole button, but the colour goes just
// to the renderer that was loaded.
void Button::finishLoad(CCNode* renderer) {
  reapplyAnchorPoint();
  applyFlipXToRenderers();
  applyFlipYToRenderers();
  applyColorAndOpacityTo(renderer);
}

void Button::loadTextureNormal(const char* normal, TextureResType texType) {
  if (normal == nullptr || *normal == '\0') return;
  // Stored before the load and whatever its result, because setScale9Enabled and copyOwnProperties
  // load again from these values.
  m_strNormalFileName = normal;
  m_eNormalTexType = texType;
  const bool loaded = loadImage(m_pButtonNormalRenderer, normal, texType, m_capInsetsNormal);
  // Measured after the load and before the fit, which divides the widget size by it.
  m_normalTextureSize = m_pButtonNormalRenderer->getContentSize();
  fitNormalRenderer();
  finishLoad(m_pButtonNormalRenderer);
  // A failed load leaves the renderer as it was, so an earlier image still counts.
  m_bNormalTextureLoaded = m_bNormalTextureLoaded || loaded;
}

void Button::loadTexturePressed(const char* selected, TextureResType texType) {
  if (selected == nullptr || *selected == '\0') return;
  m_strClickedFileName = selected;
  m_ePressedTexType = texType;
  const bool loaded = loadImage(m_pButtonClickedRenderer, selected, texType, m_capInsetsPressed);
  m_pressedTextureSize = m_pButtonClickedRenderer->getContentSize();
  fitPressedRenderer();
  finishLoad(m_pButtonClickedRenderer);
  m_bPressedTextureLoaded = m_bPressedTextureLoaded || loaded;
}

void Button::loadTextureDisabled(const char* disabled, TextureResType texType) {
  if (disabled == nullptr || *disabled == '\0') return;
  m_strDisabledFileName = disabled;
  m_eDisabledTexType = texType;
  const bool loaded = loadImage(m_pButtonDisableRenderer, disabled, texType, m_capInsetsDisabled);
  m_disabledTextureSize = m_pButtonDisableRenderer->getContentSize();
  fitDisabledRenderer();
  finishLoad(m_pButtonDisableRenderer);
  m_bDisabledTextureLoaded = m_bDisabledTextureLoaded || loaded;
}

void Button::setCapInsets(const CCRect& capInsets) {
  setCapInsetsNormalRenderer(capInsets);
  setCapInsetsPressedRenderer(capInsets);
  setCapInsetsDisabledRenderer(capInsets);
}

// The insets are remembered in plain mode too and reach the renderer once nine-slice mode is
// switched on.
void Button::setCapInsetsNormalRenderer(const CCRect& capInsets) {
  m_capInsetsNormal = capInsets;
  if (!m_bScale9Enabled) return;
  if (auto* scale9 = dynamic_cast<extension::CCScale9Sprite*>(m_pButtonNormalRenderer)) scale9->setCapInsets(capInsets);
}

void Button::setCapInsetsPressedRenderer(const CCRect& capInsets) {
  m_capInsetsPressed = capInsets;
  if (!m_bScale9Enabled) return;
  if (auto* scale9 = dynamic_cast<extension::CCScale9Sprite*>(m_pButtonClickedRenderer))
    scale9->setCapInsets(capInsets);
}

void Button::setCapInsetsDisabledRenderer(const CCRect& capInsets) {
  m_capInsetsDisabled = capInsets;
  if (!m_bScale9Enabled) return;
  if (auto* scale9 = dynamic_cast<extension::CCScale9Sprite*>(m_pButtonDisableRenderer))
    scale9->setCapInsets(capInsets);
}

// Chooses how an image fills the widget. With the size ignored, a plain image is shown at scale 1.
// Otherwise a nine-slice image takes m_size as its preferred size and keeps factor 1, while a
// plain one is stretched: a 100 x 50 texture in a 200 x 50 widget gets factors 2 and 1. The two
// outputs are passed together or both left null.
void Button::fitImage(CCNode* renderer, const CCSize& textureSize, float* scaleX, float* scaleY) {
  if (m_bIgnoreSize) {
    if (m_bScale9Enabled) return;
    renderer->setScale(1.0f);
    if (scaleX != nullptr) *scaleX = *scaleY = 1.0f;
    return;
  }
  if (m_bScale9Enabled) {
    if (auto* scale9 = dynamic_cast<extension::CCScale9Sprite*>(renderer)) scale9->setPreferredSize(m_size);
    if (scaleX != nullptr) *scaleX = *scaleY = 1.0f;
    return;
  }
  // Guards the divisions below against a renderer that has no image yet.
  if (textureSize.width > 0.0f && textureSize.height > 0.0f) {
    const float x = m_size.width / textureSize.width;
    const float y = m_size.height / textureSize.height;
    setScales(renderer, x, y);
    if (scaleX != nullptr) {
      *scaleX = x;
      *scaleY = y;
    }
  } else {
    renderer->setScale(1.0f);
  }
}

void Button::fitNormalRenderer() {
  fitImage(m_pButtonNormalRenderer, m_normalTextureSize, &m_fNormalTextureScaleXInSize, &m_fNormalTextureScaleYInSize);
  // Only the normal image sets the widget's size, and only when the size follows the content; the
  // other images never change it.
  if (m_bIgnoreSize && !m_bScale9Enabled) m_size = m_normalTextureSize;
}

void Button::fitPressedRenderer() {
  fitImage(m_pButtonClickedRenderer, m_pressedTextureSize, &m_fPressedTextureScaleXInSize,
           &m_fPressedTextureScaleYInSize);
}

// No factors are kept for the disabled image because none of the state methods rescale it.
void Button::fitDisabledRenderer() { fitImage(m_pButtonDisableRenderer, m_disabledTextureSize, nullptr, nullptr); }

void Button::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitNormalRenderer();
  fitPressedRenderer();
  fitDisabledRenderer();
}

// Undoes what showPressedState did, so the branches of the two methods have to match: a zoom is
// zoomed back, a grey tint is replaced by the widget's colour, and a plain enlarged image snaps
// back.
void Button::showNormalState() {
  m_pButtonNormalRenderer->setVisible(true);
  m_pButtonClickedRenderer->setVisible(false);
  m_pButtonDisableRenderer->setVisible(false);
  if (m_bPressedTextureLoaded) {
    if (m_bPressedActionEnabled) {
      m_pButtonNormalRenderer->stopAllActions();
      m_pButtonClickedRenderer->stopAllActions();
      // The normal image was put at the enlarged scale while hidden, so this shrinks it visibly
      // back to its resting factor.
      zoomTo(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
      setScales(m_pButtonClickedRenderer, m_fPressedTextureScaleXInSize, m_fPressedTextureScaleYInSize);
    }
  } else if (m_bScale9Enabled) {
    // Brings back the colour that the grey tint of the pressed state replaced.
    applyColorAndOpacityToRenderers();
  } else {
    m_pButtonNormalRenderer->stopAllActions();
    setScales(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
  }
}

// With a pressed image the two images swap, and the zoom is added if enabled. Without one the
// normal image stays visible and shows the press itself, by a grey tint in nine-slice mode or by
// an immediate growth in plain mode.
void Button::showPressedState() {
  if (m_bPressedTextureLoaded) {
    m_pButtonNormalRenderer->setVisible(false);
    m_pButtonClickedRenderer->setVisible(true);
    m_pButtonDisableRenderer->setVisible(false);
    if (m_bPressedActionEnabled) {
      m_pButtonNormalRenderer->stopAllActions();
      m_pButtonClickedRenderer->stopAllActions();
      const float x = m_fPressedTextureScaleXInSize + kPressedGrow;
      const float y = m_fPressedTextureScaleYInSize + kPressedGrow;
      zoomTo(m_pButtonClickedRenderer, x, y);
      // The hidden normal image takes the final scale at once. With a pressed factor of 1.0 both
      // end at 1.1, so on release the normal image takes over at the size the pressed one had.
      setScales(m_pButtonNormalRenderer, x, y);
    }
    return;
  }
  m_pButtonNormalRenderer->setVisible(true);
  m_pButtonClickedRenderer->setVisible(true);
  m_pButtonDisableRenderer->setVisible(false);
  if (m_bScale9Enabled) {
    m_pButtonNormalRenderer->setColor(kPressedGrey);
  } else {
    m_pButtonNormalRenderer->stopAllActions();
    setScales(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize + kPressedGrow,
              m_fNormalTextureScaleYInSize + kPressedGrow);
  }
}

void Button::showDisabledState() {
  m_pButtonNormalRenderer->setVisible(false);
  m_pButtonClickedRenderer->setVisible(false);
  m_pButtonDisableRenderer->setVisible(true);
  // Drops any growth left from a press, so neither image is still enlarged when the button is
  // enabled again.
  setScales(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
  setScales(m_pButtonClickedRenderer, m_fPressedTextureScaleXInSize, m_fPressedTextureScaleYInSize);
}

// Swaps the renderers for the other kind and rebuilds their state step by step. Renderer pointers
// obtained from the getters before this call no longer belong to the button's current images.
void Button::setScale9Enabled(bool able) {
  if (able == m_bScale9Enabled) return;
  // No style holds for the new renderers until setBright at the end applies one.
  m_eBrightStyle = BRIGHT_NONE;
  m_bScale9Enabled = able;
  removeRenderer(m_pButtonNormalRenderer);
  removeRenderer(m_pButtonClickedRenderer);
  removeRenderer(m_pButtonDisableRenderer);
  if (able) {
    m_pButtonNormalRenderer = extension::CCScale9Sprite::create();
    m_pButtonClickedRenderer = extension::CCScale9Sprite::create();
    m_pButtonDisableRenderer = extension::CCScale9Sprite::create();
  } else {
    m_pButtonNormalRenderer = CCSprite::create();
    m_pButtonClickedRenderer = CCSprite::create();
    m_pButtonDisableRenderer = CCSprite::create();
  }
  // The new renderers hold only what loads into them now.
  m_bNormalTextureLoaded = m_bPressedTextureLoaded = m_bDisabledTextureLoaded = false;
  loadTextureNormal(m_strNormalFileName.c_str(), m_eNormalTexType);
  loadTexturePressed(m_strClickedFileName.c_str(), m_ePressedTexType);
  loadTextureDisabled(m_strDisabledFileName.c_str(), m_eDisabledTexType);
  addRenderer(m_pButtonNormalRenderer, -2, -1);
  addRenderer(m_pButtonClickedRenderer, -2, -1);
  addRenderer(m_pButtonDisableRenderer, -2, -1);
  if (able) {
    // ignoreContentAdaptWithSize(false) also overwrites m_bPrevIgnoreSize, so the old setting is
    // saved first and put back afterwards. A button that ignored its size thus has true stored
    // here and returns to true when nine-slice mode goes off.
    const bool ignoreBefore = m_bIgnoreSize;
    ignoreContentAdaptWithSize(false);
    m_bPrevIgnoreSize = ignoreBefore;
  } else {
    ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
  }
  // Each setter is given its own stored value; this passes the insets to the new renderers when
  // they are nine-slice.
  setCapInsetsNormalRenderer(m_capInsetsNormal);
  setCapInsetsPressedRenderer(m_capInsetsPressed);
  setCapInsetsDisabledRenderer(m_capInsetsDisabled);
  setBright(m_bBright);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
  // A nine-slice image is meant to fill a given size, so following the image's size is turned down
  // and the remembered setting stays too.
  if (m_bScale9Enabled && ignore) return;
  Widget::ignoreContentAdaptWithSize(ignore);
  m_bPrevIgnoreSize = ignore;
}

// The images take the anchor themselves, while the title is moved to the widget's centre instead.
// In a 200 x 50 button, anchor (0, 0) puts the title at (100, 25) and anchor (0.5, 0.5) puts it at
// (0, 0). The position depends on m_size, so it has to be computed again after the size changes.
void Button::setAnchorPoint(const CCPoint& point) {
  CCNode::setAnchorPoint(point);
  m_pButtonNormalRenderer->setAnchorPoint(point);
  m_pButtonClickedRenderer->setAnchorPoint(point);
  m_pButtonDisableRenderer->setAnchorPoint(point);
  m_pTitleRenderer->setPosition(CCPoint(m_size.width * (0.5f - point.x), m_size.height * (0.5f - point.y)));
}

const CCSize& Button::getContentSize() const { return m_normalTextureSize; }

// Null while no style is set, so callers must check the result; a disabled button answers before
// the style is looked at.
CCNode* Button::getVirtualRenderer() {
  if (!m_bBright) return m_pButtonDisableRenderer;
  switch (m_eBrightStyle) {
    case BRIGHT_NORMAL:
      return m_pButtonNormalRenderer;
    case BRIGHT_HIGHLIGHT:
      return m_pButtonClickedRenderer;
    default:
      return nullptr;
  }
}

std::string Button::getDescription() const { return "Button"; }

void Button::setTitleText(const std::string& text) { m_pTitleRenderer->setString(text.c_str()); }

const char* Button::getTitleText() { return m_pTitleRenderer->getString(); }

void Button::setTitleColor(const ccColor3B& color) {
  m_titleColor = color;
  m_pTitleRenderer->updateDisplayedColor(color);
}

void Button::setTitleFontSize(float size) { m_pTitleRenderer->setFontSize(size); }

float Button::getTitleFontSize() const { return m_pTitleRenderer->getFontSize(); }

void Button::setTitleFontName(const char* fontName) { m_pTitleRenderer->setFontName(fontName); }

const char* Button::getTitleFontName() const { return m_pTitleRenderer->getFontName(); }

// The title is left out of the colour and opacity methods here, so its colour comes from
// setTitleColor.
void Button::applyColorToRenderers() {
  applyColorTo(m_pButtonNormalRenderer);
  applyColorTo(m_pButtonClickedRenderer);
  applyColorTo(m_pButtonDisableRenderer);
}

void Button::applyOpacityToRenderers() {
  applyOpacityTo(m_pButtonNormalRenderer);
  applyOpacityTo(m_pButtonClickedRenderer);
  applyOpacityTo(m_pButtonDisableRenderer);
}

void Button::applyColorAndOpacityToRenderers() {
  applyColorAndOpacityTo(m_pButtonNormalRenderer);
  applyColorAndOpacityTo(m_pButtonClickedRenderer);
  applyColorAndOpacityTo(m_pButtonDisableRenderer);
}

void Button::applyFlipXToRenderers() {
  m_pTitleRenderer->setFlipX(m_bFlipX);
  for (CCNode* renderer : {m_pButtonNormalRenderer, m_pButtonClickedRenderer, m_pButtonDisableRenderer}) {
    if (m_bScale9Enabled) {
      // In nine-slice mode the mirror is a negative scale. This works because fitImage sizes such
      // images by preferred size, leaving the scale free; a plain sprite needs its scale for the
      // fit and uses its flip flag.
      renderer->setScaleX(m_bFlipX ? -1.0f : 1.0f);
    } else if (auto* sprite = dynamic_cast<CCSprite*>(renderer)) {
      sprite->setFlipX(m_bFlipX);
    }
  }
}

void Button::applyFlipYToRenderers() {
  m_pTitleRenderer->setFlipY(m_bFlipY);
  for (CCNode* renderer : {m_pButtonNormalRenderer, m_pButtonClickedRenderer, m_pButtonDisableRenderer}) {
    if (m_bScale9Enabled) {
      renderer->setScaleY(m_bFlipY ? -1.0f : 1.0f);
    } else if (auto* sprite = dynamic_cast<CCSprite*>(renderer)) {
      sprite->setFlipY(m_bFlipY);
    }
  }
}

Widget* Button::newCloneInstance() { return Button::create(); }

// A model of another type changes nothing. The loaded flags are not copied but result from this
// button's own loads.
void Button::copyOwnProperties(Widget* model) {
  auto* button = dynamic_cast<Button*>(model);
  if (button == nullptr) return;
  // Goes before setScale9Enabled, which reads it when nine-slice mode is switched off.
  m_bPrevIgnoreSize = button->m_bPrevIgnoreSize;
  // Comes before the loads and insets so that they reach renderers of the final kind.
  setScale9Enabled(button->m_bScale9Enabled);
  loadTextureNormal(button->m_strNormalFileName.c_str(), button->m_eNormalTexType);
  loadTexturePressed(button->m_strClickedFileName.c_str(), button->m_ePressedTexType);
  loadTextureDisabled(button->m_strDisabledFileName.c_str(), button->m_eDisabledTexType);
  setCapInsetsNormalRenderer(button->m_capInsetsNormal);
  setCapInsetsPressedRenderer(button->m_capInsetsPressed);
  setCapInsetsDisabledRenderer(button->m_capInsetsDisabled);
  setTitleText(button->getTitleText());
  {
    // The braces limit this object's life to the font name call, which is made under the model's
    // own answer on whether its font is the default.
    const DefaultFontScope fontChoice(button->m_pTitleRenderer->isFontNameDefault());
    setTitleFontName(button->getTitleFontName());
  }
  setTitleFontSize(button->getTitleFontSize());
  setTitleColor(button->m_titleColor);
  setPressedActionEnabled(button->m_bPressedActionEnabled);
}

}  // namespace cocos2d::ui
