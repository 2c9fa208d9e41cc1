#include "extensions/controls/CCControlSlider.h"

#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlUtils.h"

namespace cocos2d::extension {
namespace {

const ccColor3B kPressedTint = {166, 166, 166};
const ccColor3B kNormalTint = {255, 255, 255};

}  // namespace

CCControlSlider::CCControlSlider() = default;

CCControlSlider::~CCControlSlider() = default;

CCControlSlider* CCControlSlider::create(const char* backgroundFile, const char* progressFile, const char* thumbFile) {
  CCSprite* background = CCSprite::create(backgroundFile);
  CCSprite* progress = CCSprite::create(progressFile);
  CCSprite* thumb = CCSprite::create(thumbFile);
  if (background == nullptr || progress == nullptr || thumb == nullptr) {
    // The images' reader said why a named file gave no image, once per file.
    return nullptr;
  }
  return create(background, progress, thumb);
}

CCControlSlider* CCControlSlider::create(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite) {
  if (backgroundSprite == nullptr || progressSprite == nullptr || thumbSprite == nullptr) {
    ccSayOnceHere("CCControlSlider: the background, progress and thumb sprites are required");
    return nullptr;
  }
  auto* slider = new CCControlSlider();
  if (!slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite)) {
    slider->release();
    return nullptr;
  }
  slider->autorelease();
  return slider;
}

bool CCControlSlider::initWithSprites(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite) {
  if (!CCControl::init()) return false;
  if (backgroundSprite == nullptr || progressSprite == nullptr || thumbSprite == nullptr) return false;
  ignoreAnchorPointForPosition(false);
  setTouchEnabled(true);
  setBackgroundSprite(backgroundSprite);
  setProgressSprite(progressSprite);
  setThumbSprite(thumbSprite);

  const CCRect box = CCControlUtils::CCRectUnion(backgroundSprite->boundingBox(), thumbSprite->boundingBox());
  setContentSize(box.size);
  const CCSize size = getContentSize();

  backgroundSprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
  backgroundSprite->setPosition(CCPoint(size.width / 2, size.height / 2));
  addChild(backgroundSprite);
  progressSprite->setAnchorPoint(CCPoint(0.0f, 0.5f));
  progressSprite->setPosition(CCPoint(0.0f, size.height / 2));
  addChild(progressSprite);
  thumbSprite->setPosition(CCPoint(0.0f, size.height / 2));
  addChild(thumbSprite);

  // The allowed range stays [0, 0] until a range setter runs.
  m_minimumValue = 0.0f;
  m_maximumValue = 1.0f;
  setValue(m_minimumValue);
  return true;
}

void CCControlSlider::setThumbSprite(CCSprite* sprite) { m_thumbSprite.hold(sprite); }
void CCControlSlider::setProgressSprite(CCSprite* sprite) { m_progressSprite.hold(sprite); }
void CCControlSlider::setBackgroundSprite(CCSprite* sprite) { m_backgroundSprite.hold(sprite); }

void CCControlSlider::setValue(float value) {
  // Also a value that is not a number becomes the minimum.
  if (!(value >= m_minimumValue)) value = m_minimumValue;
  if (value > m_maximumValue) value = m_maximumValue;
  m_value = value;
  needsLayout();
  sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlSlider::setMinimumValue(float minimumValue) {
  m_minimumValue = minimumValue;
  m_minimumAllowedValue = minimumValue;
  if (m_minimumValue >= m_maximumValue) m_maximumValue = m_minimumValue + 1.0f;
  setValue(m_value);
}

void CCControlSlider::setMaximumValue(float maximumValue) {
  m_maximumValue = maximumValue;
  m_maximumAllowedValue = maximumValue;
  if (m_maximumValue <= m_minimumValue) m_minimumValue = m_maximumValue - 1.0f;
  setValue(m_value);
}

void CCControlSlider::setEnabled(bool enabled) {
  CCControl::setEnabled(enabled);
  if (m_thumbSprite != nullptr) m_thumbSprite->setOpacity(enabled ? 255 : 128);
}

bool CCControlSlider::isTouchInside(CCTouch* touch) {
  CCPoint location = touch->getLocation();
  if (getParent() != nullptr) location = getParent()->convertToNodeSpace(location);
  CCRect box = boundingBox();
  if (m_thumbSprite != nullptr) {
    const float thumbWidth = m_thumbSprite->getContentSize().width;
    box.size.width += thumbWidth;
    box.origin.x -= thumbWidth / 2;
  }
  return box.containsPoint(location);
}

CCPoint CCControlSlider::locationFromTouch(CCTouch* touch) {
  CCPoint location = convertToNodeSpace(touch->getLocation());
  const float width = m_backgroundSprite != nullptr ? m_backgroundSprite->getContentSize().width : 0.0f;
  if (location.x < 0) {
    location.x = 0;
  } else if (location.x > width) {
    location.x = width;
  }
  return location;
}

float CCControlSlider::valueForLocation(CCPoint location) const {
  const float width = m_backgroundSprite->getContentSize().width;
  const float percent = width > 0 ? location.x / width : 0.0f;
  float value = m_minimumValue + percent * (m_maximumValue - m_minimumValue);
  if (value > m_maximumAllowedValue) value = m_maximumAllowedValue;
  // The minimum wins when the allowed values cross.
  if (value < m_minimumAllowedValue) value = m_minimumAllowedValue;
  return value;
}

bool CCControlSlider::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible() || m_backgroundSprite == nullptr) return false;
  setSelected(true);
  m_thumbSprite->setColor(kPressedTint);
  setValue(valueForLocation(locationFromTouch(touch)));
  return true;
}

void CCControlSlider::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (m_backgroundSprite == nullptr) return;
  setValue(valueForLocation(locationFromTouch(touch)));
}

void CCControlSlider::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  if (m_thumbSprite == nullptr) return;
  if (isSelected()) setValue(valueForLocation(m_thumbSprite->getPosition()));
  m_thumbSprite->setColor(kNormalTint);
  setSelected(false);
}

void CCControlSlider::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  if (m_thumbSprite != nullptr) m_thumbSprite->setColor(kNormalTint);
  setSelected(false);
}

void CCControlSlider::needsLayout() {
  if (m_thumbSprite == nullptr || m_progressSprite == nullptr || m_backgroundSprite == nullptr) return;
  float percent = (m_value - m_minimumValue) / (m_maximumValue - m_minimumValue);
  // A bound that is not a number leaves the thumb at the start.
  if (!std::isfinite(percent)) percent = 0;
  CCPoint position = m_thumbSprite->getPosition();
  position.x = percent * m_backgroundSprite->getContentSize().width;
  m_thumbSprite->setPosition(position);

  CCRect rect = m_progressSprite->getTextureRect();
  rect.size.width = position.x;
  m_progressSprite->setTextureRect(rect, m_progressSprite->isTextureRectRotated(), rect.size);
}

}  // namespace cocos2d::extension
