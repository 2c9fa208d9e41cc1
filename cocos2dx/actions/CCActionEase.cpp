/*
 * Bends the progress an interval action receives: the curves below turn the time fraction into
 * another value and pass it to the inner action's update. Three templates carry the creation,
 * copying and reversal, so what sets the classes apart is mainly the curve. A successful
 * initWithAction has to come first, since start, stop, update and reverse use m_pInner unchecked.
 * For a reverse, the exponential, sine, elastic, bounce and back families swap In and Out, while
 * the rate eases keep their class. Elastic and back curves also pass on values below 0 or above 1,
 * which the inner action has to accept.
 */
#include "cocos2dx/actions/CCActionEase.h"

#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// A zero period would divide by zero and hand the inner action a progress
// that is not a number; the in and out curves then take the default period,
// as the in-out curve takes its own.
constexpr float kDefaultElasticPeriod = 0.3f;
// The back curves' overshoot s, s + 1, and for in-out s × 1.525 and that + 1.
constexpr float kBackOvershoot = 1.70158f;
// As the cubic factor, s + 1 makes the curve land on 1: at progress 1 the in curve gives 2.70158 -
// 1.70158.
constexpr float kBackOvershootPlusOne = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOutOvershootPlusOne = 3.5949094f;

// The concrete type is a template argument because initWithAction is not declared virtual and
// takes different parameters in the rate and elastic classes.
template <typename Ease, typename... Parameters>
Ease* createEase(CCActionInterval* inner, Parameters... parameters) {
  Ease* ease = new Ease();
  if (!ease->initWithAction(inner, parameters...)) {
    // The object has not been handed to anyone yet, so a failed init can delete it directly.
    delete ease;
    return nullptr;
  }
  // Gives the creation reference to the autorelease pool; a caller that neither runs nor retains
  // the ease loses it when the pool drains.
  ease->autorelease();
  return ease;
}

// An ease around the reverse of inner; null when inner has no reverse.
template <typename Ease, typename... Parameters>
CCActionInterval* reverseEase(CCActionInterval* inner, Parameters... parameters) {
  CCActionInterval* innerReverse = inner->reverse();
  // Stopping here keeps a missing reverse from reaching initWithAction as null, which would log a
  // message about a missing inner action.
  if (innerReverse == nullptr) return nullptr;
  return createEase<Ease>(innerReverse, parameters...);
}

// The subclasses' copy: a fresh ease around a copy of the inner action. The
// base copies are not run, so the copy has no tag.
template <typename Ease, typename... Parameters>
CCObject* copyEase(CCCopyZone* zone, CCActionInterval* inner, Parameters... parameters) {
  // The inner action is copied too, because the running state of an action (target, elapsed time)
  // cannot be shared by two eases.
  ActionCopy<Ease> copy(zone);
  copy.object()->initWithAction(autoreleasedCopyOf(inner), parameters...);
  return copy.object();
}

}  // namespace

CCActionEase::~CCActionEase() = default;

CCActionEase* CCActionEase::create(CCActionInterval* pAction) { return createEase<CCActionEase>(pAction); }

bool CCActionEase::initWithAction(CCActionInterval* pAction) {
  if (pAction == nullptr) {
    ccSayOnceHere("Ease action: no inner action to ease");
    return false;
  }
  // The duration is read from the inner action once, here, so a later change to the inner duration
  // does not reach the ease.
  if (!CCActionInterval::initWithDuration(pAction->getDuration())) return false;
  m_pInner.holdInNew(pAction);
  return true;
}

CCObject* CCActionEase::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCActionEase> copy(pZone);
  // Passing copy.zone() lets the base class fill this same object instead of making another;
  // initWithAction then sets the duration and the inner copy.
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithAction(autoreleasedCopyOf(m_pInner.get()));
  return copy.object();
}

void CCActionEase::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  // Comes after the base call, which sets the m_pTarget used here.
  m_pInner->startWithTarget(m_pTarget);
}

void CCActionEase::stop() {
  // Undoes startWithTarget in the opposite order, so the inner action is stopped while the ease
  // still has its target.
  m_pInner->stop();
  CCActionInterval::stop();
}

// The straight line: classes that do not override update, such as CCEaseRateAction, run the inner
// action at its normal pace.
void CCActionEase::update(float time) { m_pInner->update(time); }

CCActionInterval* CCActionEase::reverse() { return reverseEase<CCActionEase>(m_pInner); }

CCActionInterval* CCActionEase::getInnerAction() { return m_pInner; }

