/*
 * Moves, turns, skews, and scales a node over time. initWithDuration stores the parameters,
 * startWithTarget reads the node's present state and derives start values and deltas from it, and
 * update computes each value from those, so a start must come before the updates. The "To" classes
 * take end values and the "By" classes take changes. Position actions share stackedMove and can
 * therefore run together on one node, whereas rotation, skew and scale overwrite what others set.
 * Without a target, update does nothing.
 */
#include "cocos2dx/actions/CCActionMotion.h"

#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

namespace {

// fmod by the period, keeping the sign of the value.
float reducedAngle(float value, float period) { return value > 0.0f ? fmodf(value, period) : fmodf(value, -period); }

// The short way from start to end, for angles within one turn of each other.
float shortTurn(float start, float end) {
  // From 350 to 10 the difference is -340, which becomes 20, so the node turns forward through 0.
  // A difference of exactly 180 or -180 is kept as it is. One correction is enough only within the
  // limit stated above.
  float diff = end - start;
  if (diff > 180.0f) diff -= 360.0f;
  if (diff < -180.0f) diff += 360.0f;
  return diff;
}

// Moves the node by displacement from where it started, keeping whatever else
// moved it since the previous update; answers the new position.
CCPoint stackedMove(CCNode* target, CCPoint& start, const CCPoint& previous, const CCPoint& displacement) {
  const CCPoint current = target->getPosition();
  // Whatever the node moved beyond the last position set here is added to the start. For a move by
  // 100 from 0, the update at 0.5 sets 50. If something else then pushes the node to 60, the
  // update at 0.6 shifts the start to 10 and sets 70. Callers must keep the returned position and
  // pass it as previous next time, or their own movement would be counted as someone else's.
  start = ccpAdd(start, ccpSub(current, previous));
  const CCPoint position = ccpAdd(start, displacement);
  target->setPosition(position);
  return position;
}

// One axis of the cubic curve from 0 (the start) through the two control values to end.
float bezierAt(float control1, float control2, float end, float t) {
  // The term for the start point is missing because that point is 0. With controls 0 and 100 and
  // end 100, t = 0.5 gives 0 + 37.5 + 12.5 = 50.
  return 3.0f * t * (1.0f - t) * (1.0f - t) * control1 + 3.0f * t * t * (1.0f - t) * control2 + powf(t, 3.0f) * end;
}

}  // namespace

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngle) {
  return createWithDuration<CCRotateTo>(fDuration, fDeltaAngle, fDeltaAngle);
}

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
  return createWithDuration<CCRotateTo>(fDuration, fDeltaAngleX, fDeltaAngleY);
}

// Despite the parameter names, these are the angles to end at; the turn itself is known only once
// startWithTarget has seen the node.
bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
  if (!CCActionInterval::initWithDuration(fDuration)) return false;
  m_fDstAngleX = fDeltaAngleX;
  m_fDstAngleY = fDeltaAngleY;
  return true;
}

CCObject* CCRotateTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCRotateTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // Only the parameters go over. Start angles and differences belong to a run and are worked out
  // when the copy is started.
  copy.object()->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
  return copy.object();
}

void CCRotateTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // Reducing the start keeps the turn short after many rotations: a node at 730 counts as 10, so
  // going to 90 is a turn of 80. The final value can differ from the requested angle by a full
  // turn, as 350 to 10 ends at 370.
  m_fStartAngleX = reducedAngle(pTarget->getRotationX(), 360.0f);
  m_fDiffAngleX = shortTurn(m_fStartAngleX, m_fDstAngleX);
  m_fStartAngleY = reducedAngle(pTarget->getRotationY(), 360.0f);
  m_fDiffAngleY = shortTurn(m_fStartAngleY, m_fDstAngleY);
}

void CCRotateTo::update(float time) {
  if (m_pTarget == nullptr) return;
  m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * time);
  m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * time);
}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngle) {
  return createWithDuration<CCRotateBy>(fDuration, fDeltaAngle, fDeltaAngle);
}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
  return createWithDuration<CCRotateBy>(fDuration, fDeltaAngleX, fDeltaAngleY);
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
  if (!CCActionInterval::initWithDuration(fDuration)) return false;
  m_fDeltaAngleX = fDeltaAngleX;
  m_fDeltaAngleY = fDeltaAngleY;
  return true;
}

