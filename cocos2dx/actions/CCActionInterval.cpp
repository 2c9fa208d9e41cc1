/*
 * Turns frame time into progress. startWithTarget resets the clock, step advances it and hands the
 * clamped ratio to update, and isDone compares the same clock with the duration.
 */
#include "cocos2dx/actions/CCActionInterval.h"

#include <cfloat>
#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/ccCreate.h"

namespace cocos2d {

CCActionInterval* CCActionInterval::create(float d) { return createWithDuration<CCActionInterval>(d); }

bool CCActionInterval::initWithDuration(float d) {
  m_fDuration = d;
  if (m_fDuration == 0.0f) m_fDuration = FLT_EPSILON;
  m_elapsed = 0.0f;
  m_bFirstTick = true;
  return true;
}

CCObject* CCActionInterval::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCActionInterval> copy(pZone);
  CCFiniteTimeAction::copyWithZone(copy.zone());
  // Resets the clock as well, so a copy of a half-finished action begins at the start.
  copy.object()->initWithDuration(m_fDuration);
  return copy.object();
}

bool CCActionInterval::isDone() { return m_elapsed >= m_fDuration; }

void CCActionInterval::startWithTarget(CCNode* pTarget) {
  CCFiniteTimeAction::startWithTarget(pTarget);
  m_elapsed = 0.0f;
  m_bFirstTick = true;
}

void CCActionInterval::step(float dt) {
  if (m_bFirstTick) {
    m_bFirstTick = false;
    m_elapsed = 0.0f;
  } else {
    m_elapsed += dt;
  }
  // std::fmax, without the library call: a NaN duration also divides by FLT_EPSILON.
  const float ratio = m_elapsed / (m_fDuration > FLT_EPSILON ? m_fDuration : FLT_EPSILON);
  float progress = 0.0f;
  // With a duration of 2, an elapsed 0.5 gives 0.25 and 2.5 gives 1. A NaN ratio counts as
  // finished, and a negative one stays at 0.
  if (ratio >= 1.0f || std::isnan(ratio)) {
    progress = 1.0f;
  } else if (ratio > 0.0f) {
    progress = ratio;
  }
  update(progress);
}

CCActionInterval* CCActionInterval::reverse() { return nullptr; }

void CCActionInterval::setAmplitudeRate(float amp) { (void)amp; }

float CCActionInterval::getAmplitudeRate() { return 0.0f; }

}  // namespace cocos2d
