/*
 * Moves a node along a cardinal spline through a list of control points, taken either as absolute
 * positions or as offsets from where the node stood at the start. Starting fixes the share of
 * progress per segment; each update then turns progress into a segment and a local parameter,
 * evaluates the curve there and hands the point to the virtual updatePosition, where the relative
 * kind adds its origin. startWithTarget has to run before update, since it sets that share and the
 * last known position. Copies share one point array, so reversing a relative spline edits a
 * duplicate.
 */
#include "cocos2dx/actions/CCActionCatmullRom.h"

#include <algorithm>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Null and short arrays are refused alike, because a single point leaves no segment to travel.
bool enoughPoints(CCPointArray* points, const char* caller) {
  if (points == nullptr || points->count() < 2) {
    ccSayOnceHere("%s: a spline needs at least two control points, got %u", caller,
                  points != nullptr ? points->count() : 0u);
    return false;
  }
  return true;
}

}  // namespace

// The four weights add up to 1, so shifting all control points shifts the result equally. At u = 0
// only p1 counts, at u = 1 only p2. Halfway with tension 0.5, s is 0.25 and the weights are
// -0.03125, 0.53125, 0.53125 and -0.03125.
CCPoint ccCardinalSplinePoint(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, float tension,
                              float u) {
  const float s = (1.0f - tension) / 2.0f;
  const float u2 = u * u;
  const float u3 = u2 * u;
  const float b1 = s * (2.0f * u2 - u3 - u);
  const float b2 = s * (u2 - u3) + (2.0f * u3 - 3.0f * u2 + 1.0f);
  const float b3 = s * (u3 - 2.0f * u2 + u) + (3.0f * u2 - 2.0f * u3);
  const float b4 = s * (u3 - u2);
  return CCPoint(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

CCCardinalSplineTo* CCCardinalSplineTo::create(float duration, CCPointArray* points, float tension) {
  return createWithDuration<CCCardinalSplineTo>(duration, points, tension);
}

CCCardinalSplineTo::~CCCardinalSplineTo() { CC_SAFE_RELEASE(m_pPoints); }

bool CCCardinalSplineTo::initWithDuration(float duration, CCPointArray* points, float tension) {
  // Tested before anything is stored, so a refused array leaves the action unchanged.
  if (!enoughPoints(points, "CCCardinalSplineTo")) return false;
  if (!CCActionInterval::initWithDuration(duration)) return false;
  setPoints(points);
  m_fTension = tension;
  return true;
}

void CCCardinalSplineTo::setPoints(CCPointArray* points) {
  if (!enoughPoints(points, "CCCardinalSplineTo::setPoints")) return;
  // Retaining before releasing keeps the array alive when the one already held is set again.
  points->retain();
  CC_SAFE_RELEASE(m_pPoints);
  m_pPoints = points;
}

CCObject* CCCardinalSplineTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCCardinalSplineTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // Only the settings go into the copy; positions and segment share belong to a run and are set by
  // startWithTarget.
  copy.object()->initWithDuration(m_fDuration, m_pPoints, m_fTension);
  return copy.object();
}

void CCCardinalSplineTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  const unsigned int count = m_pPoints != nullptr ? m_pPoints->count() : 0;
  // Five points make four segments, so each takes 0.25 of the progress. With fewer than two points
  // the fallback avoids a division by zero here.
  m_fDeltaT = count >= 2 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
  if (pTarget != nullptr) m_previousPosition = pTarget->getPosition();
  m_accumulatedDiff = CCPointZero;
}

void CCCardinalSplineTo::update(float time) {
  // A script may have emptied the shared array since the start.
  if (m_pTarget == nullptr || m_pPoints == nullptr || m_pPoints->count() < 2) return;

  unsigned int segment = 0;
  float u = 0.0f;
  // With u = 1 only p2 counts, and here that is get(count), so ending on the last point relies on
  // get answering an index past the end with that point.
  if (time == 1.0f) {
    segment = m_pPoints->count() - 1;
    u = 1.0f;
  } else {
    // A script can drive update with any time: NaN and negatives start at the first segment.
    segment = static_cast<unsigned int>(std::max(0, ccTruncatedInt(time / m_fDeltaT)));
    // With five points and time 0.6, 0.6 / 0.25 = 2.4 gives segment 2, and u = (0.6 - 0.5) / 0.25
    // = 0.4.
    u = (time - m_fDeltaT * static_cast<float>(segment)) / m_fDeltaT;
  }

  // The first segment takes the array's last point as its predecessor, so the
  // curve leaves the start bending towards the far end: paths games tuned
  // against that shape keep it.
  const CCPoint p0 = m_pPoints->get(segment == 0 ? m_pPoints->count() - 1 : segment - 1);
  const CCPoint p1 = m_pPoints->get(segment);
  const CCPoint p2 = m_pPoints->get(segment + 1);
  const CCPoint p3 = m_pPoints->get(segment + 2);
  CCPoint newPosition = ccCardinalSplinePoint(p0, p1, p2, p3, m_fTension, u);

  const CCPoint diff = ccpSub(m_pTarget->getPosition(), m_previousPosition);
  if (diff.x != 0.0f || diff.y != 0.0f) {
    m_accumulatedDiff = ccpAdd(m_accumulatedDiff, diff);
    newPosition = ccpAdd(newPosition, m_accumulatedDiff);
  }
  updatePosition(newPosition);
}