CCObject* CCRotateBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCRotateBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_fDeltaAngleX, m_fDeltaAngleY);
  return copy.object();
}

// Neither the start nor the delta is reduced, unlike in CCRotateTo, so a delta of 720 really makes
// two turns.
void CCRotateBy::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  m_fStartAngleX = pTarget->getRotationX();
  m_fStartAngleY = pTarget->getRotationY();
}

void CCRotateBy::update(float time) {
  if (m_pTarget == nullptr) return;
  m_pTarget->setRotationX(m_fStartAngleX + m_fDeltaAngleX * time);
  m_pTarget->setRotationY(m_fStartAngleY + m_fDeltaAngleY * time);
}

// Turns back by the same amount from wherever the node stands when the reverse starts; the
// original's start angles are not used.
CCActionInterval* CCRotateBy::reverse() { return CCRotateBy::create(m_fDuration, -m_fDeltaAngleX, -m_fDeltaAngleY); }

CCMoveBy* CCMoveBy::create(float fDuration, const CCPoint& deltaPosition) {
  return createWithDuration<CCMoveBy>(fDuration, deltaPosition);
}

bool CCMoveBy::initWithDuration(float fDuration, const CCPoint& deltaPosition) {
  if (!CCActionInterval::initWithDuration(fDuration)) return false;
  m_positionDelta = deltaPosition;
  return true;
}

CCObject* CCMoveBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCMoveBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_positionDelta);
  return copy.object();
}

void CCMoveBy::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // Both must be equal at the start, so that the first update sees no movement by others.
  m_previousPosition = m_startPosition = pTarget->getPosition();
}

void CCMoveBy::update(float time) {
  if (m_pTarget == nullptr) return;
  // The displacement is always taken from the start and not added up step by step, so update(1)
  // applies the whole delta however many steps came before.
  m_previousPosition = stackedMove(m_pTarget, m_startPosition, m_previousPosition, ccpMult(m_positionDelta, time));
}

CCActionInterval* CCMoveBy::reverse() {
  return CCMoveBy::create(m_fDuration, CCPoint(-m_positionDelta.x, -m_positionDelta.y));
}

CCMoveTo* CCMoveTo::create(float fDuration, const CCPoint& position) {
  return createWithDuration<CCMoveTo>(fDuration, position);
}

bool CCMoveTo::initWithDuration(float fDuration, const CCPoint& position) {
  // Goes past CCMoveBy's own init, because the delta depends on where the node is and is set in
  // startWithTarget.
  if (!CCActionInterval::initWithDuration(fDuration)) return false;
  m_endPosition = position;
  return true;
}

CCObject* CCMoveTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCMoveTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_endPosition);
  return copy.object();
}

void CCMoveTo::startWithTarget(CCNode* pTarget) {
  CCMoveBy::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // From here on the move is relative. If something else pushes the node by 5 on the way to 100,
  // it ends at 105.
  m_positionDelta = ccpSub(m_endPosition, pTarget->getPosition());
}

CCSkewTo* CCSkewTo::create(float t, float sx, float sy) { return createWithDuration<CCSkewTo>(t, sx, sy); }

bool CCSkewTo::initWithDuration(float t, float sx, float sy) {
  if (!CCActionInterval::initWithDuration(t)) return false;
  m_fEndSkewX = sx;
  m_fEndSkewY = sy;
  return true;
}

CCObject* CCSkewTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSkewTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
  return copy.object();
}

// The start skews are reduced before the short way is chosen: a skew X of 200 starts as 20, so an
// end of 30 gives a delta of 10.
void CCSkewTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  m_fStartSkewX = reducedAngle(pTarget->getSkewX(), 180.0f);
  m_fDeltaX = shortTurn(m_fStartSkewX, m_fEndSkewX);
  m_fStartSkewY = reducedAngle(pTarget->getSkewY(), 360.0f);
  m_fDeltaY = shortTurn(m_fStartSkewY, m_fEndSkewY);
}

void CCSkewTo::update(float time) {
  if (m_pTarget == nullptr) return;
  m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * time);
  m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * time);
}

