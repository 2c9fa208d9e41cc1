/*
 * Implements a slider widget drawn from a bar, a progress image and a ball, all following one
 * stored percent. Image loads and resizes go through the two fit methods, which settle the bar
 * length and show the percent again. Touches run the other way: a position becomes a percent, is
 * shown, and is reported to the listener. The bar is centred on the node's origin, so positions
 * along it run from minus half to plus half its length. Bar and progress are of one kind, plain or
 * nine-slice, and m_bScale9Enabled must match it because the casts rely on it.
 */
#include "extensions/studio/gui/Slider.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/studio/gui/RendererImage.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createSliderObject() { return Slider::create(); }

// Built during static initialisation, so the name is tied to the creation function without a call
// from here.
cocostudio::ObjectFactory::TypeEntry s_sliderEntry("Slider", &createSliderObject);

CCNode* makeBarRenderer(bool scale9) {
  if (scale9) return extension::CCScale9Sprite::create();
  return CCSprite::create();
}

// The width of a plain sprite's texture rectangle; the rest of the image is cut off.
void cutSpriteWidth(CCNode* renderer, float width) {
  auto* sprite = static_cast<CCSprite*>(renderer);
  CCRect rect = sprite->getTextureRect();
  rect.size.width = width;
  // The rotated flag is passed back unchanged so that a frame stored turned still draws upright.
  // The cut size also becomes the content size, so the full size has to be kept elsewhere, in
  // m_progressBarTextureSize.
  sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

}  // namespace

Slider::~Slider() {
  m_pSliderEventListener = nullptr;
  m_pfnSliderEventSelector = nullptr;
}

Slider* Slider::create() {
  Slider* slider = new Slider();
  if (slider->init()) {
    slider->autorelease();
    return slider;
  }
  delete slider;
  return nullptr;
}

bool Slider::init() {
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  return true;
}

void Slider::createRenderers() {
  m_pBarRenderer = CCSprite::create();
  m_pProgressBarRenderer = CCSprite::create();
  // Pinned by the middle of its left edge, the progress grows to the right with the percent.
  m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
  addRenderer(m_pBarRenderer, -3, -1);
  addRenderer(m_pProgressBarRenderer, -2, -1);
  m_pSlidBallNormalRenderer = CCSprite::create();
  m_pSlidBallPressedRenderer = CCSprite::create();
  m_pSlidBallPressedRenderer->setVisible(false);
  m_pSlidBallDisabledRenderer = CCSprite::create();
  m_pSlidBallDisabledRenderer->setVisible(false);
  // The three ball sprites share one parent, so they move together and a change of state keeps the
  // position.
  m_pSlidBallRenderer = CCNode::create();
  m_pSlidBallRenderer->addChild(m_pSlidBallNormalRenderer);
  m_pSlidBallRenderer->addChild(m_pSlidBallPressedRenderer);
  m_pSlidBallRenderer->addChild(m_pSlidBallDisabledRenderer);
  addRenderer(m_pSlidBallRenderer, -1, -1);
}

// A null or empty name keeps the present image. The bar is fitted before the progress, which uses
// the m_size and m_fBarLength settled there.
void Slider::loadBarTexture(const char* fileName, TextureResType texType) {
  if (fileName == nullptr || *fileName == '\0') return;
  m_strTextureFile = fileName;
  m_eBarTexType = texType;
  loadRendererImage(m_pBarRenderer, fileName, texType);
  applyColorAndOpacityTo(m_pBarRenderer);
  fitBarRenderer();
  fitProgressBarRenderer();
}

void Slider::loadProgressBarTexture(const char* fileName, TextureResType texType) {
  if (fileName == nullptr || *fileName == '\0') return;
  m_strProgressBarTextureFile = fileName;
  m_eProgressBarTexType = texType;
  loadRendererImage(m_pProgressBarRenderer, fileName, texType);
  applyColorAndOpacityTo(m_pProgressBarRenderer);
  m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
  // Taken before the fit, because showing a percent cuts a plain sprite and its content size
  // shrinks with the cut.
  m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
  fitProgressBarRenderer();
}

