#include "extensions/controls/CCControlSaturationBrightnessPicker.h"

#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d::extension {
namespace {

constexpr int kBoxInset = 35;

// A hue of -1 (black) gives components slightly below 0.
GLubyte toByte(double component) {
  const double scaled = component * 255;
  if (!(scaled > 0)) return 0;
  return scaled >= 255 ? 255 : GLubyte(scaled);
}

}  // namespace

CCControlSaturationBrightnessPicker::CCControlSaturationBrightnessPicker() = default;

CCControlSaturationBrightnessPicker::~CCControlSaturationBrightnessPicker() { removeAllChildrenWithCleanup(true); }

CCControlSaturationBrightnessPicker* CCControlSaturationBrightnessPicker::create(CCNode* target, CCPoint pos) {
  auto* picker = new CCControlSaturationBrightnessPicker();
  if (!picker->initWithTargetAndPosition(target, pos)) {
    picker->release();
    return nullptr;
  }
  picker->autorelease();
  return picker;
}

bool CCControlSaturationBrightnessPicker::initWithTargetAndPosition(CCNode* target, CCPoint pos) {
  if (!CCControl::init()) return false;
  if (target == nullptr) {
    ccSayOnceHere("CCControlSaturationBrightnessPicker: the target node is null");
    return false;
  }
  setTouchEnabled(true);
  const CCPoint corner(0, 0), middle(0.5f, 0.5f);
  CCSprite* parts[] = {
      CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerBackground.png", target, pos, corner),
      CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerOverlay.png", target, pos, corner),
      CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPickerShadow.png", target, pos, corner),
      CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos, middle),
  };
  for (CCSprite* part : parts) {
    if (part != nullptr) continue;
    ccSayOnceHere("CCControlSaturationBrightnessPicker: the colour picker's frames are not in the cache");
    for (CCSprite* made : parts)
      if (made != nullptr) made->removeFromParentAndCleanup(true);
    return false;
  }
  // Held, so that a target that drops its children leaves the picker sound.
  m_background.hold(parts[0]);
  m_overlay.hold(parts[1]);
  m_shadow.hold(parts[2]);
  m_slider.hold(parts[3]);
  m_startPos = pos;
  m_boxPos = kBoxInset;
  m_boxSize = int(m_background->getContentSize().width * 0.5f);
  return true;
}

CCPoint CCControlSaturationBrightnessPicker::squareCentre() const {
  const CCRect box = m_background->boundingBox();
  return CCPoint(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
}

void CCControlSaturationBrightnessPicker::tintForHSV(HSV colour) {
  if (m_background == nullptr) return;
  HSV pure = colour;
  pure.s = 1;
  pure.v = 1;
  const RGBA rgb = CCControlUtils::RGBfromHSV(pure);
  m_background->setColor(ccc3(toByte(rgb.r), toByte(rgb.g), toByte(rgb.b)));
}

void CCControlSaturationBrightnessPicker::placeSliderForHSV(HSV colour) {
  if (m_background == nullptr) return;
  const float x = m_startPos.x + m_boxPos + m_boxSize * (1.0f - float(colour.s));
  const float y = m_startPos.y + m_boxPos + m_boxSize * float(colour.v);
  moveSliderTo(CCPoint(x, y));
}

void CCControlSaturationBrightnessPicker::moveSliderTo(CCPoint point) {
  const CCPoint centre = squareCentre();
  const float dx = point.x - centre.x, dy = point.y - centre.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  const float angle = std::atan2(dy, dx);
  const float limit = m_background->boundingBox().size.width * 0.5f;
  if (distance > limit) point = CCPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle));
  m_slider->setPosition(point);
  if (m_boxSize <= 0) return;

  const float left = m_startPos.x + m_boxPos, bottom = m_startPos.y + m_boxPos;
  if (point.x < left) {
    point.x = left;
  } else if (point.x > left + m_boxSize - 1) {
    point.x = left + m_boxSize - 1;
  }
  if (point.y < bottom) {
    point.y = bottom;
  } else if (point.y > bottom + m_boxSize) {
    point.y = bottom + m_boxSize;
  }
  m_saturation = 1.0f - std::fabs((left - point.x) / float(m_boxSize));
  m_brightness = std::fabs((bottom - point.y) / float(m_boxSize));
}

bool CCControlSaturationBrightnessPicker::checkSliderPosition(CCPoint location) {
  if (m_background == nullptr || m_boxSize <= 0) return false;
  const CCPoint centre = squareCentre();
  const float dx = location.x - centre.x, dy = location.y - centre.y;
  if (std::sqrt(dx * dx + dy * dy) > m_background->boundingBox().size.width * 0.5f) return false;
  moveSliderTo(location);
  sendActionsForControlEvents(CCControlEventValueChanged);
  return true;
}

void CCControlSaturationBrightnessPicker::setEnabled(bool enabled) {
  CCControl::setEnabled(enabled);
  if (m_slider != nullptr) m_slider->setOpacity(enabled ? 255 : 128);
}

bool CCControlSaturationBrightnessPicker::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isEnabled() || !isVisible()) return false;
  return checkSliderPosition(getTouchLocation(touch));
}

void CCControlSaturationBrightnessPicker::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  checkSliderPosition(getTouchLocation(touch));
}

}  // namespace cocos2d::extension
