/*
 * Pins the easing curves by their type number. Each test passes a type, a progress t and optional
 * parameters through one helper, then compares the result with a worked value or with a second
 * call that must follow the same curve.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "extensions/armature/utils/CCTweenFunction.h"

namespace cocostudio::testing {
namespace {

float ease(int type, float t, const float* params = nullptr, int count = 0) {
  return CCTweenFunction::easeProgress(type, t, params, count);
}

TEST(TweenFunction, CurvesAtChosenPoints) {
  struct Case {
    int type;
    float t;
    float expected;
  };
  // Type 4 at 0.5 is 0.5 squared and type 7 is 0.5 cubed. Type 18 starts at 0.5 / 1024, not at 0.
  // For type 29 the formula gives 7.5625 x 0.03306 + 0.75, about 1.
  const Case cases[] = {
      {0, 0.3f, 0.3f},
      {4, 0.5f, 0.25f},
      {16, 0.0f, 0.0f},
      {17, 1.0f, 1.0f},
      {18, 0.0f, 0.5f * std::pow(2.0f, -10.0f)},
      {29, 0.3636364f, 7.5625f * (0.3636364f - 0.54545456f) * (0.3636364f - 0.54545456f) + 0.75f},
      {-1, 0.7f, 0.7f},
      {22, 0.0f, 0.0f},
      {23, 1.0f, 1.0f},
      {7, 0.5f, 0.125f},
      {28, 1.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ease(c.type, c.t), c.expected) << "type " << c.type << " at " << c.t;
}

TEST(TweenFunction, UnknownTypesEaseAsSineInOut) {
  for (float t : {0.1f, 0.5f, 0.9f}) {
    EXPECT_FLOAT_EQ(ease(99, t), ease(3, t));
    EXPECT_FLOAT_EQ(ease(-7, t), ease(3, t));
  }
}

TEST(TweenFunction, CustomCurveReadsMissingParametersAsZero) {
  const float full[] = {0, 0, 0, 0, 0, 1, 0, 1};
  // The odd entries are cubic Bezier ordinates: at 0.5 the last two weigh 0.375 + 0.125 = 0.5.
  EXPECT_FLOAT_EQ(ease(-1, 0.5f, full, 8), 0.5f);
  // Three entries: p[1] = 1 is read, p[3], p[5], p[7] are 0.
  const float three[] = {0, 1, 0};
  EXPECT_FLOAT_EQ(ease(-1, 0.5f, three, 3), 0.125f);
}

TEST(TweenFunction, ElasticPeriods) {
  const float zero[] = {0};
  const float point3[] = {0.3f};
  const float point45[] = {0.45000002f};
  // A zero period would divide by zero: elastic in and out take 0.3 instead.
  for (float t : {0.2f, 0.6f}) {
    EXPECT_FLOAT_EQ(ease(22, t, zero, 1), ease(22, t));
    EXPECT_FLOAT_EQ(ease(22, t, point3, 1), ease(22, t));
    EXPECT_FLOAT_EQ(ease(23, t, zero, 1), ease(23, t, point3, 1));
    // Type 24 has its own fallback period, 0.45 instead of 0.3.
    EXPECT_FLOAT_EQ(ease(24, t, zero, 1), ease(24, t, point45, 1));
    EXPECT_TRUE(std::isfinite(ease(22, t, zero, 1)));
  }
}

}  // namespace
}  // namespace cocostudio::testing
