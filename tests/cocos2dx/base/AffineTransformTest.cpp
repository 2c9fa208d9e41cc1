/*
 * Checks the affine transform functions against results worked out by hand. A point maps to x' =
 * a·x + c·y + tx and y' = b·x + d·y + ty, and the other tests build on that convention:
 * concatenation, translation, rotation, inversion, bounding boxes and the matrix for OpenGL. The
 * order of two transforms is the easiest thing to get wrong here, so several cases give different
 * results when the order is swapped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cocos2dx/base/CCAffineTransform.h"

using namespace cocos2d;

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kTolerance = 1e-5f;

// Compares the six coefficients one by one; the label tells apart several calls within one test.
void expectTransform(const CCAffineTransform& t, const CCAffineTransform& want, const char* what = "") {
  EXPECT_NEAR(t.a, want.a, kTolerance) << what;
  EXPECT_NEAR(t.b, want.b, kTolerance) << what;
  EXPECT_NEAR(t.c, want.c, kTolerance) << what;
  EXPECT_NEAR(t.d, want.d, kTolerance) << what;
  EXPECT_NEAR(t.tx, want.tx, kTolerance) << what;
  EXPECT_NEAR(t.ty, want.ty, kTolerance) << what;
}

void expectPoint(const CCPoint& p, float x, float y, const char* what = "") {
  EXPECT_NEAR(p.x, x, kTolerance) << what;
  EXPECT_NEAR(p.y, y, kTolerance) << what;
}

const CCAffineTransform kTranslateTen = CCAffineTransformMake(1, 0, 0, 1, 10, 0);
// Neither constant is built from another global, since C++ does not fix the order in which globals
// of different source files are initialised. The turn takes (1, 0) to (0, 1).
const CCAffineTransform kQuarterTurn = CCAffineTransformRotate(CCAffineTransformMakeIdentity(), kHalfPi);

}  // namespace

TEST(AffineTransform, IdentityAndApply) {
  expectTransform(CCAffineTransformMakeIdentity(), CCAffineTransform{1, 0, 0, 1, 0, 0});
  expectTransform(CCAffineTransformIdentity, CCAffineTransformMakeIdentity());
  // b and c differ so that swapping them shows: x would be 2 + 2 + 5 = 9 instead of 5.
  const CCAffineTransform t = CCAffineTransformMake(2, 1, -1, 3, 5, 7);
  expectPoint(CCPointApplyAffineTransform(CCPoint(1, 2), t), 2 - 2 + 5, 1 + 6 + 7);
}

TEST(AffineTransform, ApplySumsInDoublePrecision) {
  // In float, 16777216 + 1 + 1 rounds back to 16777216 twice; in double it is 16777218.
  const CCAffineTransform t = CCAffineTransformMake(16777216.0f, 0, 1, 1, 1, 0);
  // 16777218 is even and so has an exact float form at this size; converting the double sum back
  // loses nothing and the comparison can be exact.
  EXPECT_EQ(CCPointApplyAffineTransform(CCPoint(1, 1), t).x, 16777218.0f);
}

TEST(AffineTransform, ConcatAppliesTheFirstTransformFirst) {
  // Translate then rotate: (0, 0) → (10, 0) → (0, 10).
  expectPoint(CCPointApplyAffineTransform(CCPoint(0, 0), CCAffineTransformConcat(kTranslateTen, kQuarterTurn)), 0, 10,
              "translate then rotate");
  // Rotate then translate: (0, 0) → (0, 0) → (10, 0).
  expectPoint(CCPointApplyAffineTransform(CCPoint(0, 0), CCAffineTransformConcat(kQuarterTurn, kTranslateTen)), 10, 0,
              "rotate then translate");
  // Concat agrees with applying the two in turn, for a general pair.
  const CCAffineTransform a = CCAffineTransformMake(1.5f, 0.25f, -0.5f, 2, 3, -4);
  const CCAffineTransform b = CCAffineTransformMake(0.8f, -0.6f, 0.6f, 0.8f, -7, 11);
  const CCPoint p(2.5f, -1.25f);
  // Step by step, a takes (2.5, -1.25) to (7.375, -5.875), and b takes that to (-4.625, 1.875).
  const CCPoint stepwise = CCPointApplyAffineTransform(CCPointApplyAffineTransform(p, a), b);
  const CCPoint combined = CCPointApplyAffineTransform(p, CCAffineTransformConcat(a, b));
  expectPoint(combined, stepwise.x, stepwise.y, "general pair");
}

TEST(AffineTransform, TranslateAndRotateApplyBeforeTheGivenTransform) {
  const CCAffineTransform scale = CCAffineTransformMake(2, 0, 0, 3, 1, 1);
  // The offset passes through the scale: tx = 2·5 + 1 = 11 and ty = 3·7 + 1 = 22. Added after the
  // scale it would give 6 and 8.
  expectTransform(CCAffineTransformTranslate(scale, 5, 7), CCAffineTransformMake(2, 0, 0, 3, 11, 22));
  // Rotate: the point turns first, then the scale applies.
  const CCAffineTransform turned = CCAffineTransformRotate(scale, kHalfPi);
  // (1, 0) turns to (0, 1), then scales and moves to (0 + 1, 3 + 1).
  expectPoint(CCPointApplyAffineTransform(CCPoint(1, 0), turned), 1, 4);
  expectTransform(kQuarterTurn, CCAffineTransformMake(0, 1, -1, 0, 0, 0), "quarter turn");
}

TEST(AffineTransform, InvertUndoesTheTransform) {
  expectTransform(CCAffineTransformInvert(CCAffineTransformMake(2, 0, 0, 2, 0, 0)),
                  CCAffineTransformMake(0.5f, 0, 0, 0.5f, 0, 0), "scale by 2");
  // The determinant is 1.5·2 − 0.25·(−0.5) = 3.125, so an inverse exists. It is checked on both
  // sides because concatenation depends on order.
  const CCAffineTransform t = CCAffineTransformMake(1.5f, 0.25f, -0.5f, 2, 3, -4);
  expectTransform(CCAffineTransformConcat(t, CCAffineTransformInvert(t)), CCAffineTransformIdentity, "t then inverse");
  expectTransform(CCAffineTransformConcat(CCAffineTransformInvert(t), t), CCAffineTransformIdentity, "inverse then t");
}

TEST(AffineTransform, InvertOfASingularTransformMapsEverythingToNaN) {
  // A node scaled to zero: no point of the world can land inside it.
  const CCAffineTransform inverse = CCAffineTransformInvert(CCAffineTransformMake(0, 0, 0, 1, 5, 5));
  // (5, 5) is the very point the transform moves the origin to, yet even this has no answer: the
  // determinant is 0, and dividing by it leads to infinities and then NaN.
  const CCPoint p = CCPointApplyAffineTransform(CCPoint(5, 5), inverse);
  EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y));
  // The rectangle is large enough to hold an ordinary result. A comparison with NaN is false, so a
  // hit test written as a chain of such comparisons misses without a special case.
  EXPECT_FALSE(CCRect(-100, -100, 200, 200).containsPoint(p));
}

TEST(AffineTransform, RectGetsTheBoundingBoxOfItsCorners) {
  // The corners (0, 0), (2, 0), (2, 1), (0, 1) land on (0, 0), (0, 2), (-1, 2), (-1, 0), so the
  // box starts at (-1, 0) and width and height change places.
  const CCRect turned = CCRectApplyAffineTransform(CCRect(0, 0, 2, 1), kQuarterTurn);
  EXPECT_NEAR(turned.origin.x, -1, kTolerance);
  EXPECT_NEAR(turned.origin.y, 0, kTolerance);
  EXPECT_NEAR(turned.size.width, 1, kTolerance);
  EXPECT_NEAR(turned.size.height, 2, kTolerance);

  const CCRect eighth =
      CCRectApplyAffineTransform(CCRect(0, 0, 1, 1), CCAffineTransformRotate(CCAffineTransformIdentity, kHalfPi / 2));
  EXPECT_NEAR(eighth.size.width, std::sqrt(2.0f), kTolerance);
  EXPECT_NEAR(eighth.origin.x, -std::sqrt(0.5f), kTolerance);

  // x' = 10 − x takes the edges 1 and 4 to 9 and 6. The smaller one has to become the origin, or
  // the width would be −3.
  const CCRect moved = CCRectApplyAffineTransform(CCRect(1, 2, 3, 4), CCAffineTransformMake(-1, 0, 0, 1, 10, 0));
  EXPECT_TRUE(moved.equals(CCRect(6, 2, 3, 4))) << "a mirror keeps the size positive";
}

TEST(AffineTransform, ToGLWritesAColumnMajorMatrix) {
  float m[16];
  // Filling with 99 first exposes an element the function fails to write, zeros included.
  std::fill(m, m + 16, 99.0f);
  CCAffineTransformToGL(CCAffineTransformMake(1, 2, 3, 4, 5, 6), m);
  // Four values make a column: (a, b), (c, d), the untouched z axis, and the translation in the
  // last one.
  const float want[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], want[i]) << i;
}