CCEaseRateAction* CCEaseRateAction::create(CCActionInterval* pAction, float fRate) {
  return createEase<CCEaseRateAction>(pAction, fRate);
}

bool CCEaseRateAction::initWithAction(CCActionInterval* pAction, float fRate) {
  if (!CCActionEase::initWithAction(pAction)) return false;
  m_fRate = fRate;
  return true;
}

CCObject* CCEaseRateAction::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseRateAction>(pZone, m_pInner, m_fRate);
}

// The inverse exponent undoes the bend: a rate of 2 reverses to 0.5, and reversing again brings
// back 2.
CCActionInterval* CCEaseRateAction::reverse() { return reverseEase<CCEaseRateAction>(m_pInner, 1.0f / m_fRate); }

CCEaseIn* CCEaseIn::create(CCActionInterval* pAction, float fRate) { return createEase<CCEaseIn>(pAction, fRate); }

CCObject* CCEaseIn::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseIn>(pZone, m_pInner, m_fRate); }

// With rate 2, half the time gives a quarter of the way (0.5 squared is 0.25). A rate of 1 changes
// nothing, and one below 1 makes the start fast instead.
void CCEaseIn::update(float time) { m_pInner->update(powf(time, m_fRate)); }

CCActionInterval* CCEaseIn::reverse() { return reverseEase<CCEaseIn>(m_pInner, 1.0f / m_fRate); }

CCEaseOut* CCEaseOut::create(CCActionInterval* pAction, float fRate) { return createEase<CCEaseOut>(pAction, fRate); }

CCObject* CCEaseOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseOut>(pZone, m_pInner, m_fRate); }

// With rate 2, a quarter of the time already gives half of the way, the square root of 0.25.
void CCEaseOut::update(float time) { m_pInner->update(powf(time, 1.0f / m_fRate)); }

CCActionInterval* CCEaseOut::reverse() { return reverseEase<CCEaseOut>(m_pInner, 1.0f / m_fRate); }

CCEaseInOut* CCEaseInOut::create(CCActionInterval* pAction, float fRate) {
  return createEase<CCEaseInOut>(pAction, fRate);
}

CCObject* CCEaseInOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseInOut>(pZone, m_pInner, m_fRate); }

void CCEaseInOut::update(float time) {
  // Stretches progress to 0..2 so that each half of the time runs a full power curve at half
  // height.
  const float u = time * 2.0f;
  if (u < 1.0f) {
    m_pInner->update(0.5f * powf(u, m_fRate));
  } else {
    // The first half turned about the midpoint. With rate 2, time 0.25 gives 0.125 and time 0.75
    // gives 0.875; both branches meet at 0.5.
    m_pInner->update(1.0f - 0.5f * powf(2.0f - u, m_fRate));
  }
}

// The rate is kept, not inverted, because this curve is symmetric about its midpoint.
CCActionInterval* CCEaseInOut::reverse() { return reverseEase<CCEaseInOut>(m_pInner, m_fRate); }

CCEaseExponentialIn* CCEaseExponentialIn::create(CCActionInterval* pAction) {
  return createEase<CCEaseExponentialIn>(pAction);
}

CCObject* CCEaseExponentialIn::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseExponentialIn>(pZone, m_pInner);
}

void CCEaseExponentialIn::update(float time) {
  // Time 0 is answered separately, since the formula would give 2^-10 - 0.001, slightly below 0.
  // Half the time gives 2^-5 - 0.001, about 0.03.
  m_pInner->update(time == 0.0f ? 0.0f : exp2f(10.0f * (time - 1.0f)) - 0.001f);
}

CCActionInterval* CCEaseExponentialIn::reverse() { return reverseEase<CCEaseExponentialOut>(m_pInner); }

CCEaseExponentialOut* CCEaseExponentialOut::create(CCActionInterval* pAction) {
  return createEase<CCEaseExponentialOut>(pAction);
}

CCObject* CCEaseExponentialOut::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseExponentialOut>(pZone, m_pInner);
}

// Time 1 is answered separately because the formula stops at 1 - 2^-10, about 0.999, and the inner
// action would not quite finish. Half the time already gives 0.96875.
void CCEaseExponentialOut::update(float time) { m_pInner->update(time == 1.0f ? 1.0f : 1.0f - exp2f(-10.0f * time)); }

CCActionInterval* CCEaseExponentialOut::reverse() { return reverseEase<CCEaseExponentialIn>(m_pInner); }

CCEaseExponentialInOut* CCEaseExponentialInOut::create(CCActionInterval* pAction) {
  return createEase<CCEaseExponentialInOut>(pAction);
}

