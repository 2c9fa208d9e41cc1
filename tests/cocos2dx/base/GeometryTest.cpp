/*
 * Checks the point, size and rectangle types, then the functions that parse them from text. The
 * geometry tests build values directly and compare the results of operators, comparisons and
 * rectangle queries with figures worked out by hand. The parsing tests run tables of text against
 * expected values, where a malformed text or a null pointer must give the zero value, and finish
 * with seeded random text. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>

#include "cocos2dx/base/CCGeometry.h"

using namespace cocos2d;

namespace {

// Compares with gtest's float tolerance of four units in the last place, so results that were
// rounded still match. The text names the table row or operator in a failure message.
void expectPoint(const CCPoint& p, float x, float y, const char* text) {
  EXPECT_FLOAT_EQ(p.x, x) << text;
  EXPECT_FLOAT_EQ(p.y, y) << text;
}

}  // namespace

TEST(Geometry, ConstructorsConvertBetweenPointAndSize) {
  CCPoint p(CCSize(3, 4));
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  CCSize s(CCPoint(5, 6));
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 6);
  p = CCSize(7, 8);
  EXPECT_EQ(p.x, 7);
  s = CCPoint(9, 10);
  EXPECT_EQ(s.height, 10);
  EXPECT_TRUE(CCRect().equals(CCRectZero));
  EXPECT_TRUE(CCRectMake(1, 2, 3, 4).equals(CCRect(1, 2, 3, 4)));
}

TEST(Geometry, PointOperatorsAreComponentWise) {
  const CCPoint a(1, 2), b(3, 5);
  expectPoint(a + b, 4, 7, "+");
  expectPoint(b - a, 2, 3, "-");
  expectPoint(a * 3, 3, 6, "*");
  expectPoint(b / 2, 1.5f, 2.5f, "/");
  // Comparing with == can't tell -0 from 0, so the sign bit is read instead. It shows that each
  // component is negated in place; computing 0 - x would give +0 here.
  const CCPoint negated = -CCPoint(0, 1);
  EXPECT_TRUE(std::signbit(negated.x)) << "unary minus turns 0 into -0";
  EXPECT_EQ(negated.y, -1);
}

TEST(Geometry, EqualsIsStrictlyWithinTheFloatEpsilon) {
  // FLT_EPSILON is about 1.19e-7, so a difference of 1e-7 counts as equal and 2e-7 does not.
  EXPECT_TRUE(CCPoint(0, 0).equals(CCPoint(1e-7f, 0)));
  EXPECT_FALSE(CCPoint(0, 0).equals(CCPoint(2e-7f, 0)));
  EXPECT_FALSE(CCPoint(0, 0).equals(CCPoint(FLT_EPSILON, 0))) << "the bound itself is outside";
  EXPECT_TRUE(CCSize(1, 0).equals(CCSize(1, 1e-7f)));
  EXPECT_FALSE(CCSize(0, 0).equals(CCSize(0, 2e-7f)));
  EXPECT_FALSE(CCRect(0, 0, 1, 1).equals(CCRect(0, 0, 1, 1.001f)));
}

TEST(Geometry, FuzzyEqualsIncludesTheEnds) {
  const CCPoint p(10, 20);
  // Both differences are exactly 0.5, the allowed variance. Halves and quarters are exact in
  // binary, so rounding can't push these cases across the bound.
  EXPECT_TRUE(p.fuzzyEquals(CCPoint(10.5f, 19.5f), 0.5f));
  EXPECT_FALSE(p.fuzzyEquals(CCPoint(10.75f, 20), 0.5f));
  EXPECT_FALSE(p.fuzzyEquals(CCPoint(10, 19.25f), 0.5f));
}

TEST(Geometry, RectExtremesFollowTheSizeSignWithoutNormalising) {
  // With a width of -4 the extremes are plain sums: the middle is 10 - 2 = 8 and the maximum is 10
  // - 4 = 6. The minimum X therefore lies to the right of the maximum X, and callers can't rely on
  // min <= max.
  const CCRect r(10, 20, -4, 6);
  EXPECT_EQ(r.getMinX(), 10);
  EXPECT_EQ(r.getMidX(), 8);
  EXPECT_EQ(r.getMaxX(), 6);
  EXPECT_EQ(r.getMinY(), 20);
  EXPECT_EQ(r.getMidY(), 23);
  EXPECT_EQ(r.getMaxY(), 26);
}

TEST(Geometry, ContainsPointCountsEdgesAsInside) {
  const CCRect r(0, 0, 10, 10);
  struct Case {
    CCPoint p;
    bool inside;
  };
  // The first row spells out Case so that the compiler can deduce the list's type; the remaining
  // rows may then be bare braces.
  for (auto [p, inside] : {Case{{10, 10}, true},
                           {{0, 0}, true},
                           {{10, 5}, true},
                           {{5, 0}, true},
                           {{10.001f, 5}, false},
                           {{5, -0.001f}, false},
                           {{-1, 5}, false},
                           {{5, 11}, false}})
    EXPECT_EQ(r.containsPoint(p), inside) << p.x << "," << p.y;
  // Containment would need x >= 0 and x <= -10 at once, which no x satisfies, even though -5 lies
  // between the two edges.
  EXPECT_FALSE(CCRect(0, 0, -10, 10).containsPoint(CCPoint(-5, 5))) << "a negative width holds nothing";
}

TEST(Geometry, IntersectsRectTreatsTouchingEdgesAsIntersecting) {
  const CCRect r(0, 0, 10, 10);
  struct Case {
    CCRect other;
    bool meets;
    const char* what;
  };
  for (auto [other, meets, what] : {
           Case{{10, 0, 5, 5}, true, "shares the right edge"},
           {{-5, 10, 5, 5}, true, "touches the top-left corner"},
           {{2, 2, 2, 2}, true, "inside"},
           {{-5, -5, 20, 20}, true, "around"},
           {{10.01f, 0, 5, 5}, false, "just to the right"},
           {{0, -5.01f, 5, 5}, false, "just below"},
           {{0, 10.5f, 5, 5}, false, "above"},
       }) {
    EXPECT_EQ(r.intersectsRect(other), meets) << what;
    // Asking from the other side must give the same answer, so a comparison that is right for just
    // one operand order shows up here.
    EXPECT_EQ(other.intersectsRect(r), meets) << what << " (swapped)";
  }
}

TEST(Geometry, MergeGivesTheSmallestRectHoldingBoth) {
  CCRect r(0, 0, 10, 10);
  // The union runs in x from 0 to max(10, 25) = 25 and in y from -5 to max(10, -2) = 10. That
  // gives origin (0, -5) and size 25 by 15, so the size has to come from the far edges and not
  // from adding or comparing sizes.
  r.merge(CCRect(5, -5, 20, 3));
  EXPECT_TRUE(r.equals(CCRect(0, -5, 25, 15)));
  r.merge(CCRect(1, 1, 1, 1));
  EXPECT_TRUE(r.equals(CCRect(0, -5, 25, 15))) << "a rect inside changes nothing";
}

TEST(GeometryParsing, PointAndSizeTexts) {
  struct Case {
    const char* text;
    float x, y;
  };
  // Two kinds of bad text behave differently. A broken structure, such as an empty component, a
  // third component or a nested brace, zeroes the whole result. A component that is present but
  // not fully numeric is read as far as it goes: "4x" gives 4, and a lone blank gives 0 while its
  // neighbour keeps its value. So "{ ,2}" yields (0, 2) but "{,2}" yields (0, 0).
  for (auto [text, x, y] : {
           Case{"{3.5, -2}", 3.5f, -2},
           {"{1,2}", 1, 2},
           {"  {  7 ,\t8 } trailing", 7, 8},
           {"prefix{1e2,0.25}", 100, 0.25f},
           {"{a,b}", 0, 0},
           {"{4x,5}", 4, 5},
           {"{ ,2}", 0, 2},
           {"{1,2,3}", 0, 0},
           {"{,2}", 0, 0},
           {"{1,}", 0, 0},
           {"{1}", 0, 0},
           {"{}", 0, 0},
           {"1,2", 0, 0},
           {"{1,2", 0, 0},
           {"1,2}", 0, 0},
           {"}1,2{", 0, 0},
           {"{{1,2}", 0, 0},
           {"", 0, 0},
       }) {
    expectPoint(CCPointFromString(text), x, y, text);
    const CCSize s = CCSizeFromString(text);
    EXPECT_FLOAT_EQ(s.width, x) << text;
    EXPECT_FLOAT_EQ(s.height, y) << text;
  }
  expectPoint(CCPointFromString(nullptr), 0, 0, "null");
  EXPECT_TRUE(CCSizeFromString(nullptr).equals(CCSizeZero));
}

TEST(GeometryParsing, RectTexts) {
  struct Case {
    const char* text;
    CCRect want;
  };
  // A rectangle needs an outer pair of braces around two inner pairs joined by a comma. One bad
  // part zeroes the whole rectangle: in "{{,2},{3,4}}" the size is well formed, yet it is dropped
  // along with the origin.
  for (auto [text, want] : {
           Case{"{{1,2},{3,4}}", {1, 2, 3, 4}},
           {"{{-1.5, 2}, {30, 0.5}}", {-1.5f, 2, 30, 0.5f}},
           {"{{1,2},{3,4}} and more", {1, 2, 3, 4}},
           {"{{1,2},{3,4}", CCRectZero},
           {"{{1,2},{3,4,5}}", CCRectZero},
           {"{{1,2}{3,4}}", CCRectZero},
           {"{{{1,2}},{3,4}}", CCRectZero},
           {"{{1,2},{{3,4}}}", CCRectZero},
           {"{1,2}", CCRectZero},
           {"}}}{{1,2},{3,4", CCRectZero},
           {"{{,2},{3,4}}", CCRectZero},
           {"", CCRectZero},
       })
    EXPECT_TRUE(CCRectFromString(text).equals(want)) << text;
  EXPECT_TRUE(CCRectFromString(nullptr).equals(CCRectZero));
}

TEST(GeometryParsing, RandomBraceTextsNeverCrashAndNeedBraces) {
  // Seeded noise from the alphabet the grammar cares about; AddressSanitizer
  // watches every substring the parsers take.
  const char alphabet[] = "{},{},0123456789.-e ";
  // The fixed seed repeats the same texts on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> length(0, 40);
  // The distribution includes both ends, and sizeof counts the terminating NUL. For 20 characters
  // sizeof is 21, so the last valid index is 19.
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
  for (int round = 0; round < 20000; ++round) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    const CCPoint p = CCPointFromString(text.c_str());
    const CCRect r = CCRectFromString(text.c_str());
    // A result can be predicted without a second parser just when one kind of brace is absent. The
    // other texts are parsed purely to exercise the memory accesses.
    if (text.find('{') == std::string::npos || text.find('}') == std::string::npos) {
      EXPECT_TRUE(p.equals(CCPointZero)) << text;
      EXPECT_TRUE(r.equals(CCRectZero)) << text;
    }
  }
}
