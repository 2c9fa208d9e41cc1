/*
 * Animates the percentage of a progress timer by linear interpolation between a start and an end
 * value. The create functions store the end points through initWithDuration, startWithTarget
 * prepares a run, and update then passes the blended value to setPercentage, which clamps it and
 * rebuilds the timer's vertices when it has changed. One action takes its start from the timer as
 * the run begins, the other has it fixed beforehand.
 */
#include "cocos2dx/progress/CCActionProgressTimer.h"

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// A null target gives null without a log line; only a node of another type is reported.
CCProgressTimer* timerOf(CCNode* target, const char* action) {
  auto* timer = dynamic_cast<CCProgressTimer*>(target);
  if (timer == nullptr && target != nullptr)
    ccSayOnceHere("%s: the target is not a progress timer; nothing changes", action);
  return timer;
}

}  // namespace

CCProgressTo* CCProgressTo::create(float duration, float percent) {
  return createWithDuration<CCProgressTo>(duration, percent);
}

bool CCProgressTo::initWithDuration(float duration, float percent) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_fTo = percent;
  return true;
}

CCObject* CCProgressTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCProgressTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // m_fFrom is not passed on, because startWithTarget reads it afresh from the copy's own target.
  copy.object()->initWithDuration(m_fDuration, m_fTo);
  return copy.object();
}

void CCProgressTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  CCProgressTimer* timer = timerOf(pTarget, "CCProgressTo");
  if (timer == nullptr) return;
  m_fFrom = timer->getPercentage();
  // A full timer starts over rather than running backwards.
  if (m_fFrom == 100.0f) m_fFrom = 0.0f;
}

// Casts for itself instead of calling timerOf, since startWithTarget has already reported a wrong
// target. From 20 to 80 at time 0.25 the timer gets 20 + 60 * 0.25 = 35.
void CCProgressTo::update(float time) {
  auto* timer = dynamic_cast<CCProgressTimer*>(m_pTarget.get());
  if (timer != nullptr) timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
}

CCActionInterval* CCProgressTo::reverse() { return nullptr; }

CCProgressFromTo* CCProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  return createWithDuration<CCProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool CCProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_fFrom = fromPercentage;
  m_fTo = toPercentage;
  return true;
}

CCObject* CCProgressFromTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCProgressFromTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_fFrom, m_fTo);
  return copy.object();
}

void CCProgressFromTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  // Called only for its log line: the start value was set by initWithDuration, so nothing is read
  // from the timer.
  timerOf(pTarget, "CCProgressFromTo");
}

void CCProgressFromTo::update(float time) {
  auto* timer = dynamic_cast<CCProgressTimer*>(m_pTarget.get());
  if (timer != nullptr) timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
}

CCActionInterval* CCProgressFromTo::reverse() { return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom); }

}  // namespace cocos2d
