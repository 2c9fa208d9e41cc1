/*
 * Ease actions that reshape the progress of a wrapped cocos2d interval action. Each update maps
 * the incoming t through a curve and passes the result to the inner action, which does the actual
 * work. The templates hold the shared steps of creating, reversing and copying; the Bezier ease is
 * written out because it carries control points, and the other classes come from one macro that
 * takes the curve as an argument.
 */
#include "extensions/studio/actions/StudioEases.h"

#include <cmath>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

namespace {

// A failed initWithAction deletes the new object and gives null, so callers get either a ready,
// autoreleased ease or nothing.
template <typename Ease>
Ease* createEase(CCActionInterval* inner) {
  Ease* ease = new Ease();
  if (!ease->initWithAction(inner)) {
    delete ease;
    return nullptr;
  }
  ease->autorelease();
  return ease;
}

// An inner action that has no reverse gives null instead of an ease around nothing.
template <typename Ease>
CCActionInterval* reverseEase(CCActionInterval* inner) {
  CCActionInterval* innerReverse = inner->reverse();
  return innerReverse != nullptr ? Ease::create(innerReverse) : nullptr;
}

// The copy zone's object when one is given, else a new object of the class.
template <typename Ease>
Ease* copyEase(CCCopyZone* zone, CCActionInterval* inner) {
  Ease* copy = zone != nullptr && zone->m_pCopyObject != nullptr ? static_cast<Ease*>(zone->m_pCopyObject) : new Ease();
  // copy hands over a reference of its own and the ease takes another in initWithAction, so the
  // release below leaves the ease as the owner.
  auto* innerCopy = static_cast<CCActionInterval*>(inner->copy());
  copy->initWithAction(innerCopy);
  innerCopy->release();
  return copy;
}

// One half of an in-out curve. It reaches 0.5 at u = 1, which is where the two halves meet.
float halfPower(float u, float power) { return 0.5f * powf(u, power); }

}  // namespace

CCEaseBezierAction* CCEaseBezierAction::create(CCActionInterval* action) {
  return createEase<CCEaseBezierAction>(action);
}

// The points are progress values, not positions: p0 is the result at t = 0 and p3 the result at t
// = 1, with p1 and p2 bending the way between.
void CCEaseBezierAction::setControlPoints(float p0, float p1, float p2, float p3) {
  m_points[0] = p0;
  m_points[1] = p1;
  m_points[2] = p2;
  m_points[3] = p3;
}

CCObject* CCEaseBezierAction::copyWithZone(CCCopyZone* zone) {
  CCEaseBezierAction* copy = copyEase<CCEaseBezierAction>(zone, m_pInner);
  copy->setControlPoints(m_points[0], m_points[1], m_points[2], m_points[3]);
  return copy;
}

// The cubic Bernstein sum over the four points. With points 0, 0, 1, 1 and t = 0.25 it gives 3 *
// 0.0625 * 0.75 + 0.015625 = 0.15625, a slow start.
void CCEaseBezierAction::update(float t) {
  const float s = 1.0f - t;
  m_pInner->update(m_points[0] * powf(s, 3) + 3.0f * t * s * s * m_points[1] + 3.0f * t * t * s * m_points[2] +
                   m_points[3] * powf(t, 3));
}

CCActionInterval* CCEaseBezierAction::reverse() {
  CCActionInterval* innerReverse = m_pInner->reverse();
  if (innerReverse == nullptr) return nullptr;
  CCEaseBezierAction* reversed = create(innerReverse);
  // The points go in backwards, so the reversed ease begins at this one's last point.
  if (reversed != nullptr) reversed->setControlPoints(m_points[3], m_points[2], m_points[1], m_points[0]);
  return reversed;
}

// Curve is an expression in t, or in u, which runs from 0 to 2 so that in-out curves can switch
// halves at 1. The void cast is for the curves that use t alone. Reverse names the class put
// around the reversed inner action.
#define VARNOWE_STUDIO_EASE_BODY(Name, Reverse, Curve)                                      \
  Name* Name::create(CCActionInterval* action) { return createEase<Name>(action); }         \
  CCObject* Name::copyWithZone(CCCopyZone* zone) { return copyEase<Name>(zone, m_pInner); } \
  CCActionInterval* Name::reverse() { return reverseEase<Reverse>(m_pInner); }              \
  void Name::update(float t) {                                                              \
    const float u = 2.0f * t;                                                               \
    (void)u;                                                                                \
    m_pInner->update(Curve);                                                                \
  }

// Each curve below gives 0 at t = 0 and 1 at t = 1, so the inner action starts and ends where it
// would without the ease. In the second half of an in-out curve u - 2 is negative: the even power
// 4 is subtracted from 1, the odd power 5 added to it. At t = 0.75, u - 2 is -0.5, which gives 1 -
// 0.03125 = 0.96875 for the quartic and 1 - 0.015625 = 0.984375 for the quintic.
VARNOWE_STUDIO_EASE_BODY(CCEaseQuadraticActionIn, CCEaseQuadraticActionIn, t* t)
VARNOWE_STUDIO_EASE_BODY(CCEaseQuadraticActionOut, CCEaseQuadraticActionOut, -t*(t - 2.0f))
VARNOWE_STUDIO_EASE_BODY(CCEaseQuadraticActionInOut, CCEaseQuadraticActionInOut,
                         u < 1.0f ? 0.5f * u * u : -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f))
VARNOWE_STUDIO_EASE_BODY(CCEaseQuarticActionIn, CCEaseQuarticActionIn, powf(t, 4))
VARNOWE_STUDIO_EASE_BODY(CCEaseQuarticActionInOut, CCEaseQuarticActionInOut,
                         u < 1.0f ? halfPower(u, 4) : 1.0f - halfPower(u - 2.0f, 4))
VARNOWE_STUDIO_EASE_BODY(CCEaseQuinticActionIn, CCEaseQuinticActionIn, powf(t, 5))
VARNOWE_STUDIO_EASE_BODY(CCEaseQuinticActionOut, CCEaseQuinticActionOut, powf(t - 1.0f, 5) + 1.0f)
VARNOWE_STUDIO_EASE_BODY(CCEaseQuinticActionInOut, CCEaseQuinticActionInOut,
                         u < 1.0f ? halfPower(u, 5) : halfPower(u - 2.0f, 5) + 1.0f)
VARNOWE_STUDIO_EASE_BODY(CCEaseCircleActionIn, CCEaseCircleActionIn,
                         static_cast<float>(1.0 - std::sqrt(static_cast<double>(1.0f - t * t))))
VARNOWE_STUDIO_EASE_BODY(CCEaseCircleActionOut, CCEaseCircleActionOut, sqrtf(1.0f - (t - 1.0f) * (t - 1.0f)))
VARNOWE_STUDIO_EASE_BODY(CCEaseCircleActionInOut, CCEaseCircleActionInOut, t)
VARNOWE_STUDIO_EASE_BODY(CCEaseCubicActionIn, CCEaseCubicActionIn, powf(t, 3))
VARNOWE_STUDIO_EASE_BODY(CCEaseCubicActionOut, CCEaseCubicActionOut, powf(t - 1.0f, 3) + 1.0f)
VARNOWE_STUDIO_EASE_BODY(CCEaseCubicActionInOut, CCEaseCubicActionInOut, t)

#undef VARNOWE_STUDIO_EASE_BODY

}  // namespace cocos2d
