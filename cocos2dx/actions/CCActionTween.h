#pragma once

#include <string>

#include "cocos2dx/actions/CCActionInterval.h"

namespace cocos2d {

// What a node adds to its bases to be driven by CCActionTween: it reacts to
// the keys it knows.
class CCActionTweenDelegate {
 public:
  virtual ~CCActionTweenDelegate() = default;
  virtual void updateTweenValue(float value, const char* key) = 0;
};

// Drives one named float of a target that is a CCActionTweenDelegate from one
// value to another; other targets are left alone.
class CCActionTween : public CCActionInterval {
 public:
  // Null (and nothing leaked) for a null key.
  static CCActionTween* create(float duration, const char* key, float from, float to);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, const char* key, float from, float to);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // The same key, from and to exchanged.
  CCActionInterval* reverse() override;

  const std::string& getKey() const { return m_strKey; }
  float getFrom() const { return m_fFrom; }
  float getTo() const { return m_fTo; }

 protected:
  std::string m_strKey;
  float m_fFrom = 0.0f;
  float m_fTo = 0.0f;
  float m_fDelta = 0.0f;
};

}  // namespace cocos2d
