/*
 * Handles ownership in timeline data: a keyframe retains and releases its value by hand, while
 * properties and sequences leave that to their held parts.
 */
#include "extensions/builder_reader/CCBSequence.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"

namespace cocos2d::extension {

CCBKeyframe::~CCBKeyframe() { CC_SAFE_RELEASE(m_pValue); }

void CCBKeyframe::setValue(CCObject* value) {
  // Retaining first keeps the object alive when the same value is set again.
  CC_SAFE_RETAIN(value);
  CC_SAFE_RELEASE(m_pValue);
  m_pValue = value;
}

CCBSequenceProperty::CCBSequenceProperty() { init(); }

CCBSequenceProperty::~CCBSequenceProperty() = default;

CCBSequenceProperty* CCBSequenceProperty::create() {
  auto* property = new CCBSequenceProperty();
  property->autorelease();
  return property;
}

bool CCBSequenceProperty::init() {
  // The constructor has already run this, so another call keeps the existing keyframes.
  if (m_pKeyframes == nullptr) m_pKeyframes.adopt(new CCArray());
  return true;
}

CCBSequence::~CCBSequence() = default;

void CCBSequence::setCallbackChannel(CCBSequenceProperty* channel) { m_pCallbackChannel.hold(channel); }

void CCBSequence::setSoundChannel(CCBSequenceProperty* channel) { m_pSoundChannel.hold(channel); }

}  // namespace cocos2d::extension
