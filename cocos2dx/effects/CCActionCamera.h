#pragma once

#include "cocos2dx/actions/CCActionInterval.h"

namespace cocos2d {

// The base of the actions that move the target node's camera.
class CCActionCamera : public CCActionInterval {
 public:
  CCActionInterval* reverse() override;
};

// Swings the camera's eye around its centre on a sphere whose radius and
// angles change linearly. A NaN radius or angle is taken from the camera's
// eye when the action starts.
class CCOrbitCamera : public CCActionCamera {
 public:
  // Radius in multiples of CCCamera::getZEye, angles in degrees.
  static CCOrbitCamera* create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                               float deltaAngleX);
  using CCActionCamera::initWithDuration;
  bool initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                        float deltaAngleX);
  // The eye's position around the centre: radius (in z-eye units), zenith and
  // azimuth in radians; zeros without a target.
  void sphericalRadius(float* r, float* zenith, float* azimuth);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  float m_fRadius = 0.0f;
  float m_fDeltaRadius = 0.0f;
  float m_fAngleZ = 0.0f;
  float m_fDeltaAngleZ = 0.0f;
  float m_fAngleX = 0.0f;
  float m_fDeltaAngleX = 0.0f;
  float m_fRadZ = 0.0f;
  float m_fRadDeltaZ = 0.0f;
  float m_fRadX = 0.0f;
  float m_fRadDeltaX = 0.0f;
};

}  // namespace cocos2d