CCObject* CCEaseExponentialInOut::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseExponentialInOut>(pZone, m_pInner);
}

void CCEaseExponentialInOut::update(float time) {
  const float u = time * 2.0f;
  if (u < 1.0f) {
    // Time 0.25 gives u = 0.5 and 0.5 × 2^-5, about 0.016; the other branch gives about 0.984 at
    // time 0.75. They meet at 0.5.
    m_pInner->update(0.5f * exp2f(10.0f * (u - 1.0f)));
  } else {
    m_pInner->update(0.5f * (2.0f - exp2f(-10.0f * (u - 1.0f))));
  }
}

CCActionInterval* CCEaseExponentialInOut::reverse() { return reverseEase<CCEaseExponentialInOut>(m_pInner); }

CCEaseSineIn* CCEaseSineIn::create(CCActionInterval* pAction) { return createEase<CCEaseSineIn>(pAction); }

CCObject* CCEaseSineIn::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseSineIn>(pZone, m_pInner); }

// A quarter of a cosine wave: half the time gives 1 - cos(45°), about 0.29.
void CCEaseSineIn::update(float time) { m_pInner->update(1.0f - cosf(time * kHalfPi)); }

// Sine out is this curve mirrored in time and value, so the reversed inner action retraces the
// same path backwards.
CCActionInterval* CCEaseSineIn::reverse() { return reverseEase<CCEaseSineOut>(m_pInner); }

CCEaseSineOut* CCEaseSineOut::create(CCActionInterval* pAction) { return createEase<CCEaseSineOut>(pAction); }

CCObject* CCEaseSineOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseSineOut>(pZone, m_pInner); }

void CCEaseSineOut::update(float time) { m_pInner->update(sinf(time * kHalfPi)); }

CCActionInterval* CCEaseSineOut::reverse() { return reverseEase<CCEaseSineIn>(m_pInner); }

CCEaseSineInOut* CCEaseSineInOut::create(CCActionInterval* pAction) { return createEase<CCEaseSineInOut>(pAction); }

CCObject* CCEaseSineInOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseSineInOut>(pZone, m_pInner); }

// Half a cosine wave, scaled from 1..-1 to 0..1: time 0.25 gives about 0.15 and time 0.5 gives
// 0.5.
void CCEaseSineInOut::update(float time) { m_pInner->update(-0.5f * (cosf(kPi * time) - 1.0f)); }

CCActionInterval* CCEaseSineInOut::reverse() { return reverseEase<CCEaseSineInOut>(m_pInner); }

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction) {
  return createEase<CCEaseElastic>(pAction, kDefaultElasticPeriod);
}

CCEaseElastic* CCEaseElastic::create(CCActionInterval* pAction, float fPeriod) {
  return createEase<CCEaseElastic>(pAction, fPeriod);
}

bool CCEaseElastic::initWithAction(CCActionInterval* pAction, float fPeriod) {
  if (!CCActionEase::initWithAction(pAction)) return false;
  m_fPeriod = fPeriod;
  return true;
}

CCObject* CCEaseElastic::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseElastic>(pZone, m_pInner, m_fPeriod); }

// The bare elastic class has no opposite curve. An ease wrapped around one therefore has no
// reverse either, because reverseEase passes the null on.
CCActionInterval* CCEaseElastic::reverse() { return nullptr; }

CCEaseElasticIn* CCEaseElasticIn::create(CCActionInterval* pAction) {
  return createEase<CCEaseElasticIn>(pAction, kDefaultElasticPeriod);
}

CCEaseElasticIn* CCEaseElasticIn::create(CCActionInterval* pAction, float fPeriod) {
  return createEase<CCEaseElasticIn>(pAction, fPeriod);
}

CCObject* CCEaseElasticIn::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseElasticIn>(pZone, m_pInner, m_fPeriod);
}

void CCEaseElasticIn::update(float time) {
  // The ends bypass the wave: at time 0 and period 0.3 the formula would leave about -0.0005
  // instead of 0.
  if (time == 0.0f || time == 1.0f) {
    m_pInner->update(time);
    return;
  }
  // Stored in the member, not in a local, so getPeriod and later copies or reverses see the
  // replacement. The ends return above, so an update at time 0 leaves a zero period as it is.
  if (m_fPeriod == 0.0f) m_fPeriod = kDefaultElasticPeriod;
  const float u = time - 1.0f;
  // A sine wave under a growing exponential. The quarter-period shift puts a crest at u = 0, so
  // the curve arrives at 1. With period 0.3, time 0.7 gives 0.125 and time 0.85 swings back to
  // about -0.35.
  m_pInner->update(exp2f(10.0f * u) * sinf((u - m_fPeriod / 4.0f) * -kPi * 2.0f / m_fPeriod));
}

