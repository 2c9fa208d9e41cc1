#pragma once

#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

class CCPointArray;

// The point of the cardinal spline segment from p1 (u = 0) to p2 (u = 1), with
// p0 and p3 as its outer neighbours. Tension 0.5 is Catmull-Rom; tension 1
// runs straight from p1 to p2.
CCPoint ccCardinalSplinePoint(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, float tension,
                              float u);

// Moves the node through the control points, spending an equal share of the
// duration on each segment. Stackable like the move actions: movements made
// by others between two updates are added to the curve. An array of fewer
// than two points is refused (null from create, false from the initialiser).
class CCCardinalSplineTo : public CCActionInterval {
 public:
  static CCCardinalSplineTo* create(float duration, CCPointArray* points, float tension);

  CCCardinalSplineTo() = default;
  ~CCCardinalSplineTo() override;
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, CCPointArray* points, float tension);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // A spline over the points in reverse order, same duration and tension.
  CCActionInterval* reverse() override;
  virtual void updatePosition(const CCPoint& newPosition);

  CCPointArray* getPoints() { return m_pPoints; }
  // Arrays of fewer than two points are refused with a log line.
  void setPoints(CCPointArray* points);
  float getTension() const { return m_fTension; }

 protected:
  CCPointArray* m_pPoints = nullptr;  // retained; copies share it
  float m_fDeltaT = 0.0f;
  float m_fTension = 0.0f;
  CCPoint m_previousPosition;
  CCPoint m_accumulatedDiff;
};

// The control points are offsets from the node's position at start.
class CCCardinalSplineBy : public CCCardinalSplineTo {
 public:
  static CCCardinalSplineBy* create(float duration, CCPointArray* points, float tension);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  // Retraces the path from its end back to where it started.
  CCActionInterval* reverse() override;
  void updatePosition(const CCPoint& newPosition) override;

 protected:
  CCPoint m_startPosition;
};

class CCCatmullRomTo : public CCCardinalSplineTo {
 public:
  static CCCatmullRomTo* create(float duration, CCPointArray* points);
  using CCCardinalSplineTo::initWithDuration;
  bool initWithDuration(float duration, CCPointArray* points);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

class CCCatmullRomBy : public CCCardinalSplineBy {
 public:
  static CCCatmullRomBy* create(float duration, CCPointArray* points);
  using CCCardinalSplineTo::initWithDuration;
  bool initWithDuration(float duration, CCPointArray* points);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

}  // namespace cocos2d