void CCCardinalSplineTo::updatePosition(const CCPoint& newPosition) {
  m_pTarget->setPosition(newPosition);
  // The position just written is the baseline from which the next update detects movement made by
  // others.
  m_previousPosition = newPosition;
}

CCActionInterval* CCCardinalSplineTo::reverse() {
  if (m_pPoints == nullptr) return nullptr;
  return CCCardinalSplineTo::create(m_fDuration, m_pPoints->reverse(), m_fTension);
}

CCCardinalSplineBy* CCCardinalSplineBy::create(float duration, CCPointArray* points, float tension) {
  return createWithDuration<CCCardinalSplineBy>(duration, points, tension);
}

CCObject* CCCardinalSplineBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCCardinalSplineBy> copy(pZone);
  // The base method fills the object passed along in the zone, so nothing has to be set here.
  CCCardinalSplineTo::copyWithZone(copy.zone());
  return copy.object();
}

void CCCardinalSplineBy::startWithTarget(CCNode* pTarget) {
  CCCardinalSplineTo::startWithTarget(pTarget);
  if (pTarget != nullptr) m_startPosition = pTarget->getPosition();
}

// Remembers the absolute position, not the offset: update compares it with the node's position,
// and an offset would make the origin look like someone else's movement.
void CCCardinalSplineBy::updatePosition(const CCPoint& newPosition) {
  const CCPoint position = ccpAdd(newPosition, m_startPosition);
  m_pTarget->setPosition(position);
  m_previousPosition = position;
}

CCActionInterval* CCCardinalSplineBy::reverse() {
  if (m_pPoints == nullptr) return nullptr;
  // The held array may be shared with copies of this action, so the edits below go to a duplicate.
  CCPointArray* copy = static_cast<CCPointArray*>(m_pPoints->copy());
  copy->autorelease();

  // Offsets become steps from the point before, in reverse order.
  const unsigned int count = copy->count();
  // Keeps the unmodified offset, because the loop overwrites each entry that the next difference
  // would need.
  CCPoint previous = copy->get(0);
  for (unsigned int i = 1; i < count; ++i) {
    const CCPoint current = copy->get(i);
    copy->replace(ccpSub(current, previous), i);
    previous = current;
  }
  CCPointArray* steps = copy->reverse();

  // The former first offset leads, negated; every later step is walked backwards.
  const CCPoint first = steps->get(count - 1);
  steps->remove(count - 1);
  steps->insert(ccpNeg(first), 0);
  // Sums the negated steps back into offsets. For (0,0), (10,0), (10,5) the steps now read (0,0),
  // (0,5), (10,0), which become (0,0), (0,-5), (-10,-5).
  CCPoint absolute = steps->get(0);
  for (unsigned int i = 1; i < count; ++i) {
    absolute = ccpAdd(ccpNeg(steps->get(i)), absolute);
    steps->replace(absolute, i);
  }
  return CCCardinalSplineBy::create(m_fDuration, steps, m_fTension);
}

CCCatmullRomTo* CCCatmullRomTo::create(float duration, CCPointArray* points) {
  return createWithDuration<CCCatmullRomTo>(duration, points);
}

bool CCCatmullRomTo::initWithDuration(float duration, CCPointArray* points) {
  // The fixed tension of 0.5 is stored like any other, so the inherited copy and reverse carry it
  // along.
  return CCCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CCObject* CCCatmullRomTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCCatmullRomTo> copy(pZone);
  CCCardinalSplineTo::copyWithZone(copy.zone());
  return copy.object();
}

CCCatmullRomBy* CCCatmullRomBy::create(float duration, CCPointArray* points) {
  return createWithDuration<CCCatmullRomBy>(duration, points);
}

bool CCCatmullRomBy::initWithDuration(float duration, CCPointArray* points) {
  return CCCardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CCObject* CCCatmullRomBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCCatmullRomBy> copy(pZone);
  // Goes through the relative class, which in turn reaches the shared base copy with points and
  // tension.
  CCCardinalSplineBy::copyWithZone(copy.zone());
  return copy.object();
}

}  // namespace cocos2d