CCActionInterval* CCEaseElasticIn::reverse() { return reverseEase<CCEaseElasticOut>(m_pInner, m_fPeriod); }

CCEaseElasticOut* CCEaseElasticOut::create(CCActionInterval* pAction) {
  return createEase<CCEaseElasticOut>(pAction, kDefaultElasticPeriod);
}

CCEaseElasticOut* CCEaseElasticOut::create(CCActionInterval* pAction, float fPeriod) {
  return createEase<CCEaseElasticOut>(pAction, fPeriod);
}

CCObject* CCEaseElasticOut::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseElasticOut>(pZone, m_pInner, m_fPeriod);
}

void CCEaseElasticOut::update(float time) {
  if (time == 0.0f || time == 1.0f) {
    m_pInner->update(time);
    return;
  }
  if (m_fPeriod == 0.0f) m_fPeriod = kDefaultElasticPeriod;
  // The wave fades around 1. Here the quarter-period shift starts it in a trough of -1, which
  // cancels the + 1 at time 0; with period 0.3, time 0.15 overshoots to about 1.35.
  m_pInner->update(exp2f(-10.0f * time) * sinf((time - m_fPeriod / 4.0f) * kPi * 2.0f / m_fPeriod) + 1.0f);
}

CCActionInterval* CCEaseElasticOut::reverse() { return reverseEase<CCEaseElasticIn>(m_pInner, m_fPeriod); }

CCEaseElasticInOut* CCEaseElasticInOut::create(CCActionInterval* pAction) {
  return createEase<CCEaseElasticInOut>(pAction, kDefaultElasticPeriod);
}

CCEaseElasticInOut* CCEaseElasticInOut::create(CCActionInterval* pAction, float fPeriod) {
  return createEase<CCEaseElasticInOut>(pAction, fPeriod);
}

CCObject* CCEaseElasticInOut::copyWithZone(CCCopyZone* pZone) {
  return copyEase<CCEaseElasticInOut>(pZone, m_pInner, m_fPeriod);
}

void CCEaseElasticInOut::update(float time) {
  if (time == 0.0f || time == 1.0f) {
    m_pInner->update(time);
    return;
  }
  // The longer default suits u below, which covers two units over the action instead of one.
  if (m_fPeriod == 0.0f) m_fPeriod = kDefaultElasticPeriod * 1.5f;
  // Maps progress to -1..1, with the midpoint at u = 0. There the wave is -1, so both branches
  // give 0.5 and join without a jump.
  const float u = time * 2.0f - 1.0f;
  const float wave = sinf((u - m_fPeriod / 4.0f) * kPi * 2.0f / m_fPeriod);
  if (u < 0.0f) {
    m_pInner->update(-0.5f * exp2f(10.0f * u) * wave);
  } else {
    m_pInner->update(exp2f(-10.0f * u) * wave * 0.5f + 1.0f);
  }
}

// The two halves mirror each other, so the same class with the same period serves for the reverse.
CCActionInterval* CCEaseElasticInOut::reverse() { return reverseEase<CCEaseElasticInOut>(m_pInner, m_fPeriod); }

CCEaseBounce* CCEaseBounce::create(CCActionInterval* pAction) { return createEase<CCEaseBounce>(pAction); }

CCObject* CCEaseBounce::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBounce>(pZone, m_pInner); }

CCActionInterval* CCEaseBounce::reverse() { return reverseEase<CCEaseBounce>(m_pInner); }

// The arc boundaries are compared in double precision, the offsets are floats.
float CCEaseBounce::bounceCurve(float time) {
  // Keeps the incoming progress for the comparisons, since the branches shift time itself.
  const double t = time;
  // The factor 7.5625 is 2.75 squared, so this arc reaches 1 exactly at the boundary 1 / 2.75.
  if (t < 1 / 2.75) return 7.5625f * time * time;
  if (t < 2 / 2.75) {
    // Centres the arc on its lowest point, 0.75. Time 0.5 gives 0.765625, and both edges of the
    // arc touch 1, so neighbouring arcs join.
    time -= 1.5f / 2.75f;
    return 7.5625f * time * time + 0.75f;
  }
  if (t < 2.5 / 2.75) {
    time -= 2.25f / 2.75f;
    return 7.5625f * time * time + 0.9375f;
  }
  // The last and smallest dip, down to 0.984375; at progress 1 it is back at 1.
  time -= 2.625f / 2.75f;
  return 7.5625f * time * time + 0.984375f;
}

