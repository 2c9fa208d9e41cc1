#include "extensions/builder_reader/CCBSequence.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"

namespace cocos2d::extension {

CCBKeyframe::~CCBKeyframe() { CC_SAFE_RELEASE(m_pValue); }

void CCBKeyframe::setValue(CCObject* value) {
  CC_SAFE_RETAIN(value);
  CC_SAFE_RELEASE(m_pValue);
  m_pValue = value;
}

CCBSequenceProperty::CCBSequenceProperty() { init(); }

CCBSequenceProperty::~CCBSequenceProperty() { CC_SAFE_RELEASE(m_pKeyframes); }

CCBSequenceProperty* CCBSequenceProperty::create() {
  auto* property = new CCBSequenceProperty();
  property->autorelease();
  return property;
}

bool CCBSequenceProperty::init() {
  if (m_pKeyframes == nullptr) {
    m_pKeyframes = new CCArray();
    m_pKeyframes->init();
  }
  return true;
}

CCBSequence::~CCBSequence() {
  CC_SAFE_RELEASE(m_pCallbackChannel);
  CC_SAFE_RELEASE(m_pSoundChannel);
}

void CCBSequence::setCallbackChannel(CCBSequenceProperty* channel) {
  CC_SAFE_RETAIN(channel);
  CC_SAFE_RELEASE(m_pCallbackChannel);
  m_pCallbackChannel = channel;
}

void CCBSequence::setSoundChannel(CCBSequenceProperty* channel) {
  CC_SAFE_RETAIN(channel);
  CC_SAFE_RELEASE(m_pSoundChannel);
  m_pSoundChannel = channel;
}

}  // namespace cocos2d::extension
