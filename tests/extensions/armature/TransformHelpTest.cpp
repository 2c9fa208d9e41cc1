/*
 * Checks how a pose (position, two skews in radians, two scales) is turned into an affine matrix
 * and back, and how poses are added, subtracted and re-expressed in a parent's space. The helpers
 * write their results through arguments, so the tests read the matrix or the changed pose
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCTransformHelp.h"

namespace cocostudio {
namespace {

using cocos2d::CCAffineTransform;

TEST(TransformHelp, DefaultPoseIsTheIdentity) {
  CCBaseData pose;
  CCAffineTransform t;
  matrixFromBaseData(&pose, t);
  EXPECT_FLOAT_EQ(t.a, 1);
  EXPECT_FLOAT_EQ(t.d, 1);
  EXPECT_NEAR(t.b, 0, 1e-7);
  EXPECT_NEAR(t.c, 0, 1e-7);
  EXPECT_EQ(t.tx, 0);
}

// Opposite skews describe a plain rotation. With scaleX 2 and scaleY left at 1, only a and b are
// doubled: a = 2 cos(-0.5), about 1.755, while d = cos(0.5), about 0.878.
TEST(TransformHelp, RotationFastPathMatchesTheGeneralFormula) {
  CCBaseData pose;
  pose.skewX = 0.5f;
  pose.skewY = -0.5f;
  pose.scaleX = 2;
  CCAffineTransform t;
  matrixFromBaseData(&pose, t);
  EXPECT_NEAR(t.a, 2 * std::cos(-0.5), 1e-6);
  EXPECT_NEAR(t.b, 2 * std::sin(-0.5), 1e-6);
  EXPECT_NEAR(t.c, std::sin(0.5), 1e-6);
  EXPECT_NEAR(t.d, std::cos(0.5), 1e-6);
}

TEST(TransformHelp, PoseSurvivesARoundTripThroughAMatrix) {
  CCBaseData pose;
  pose.x = 4;
  pose.y = -2;
  pose.skewX = 0.3f;
  pose.skewY = -1.2f;
  pose.scaleX = 1.5f;
  pose.scaleY = 0.5f;
  pose.zOrder = 9;
  CCAffineTransform t;
  matrixFromBaseData(&pose, t);
  CCBaseData back;
  back.zOrder = 9;
  baseDataFromMatrix(t, &back);
  EXPECT_NEAR(back.skewX, pose.skewX, 1e-5);
  EXPECT_NEAR(back.skewY, pose.skewY, 1e-5);
  EXPECT_NEAR(back.scaleX, pose.scaleX, 1e-5);
  EXPECT_NEAR(back.scaleY, pose.scaleY, 1e-5);
  EXPECT_EQ(back.x, 4);
  EXPECT_EQ(back.y, -2);
}

TEST(TransformHelp, RelativeToAPureTranslationSubtractsIt) {
  CCBaseData pose;
  pose.x = 30;
  pose.y = 40;
  pose.skewX = 0.25f;
  pose.skewY = -0.25f;
  CCBaseData parent;
  parent.x = 10;
  parent.y = 5;
  // The pose is both input and output. This parent has neither skew nor scale, so the result is
  // (30 - 10, 40 - 5) = (20, 35).
  makeRelativeToParent(&pose, &parent);
  EXPECT_NEAR(pose.x, 20, 1e-4);
  EXPECT_NEAR(pose.y, 35, 1e-4);
  EXPECT_NEAR(pose.skewX, 0.25f, 1e-5);

  CCBaseData identity;
  makeRelativeToParent(&pose, &identity);
  EXPECT_NEAR(pose.x, 20, 1e-4);
}

TEST(TransformHelp, AddAndSubtractTouchOnlyThePoseFields) {
  CCBaseData target;
  CCBaseData other;
  other.x = 1;
  other.scaleX = 2;
  other.zOrder = 3;
  other.r = 7;
  addBaseData(&target, &other);
  EXPECT_EQ(target.x, 1);
  // Scales start at 1, so adding 2 gives 3 and not 2.
  EXPECT_EQ(target.scaleX, 3);
  EXPECT_EQ(target.zOrder, 0);
  EXPECT_EQ(target.r, 255);
  subtractBaseData(&target, &other);
  EXPECT_EQ(target.x, 0);
  EXPECT_EQ(target.scaleX, 1);
}

}  // namespace
}  // namespace cocostudio
