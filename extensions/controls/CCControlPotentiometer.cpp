#include "extensions/controls/CCControlPotentiometer.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d::extension {
namespace {

const ccColor3B kPressedTint = {166, 166, 166};
const ccColor3B kNormalTint = {255, 255, 255};

}  // namespace

CCControlPotentiometer::CCControlPotentiometer() = default;

CCControlPotentiometer::~CCControlPotentiometer() = default;

CCControlPotentiometer* CCControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                       const char* thumbFile) {
  CCSprite* track = CCSprite::create(backgroundFile);
  CCSprite* progress = CCSprite::create(progressFile);
  CCSprite* thumb = CCSprite::create(thumbFile);
  CCProgressTimer* timer = progress != nullptr ? CCProgressTimer::create(progress) : nullptr;
  if (track == nullptr || timer == nullptr || thumb == nullptr) {
    // The images' reader said why a named file gave no image, once per file.
    return nullptr;
  }
  auto* knob = new CCControlPotentiometer();
  if (!knob->initWithTrackProgressAndThumb(track, timer, thumb)) {
    knob->release();
    return nullptr;
  }
  knob->autorelease();
  return knob;
}

bool CCControlPotentiometer::initWithTrackProgressAndThumb(CCSprite* trackSprite, CCProgressTimer* progressTimer,
                                                           CCSprite* thumbSprite) {
  if (!CCControl::init()) return false;
  if (trackSprite == nullptr || progressTimer == nullptr || thumbSprite == nullptr) return false;
  setTouchEnabled(true);
  setProgressTimer(progressTimer);
  setThumbSprite(thumbSprite);
  thumbSprite->setPosition(progressTimer->getPosition());
  addChild(thumbSprite, 2);
  addChild(progressTimer, 1);
  addChild(trackSprite);
  setContentSize(trackSprite->getContentSize());
  m_minimumValue = 0.0f;
  m_maximumValue = 1.0f;
  setValue(m_minimumValue);
  return true;
}

void CCControlPotentiometer::setThumbSprite(CCSprite* sprite) { m_thumbSprite.hold(sprite); }
void CCControlPotentiometer::setProgressTimer(CCProgressTimer* timer) { m_progressTimer.hold(timer); }

void CCControlPotentiometer::setValue(float value) {
  // Also a value that is not a number becomes the minimum.
  if (!(value >= m_minimumValue)) value = m_minimumValue;
  if (value > m_maximumValue) value = m_maximumValue;
  m_value = value;
  float percent = (value - m_minimumValue) / (m_maximumValue - m_minimumValue);
  // A bound that is not a number leaves the knob at the start.
  if (!std::isfinite(percent)) percent = 0;
  if (m_progressTimer != nullptr) m_progressTimer->setPercentage(percent * 100.0f);
  if (m_thumbSprite != nullptr) m_thumbSprite->setRotation(percent * 360.0f);
  sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlPotentiometer::setMinimumValue(float minimumValue) {
  m_minimumValue = minimumValue;
  if (m_minimumValue >= m_maximumValue) m_maximumValue = m_minimumValue + 1.0f;
  setValue(m_maximumValue);
}

void CCControlPotentiometer::setMaximumValue(float maximumValue) {
  m_maximumValue = maximumValue;
  if (m_maximumValue <= m_minimumValue) m_minimumValue = m_maximumValue - 1.0f;
  setValue(m_minimumValue);
}

void CCControlPotentiometer::setEnabled(bool enabled) {
  CCControl::setEnabled(enabled);
  if (m_thumbSprite != nullptr) m_thumbSprite->setOpacity(enabled ? 255 : 128);
}

bool CCControlPotentiometer::isTouchInside(CCTouch* touch) {
  if (m_progressTimer == nullptr) return false;
  const CCPoint location = getTouchLocation(touch);
  const CCSize size = getContentSize();
  const CCPoint centre = m_progressTimer->getPosition();
  const float distance = std::hypot(location.x - centre.x, location.y - centre.y);
  return distance < std::min(size.width, size.height) / 2;
}

bool CCControlPotentiometer::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  m_previousLocation = getTouchLocation(touch);
  setSelected(true);
  m_thumbSprite->setColor(kPressedTint);
  return true;
}

float CCControlPotentiometer::angleSwept(CCPoint location) const {
  const CCPoint centre = m_progressTimer->getPosition();
  const double now = std::atan2(double(location.x - centre.x), double(location.y - centre.y));
  const double before = std::atan2(double(m_previousLocation.x - centre.x), double(m_previousLocation.y - centre.y));
  double angle = (now - before) * 180.0 / M_PI;
  if (angle > 180) {
    angle -= 360;
  } else if (angle < -180) {
    angle += 360;
  }
  return float(angle);
}

void CCControlPotentiometer::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (m_progressTimer == nullptr) return;
  const CCPoint location = getTouchLocation(touch);
  const float angle = angleSwept(location);
  setValue(m_value + angle / 360.0f * (m_maximumValue - m_minimumValue));
  m_previousLocation = location;
}

void CCControlPotentiometer::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  if (m_thumbSprite != nullptr) m_thumbSprite->setColor(kNormalTint);
  setSelected(false);
}

void CCControlPotentiometer::ccTouchCancelled(CCTouch* touch, CCEvent* event) { ccTouchEnded(touch, event); }

}  // namespace cocos2d::extension
