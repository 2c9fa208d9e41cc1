#pragma once

#include "cocos2dx/node/CCAction.h"

namespace cocos2d {

// An action spread over its duration. step turns elapsed time into a
// progress in [0, 1] for update; the first step after a start ignores its
// time step, so every run begins with update(0).
class CCActionInterval : public CCFiniteTimeAction {
 public:
  CCActionInterval() = default;
  ~CCActionInterval() override = default;
  static CCActionInterval* create(float d);

  // A duration of exactly 0 is stored as FLT_EPSILON, so progress never divides by 0.
  bool initWithDuration(float d);

  float getElapsed() const { return m_elapsed; }

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  bool isDone() override;
  void startWithTarget(CCNode* pTarget) override;
  void step(float dt) override;
  // Null: a plain interval has nothing to reverse.
  CCActionInterval* reverse() override;

  // Only the effects that have an amplitude keep the value.
  virtual void setAmplitudeRate(float amp);
  virtual float getAmplitudeRate();

 protected:
  float m_elapsed = 0.0f;
  bool m_bFirstTick = true;
};

}  // namespace cocos2d