void Slider::loadSlidBallTextures(const char* normal, const char* pressed, const char* disabled,
                                  TextureResType texType) {
  loadSlidBallTextureNormal(normal, texType);
  loadSlidBallTexturePressed(pressed, texType);
  loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const char* normal, TextureResType texType) {
  if (normal == nullptr || *normal == '\0') return;
  m_strSlidBallNormalTextureFile = normal;
  m_eBallNTexType = texType;
  loadRendererImage(m_pSlidBallNormalRenderer, normal, texType);
  applyColorAndOpacityTo(m_pSlidBallNormalRenderer);
}

void Slider::loadSlidBallTexturePressed(const char* pressed, TextureResType texType) {
  if (pressed == nullptr || *pressed == '\0') return;
  m_strSlidBallPressedTextureFile = pressed;
  m_eBallPTexType = texType;
  loadRendererImage(m_pSlidBallPressedRenderer, pressed, texType);
  applyColorAndOpacityTo(m_pSlidBallPressedRenderer);
}

void Slider::loadSlidBallTextureDisabled(const char* disabled, TextureResType texType) {
  if (disabled == nullptr || *disabled == '\0') return;
  m_strSlidBallDisabledTextureFile = disabled;
  m_eBallDTexType = texType;
  loadRendererImage(m_pSlidBallDisabledRenderer, disabled, texType);
  applyColorAndOpacityTo(m_pSlidBallDisabledRenderer);
}

void Slider::setScale9Enabled(bool able) {
  if (able == m_bScale9Enabled) return;
  m_bScale9Enabled = able;
  removeRenderer(m_pBarRenderer);
  removeRenderer(m_pProgressBarRenderer);
  // Both are replaced before either image loads: loading the bar ends in showPercent, which casts
  // the progress renderer by the flag already set above.
  m_pBarRenderer = makeBarRenderer(able);
  m_pProgressBarRenderer = makeBarRenderer(able);
  m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
  loadBarTexture(m_strTextureFile.c_str(), m_eBarTexType);
  loadProgressBarTexture(m_strProgressBarTextureFile.c_str(), m_eProgressBarTexType);
  addRenderer(m_pBarRenderer, -3, -1);
  addRenderer(m_pProgressBarRenderer, -2, -1);
  if (able) {
    // The call below also writes false to m_bPrevIgnoreSize, so the earlier mode is read first and
    // put back for the return to plain sprites.
    const bool ignoreBefore = m_bIgnoreSize;
    ignoreContentAdaptWithSize(false);
    m_bPrevIgnoreSize = ignoreBefore;
  } else {
    // The nine-slice flag is already false here, so a remembered true is not refused.
    ignoreContentAdaptWithSize(m_bPrevIgnoreSize);
  }
  setCapInsetsBarRenderer(m_capInsetsBarRenderer);
  setCapInsetProgressBarRebderer(m_capInsetsProgressBarRenderer);
}

void Slider::setCapInsets(const CCRect& capInsets) {
  setCapInsetsBarRenderer(capInsets);
  setCapInsetProgressBarRebderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const CCRect& capInsets) {
  m_capInsetsBarRenderer = capInsets;
  if (m_bScale9Enabled) static_cast<extension::CCScale9Sprite*>(m_pBarRenderer)->setCapInsets(capInsets);
}

void Slider::setCapInsetProgressBarRebderer(const CCRect& capInsets) {
  m_capInsetsProgressBarRenderer = capInsets;
  if (m_bScale9Enabled) static_cast<extension::CCScale9Sprite*>(m_pProgressBarRenderer)->setCapInsets(capInsets);
}

// For percents given by code: 130 is shown as 100 and -5 as 0. The fit methods pass m_nPercent,
// which is already in range and so says nothing.
void Slider::setPercent(int percent) {
  const int clamped = std::clamp(percent, 0, 100);
  if (clamped != percent)
    ccSayOnceOf(this, "setPercent was given %d, outside 0 to 100, so its percent is %d", percent, clamped);
  showPercent(clamped);
}

// With a bar length of 200 and 25 percent, dis is 50 and the ball sits at 50 - 100 = -50. A plain
// progress image 80 wide is cut to 20, and its scale of 200 / 80 makes that 50 again, so it ends
// under the ball.
void Slider::showPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  m_nPercent = percent;
  const float res = static_cast<float>(percent) / 100.0f;
  const float dis = m_fBarLength * res;
  m_pSlidBallRenderer->setPosition(CCPoint(dis - m_fBarLength * 0.5f, 0.0f));
  if (m_bScale9Enabled) {
    static_cast<extension::CCScale9Sprite*>(m_pProgressBarRenderer)
        ->setPreferredSize(CCSize(dis, m_progressBarTextureSize.height));
  } else {
    cutSpriteWidth(m_pProgressBarRenderer, m_progressBarTextureSize.width * res);
  }
}

