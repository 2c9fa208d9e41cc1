/*
 * Checks the 2D vector helpers against results worked out by hand, then the line and segment
 * intersection routines, and last the code that widens a polyline into a triangle strip. Inexact
 * results are compared within one absolute tolerance, while results that must snap to a value or
 * stay untouched are compared exactly. Many tests walk a table of cases and print the row when one
 * fails. The strip tests reuse ccpSegmentIntersect and ccpDistance to judge the vertices, so a
 * fault in those helpers shows up there as well.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/CCVertex.h"
#include "cocos2dx/base/ccUtils.h"

using namespace cocos2d;

namespace {

constexpr float kPi = 3.14159265f;
// An absolute bound, not a relative one. Neighbouring floats near 25 are about 2e-6 apart, so this
// leaves room for a few rounding steps at the coordinate sizes used here.
constexpr float kTolerance = 1e-5f;

void expectNear(const CCPoint& p, float x, float y, const char* what = "") {
  EXPECT_NEAR(p.x, x, kTolerance) << what;
  EXPECT_NEAR(p.y, y, kTolerance) << what;
}

}  // namespace

TEST(PointMath, LengthsDistancesAndProducts) {
  EXPECT_FLOAT_EQ(ccpLength(ccp(3, 4)), 5);
  EXPECT_FLOAT_EQ(ccpDistance(ccp(1, 1), ccp(4, 5)), 5);
  EXPECT_FLOAT_EQ(ccpLengthSQ(ccp(3, 4)), 25);
  EXPECT_FLOAT_EQ(ccpDistanceSQ(ccp(1, 1), ccp(4, 5)), 25);
  EXPECT_FLOAT_EQ(ccpDot(ccp(1, 2), ccp(3, 4)), 11);
  // The cross product is x1*y2 - y1*x2 = 1*4 - 2*3 = -2; its sign tells on which side of the first
  // vector the second one lies.
  EXPECT_FLOAT_EQ(ccpCross(ccp(1, 2), ccp(3, 4)), -2);
  expectNear(ccpCompMult(ccp(2, 3), ccp(4, -5)), 8, -15);
  expectNear(ccpMidpoint(ccp(0, 2), ccp(4, 6)), 2, 4);
  expectNear(ccpPerp(ccp(1, 2)), -2, 1);
  expectNear(ccpRPerp(ccp(1, 2)), 2, -1);
  // Projection scales the second vector by dot(a, b) / dot(b, b): 6 / 9 of (3, 0) is (2, 0).
  expectNear(ccpProject(ccp(2, 2), ccp(3, 0)), 2, 0);
  // Rotation is complex multiplication: (1 + 2i) * i = -2 + i. With a unit vector as the second
  // argument the length is kept, which is why unrotating by the same vector gives back (1, 2).
  expectNear(ccpRotate(ccp(1, 2), ccp(0, 1)), -2, 1);
  expectNear(ccpUnrotate(ccpRotate(ccp(1, 2), ccp(0, 1)), ccp(0, 1)), 1, 2);
  expectNear(ccpFromSize(CCSize(7, 8)), 7, 8);
}

TEST(PointMath, NormalizeTreatsTheZeroVectorAsUnitX) {
  expectNear(ccpNormalize(ccp(3, 4)), 0.6f, 0.8f);
  // A zero vector has no direction to scale, so the answer is fixed at (1, 0) instead of a
  // division by zero.
  expectNear(ccpNormalize(ccp(0, 0)), 1, 0);
  expectNear(ccpNormalize(ccp(0, -2)), 0, -1);
}

TEST(PointMath, AnglesAndDirections) {
  expectNear(ccpForAngle(kPi / 2), 0, 1);
  EXPECT_NEAR(ccpToAngle(ccp(-1, 0)), kPi, kTolerance);
  // Angles run to either side of 0: straight left answers +π, but straight down answers -π/2 and
  // not 3π/2.
  EXPECT_NEAR(ccpToAngle(ccp(0, -1)), -kPi / 2, kTolerance);

  struct Case {
    CCPoint a, b;
    float signedAngle, angle;
  };
  // Only the first row has to name Case: the list's element type is deduced from it, and the bare
  // braces below convert to that type. Counter-clockwise turns are positive in the signed angle,
  // while the unsigned one drops the sign. The vectors need not have unit length, as (2, 2) to (5,
  // 0) shows.
  for (auto [a, b, signedAngle, angle] : {
           Case{{1, 0}, {0, 1}, kPi / 2, kPi / 2},
           {{0, 1}, {1, 0}, -kPi / 2, kPi / 2},
           {{2, 2}, {5, 0}, -kPi / 4, kPi / 4},
           {{1, 0}, {-3, 0}, kPi, kPi},
           {{0, 0}, {0, 2}, kPi / 2, kPi / 2},  // zero vector counts as (1, 0)
           {{1, 0}, {0, -1}, -kPi / 2, kPi / 2},
       }) {
    EXPECT_NEAR(ccpAngleSigned(a, b), signedAngle, kTolerance) << a.x << "," << a.y << " to " << b.x << "," << b.y;
    EXPECT_NEAR(ccpAngle(a, b), angle, kTolerance) << a.x << "," << a.y << " to " << b.x << "," << b.y;
  }
  // The true angle is about 1e-8, which a float could hold, so the exact comparison with 0 proves
  // that tiny angles are snapped and not merely rounded.
  EXPECT_EQ(ccpAngleSigned(ccp(1, 0), ccp(1, 1e-8f)), 0.0f) << "below the epsilon snaps to 0";
}

TEST(PointMath, AngleOfEqualOrOppositeVectorsIsNeverNaN) {
  // The rounded dot product of two unit vectors can land just past ±1, and in
  // float acos is coarse near there: the answer is close to 0 or π, never NaN.
  for (float angle = 0.01f; angle < 6.3f; angle += 0.0173f) {
    // Scaling by 7.3 makes the later normalization round, which is what pushes the dot product
    // slightly off ±1. The loop covers a full turn so that many different roundings occur.
    const CCPoint v = ccpMult(ccpForAngle(angle), 7.3f);
    const float same = ccpAngle(v, v);
    const float opposite = ccpAngle(v, ccpNeg(v));
    // The bound is wider than kTolerance because acos magnifies errors near 1: a dot product of 1
    // - 6e-8 already gives an angle of about 3.5e-4. A NaN fails both comparisons, so it can't
    // slip through.
    EXPECT_TRUE(same >= 0 && same < 1e-3f) << angle << ": " << same;
    EXPECT_TRUE(std::fabs(opposite - kPi) < 1e-3f) << angle << ": " << opposite;
  }
  EXPECT_EQ(ccpAngleSigned(ccp(2, 2), ccp(5, 5)), 0.0f);
}

TEST(PointMath, RotateByAngleTurnsCounterClockwiseAboutThePivot) {
  // The offset from the pivot is what turns: (2, 1) - (1, 1) = (1, 0) becomes (0, 1), and adding
  // the pivot back gives (1, 2).
  expectNear(ccpRotateByAngle(ccp(2, 1), ccp(1, 1), kPi / 2), 1, 2);
  expectNear(ccp(2, 1).rotateByAngle(ccp(1, 1), -kPi / 2), 1, 0);
  expectNear(ccpRotateByAngle(ccp(5, 5), ccp(5, 5), 1.0f), 5, 5);
}

TEST(PointMath, LerpAndClamp) {
  expectNear(ccpLerp(ccp(0, 10), ccp(10, 20), 0.25f), 2.5f, 12.5f);
  // The factor is not clamped, so 1.5 extrapolates past the end: 0 + 10 * 1.5 = 15 and 10 + 10 *
  // 1.5 = 25.
  expectNear(ccpLerp(ccp(0, 10), ccp(10, 20), 1.5f), 15, 25);

  struct Case {
    float value, min, max, want;
  };
  // The first three rows pass the limits in reverse order, and clampf must still treat them as the
  // range 0..10. Both limits belong to the range.
  for (auto [value, min, max, want] : {Case{5, 10, 0, 5},
                                       {-1, 10, 0, 0},
                                       {11, 10, 0, 10},
                                       {3, 0, 10, 3},
                                       {0, 0, 10, 0},
                                       {10, 0, 10, 10},
                                       {7, 4, 4, 4}})
    EXPECT_EQ(clampf(value, min, max), want) << value << " in " << min << ".." << max;
  // Each coordinate has its own pair of limits, and here the y pair is reversed: x is -5 in 0..10,
  // giving 0, and y is 50 in 10..0, giving 10.
  expectNear(ccpClamp(ccp(-5, 50), ccp(0, 10), ccp(10, 0)), 0, 10);
  // The allowed difference is inclusive: both coordinates are off by exactly 0.5, a value floats
  // hold without rounding.
  EXPECT_TRUE(ccpFuzzyEqual(ccp(1, 1), ccp(1.5f, 0.5f), 0.5f));
  EXPECT_FALSE(ccpFuzzyEqual(ccp(1, 1), ccp(1.75f, 1), 0.5f));
}

TEST(PointMath, LineIntersect) {
  // No case here has -7 as a result, so finding it later means the function didn't write to the
  // variable.
  float s = -7, t = -7;
  EXPECT_TRUE(ccpLineIntersect(ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0), &s, &t));
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(t, 0.5f);

  // Crossing beyond both segments: positions outside [0, 1].
  EXPECT_TRUE(ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(3, -1), ccp(3, 1), &s, &t));
  // s and t are fractions of the way from the first to the second point of each line. The crossing
  // (3, 0) is three lengths along the first line but halfway along the second.
  EXPECT_FLOAT_EQ(s, 3);
  EXPECT_FLOAT_EQ(t, 0.5f);

  s = t = -7;
  EXPECT_FALSE(ccpLineIntersect(ccp(1, 1), ccp(1, 1), ccp(0, 2), ccp(2, 0), &s, &t)) << "p1 == p2";
  EXPECT_FALSE(ccpLineIntersect(ccp(0, 0), ccp(1, 1), ccp(3, 3), ccp(3, 3), &s, &t)) << "p3 == p4";
  EXPECT_EQ(s, -7) << "undefined lines leave S untouched";
  EXPECT_EQ(t, -7);

  // Parallel lines make the divisor 0, so the numerators stay as they are: (p4 - p3) × (p1 - p3) =
  // (1, 0) × (0, -1) = -1. Callers may use s and t as positions only after a true result.
  EXPECT_FALSE(ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1), &s, &t)) << "parallel";
  EXPECT_FLOAT_EQ(s, -1) << "undivided numerator";
  EXPECT_FLOAT_EQ(t, -1);
  // Lines on top of each other have zero numerators too and count as intersecting, even though the
  // stretches 0..1 and 5..7 don't touch.
  EXPECT_TRUE(ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(5, 0), ccp(7, 0), &s, &t)) << "coincident";
  EXPECT_EQ(s, 0);
  EXPECT_EQ(t, 0);
}

TEST(PointMath, SegmentIntersectAndIntersectPoint) {
  struct Case {
    CCPoint p1, p2, p3, p4;
    bool meet;
    const char* what;
  };
  // A segment meets another only if both positions fall within 0..1, ends included, so touching at
  // an end or in a T counts.
  for (auto [p1, p2, p3, p4, meet, what] : {
           Case{{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, "an X"},
           {{0, 0}, {1, 0}, {3, -1}, {3, 1}, false, "crosses only when extended"},
           {{0, 0}, {2, 0}, {2, 0}, {2, 5}, true, "shared end point"},
           {{0, 0}, {2, 0}, {1, 0}, {1, 5}, true, "a T"},
           {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, "parallel"},
           {{0, 0}, {2, 0}, {0, 0}, {0, 0}, false, "degenerate second segment"},
       })
    EXPECT_EQ(ccpSegmentIntersect(p1, p2, p3, p4), meet) << what;

  expectNear(ccpIntersectPoint(ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0)), 1, 1);
  // The point is found on the endless lines, so it may lie outside the segments, as (3, 0) does
  // here.
  expectNear(ccpIntersectPoint(ccp(0, 0), ccp(1, 0), ccp(3, -1), ccp(3, 1)), 3, 0);
  // Parallel lines answer (0, 0), the same value as a real crossing at the origin.
  expectNear(ccpIntersectPoint(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1)), 0, 0);
}

TEST(PointMath, LineIntersectParameter) {
  float t = -1;
  // The arguments are bare coordinates, two points for each line, and t is the position along the
  // first line only: crossing x = 1 between 0 and 4 gives 1 / 4.
  EXPECT_TRUE(ccLineIntersectParameter(0, 0, 4, 0, 1, -1, 1, 1, &t));
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_TRUE(ccLineIntersectParameter(1, 1, 3, 3, 0, 4, 4, 0, &t)) << "a rotated first line";
  EXPECT_NEAR(t, 0.5f, kTolerance);
  EXPECT_TRUE(ccLineIntersectParameter(0, 0, 1, 0, 3, -1, 3, 1, &t));
  EXPECT_NEAR(t, 3, kTolerance);
  // Unlike ccpLineIntersect, which writes numerators for parallel lines, this function leaves t
  // alone in all three refusals below, so the marker is checked once at the end.
  t = -1;
  EXPECT_FALSE(ccLineIntersectParameter(0, 0, 4, 0, 0, 1, 4, 1, &t)) << "parallel";
  EXPECT_FALSE(ccLineIntersectParameter(2, 2, 2, 2, 0, 1, 4, 1, &t)) << "p1 == p2";
  EXPECT_FALSE(ccLineIntersectParameter(0, 0, 4, 0, 1, 1, 1, 1, &t)) << "p3 == p4";
  EXPECT_EQ(t, -1);
}

// Zero stays zero and exact powers stay as they are. The last two rows pass the 32-bit boundary,
// so the result must not wrap there; they need an unsigned long of 64 bits.
TEST(PointMath, NextPowerOfTwo) {
  struct Case {
    unsigned long x, want;
  };
  for (auto [x, want] : {Case{0, 0},
                         {1, 1},
                         {2, 2},
                         {3, 4},
                         {5, 8},
                         {64, 64},
                         {65, 128},
                         {1000, 1024},
                         {1UL << 31, 1UL << 31},
                         {(1UL << 31) + 1, 1UL << 32}})
    EXPECT_EQ(ccNextPowerOfTwo(x), want) << x;
}

namespace {

// The four corners of strip segment i as a quad: its two diagonals must cross.
bool segmentIsUntwisted(const std::vector<ccVertex2F>& v, unsigned int i) {
  // Point i owns vertices 2i and 2i + 1, one on each side of the line, so a and b sit at its start
  // and c and d at its end. Were one pair swapped, a-d and b-c would become the long sides of the
  // quad and no longer cross. The vector must hold at least 2i + 4 vertices.
  const ccVertex2F& a = v[2 * i];
  const ccVertex2F& b = v[2 * i + 1];
  const ccVertex2F& c = v[2 * i + 2];
  const ccVertex2F& d = v[2 * i + 3];
  return ccpSegmentIntersect(ccp(a.x, a.y), ccp(d.x, d.y), ccp(b.x, b.y), ccp(c.x, c.y));
}

}  // namespace

TEST(LineToPolygon, StraightLineGivesAStripOfTheStrokeWidth) {
  const CCPoint points[] = {{0, 0}, {10, 0}, {20, 0}};
  std::vector<ccVertex2F> v(6);
  // A stroke of 4 puts each vertex 2 away from its point. The last two arguments are the index of
  // the first point to handle and the number of points.
  ccLineToPolygonVertices(points, 4, v.data(), 0, 3);
  // The first side is the perpendicular of p0 - p1 = (-1, 0), which is (0, -1).
  const float want[6][2] = {{0, -2}, {0, 2}, {10, -2}, {10, 2}, {20, -2}, {20, 2}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].x, want[i][0], kTolerance) << i;
    EXPECT_NEAR(v[i].y, want[i][1], kTolerance) << i;
  }
}

TEST(LineToPolygon, CornersKeepTheStripUntwisted) {
  struct Case {
    std::vector<CCPoint> points;
    const char* what;
  };
  for (const auto& [points, what] : {
           Case{{{0, 0}, {10, 0}, {10, 10}}, "right angle"},
           Case{{{0, 0}, {10, 0}, {0, 1}}, "hairpin"},
           Case{{{0, 0}, {10, 0}, {20, 0.5f}}, "nearly straight"},
           Case{{{0, 0}, {5, 5}, {10, 0}, {15, 5}, {20, 0}}, "zig-zag"},
       }) {
    std::vector<ccVertex2F> v(points.size() * 2);
    ccLineToPolygonVertices(points.data(), 2, v.data(), 0, static_cast<unsigned int>(points.size()));
    // Both vertices of a pair must lie at opposite offsets from their point. Their distance is
    // left open, since a corner may need a different one than half the stroke.
    for (unsigned int i = 0; i < points.size(); ++i) {
      const float dx0 = v[2 * i].x - points[i].x, dy0 = v[2 * i].y - points[i].y;
      const float dx1 = v[2 * i + 1].x - points[i].x, dy1 = v[2 * i + 1].y - points[i].y;
      EXPECT_TRUE(std::isfinite(dx0) && std::isfinite(dy0)) << what << " point " << i;
      EXPECT_NEAR(dx0, -dx1, kTolerance) << what << " point " << i << ": the pair straddles the point";
      EXPECT_NEAR(dy0, -dy1, kTolerance) << what << " point " << i;
    }
    // n points make n - 1 segments; i + 1 on the left avoids subtracting from an unsigned size.
    for (unsigned int i = 0; i + 1 < points.size(); ++i)
      EXPECT_TRUE(segmentIsUntwisted(v, i)) << what << " segment " << i;
  }
}

TEST(LineToPolygon, AppendingWithAnOffsetLeavesEarlierVerticesAlone) {
  const CCPoint points[] = {{0, 0}, {8, 2}, {12, 10}, {4, 14}, {0, 20}};
  std::vector<ccVertex2F> v(10);
  ccLineToPolygonVertices(points, 3, v.data(), 0, 3);
  const std::vector<ccVertex2F> before(v.begin(), v.begin() + 6);
  // Offset 3 with count 2 handles points 3 and 4 and so writes v[6] to v[9]. The offset counts
  // points, not vertices, and applies to both arrays.
  ccLineToPolygonVertices(points, 3, v.data(), 3, 2);
  // The comparison is exact because these vertices must not be recomputed at all, not even to
  // nearly the same value.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].x, before[i].x) << i;
    EXPECT_EQ(v[i].y, before[i].y) << i;
  }
  for (int i = 3; i < 5; ++i) {
    EXPECT_NEAR(ccpDistance(ccp(v[2 * i].x, v[2 * i].y), points[i]), 1.5f, kTolerance) << i;
    EXPECT_NEAR(ccpDistance(ccp(v[2 * i + 1].x, v[2 * i + 1].y), points[i]), 1.5f, kTolerance) << i;
  }
  // Segment 3 joins points 3 and 4, so its four corners all come from the second call.
  EXPECT_TRUE(segmentIsUntwisted(v, 3));
}

TEST(LineToPolygon, FewerThanTwoPointsWriteNothing) {
  const CCPoint points[] = {{1, 1}};
  // There is room for the pair that one point would get, so a stray write would replace the -9
  // markers instead of running past the array.
  ccVertex2F v[2] = {{-9, -9}, {-9, -9}};
  ccLineToPolygonVertices(points, 2, v, 0, 1);
  ccLineToPolygonVertices(points, 2, v, 0, 0);
  EXPECT_EQ(v[0].x, -9);
  EXPECT_EQ(v[1].y, -9);
}
