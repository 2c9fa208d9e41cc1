/*
 * Converts between a hue in degrees and a knob position on a ring. A touch is first tested for its
 * distance, then turned into an angle, which goes through setHue to setHuePercentage, where the
 * knob is moved; the value-changed event follows last. A hue set from code takes the same final
 * steps but sends no event.
 */
#include "extensions/controls/CCControlHuePicker.h"

#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlUtils.h"

namespace cocos2d::extension {
namespace {

// The ring's knob path lies this far inside its outer edge.
constexpr float kKnobInset = 15;
// Touches count on the ring between these distances from (-10, 0).
constexpr double kRingInner = 59;
constexpr double kRingOuter = 80;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace

CCControlHuePicker::CCControlHuePicker() = default;

CCControlHuePicker::~CCControlHuePicker() { removeAllChildrenWithCleanup(true); }

CCControlHuePicker* CCControlHuePicker::create(CCNode* target, CCPoint pos) {
  auto* picker = new CCControlHuePicker();
  if (!picker->initWithTargetAndPosition(target, pos)) {
    picker->release();
    return nullptr;
  }
  picker->autorelease();
  return picker;
}

bool CCControlHuePicker::initWithTargetAndPosition(CCNode* target, CCPoint pos) {
  if (!CCControl::init()) return false;
  if (target == nullptr) {
    ccSayOnceHere("CCControlHuePicker: the target node is null");
    return false;
  }
  setTouchEnabled(true);
  CCSprite* background =
      CCControlUtils::addSpriteToTargetWithPosAndAnchor("huePickerBackground.png", target, pos, CCPoint(0, 0));
  CCSprite* slider =
      CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos, CCPoint(0.5f, 0.5f));
  if (background == nullptr || slider == nullptr) {
    ccSayOnceHere("CCControlHuePicker: the frames huePickerBackground.png and colourPicker.png are not in the cache");
    // One frame may be found without the other; the sprite already added must not stay behind on
    // the target.
    if (background != nullptr) background->removeFromParentAndCleanup(true);
    if (slider != nullptr) slider->removeFromParentAndCleanup(true);
    return false;
  }
  setBackground(background);
  setSlider(slider);
  slider->setPosition(CCPoint(pos.x, pos.y + background->boundingBox().size.height * 0.5f));
  m_startPos = pos;
  m_hue = 0;
  m_huePercentage = 0;
  // With cascading off, a colour or opacity set on the picker does not spread to its child
  // sprites.
  setCascadeColorEnabled(false);
  setCascadeOpacityEnabled(false);
  return true;
}

void CCControlHuePicker::setBackground(CCSprite* sprite) { m_background.hold(sprite); }
void CCControlHuePicker::setSlider(CCSprite* sprite) { m_slider.hold(sprite); }

void CCControlHuePicker::setHue(float hueValue) {
  m_hue = hueValue;
  // setHuePercentage writes m_hue back from the percentage, so both fields always agree. Nothing
  // is wrapped: 450 is stored as 1.25 and puts the knob where 90 does.
  setHuePercentage(m_hue / 360.0f);
}

void CCControlHuePicker::setHuePercentage(float huePercentage) {
  m_huePercentage = huePercentage;
  m_hue = m_huePercentage * 360.0f;
  // The values are stored before this check, so the hue is kept even without sprites.
  if (m_background == nullptr || m_slider == nullptr) return;
  const CCRect box = m_background->boundingBox();
  const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
  const float radius = box.size.width * 0.5f - kKnobInset;
  // Hue 0 points left, 90 gives -90 degrees and points down, 180 points right and 270 up.
  const float angle = (m_huePercentage * 360.0f - 180.0f) * kDegreesToRadians;
  m_slider->setPosition(CCPoint(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
}

void CCControlHuePicker::setEnabled(bool enabled) {
  CCControl::setEnabled(enabled);
  if (m_slider != nullptr) m_slider->setOpacity(enabled ? 255 : 128);
}

// Needs a background; checkSliderPosition, its caller, has tested for one.
void CCControlHuePicker::updateSliderPosition(CCPoint location) {
  const CCRect box = m_background->boundingBox();
  const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
  // The inverse of the angle in setHuePercentage: atan2 gives -180 to 180, and adding 180 makes it
  // 0 to 360. A touch straight above the centre gives 90 + 180 = 270.
  const float angle = std::atan2(location.y - centre.y, location.x - centre.x) * kRadiansToDegrees + 180.0f;
  // The hue must be set before the event goes out, because listeners read it back through getHue.
  setHue(angle);
  sendActionsForControlEvents(CCControlEventValueChanged);
}

bool CCControlHuePicker::checkSliderPosition(CCPoint location) {
  if (m_background == nullptr) return false;
  const double dx = double(location.x) + 10.0, dy = double(location.y);
  const double distance = std::sqrt(dx * dx + dy * dy);
  // Both limits are exclusive. A location of (60, 0) is 70 away and counts; (0, 0) is 10 away and
  // does not.
  if (!(distance > kRingInner && distance < kRingOuter)) return false;
  updateSliderPosition(location);
  return true;
}

bool CCControlHuePicker::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isEnabled() || !isVisible()) return false;
  return checkSliderPosition(getTouchLocation(touch));
}

void CCControlHuePicker::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  // The result is ignored: a drag that leaves the ring keeps the last hue, and the knob follows
  // again once the touch is back on it.
  checkSliderPosition(getTouchLocation(touch));
}

}  // namespace cocos2d::extension