// The inverse of the ball position: with a length of 200, x = -50 gives (-50 + 100) / 200 * 100 =
// 25. Callers must check that the bar length is above zero, since it is the divisor. The lower
// range check is negated so that a NaN also ends as -1000, which clamps to 0.
int Slider::percentAt(float x) const {
  const double percent = (static_cast<double>(x) + m_fBarLength * 0.5) / m_fBarLength * 100.0;
  // Far outside the bar: still a percent that clamps, never an int overflow.
  if (!(percent > -1000.0)) return -1000;
  if (percent > 1000.0) return 1000;
  return static_cast<int>(std::trunc(percent));
}

bool Slider::onTouchBegan(CCTouch* touch, CCEvent* event) {
  const bool pass = Widget::onTouchBegan(touch, event);
  if (m_bHit) {
    // The listener may release the slider, so it holds itself until the callback has returned.
    retain();
    // A bar of no length has no percent to point at.
    if (m_fBarLength > 0.0f) showPercent(percentAt(convertToNodeSpace(m_touchStartPos).x));
    percentChangedEvent();
    release();
  }
  return pass;
}

void Slider::onTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  retain();
  m_touchMovePos = touch->getLocation();
  const CCPoint local = convertToNodeSpace(m_touchMovePos);
  // This free position lasts only on a bar of no length. Otherwise showPercent moves the ball to a
  // whole percent: with a length of 200, x = 33.5 gives 66 and the ball goes to 132 - 100 = 32.
  m_pSlidBallRenderer->setPosition(CCPoint(local.x, 0.0f));
  if (m_fBarLength > 0.0f) showPercent(percentAt(local.x));
  percentChangedEvent();
  release();
}

void Slider::onTouchEnded(CCTouch* touch, CCEvent* event) { Widget::onTouchEnded(touch, event); }

void Slider::onTouchCancelled(CCTouch* touch, CCEvent* event) { Widget::onTouchCancelled(touch, event); }

void Slider::addEventListenerSlider(CCObject* target, SEL_SlidPercentChangedEvent selector) {
  m_pSliderEventListener = target;
  m_pfnSliderEventSelector = selector;
}

// Called from the touch handlers alone, so a percent set by code is not reported. A null target or
// selector turns reports off.
void Slider::percentChangedEvent() {
  if (m_pSliderEventListener != nullptr && m_pfnSliderEventSelector != nullptr) {
    (m_pSliderEventListener->*m_pfnSliderEventSelector)(this, SLIDER_PERCENTCHANGED);
  }
}

// A refused call leaves m_bPrevIgnoreSize alone, so the mode to return to after nine-slice
// survives.
void Slider::ignoreContentAdaptWithSize(bool ignore) {
  if (m_bScale9Enabled && ignore) return;
  Widget::ignoreContentAdaptWithSize(ignore);
  m_bPrevIgnoreSize = ignore;
}

const CCSize& Slider::getContentSize() const { return m_pBarRenderer->getContentSize(); }

CCNode* Slider::getVirtualRenderer() { return m_pBarRenderer; }

std::string Slider::getDescription() const { return "Slider"; }

void Slider::refreshAfterResize() {
  Widget::refreshAfterResize();
  fitBarRenderer();
  fitProgressBarRenderer();
}

// Either the slider takes its size from the bar image, or the image is brought to the slider's
// size. Both can change the bar length, so the percent is set again to move the ball and the
// progress.
void Slider::fitBarRenderer() {
  if (m_bIgnoreSize) {
    m_pBarRenderer->setScale(1.0f);
    m_size = m_pBarRenderer->getContentSize();
    m_fBarLength = m_size.width;
    setPercent(m_nPercent);
    return;
  }
  m_fBarLength = m_size.width;
  if (m_bScale9Enabled) {
    static_cast<extension::CCScale9Sprite*>(m_pBarRenderer)->setPreferredSize(m_size);
    setPercent(m_nPercent);
    return;
  }
  if (stretchRendererTo(m_pBarRenderer, m_size)) setPercent(m_nPercent);
}

