#pragma once

#include "cocos2dx/actions/CCActionInterval.h"

namespace cocos2d {

// Drive the percentage of a CCProgressTimer; on any other target they do
// nothing (logged once at start).
class CCProgressTo : public CCActionInterval {
 public:
  static CCProgressTo* create(float duration, float percent);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, float percent);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // Starts from the timer's percentage, except that a full timer starts from 0.
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // Null: the start is only known when the action runs.
  CCActionInterval* reverse() override;

 protected:
  float m_fTo = 0.0f;
  float m_fFrom = 0.0f;
};

class CCProgressFromTo : public CCActionInterval {
 public:
  static CCProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, float fromPercentage, float toPercentage);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // From and to exchanged.
  CCActionInterval* reverse() override;

 protected:
  float m_fTo = 0.0f;
  float m_fFrom = 0.0f;
};

}  // namespace cocos2d