CCSkewBy* CCSkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
  return createWithDuration<CCSkewBy>(t, deltaSkewX, deltaSkewY);
}

bool CCSkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY) {
  // The end skews hold the bare deltas only until startWithTarget replaces them with real end
  // values.
  if (!CCSkewTo::initWithDuration(t, deltaSkewX, deltaSkewY)) return false;
  m_fSkewByX = deltaSkewX;
  m_fSkewByY = deltaSkewY;
  return true;
}

// The deltas are the parameters: the end skews of a started skew-by already
// include its start.
CCObject* CCSkewBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSkewBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_fSkewByX, m_fSkewByY);
  return copy.object();
}

void CCSkewBy::startWithTarget(CCNode* pTarget) {
  CCSkewTo::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // Replaces the short-way deltas that CCSkewTo has just worked out, so a skew by 200 is applied
  // in full. The base call is still needed for the start skews and the clock.
  m_fDeltaX = m_fSkewByX;
  m_fDeltaY = m_fSkewByY;
  m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
  m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval* CCSkewBy::reverse() { return CCSkewBy::create(m_fDuration, -m_fSkewByX, -m_fSkewByY); }

CCJumpBy* CCJumpBy::create(float duration, const CCPoint& position, float height, unsigned int jumps) {
  return createWithDuration<CCJumpBy>(duration, position, height, jumps);
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_delta = position;
  m_height = height;
  m_nJumps = jumps;
  return true;
}

CCObject* CCJumpBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCJumpBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
  return copy.object();
}

void CCJumpBy::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  m_previousPos = m_startPosition = pTarget->getPosition();
}

void CCJumpBy::update(float time) {
  if (m_pTarget == nullptr) return;
  // The position within the current jump, from 0 up to 1. With 2 jumps, time 0.25 gives 0.5, the
  // top of the first jump, and time 1 gives 0, back on the ground. With 0 jumps it stays 0 and the
  // node moves in a straight line.
  const float frac = fmodf(static_cast<float>(m_nJumps) * time, 1.0f);
  // A parabola that is 0 at both ends of a jump and reaches m_height in the middle: for height 50
  // and frac 0.5 it is 0.5 * (0.5 * 200) = 50. The steady rise or fall towards m_delta.y is added
  // on top.
  const float y = (1.0f - frac) * (frac * (m_height * 4.0f)) + m_delta.y * time;
  const float x = m_delta.x * time;
  m_previousPos = stackedMove(m_pTarget, m_startPosition, m_previousPos, CCPoint(x, y));
}

CCActionInterval* CCJumpBy::reverse() {
  // Only the displacement changes sign. Height and jump count stay, as the way back also bounces
  // upwards.
  return CCJumpBy::create(m_fDuration, CCPoint(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

CCJumpTo* CCJumpTo::create(float duration, const CCPoint& position, float height, unsigned int jumps) {
  return createWithDuration<CCJumpTo>(duration, position, height, jumps);
}

bool CCJumpTo::initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_endPosition = position;
  m_height = height;
  m_nJumps = jumps;
  return true;
}

CCObject* CCJumpTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCJumpTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_endPosition, m_height, m_nJumps);
  return copy.object();
}

void CCJumpTo::startWithTarget(CCNode* pTarget) {
  CCJumpBy::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // Uses the start position that CCJumpBy::startWithTarget has just recorded, so the base call has
  // to come first.
  m_delta = ccpSub(m_endPosition, m_startPosition);
}

CCBezierBy* CCBezierBy::create(float t, const ccBezierConfig& c) { return createWithDuration<CCBezierBy>(t, c); }

bool CCBezierBy::initWithDuration(float t, const ccBezierConfig& c) {
  if (!CCActionInterval::initWithDuration(t)) return false;
  m_sConfig = c;
  return true;
}

CCObject* CCBezierBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCBezierBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sConfig);
  return copy.object();
}

void CCBezierBy::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  m_previousPosition = m_startPosition = pTarget->getPosition();
}