CCEaseBounceIn* CCEaseBounceIn::create(CCActionInterval* pAction) { return createEase<CCEaseBounceIn>(pAction); }

CCObject* CCEaseBounceIn::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBounceIn>(pZone, m_pInner); }

void CCEaseBounceIn::update(float time) { m_pInner->update(1.0f - bounceCurve(1.0f - time)); }

CCActionInterval* CCEaseBounceIn::reverse() { return reverseEase<CCEaseBounceOut>(m_pInner); }

CCEaseBounceOut* CCEaseBounceOut::create(CCActionInterval* pAction) { return createEase<CCEaseBounceOut>(pAction); }

CCObject* CCEaseBounceOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBounceOut>(pZone, m_pInner); }

void CCEaseBounceOut::update(float time) { m_pInner->update(bounceCurve(time)); }

CCActionInterval* CCEaseBounceOut::reverse() { return reverseEase<CCEaseBounceIn>(m_pInner); }

CCEaseBounceInOut* CCEaseBounceInOut::create(CCActionInterval* pAction) {
  return createEase<CCEaseBounceInOut>(pAction);
}

CCObject* CCEaseBounceInOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBounceInOut>(pZone, m_pInner); }

void CCEaseBounceInOut::update(float time) {
  if (time < 0.5f) {
    // Bounce in at double speed and half height; it reaches 0.5 at the midpoint, where the
    // bounce-out half takes over.
    m_pInner->update((1.0f - bounceCurve(1.0f - time * 2.0f)) * 0.5f);
  } else {
    m_pInner->update(bounceCurve(time * 2.0f - 1.0f) * 0.5f + 0.5f);
  }
}

CCActionInterval* CCEaseBounceInOut::reverse() { return reverseEase<CCEaseBounceInOut>(m_pInner); }

CCEaseBackIn* CCEaseBackIn::create(CCActionInterval* pAction) { return createEase<CCEaseBackIn>(pAction); }

CCObject* CCEaseBackIn::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBackIn>(pZone, m_pInner); }

void CCEaseBackIn::update(float time) {
  // Negative until time 1.70158 / 2.70158, about 0.63, so the inner action first moves the wrong
  // way; time 0.5 gives about -0.088.
  m_pInner->update(time * time * (kBackOvershootPlusOne * time - kBackOvershoot));
}

CCActionInterval* CCEaseBackIn::reverse() { return reverseEase<CCEaseBackOut>(m_pInner); }

CCEaseBackOut* CCEaseBackOut::create(CCActionInterval* pAction) { return createEase<CCEaseBackOut>(pAction); }

CCObject* CCEaseBackOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBackOut>(pZone, m_pInner); }

void CCEaseBackOut::update(float time) {
  const float u = time - 1.0f;
  // The back-in curve mirrored around (0.5, 0.5): time 0.5 gives about 1.088, and at time 0 the
  // product is -1, so the sum starts at 0.
  m_pInner->update(u * u * (kBackOvershootPlusOne * u + kBackOvershoot) + 1.0f);
}

CCActionInterval* CCEaseBackOut::reverse() { return reverseEase<CCEaseBackIn>(m_pInner); }

CCEaseBackInOut* CCEaseBackInOut::create(CCActionInterval* pAction) { return createEase<CCEaseBackInOut>(pAction); }

CCObject* CCEaseBackInOut::copyWithZone(CCCopyZone* pZone) { return copyEase<CCEaseBackInOut>(pZone, m_pInner); }

void CCEaseBackInOut::update(float time) {
  const float u = time * 2.0f;
  if (u < 1.0f) {
    // Uses the larger overshoot because the result is halved: time 0.25 gives about -0.1.
    m_pInner->update(u * u * (kBackInOutOvershootPlusOne * u - kBackInOutOvershoot) * 0.5f);
  } else {
    const float v = u - 2.0f;
    // With v running from -1 to 0, this half starts at 0.5, rises to about 1.1 at time 0.75 and
    // settles at 1.
    m_pInner->update(v * v * (kBackInOutOvershootPlusOne * v + kBackInOutOvershoot) * 0.5f + 1.0f);
  }
}

CCActionInterval* CCEaseBackInOut::reverse() { return reverseEase<CCEaseBackInOut>(m_pInner); }

}  // namespace cocos2d