void Slider::fitProgressBarRenderer() {
  const CCSize& texture = m_progressBarTextureSize;
  const bool textured = texture.width > 0.0f && texture.height > 0.0f;
  if (m_bIgnoreSize) {
    if (!m_bScale9Enabled) {
      // Before any progress image there is nothing to stretch.
      if (textured) {
        // The scale comes from the full image size, not the cut one: 200 over a full width of 80
        // is 2.5 at any percent.
        m_pProgressBarRenderer->setScaleX(m_size.width / texture.width);
        m_pProgressBarRenderer->setScaleY(m_size.height / texture.height);
      } else {
        m_pProgressBarRenderer->setScale(1.0f);
      }
    }
  } else if (m_bScale9Enabled) {
    static_cast<extension::CCScale9Sprite*>(m_pProgressBarRenderer)->setPreferredSize(m_size);
    // Kept as the full size because showPercent needs its height; setPercent below then narrows
    // the renderer to the percent.
    m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
  } else if (textured) {
    m_pProgressBarRenderer->setScaleX(m_size.width / texture.width);
    m_pProgressBarRenderer->setScaleY(m_size.height / texture.height);
  } else {
    m_pProgressBarRenderer->setScale(1.0f);
    return;
  }
  m_pProgressBarRenderer->setPosition(CCPoint(-m_fBarLength * 0.5f, 0.0f));
  setPercent(m_nPercent);
}

void Slider::showBall(CCSprite* shown) {
  m_pSlidBallNormalRenderer->setVisible(shown == m_pSlidBallNormalRenderer);
  m_pSlidBallPressedRenderer->setVisible(shown == m_pSlidBallPressedRenderer);
  m_pSlidBallDisabledRenderer->setVisible(shown == m_pSlidBallDisabledRenderer);
}

void Slider::showNormalState() { showBall(m_pSlidBallNormalRenderer); }

void Slider::showPressedState() { showBall(m_pSlidBallPressedRenderer); }

void Slider::showDisabledState() { showBall(m_pSlidBallDisabledRenderer); }

// The ball sprites are coloured one by one, since their parent is a plain CCNode that just groups
// them.
void Slider::applyColorToRenderers() {
  applyColorTo(m_pBarRenderer);
  applyColorTo(m_pProgressBarRenderer);
  applyColorTo(m_pSlidBallNormalRenderer);
  applyColorTo(m_pSlidBallPressedRenderer);
  applyColorTo(m_pSlidBallDisabledRenderer);
}

void Slider::applyOpacityToRenderers() {
  applyOpacityTo(m_pBarRenderer);
  applyOpacityTo(m_pProgressBarRenderer);
  applyOpacityTo(m_pSlidBallNormalRenderer);
  applyOpacityTo(m_pSlidBallPressedRenderer);
  applyOpacityTo(m_pSlidBallDisabledRenderer);
}

void Slider::applyColorAndOpacityToRenderers() {
  applyColorToRenderers();
  applyOpacityToRenderers();
}

Widget* Slider::newCloneInstance() { return Slider::create(); }

void Slider::copyOwnProperties(Widget* model) {
  auto* slider = dynamic_cast<Slider*>(model);
  if (slider == nullptr) return;
  m_bPrevIgnoreSize = slider->m_bPrevIgnoreSize;
  // The mode comes first so that the images load straight into the right kind of renderer. Names
  // the model never had are empty, and the load methods skip them.
  setScale9Enabled(slider->m_bScale9Enabled);
  loadBarTexture(slider->m_strTextureFile.c_str(), slider->m_eBarTexType);
  loadProgressBarTexture(slider->m_strProgressBarTextureFile.c_str(), slider->m_eProgressBarTexType);
  loadSlidBallTextureNormal(slider->m_strSlidBallNormalTextureFile.c_str(), slider->m_eBallNTexType);
  loadSlidBallTexturePressed(slider->m_strSlidBallPressedTextureFile.c_str(), slider->m_eBallPTexType);
  loadSlidBallTextureDisabled(slider->m_strSlidBallDisabledTextureFile.c_str(), slider->m_eBallDTexType);
  setPercent(slider->m_nPercent);
}

}  // namespace cocos2d::ui