void CCBezierBy::update(float time) {
  if (m_pTarget == nullptr) return;
  const float x = bezierAt(m_sConfig.controlPoint_1.x, m_sConfig.controlPoint_2.x, m_sConfig.endPosition.x, time);
  const float y = bezierAt(m_sConfig.controlPoint_1.y, m_sConfig.controlPoint_2.y, m_sConfig.endPosition.y, time);
  m_previousPosition = stackedMove(m_pTarget, m_startPosition, m_previousPosition, CCPoint(x, y));
}

// Describes the same curve as seen from its end, so the control points change places and all
// points become relative to the old end. On one axis, controls 10 and 60 with end 100 become -40
// and -90 with end -100; started from 100, these lie at 60, 10 and 0.
CCActionInterval* CCBezierBy::reverse() {
  const CCPoint end = m_sConfig.endPosition;
  ccBezierConfig reversed;
  reversed.endPosition = ccpNeg(end);
  reversed.controlPoint_1 = ccpSub(m_sConfig.controlPoint_2, end);
  reversed.controlPoint_2 = ccpSub(m_sConfig.controlPoint_1, end);
  return CCBezierBy::create(m_fDuration, reversed);
}

CCBezierTo* CCBezierTo::create(float t, const ccBezierConfig& c) { return createWithDuration<CCBezierTo>(t, c); }

bool CCBezierTo::initWithDuration(float t, const ccBezierConfig& c) {
  if (!CCActionInterval::initWithDuration(t)) return false;
  // The absolute points are kept apart from m_sConfig, which holds relative ones. Copies are made
  // from these, so they do not depend on where the original started.
  m_sToConfig = c;
  return true;
}

CCObject* CCBezierTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCBezierTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sToConfig);
  return copy.object();
}

void CCBezierTo::startWithTarget(CCNode* pTarget) {
  CCBezierBy::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // Worked out anew from the absolute points at each start, so the action can run again from
  // another place and still aim at the same end.
  m_sConfig.controlPoint_1 = ccpSub(m_sToConfig.controlPoint_1, m_startPosition);
  m_sConfig.controlPoint_2 = ccpSub(m_sToConfig.controlPoint_2, m_startPosition);
  m_sConfig.endPosition = ccpSub(m_sToConfig.endPosition, m_startPosition);
}

CCScaleTo* CCScaleTo::create(float duration, float s) { return createWithDuration<CCScaleTo>(duration, s, s); }

CCScaleTo* CCScaleTo::create(float duration, float sx, float sy) {
  return createWithDuration<CCScaleTo>(duration, sx, sy);
}

bool CCScaleTo::initWithDuration(float duration, float s) { return initWithDuration(duration, s, s); }

bool CCScaleTo::initWithDuration(float duration, float sx, float sy) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_fEndScaleX = sx;
  m_fEndScaleY = sy;
  return true;
}

CCObject* CCScaleTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCScaleTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
  return copy.object();
}

void CCScaleTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  m_fStartScaleX = pTarget->getScaleX();
  m_fStartScaleY = pTarget->getScaleY();
  // The change is linear in the scale value: from 1 to 3, the halfway point is 2.
  m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
  m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float time) {
  if (m_pTarget == nullptr) return;
  m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * time);
  m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * time);
}

CCScaleBy* CCScaleBy::create(float duration, float s) { return createWithDuration<CCScaleBy>(duration, s, s); }

CCScaleBy* CCScaleBy::create(float duration, float sx, float sy) {
  return createWithDuration<CCScaleBy>(duration, sx, sy);
}

CCObject* CCScaleBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCScaleBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // The end scales still hold the factors given at creation, even after a start, because
  // startWithTarget changes only the deltas. Passing them on is therefore right at any time.
  copy.object()->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
  return copy.object();
}

void CCScaleBy::startWithTarget(CCNode* pTarget) {
  CCScaleTo::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  // Here the end scale is a factor: a node at scale 2 scaled by 3 gets a delta of 6 - 2 = 4 and
  // ends at 6. This replaces the delta from CCScaleTo, which treated 3 as the final scale.
  m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
  m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

// Undoes the factors by their inverses: a scale by 4 is reversed by 0.25. Neither factor may be 0,
// since 0 has no inverse.
CCActionInterval* CCScaleBy::reverse() {
  return CCScaleBy::create(m_fDuration, 1.0f / m_fEndScaleX, 1.0f / m_fEndScaleY);
}

}  // namespace cocos2d
