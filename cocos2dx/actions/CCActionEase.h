/*
 * Changes the pace of an interval action while leaving its duration alone. CCActionEase owns the
 * link to the inner action and forwards start, stop and progress to it; the rate and elastic bases
 * add one stored parameter, and the classes derived from them supply a curve in update. The
 * subclasses override both copyWithZone and reverse, because an inherited version would produce an
 * object of the base class with the base's curve. The creators return autoreleased objects.
 */
#pragma once

#include "cocos2dx/actions/CCActionInterval.h"

namespace cocos2d {

// Wraps an interval action and hands its update a reshaped progress f(t);
// the inner action is driven only through update, never stepped. An ease
// without an inner action cannot be made: its creators answer null.
class CCActionEase : public CCActionInterval, public CCPartHolder {
 public:
  ~CCActionEase() override;
  static CCActionEase* create(CCActionInterval* pAction);
  // Takes its duration from pAction and returns false for null. Call it on the concrete type: it
  // is not virtual, and subclasses with a parameter hide it behind their own version.
  bool initWithAction(CCActionInterval* pAction);

  // The copy keeps the tag; the copies of the subclasses do not.
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // Starts the inner action on the same target; this has to happen before the first update.
  void startWithTarget(CCNode* pTarget) override;
  void stop() override;
  void update(float time) override;
  CCActionInterval* reverse() override;
  // The ease keeps holding the returned action, so a caller that needs it for longer must retain
  // it.
  virtual CCActionInterval* getInnerAction();

 protected:
  // Set by initWithAction and used without a null check afterwards.
  CCHeldPart<CCActionInterval> m_pInner{this, "eased action"};
};

// Stores the exponent for the power curves but does not bend progress itself: its update is the
// plain one of CCActionEase.
class CCEaseRateAction : public CCActionEase {
 public:
  static CCEaseRateAction* create(CCActionInterval* pAction, float fRate);
  bool initWithAction(CCActionInterval* pAction, float fRate);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // Uses 1 / rate, as CCEaseIn and CCEaseOut do; CCEaseInOut keeps the rate.
  CCActionInterval* reverse() override;

  float getRate() const { return m_fRate; }
  // Takes effect at the next update; changing it in mid-run makes the inner action jump to the new
  // curve.
  void setRate(float rate) { m_fRate = rate; }

 protected:
  // The exponent; it stays 0 until initWithAction or setRate gives it a value.
  float m_fRate = 0.0f;
};

// powf(t, rate).
class CCEaseIn : public CCEaseRateAction {
 public:
  static CCEaseIn* create(CCActionInterval* pAction, float fRate);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// powf(t, 1 / rate).
class CCEaseOut : public CCEaseRateAction {
 public:
  static CCEaseOut* create(CCActionInterval* pAction, float fRate);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// A power curve in each half, joined at 0.5: with a rate above 1 it is slow at both ends and
// fastest in the middle.
class CCEaseInOut : public CCEaseRateAction {
 public:
  static CCEaseInOut* create(CCActionInterval* pAction, float fRate);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Ends at 0.999, not 1.
class CCEaseExponentialIn : public CCActionEase {
 public:
  static CCEaseExponentialIn* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Fast at first, then levelling off. It delivers exactly 0 and 1 at the ends, unlike its
// counterpart CCEaseExponentialIn.
class CCEaseExponentialOut : public CCActionEase {
 public:
  static CCEaseExponentialOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Starts at 2^-11 and ends at 1 - 2^-11.
class CCEaseExponentialInOut : public CCActionEase {
 public:
  static CCEaseExponentialInOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// A gentle start without parameters; the slope is 0 at the beginning and steepest at the end.
class CCEaseSineIn : public CCActionEase {
 public:
  static CCEaseSineIn* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Starts at its steepest and comes to rest smoothly.
class CCEaseSineOut : public CCActionEase {
 public:
  static CCEaseSineOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Slope 0 at both ends and symmetric, so it is its own reverse curve.
class CCEaseSineInOut : public CCActionEase {
 public:
  static CCEaseSineInOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// The elastic curves oscillate with the period (in progress units, 0.3 by default).
class CCEaseElastic : public CCActionEase {
 public:
  static CCEaseElastic* create(CCActionInterval* pAction);
  static CCEaseElastic* create(CCActionInterval* pAction, float fPeriod);
  // Stores the period as given, even 0; the derived classes replace a 0 only when they update.
  bool initWithAction(CCActionInterval* pAction, float fPeriod = 0.3f);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // Null.
  CCActionInterval* reverse() override;

  float getPeriod() const { return m_fPeriod; }
  // A smaller period gives more swings within the same duration. Setting 0 brings back the default
  // of the derived class at an update between the ends.
  void setPeriod(float fPeriod) { m_fPeriod = fPeriod; }

 protected:
  // Length of one full swing; at 0.3, a little over three swings fit into the action.
  float m_fPeriod = 0.3f;
};

// A period of 0 becomes 0.3 at the first update (see CCEaseElasticInOut).
class CCEaseElasticIn : public CCEaseElastic {
 public:
  static CCEaseElasticIn* create(CCActionInterval* pAction);
  static CCEaseElasticIn* create(CCActionInterval* pAction, float fPeriod);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// A period of 0 becomes 0.3 at the first update.
class CCEaseElasticOut : public CCEaseElastic {
 public:
  static CCEaseElasticOut* create(CCActionInterval* pAction);
  static CCEaseElasticOut* create(CCActionInterval* pAction, float fPeriod);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// A period of 0 becomes 0.45 at the first update and stays so.
class CCEaseElasticInOut : public CCEaseElastic {
 public:
  // Starts with a period of 0.3 like the other elastic classes; 0.45 applies only when 0 is given.
  static CCEaseElasticInOut* create(CCActionInterval* pAction);
  static CCEaseElasticInOut* create(CCActionInterval* pAction, float fPeriod);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Shares bounceCurve with the three classes below; used directly, it runs the inner action at an
// even pace.
class CCEaseBounce : public CCActionEase {
 public:
  static CCEaseBounce* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  CCActionInterval* reverse() override;
  // Four parabolic arcs rising to 1.
  float bounceCurve(float time);
};

// Small bounces away from the start that grow until the last one reaches the end.
class CCEaseBounceIn : public CCEaseBounce {
 public:
  static CCEaseBounceIn* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Reaches the end early, after about 36% of the time, then falls back three times by less and
// less.
class CCEaseBounceOut : public CCEaseBounce {
 public:
  static CCEaseBounceOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Growing bounces up to the halfway value, then shrinking ones towards the end.
class CCEaseBounceInOut : public CCEaseBounce {
 public:
  static CCEaseBounceInOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Dips below 0 before it starts.
class CCEaseBackIn : public CCActionEase {
 public:
  static CCEaseBackIn* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Overshoots 1 before it settles.
class CCEaseBackOut : public CCActionEase {
 public:
  static CCEaseBackOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

// Goes below 0 in the first half and above 1 in the second, by about 0.1 each.
class CCEaseBackInOut : public CCActionEase {
 public:
  static CCEaseBackInOut* create(CCActionInterval* pAction);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
  CCActionInterval* reverse() override;
};

}  // namespace cocos2d
