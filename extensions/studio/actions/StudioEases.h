#pragma once

#include "cocos2dx/actions/CCActionEase.h"

namespace cocos2d {

// The eases of interface key frames, beside the engine's own. Each hands its
// inner action f(t) in single precision; reverse wraps the inner reverse in
// the same class, copy wraps a copy of the inner action.

// A cubic Bezier in t over four control values: f(0) = p0, f(1) = p3.
class CCEaseBezierAction : public CCActionEase {
 public:
  static CCEaseBezierAction* create(CCActionInterval* action);
  virtual void setControlPoints(float p0, float p1, float p2, float p3);

  CCObject* copyWithZone(CCCopyZone* zone) override;
  void update(float time) override;
  // Control values in reverse order.
  CCActionInterval* reverse() override;

  float getControlPoint(int index) const { return m_points[index & 3]; }

 private:
  float m_points[4] = {0, 0, 0, 0};
};

#define VARNOWE_STUDIO_EASE(Name)                      \
  class Name : public CCActionEase {                   \
   public:                                             \
    static Name* create(CCActionInterval* action);     \
    CCObject* copyWithZone(CCCopyZone* zone) override; \
    void update(float time) override;                  \
    CCActionInterval* reverse() override;              \
  };

VARNOWE_STUDIO_EASE(CCEaseQuadraticActionIn)
VARNOWE_STUDIO_EASE(CCEaseQuadraticActionOut)
VARNOWE_STUDIO_EASE(CCEaseQuadraticActionInOut)
VARNOWE_STUDIO_EASE(CCEaseQuarticActionIn)
VARNOWE_STUDIO_EASE(CCEaseQuarticActionInOut)
VARNOWE_STUDIO_EASE(CCEaseQuinticActionIn)
VARNOWE_STUDIO_EASE(CCEaseQuinticActionOut)
VARNOWE_STUDIO_EASE(CCEaseQuinticActionInOut)
VARNOWE_STUDIO_EASE(CCEaseCircleActionIn)
VARNOWE_STUDIO_EASE(CCEaseCircleActionOut)
// Linear: no circular shaping.
VARNOWE_STUDIO_EASE(CCEaseCircleActionInOut)
VARNOWE_STUDIO_EASE(CCEaseCubicActionIn)
VARNOWE_STUDIO_EASE(CCEaseCubicActionOut)
// Linear: no cubic shaping.
VARNOWE_STUDIO_EASE(CCEaseCubicActionInOut)

#undef VARNOWE_STUDIO_EASE

}  // namespace cocos2d
