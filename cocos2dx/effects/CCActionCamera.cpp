/*
 * Moves a node's camera eye over a sphere by changing a radius and two angles linearly with time.
 * initWithDuration stores the values in degrees, startWithTarget replaces the NaN ones with the
 * camera's present position and converts the start angles to radians, and update computes the eye
 * from them. update therefore relies on startWithTarget having run.
 */
#include "cocos2dx/effects/CCActionCamera.h"

#include <cfloat>
#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/effects/GridEffectSupport.h"
#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace

CCActionInterval* CCActionCamera::reverse() { return CCReverseTime::create(this); }

CCOrbitCamera* CCOrbitCamera::create(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
  return createWithDuration<CCOrbitCamera>(t, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

bool CCOrbitCamera::initWithDuration(float t, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
  if (!CCActionInterval::initWithDuration(t)) return false;
  m_fRadius = radius;
  m_fDeltaRadius = deltaRadius;
  m_fAngleZ = angleZ;
  m_fDeltaAngleZ = deltaAngleZ;
  m_fAngleX = angleX;
  m_fDeltaAngleX = deltaAngleX;
  // The changes can be converted now, but the start angles may still be NaN and wait for
  // startWithTarget.
  m_fRadDeltaZ = deltaAngleZ * kRadiansPerDegree;
  m_fRadDeltaX = deltaAngleX * kRadiansPerDegree;
  return true;
}

CCObject* CCOrbitCamera::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCOrbitCamera> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_fRadius, m_fDeltaRadius, m_fAngleZ, m_fDeltaAngleZ, m_fAngleX,
                                  m_fDeltaAngleX);
  return copy.object();
}

// Works out the offset of the eye from the centre and turns it into spherical coordinates. Each
// output pointer may be null.
void CCOrbitCamera::sphericalRadius(float* r, float* zenith, float* azimuth) {
  float radius = 0, zenithAngle = 0, azimuthAngle = 0;
  if (m_pTarget != nullptr) {
    float ex, ey, ez, cx, cy, cz;
    CCCamera* camera = m_pTarget->getCamera();
    camera->getEyeXYZ(&ex, &ey, &ez);
    camera->getCenterXYZ(&cx, &cy, &cz);
    const float x = ex - cx, y = ey - cy, z = ez - cz;
    float length = sqrtf(x * x + y * y + z * z);
    float planar = sqrtf(x * x + y * y);
    // Keeps the divisions below from being 0 / 0. An eye straight along z has a planar length of 0
    // and so gets azimuth 0.
    if (length == 0.0f) length = FLT_EPSILON;
    if (planar == 0.0f) planar = FLT_EPSILON;
    zenithAngle = acosf(z / length);
    // asinf covers just the half with x ≥ 0, so the other half is mirrored: an offset of (-1, 1,
    // 0) gives asin(0.707) = 45°, turned into 180° - 45° = 135°.
    azimuthAngle = x < 0 ? kEffectPi - asinf(y / planar) : asinf(y / planar);
    radius = length / CCCamera::getZEye();
  }
  if (r != nullptr) *r = radius;
  if (zenith != nullptr) *zenith = zenithAngle;
  if (azimuth != nullptr) *azimuth = azimuthAngle;
}

void CCOrbitCamera::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  float r = 0, zenith = 0, azimuth = 0;
  sphericalRadius(&r, &zenith, &azimuth);
  // The found value overwrites the NaN, so a later start or a copy of this action uses it instead
  // of reading the camera again.
  if (std::isnan(m_fRadius)) m_fRadius = r;
  if (std::isnan(m_fAngleZ)) m_fAngleZ = zenith * kDegreesPerRadian;
  if (std::isnan(m_fAngleX)) m_fAngleX = azimuth * kDegreesPerRadian;
  m_fRadZ = m_fAngleZ * kRadiansPerDegree;
  m_fRadX = m_fAngleX * kRadiansPerDegree;
}

void CCOrbitCamera::update(float time) {
  if (m_pTarget == nullptr) return;
  // time is the fraction of the action done: a radius of 1 with a delta of 2 is 2 z-eye units at
  // 0.5.
  const float r = (m_fRadius + m_fDeltaRadius * time) * CCCamera::getZEye();
  const float za = m_fRadZ + m_fRadDeltaZ * time;
  const float xa = m_fRadX + m_fRadDeltaX * time;
  // Converts back from spherical coordinates: zenith 0 gives (0, 0, r) whatever the azimuth, and
  // zenith 90° with azimuth 0 gives (r, 0, 0).
  m_pTarget->getCamera()->setEyeXYZ(sinf(za) * cosf(xa) * r, sinf(za) * sinf(xa) * r, cosf(za) * r);
}

}  // namespace cocos2d
