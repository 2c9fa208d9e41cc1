#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/node/CCHeldPart.h"

namespace cocos2d {
class CCArray;
}

namespace cocos2d::extension {

// One keyframe of an animated property or of a callback or sound channel.
class CCBKeyframe : public CCObject {
 public:
  CCBKeyframe() = default;
  ~CCBKeyframe() override;

  CCObject* getValue() const { return m_pValue; }
  // Retains the new value and releases the old one.
  void setValue(CCObject* value);
  float getTime() const { return m_fTime; }
  void setTime(float time) { m_fTime = time; }
  int getEasingType() const { return m_nEasingType; }
  void setEasingType(int easingType) { m_nEasingType = easingType; }
  float getEasingOpt() const { return m_fEasingOpt; }
  void setEasingOpt(float easingOpt) { m_fEasingOpt = easingOpt; }

 private:
  CCObject* m_pValue = nullptr;
  float m_fTime = 0.0f;
  int m_nEasingType = 0;
  float m_fEasingOpt = 0.0f;
};

// One animated property of one node in one sequence, or a callback or sound
// channel (empty name). Keyframes stay in file order.
class CCBSequenceProperty : public CCObject, public CCPartHolder {
 public:
  CCBSequenceProperty();
  ~CCBSequenceProperty() override;
  static CCBSequenceProperty* create();
  virtual bool init();

  const char* getName() const { return m_sName.c_str(); }
  void setName(const char* name) { m_sName = name != nullptr ? name : ""; }
  int getType() const { return m_nType; }
  void setType(int type) { m_nType = type; }
  CCArray* getKeyframes() const { return m_pKeyframes; }

 private:
  std::string m_sName;
  int m_nType = 0;
  CCHeldPart<CCArray> m_pKeyframes{this, "keyframes"};
};

// One timeline of a document.
class CCBSequence : public CCObject, public CCPartHolder {
 public:
  CCBSequence() = default;
  ~CCBSequence() override;

  float getDuration() const { return m_fDuration; }
  void setDuration(float duration) { m_fDuration = duration; }
  const char* getName() const { return m_sName.c_str(); }
  void setName(const char* name) { m_sName = name != nullptr ? name : ""; }
  int getSequenceId() const { return m_nSequenceId; }
  void setSequenceId(int sequenceId) { m_nSequenceId = sequenceId; }
  int getChainedSequenceId() const { return m_nChainedSequenceId; }
  void setChainedSequenceId(int chainedSequenceId) { m_nChainedSequenceId = chainedSequenceId; }
  // Null when the sequence has no keyframes of that channel.
  CCBSequenceProperty* getCallbackChannel() const { return m_pCallbackChannel; }
  void setCallbackChannel(CCBSequenceProperty* channel);
  CCBSequenceProperty* getSoundChannel() const { return m_pSoundChannel; }
  void setSoundChannel(CCBSequenceProperty* channel);

 private:
  float m_fDuration = 0.0f;
  std::string m_sName;
  int m_nSequenceId = 0;
  int m_nChainedSequenceId = 0;
  CCHeldPart<CCBSequenceProperty> m_pCallbackChannel{this, "callback channel"};
  CCHeldPart<CCBSequenceProperty> m_pSoundChannel{this, "sound channel"};
};

}  // namespace cocos2d::extension
