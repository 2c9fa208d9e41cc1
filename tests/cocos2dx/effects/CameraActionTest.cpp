/*
 * Runs CCOrbitCamera on the fixture's node by hand and checks where it puts the camera's eye.
 * Angles go in as degrees and come back from sphericalRadius as radians, while radii are measured
 * in units of CCCamera::getZEye(), so the tests divide eye coordinates by it. An argument of NaN
 * means that the value is taken from the present eye when the action starts, so the eye must be
 * set before that.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/effects/CCActionCamera.h"
#include "cocos2dx/node/CCCamera.h"
#include "tests/cocos2dx/effects/EffectTestSupport.h"

namespace cocos2d::testing {
namespace {

using OrbitCamera = EffectTest;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(OrbitCamera, EndsOnTheSphereItWasGiven) {
  const float z = CCCamera::getZEye();
  struct Case {
    float radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX;
    float x, y, zz;  // the eye at t = 1, in z-eye units
  };
  // The first angle leans away from the z axis and the second turns about it. In the third case
  // radius 1 + 1 = 2 with angles 90 and 0 + 90 gives (0, 2, 0); in the fourth, 90 + 90 = 180
  // points straight back to z = -2.
  for (const Case& c :
       {Case{1, 0, 0, 90, 0, 0, 1, 0, 0}, Case{1, 0, 0, 0, 0, 0, 0, 0, 1}, Case{1, 1, 90, 0, 0, 90, 0, 2, 0},
        Case{2, 0, 90, 90, 0, 0, 0, 0, -2}, Case{1, 0, 45, 0, 180, 0, -0.70710677f, 0, 0.70710677f}}) {
    // Each case starts from the default camera, not from where the last orbit left it.
    node_->getCamera()->restore();
    run(CCOrbitCamera::create(1, c.radius, c.deltaRadius, c.angleZ, c.deltaAngleZ, c.angleX, c.deltaAngleX), 1);
    float x, y, zz;
    node_->getCamera()->getEyeXYZ(&x, &y, &zz);
    EXPECT_NEAR(x / z, c.x, 1e-5) << c.angleZ << " " << c.deltaAngleZ;
    EXPECT_NEAR(y / z, c.y, 1e-5) << c.angleZ << " " << c.deltaAngleZ;
    EXPECT_NEAR(zz / z, c.zz, 1e-5) << c.angleZ << " " << c.deltaAngleZ;
  }
}

TEST_F(OrbitCamera, NaNsContinueFromWhereTheEyeIs) {
  const float z = CCCamera::getZEye();
  node_->getCamera()->setEyeXYZ(0, 3 * z, 0);
  CCOrbitCamera* orbit = CCOrbitCamera::create(1, kNaN, 0, kNaN, 0, kNaN, 0);
  run(orbit, 0);
  float x, y, zz;
  node_->getCamera()->getEyeXYZ(&x, &y, &zz);
  EXPECT_NEAR(x / z, 0, 1e-4);
  EXPECT_NEAR(y / z, 3, 1e-4);
  EXPECT_NEAR(zz / z, 0, 1e-4);

  float r, zenith, azimuth;
  orbit->sphericalRadius(&r, &zenith, &azimuth);
  // An eye at (0, 3, 0) in these units is 3 from the centre, a quarter turn from the z axis and a
  // quarter turn from the x axis, hence pi / 2 twice.
  EXPECT_NEAR(r, 3, 1e-4);
  EXPECT_NEAR(zenith, 1.5707964f, 1e-5);
  EXPECT_NEAR(azimuth, 1.5707964f, 1e-5);

  auto* copy = static_cast<CCOrbitCamera*>(orbit->copy());
  // The eye is moved away first, so a copy that still held NaN would pick up the restored position
  // and fail the check below.
  node_->getCamera()->restore();
  run(copy, 1);
  node_->getCamera()->getEyeXYZ(&x, &y, &zz);
  EXPECT_NEAR(y / z, 3, 1e-4) << "the copy keeps the values its original took at start";
  copy->release();
  EXPECT_NE(dynamic_cast<CCReverseTime*>(orbit->reverse()), nullptr);
}

TEST_F(OrbitCamera, AnEyeOnTheCentreGivesNumbers) {
  node_->getCamera()->setEyeXYZ(0, 0, 0);
  CCOrbitCamera* orbit = CCOrbitCamera::create(1, kNaN, 0, kNaN, 0, kNaN, 0);
  orbit->startWithTarget(node_);
  float r = -1, zenith = -1, azimuth = -1;
  orbit->sphericalRadius(&r, &zenith, &azimuth);
  EXPECT_TRUE(std::isfinite(r) && std::isfinite(zenith) && std::isfinite(azimuth));
  // With the eye on the centre the radius is 0 and gives no direction, so FLT_EPSILON stands in
  // for it before the change to z-eye units.
  EXPECT_EQ(r, FLT_EPSILON / CCCamera::getZEye());
  orbit->update(0.5f);
  float x, y, zz;
  node_->getCamera()->getEyeXYZ(&x, &y, &zz);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y) && std::isfinite(zz));
}

}  // namespace
}  // namespace cocos2d::testing
