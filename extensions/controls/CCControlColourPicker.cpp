/*
 * Keeps one colour as HSV and holds a hue picker and a saturation-brightness picker in step with
 * it. When a picker reports a change, its handler copies the new value into m_hsv, recomputes the
 * node's RGB colour and sends the panel's own value-changed event. setColor runs the other way,
 * from RGB to HSV to both knobs. init has to load the sprite sheet first, because the background
 * and both pickers find their frames by name in the shared cache.
 */
#include "extensions/controls/CCControlColourPicker.h"

#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/controls/CCControlHuePicker.h"
#include "extensions/controls/CCControlSaturationBrightnessPicker.h"

namespace cocos2d::extension {
namespace {

constexpr unsigned int kBatchCapacity = 29;

// A hue of -1 (black) gives components slightly below 0.
GLubyte toByte(double component) {
  // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127.
  const double scaled = component * 255;
  // Written as a negation so that NaN also ends up as 0; converting NaN to an integer type is
  // undefined.
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255 : GLubyte(scaled);
}

// The picker is passed as its own target, so its sprites become its own children. The result is
// autoreleased, so the caller must hold it before the pool drains.
template <typename Picker>
Picker* placedPicker(CCPoint pos) {
  auto* picker = new Picker();
  if (!picker->initWithTargetAndPosition(picker, pos)) {
    picker->release();
    return nullptr;
  }
  picker->autorelease();
  return picker;
}

}  // namespace

// Defaulted here, where the sprite and picker types are complete; the header only forward declares
// them.
CCControlColourPicker::CCControlColourPicker() = default;

CCControlColourPicker::~CCControlColourPicker() {
  // The parts leave their parents while they are still held, so the pointers are good during the
  // removal. The null checks cover an init that stopped early.
  if (m_background != nullptr) m_background->removeFromParentAndCleanup(true);
  if (m_huePicker != nullptr) m_huePicker->removeFromParentAndCleanup(true);
  if (m_colourPicker != nullptr) m_colourPicker->removeFromParentAndCleanup(true);
  setBackground(nullptr);
  setHuePicker(nullptr);
  setColourPicker(nullptr);
}

CCControlColourPicker* CCControlColourPicker::create() {
  auto* picker = new CCControlColourPicker();
  if (!picker->init()) {
    picker->release();
    return nullptr;
  }
  picker->autorelease();
  return picker;
}

bool CCControlColourPicker::init() {
  if (!CCControl::init()) return false;
  setTouchEnabled(true);
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(kSpriteSheet);
  CCSpriteBatchNode* batch = CCSpriteBatchNode::create(kSpriteSheetTexture, kBatchCapacity);
  if (batch == nullptr) {
    ccSayOnceHere("CCControlColourPicker: the sprite sheet \"%s\" did not load", kSpriteSheet);
    return false;
  }
  // Added before the pickers, so at equal z-order the background is drawn beneath them.
  addChild(batch);

  m_hsv = HSV();
  setBackground(CCControlUtils::addSpriteToTargetWithPosAndAnchor("menuColourPanelBackground.png", batch, CCPoint(0, 0),
                                                                  CCPoint(0.5f, 0.5f)));
  if (m_background == nullptr) {
    ccSayOnceHere("CCControlColourPicker: the sprite sheet \"%s\" lacks its frames", kSpriteSheet);
    return false;
  }
  const CCSize size = m_background->getContentSize();
  // The background is centred on its position, so this is its lower left corner. A 200 by 100
  // background at (0, 0) gives (-100, -50), and the hue picker then starts at (-92, -42).
  const CCPoint corner(m_background->getPosition().x - size.width / 2, m_background->getPosition().y - size.height / 2);
  setHuePicker(placedPicker<CCControlHuePicker>(CCPoint(corner.x + 8, corner.y + 8)));
  setColourPicker(placedPicker<CCControlSaturationBrightnessPicker>(CCPoint(corner.x + 28, corner.y + 28)));
  if (m_huePicker == nullptr || m_colourPicker == nullptr) return false;

  m_huePicker->addTargetWithActionForControlEvents(this, cccontrol_selector(CCControlColourPicker::onHueChanged),
                                                   CCControlEventValueChanged);
  m_colourPicker->addTargetWithActionForControlEvents(
      this, cccontrol_selector(CCControlColourPicker::onSaturationBrightnessChanged), CCControlEventValueChanged);
  refreshPanelsAndDragger();
  addChild(m_huePicker);
  addChild(m_colourPicker);
  setContentSize(size);
  return true;
}

void CCControlColourPicker::setColourPicker(CCControlSaturationBrightnessPicker* picker) {
  m_colourPicker.hold(picker);
}
void CCControlColourPicker::setHuePicker(CCControlHuePicker* picker) { m_huePicker.hold(picker); }
void CCControlColourPicker::setBackground(CCSprite* sprite) { m_background.hold(sprite); }

void CCControlColourPicker::setColor(const ccColor3B& color) {
  CCControl::setColor(color);
  RGBA rgba;
  rgba.r = color.r / 255.0;
  rgba.g = color.g / 255.0;
  rgba.b = color.b / 255.0;
  rgba.a = 1.0;
  m_hsv = CCControlUtils::HSVfromRGB(rgba);
  refreshPanelsAndDragger();
}

void CCControlColourPicker::setEnabled(bool enabled) {
  CCControl::setEnabled(enabled);
  // The pickers are null until init has made them; before that only the panel's own state changes.
  if (m_huePicker != nullptr) m_huePicker->setEnabled(enabled);
  if (m_colourPicker != nullptr) m_colourPicker->setEnabled(enabled);
}

bool CCControlColourPicker::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  return false;
}

void CCControlColourPicker::updateColourFromHSV() {
  const RGBA rgb = CCControlUtils::RGBfromHSV(m_hsv);
  // The node's own colour: the override would compute the HSV again.
  CCControl::setColor(ccc3(toByte(rgb.r), toByte(rgb.g), toByte(rgb.b)));
}

void CCControlColourPicker::onHueChanged(CCObject* sender, CCControlEvent controlEvent) {
  (void)sender;
  (void)controlEvent;
  m_hsv.h = m_huePicker->getHue();
  updateColourFromHSV();
  // Listeners run when m_hsv and the node's colour are already new. The refresh comes after them
  // and reads m_hsv again, so a colour set by a listener is the one shown.
  sendActionsForControlEvents(CCControlEventValueChanged);
  refreshPanels();
}

void CCControlColourPicker::onSaturationBrightnessChanged(CCObject* sender, CCControlEvent controlEvent) {
  (void)sender;
  (void)controlEvent;
  m_hsv.s = m_colourPicker->getSaturation();
  m_hsv.v = m_colourPicker->getBrightness();
  updateColourFromHSV();
  sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlColourPicker::refreshPanels() {
  if (m_huePicker == nullptr || m_colourPicker == nullptr) return;
  // A grey has no hue (NaN); it places and tints as hue 0, like RGBfromHSV.
  HSV shown = m_hsv;
  // Only the copy is changed, so m_hsv keeps its NaN. Passed on to setHue, NaN would run through
  // the cosine and sine into the knob's position.
  if (std::isnan(shown.h)) shown.h = 0;
  m_huePicker->setHue(float(shown.h));
  m_colourPicker->tintForHSV(shown);
}

// Kept apart from refreshPanels so that a hue change tints the square without placing its knob
// again.
void CCControlColourPicker::refreshPanelsAndDragger() {
  refreshPanels();
  if (m_colourPicker != nullptr) m_colourPicker->placeSliderForHSV(m_hsv);
}

}  // namespace cocos2d::extension
