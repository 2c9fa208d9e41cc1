#include "extensions/controls/CCControlStepper.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlUtils.h"

namespace cocos2d::extension {
namespace {

const ccColor3B kLabelEnabled = {55, 55, 55};
const ccColor3B kLabelDisabled = {147, 147, 147};
const ccColor3B kPressedTint = {166, 166, 166};
const ccColor3B kNormalTint = {255, 255, 255};
constexpr double kRepeatDelay = 0.45;
constexpr double kRepeatInterval = 0.15;
// Frame times add up in floats: a tick due within this is due now.
constexpr double kClockSlack = 1e-4;
// Below this many ticks only every third one steps.
constexpr int kSlowTicks = 12;
const char* const kLabelFont = "CourierNewPSMT";
constexpr float kLabelSize = 40;

}  // namespace

CCControlStepper::CCControlStepper() = default;

CCControlStepper::~CCControlStepper() { unscheduleAllSelectors(); }

CCControlStepper* CCControlStepper::create(CCSprite* minusSprite, CCSprite* plusSprite) {
  if (minusSprite == nullptr || plusSprite == nullptr) {
    ccSayOnceHere("CCControlStepper: the minus and plus sprites are required");
    return nullptr;
  }
  auto* stepper = new CCControlStepper();
  if (!stepper->initWithMinusAndPlusSprites(minusSprite, plusSprite)) {
    stepper->release();
    return nullptr;
  }
  stepper->autorelease();
  return stepper;
}

bool CCControlStepper::initWithMinusAndPlusSprites(CCSprite* minusSprite, CCSprite* plusSprite) {
  if (!CCControl::init()) return false;
  if (minusSprite == nullptr || plusSprite == nullptr) return false;
  setTouchEnabled(true);
  m_autorepeat = true;
  m_continuous = true;
  m_minimumValue = 0;
  m_maximumValue = 100;
  m_value = 0;
  m_stepValue = 1;
  m_wraps = false;
  ignoreAnchorPointForPosition(false);

  setMinusSprite(minusSprite);
  const CCSize minusSize = minusSprite->getContentSize();
  minusSprite->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
  addChild(minusSprite);
  setMinusLabel(CCLabelTTF::createWithDefaultFont("-", kLabelFont, kLabelSize));
  if (m_minusLabel != nullptr) {
    m_minusLabel->setColor(kLabelDisabled);
    m_minusLabel->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
    minusSprite->addChild(m_minusLabel);
  }

  setPlusSprite(plusSprite);
  const CCSize plusSize = plusSprite->getContentSize();
  plusSprite->setPosition(CCPoint(minusSize.width + plusSize.width / 2, minusSize.height / 2));
  addChild(plusSprite);
  setPlusLabel(CCLabelTTF::createWithDefaultFont("+", kLabelFont, kLabelSize));
  if (m_plusLabel != nullptr) {
    m_plusLabel->setColor(kLabelEnabled);
    m_plusLabel->setPosition(CCPoint(plusSize.width / 2, plusSize.height / 2));
    plusSprite->addChild(m_plusLabel);
  }

  const CCRect box = CCControlUtils::CCRectUnion(minusSprite->boundingBox(), plusSprite->boundingBox());
  setContentSize(CCSize(minusSize.width + plusSize.width, box.size.height));
  return true;
}

void CCControlStepper::setMinusSprite(CCSprite* sprite) { m_minusSprite.hold(sprite); }
void CCControlStepper::setPlusSprite(CCSprite* sprite) { m_plusSprite.hold(sprite); }
void CCControlStepper::setMinusLabel(CCLabelTTF* label) { m_minusLabel.hold(label); }
void CCControlStepper::setPlusLabel(CCLabelTTF* label) { m_plusLabel.hold(label); }

void CCControlStepper::setWraps(bool wraps) {
  m_wraps = wraps;
  if (m_wraps) {
    if (m_minusLabel != nullptr) m_minusLabel->setColor(kLabelEnabled);
    if (m_plusLabel != nullptr) m_plusLabel->setColor(kLabelEnabled);
  }
  setValue(m_value);
}

void CCControlStepper::setMinimumValue(double minimumValue) {
  m_minimumValue = minimumValue;
  setValue(m_value);
}

void CCControlStepper::setMaximumValue(double maximumValue) {
  m_maximumValue = maximumValue;
  setValue(m_value);
}

void CCControlStepper::setValue(double value) { setValueWithSendingEvent(value, true); }

void CCControlStepper::setValueWithSendingEvent(double value, bool send) {
  if (value < m_minimumValue) {
    value = m_wraps ? m_maximumValue : m_minimumValue;
  } else if (value > m_maximumValue) {
    value = m_wraps ? m_minimumValue : m_maximumValue;
  }
  m_value = value;
  if (!m_wraps) {
    if (m_minusLabel != nullptr) m_minusLabel->setColor(value == m_minimumValue ? kLabelDisabled : kLabelEnabled);
    if (m_plusLabel != nullptr) m_plusLabel->setColor(value == m_maximumValue ? kLabelDisabled : kLabelEnabled);
  }
  if (send) sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlStepper::showNormalTints() {
  m_minusSprite->setColor(kNormalTint);
  m_plusSprite->setColor(kNormalTint);
}

void CCControlStepper::updateTouchedPart(CCPoint location) {
  const float minusWidth = m_minusSprite->getContentSize().width;
  if (location.x < minusWidth && m_value > m_minimumValue) {
    m_touchedPart = kPartMinus;
    m_minusSprite->setColor(kPressedTint);
    m_plusSprite->setColor(kNormalTint);
  } else if (location.x >= minusWidth && m_value < m_maximumValue) {
    m_touchedPart = kPartPlus;
    m_minusSprite->setColor(kNormalTint);
    m_plusSprite->setColor(kPressedTint);
  } else {
    m_touchedPart = kPartNone;
    showNormalTints();
  }
}

void CCControlStepper::startAutorepeat() {
  m_autorepeatCount = -1;
  m_autorepeatElapsed = 0;
  m_nextAutorepeatTick = kRepeatDelay;
  scheduleUpdate();
}

void CCControlStepper::stopAutorepeat() { unscheduleUpdate(); }

// The ticks keep to 0.45 s + k x 0.15 s of the press: an interval timer would
// drop each period's excess over the interval and drift by a frame a tick.
void CCControlStepper::update(float dt) {
  m_autorepeatElapsed += dt;
  if (m_autorepeatElapsed + kClockSlack < m_nextAutorepeatTick) return;
  m_nextAutorepeatTick += kRepeatInterval;
  m_autorepeatCount += 1;
  if (m_autorepeatCount < kSlowTicks && m_autorepeatCount % 3 != 0) return;
  if (m_touchedPart == kPartMinus) {
    setValueWithSendingEvent(m_value - m_stepValue, m_continuous);
  } else if (m_touchedPart == kPartPlus) {
    setValueWithSendingEvent(m_value + m_stepValue, m_continuous);
  }
}

bool CCControlStepper::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  updateTouchedPart(getTouchLocation(touch));
  m_touchInsideFlag = true;
  if (m_autorepeat) startAutorepeat();
  return true;
}

void CCControlStepper::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (isTouchInside(touch)) {
    updateTouchedPart(getTouchLocation(touch));
    if (!m_touchInsideFlag) {
      m_touchInsideFlag = true;
      if (m_autorepeat) startAutorepeat();
    }
    return;
  }
  m_touchInsideFlag = false;
  m_touchedPart = kPartNone;
  showNormalTints();
  if (m_autorepeat) stopAutorepeat();
}

void CCControlStepper::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)event;
  showNormalTints();
  if (m_autorepeat) stopAutorepeat();
  if (isTouchInside(touch)) {
    const CCPoint location = getTouchLocation(touch);
    setValue(m_value + (location.x < m_minusSprite->getContentSize().width ? -m_stepValue : m_stepValue));
  }
}

void CCControlStepper::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  showNormalTints();
  stopAutorepeat();
  m_touchInsideFlag = false;
  m_touchedPart = kPartNone;
}

}  // namespace cocos2d::extension
