// The point-math globals against the engine's C++ functions.

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "cocos2dx/base/CCPointExtension.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using PointMath = BindingTest;

// Nine significant digits are enough to bring any float back unchanged, so the number Lua parses
// from this text narrows to the very float the C++ side was given. With fewer digits the two sides
// would start from different inputs and the exact comparisons below would fail.
std::string lua(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// Gives an expression, not a value: callers paste it into a larger call and may add ".x" or ".y"
// to the result.
std::string lua(const CCPoint& p) { return "ccp(" + lua(p.x) + ", " + lua(p.y) + ")"; }

// Compares exactly: both sides compute in single precision from the same floats.
void expectSame(double got, float want, const std::string& what) {
  // NaN is unequal to itself, so two matching NaN results would fail EXPECT_EQ and need a branch
  // of their own. Widening the float to double loses nothing, which keeps the other branch exact.
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got)) << what;
  else
    EXPECT_EQ(got, static_cast<double>(want)) << what;
}

TEST_F(PointMath, GlobalsMatchTheEngineFunctions) {
  // The fixed seed repeats the same inputs on every run with a given standard library, so a
  // failing round can be reproduced.
  std::mt19937 random(20261213);
  std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
  // C++ leaves open which of the two draws is made first. That is harmless here, as both sides get
  // the finished point.
  auto point = [&] { return CCPoint(coordinate(random), coordinate(random)); };

  using PointOfTwo = std::function<CCPoint(const CCPoint&, const CCPoint&)>;
  using NumberOfTwo = std::function<float(const CCPoint&, const CCPoint&)>;
  // Each row pairs a Lua global with the C++ function it must match, and std::function gives a
  // table's rows one type so that one loop can call them. A function of the same shape is covered
  // by adding a row.
  const std::vector<std::pair<const char*, PointOfTwo>> pointsOfTwo = {
      {"ccpAdd", ccpAdd},       {"ccpSub", ccpSub},           {"ccpMidpoint", ccpMidpoint}, {"ccpProject", ccpProject},
      {"ccpRotate", ccpRotate}, {"ccpUnrotate", ccpUnrotate}, {"ccpCompMult", ccpCompMult},
  };
  const std::vector<std::pair<const char*, NumberOfTwo>> numbersOfTwo = {
      {"ccpDot", ccpDot},
      {"ccpCross", ccpCross},
      {"ccpDistanceSQ", ccpDistanceSQ},
      {"ccpDistance", ccpDistance},
      {"ccpAngleSigned", ccpAngleSigned},
      {"ccpAngle", ccpAngle},
  };
  const std::vector<std::pair<const char*, std::function<CCPoint(const CCPoint&)>>> pointsOfOne = {
      {"ccpNeg", ccpNeg}, {"ccpPerp", ccpPerp}, {"ccpRPerp", ccpRPerp}, {"ccpNormalize", ccpNormalize}};
  const std::vector<std::pair<const char*, std::function<float(const CCPoint&)>>> numbersOfOne = {
      {"ccpLengthSQ", ccpLengthSQ}, {"ccpLength", ccpLength}, {"ccpToAngle", ccpToAngle}};

  for (int round = 0; round < 20; ++round) {
    const CCPoint a = point(), b = point(), c = point(), d = point();
    // Scaled to about -1 to 1, since s serves as a factor, a lerp ratio and an angle in radians.
    const float s = coordinate(random) / 100.0f;
    for (const auto& [name, f] : pointsOfTwo) {
      // For a = (1, 2) and b = (3, 4) the first row gives "ccpAdd(ccp(1, 2), ccp(3, 4))". The text
      // is both the code to evaluate and the label of a failure, so a failing call can be pasted
      // into a script as it stands.
      const std::string call = std::string(name) + "(" + lua(a) + ", " + lua(b) + ")";
      const CCPoint want = f(a, b);
      expectSame(number(call + ".x"), want.x, call);
      expectSame(number(call + ".y"), want.y, call);
    }
    for (const auto& [name, f] : numbersOfTwo) {
      const std::string call = std::string(name) + "(" + lua(a) + ", " + lua(b) + ")";
      expectSame(number(call), f(a, b), call);
    }
    for (const auto& [name, f] : pointsOfOne) {
      const std::string call = std::string(name) + "(" + lua(a) + ")";
      expectSame(number(call + ".x"), f(a).x, call);
      expectSame(number(call + ".y"), f(a).y, call);
    }
    for (const auto& [name, f] : numbersOfOne) {
      const std::string call = std::string(name) + "(" + lua(a) + ")";
      expectSame(number(call), f(a), call);
    }
    const std::string ab = lua(a) + ", " + lua(b);
    const std::string abcd = ab + ", " + lua(c) + ", " + lua(d);
    // The remaining functions take mixed arguments that fit none of the tables, so each is written
    // out, with one coordinate compared where the result is a point.
    expectSame(number("ccpMult(" + lua(a) + ", " + lua(s) + ").x"), ccpMult(a, s).x, "ccpMult");
    expectSame(number("ccpForAngle(" + lua(s) + ").y"), ccpForAngle(s).y, "ccpForAngle");
    // a.x and a.y are drawn independently, so the bounds also arrive with the larger one first.
    expectSame(number("clampf(" + lua(s) + ", " + lua(a.x) + ", " + lua(a.y) + ")"), clampf(s, a.x, a.y), "clampf");
    expectSame(number("ccpClamp(" + lua(c) + ", " + ab + ").y"), ccpClamp(c, a, b).y, "ccpClamp");
    expectSame(number("ccpLerp(" + ab + ", " + lua(s) + ").x"), ccpLerp(a, b, s).x, "ccpLerp");
    expectSame(number("ccpRotateByAngle(" + ab + ", " + lua(s) + ").y"), ccpRotateByAngle(a, b, s).y,
               "ccpRotateByAngle");
    // Booleans are compared as the text Lua prints. The tolerance s * 100 can be negative, and
    // both sides must agree on that too.
    EXPECT_EQ(eval("ccpFuzzyEqual(" + ab + ", " + lua(s * 100) + ")"), ccpFuzzyEqual(a, b, s * 100) ? "true" : "false");
    EXPECT_EQ(eval("ccpSegmentIntersect(" + abcd + ")"), ccpSegmentIntersect(a, b, c, d) ? "true" : "false");
    expectSame(number("ccpIntersectPoint(" + abcd + ").x"), ccpIntersectPoint(a, b, c, d).x, "ccpIntersectPoint");
  }
}

TEST_F(PointMath, LineIntersectReturnsTheFlagAndBothParameters) {
  // Joins all returned values into one string. tostring is needed because table.concat rejects
  // booleans, and select('#', ...) counts the values even when one is nil.
  run("function joined(...) local t = {...} for i = 1, select('#', ...) do t[i] = tostring(t[i]) end "
      "return table.concat(t, ',') end");
  // The diagonals of a 2 by 2 square cross at (1, 1), halfway along each, so both parameters are
  // 0.5.
  EXPECT_EQ(eval("joined(ccpLineIntersect(ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0), 0, 0))"), "true,0.5,0.5");
  // The first line has no length, so there is no answer to compute: the flag is false and the 7
  // and 9 passed in come back unchanged.
  EXPECT_EQ(eval("joined(ccpLineIntersect(ccp(1, 1), ccp(1, 1), ccp(0, 2), ccp(2, 0), 7, 9))"), "false,7,9");
  // The outer parentheses keep only the first returned value, the flag. These lines are parallel,
  // at y = 0 and y = 1.
  EXPECT_EQ(eval("(ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1), 0, 0))"), "false");
  // Both pairs lie on the x axis. Lines that coincide count as intersecting, although the
  // stretches 0 to 1 and 2 to 3 do not touch.
  EXPECT_EQ(eval("(ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(2, 0), ccp(3, 0), 0, 0))"), "true");
  run("p = ccpIntersectPoint(ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0))");
  EXPECT_EQ(eval("p.x .. ',' .. p.y"), "1,1");
  EXPECT_EQ(errorOf("ccpLineIntersect(ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0))"),
            positioned(argumentError("ccpLineIntersect", 5, "[no object]", "number")));
}

TEST_F(PointMath, DegenerateInputsGiveTheDocumentedValues) {
  // Both segments have slope 1, so they are parallel and never meet.
  EXPECT_EQ(eval("ccpSegmentIntersect(ccp(0, 0), ccp(1, 1), ccp(2, 0), ccp(3, 1))"), "false");
  EXPECT_EQ(eval("ccpSegmentIntersect(ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0))"), "true");
  // The bounds are given in reverse, 10 before 0, and still act as the range 0 to 10.
  EXPECT_EQ(eval("clampf(5, 10, 0) .. ',' .. clampf(-1, 10, 0) .. ',' .. clampf(11, 10, 0)"), "5,0,10");
  EXPECT_EQ(eval("ccpAngle(ccp(1, 0), ccp(1, 0))"), "0");
  // The binding returns a float widened to double, so the expected value must be rounded to float
  // first. A plain double of pi / 2 differs by far more than EXPECT_DOUBLE_EQ tolerates.
  EXPECT_DOUBLE_EQ(number("ccpAngle(ccp(1, 0), ccp(0, 1))"), static_cast<double>(static_cast<float>(M_PI / 2)));
  EXPECT_DOUBLE_EQ(number("ccpAngleSigned(ccp(1, 0), ccp(0, -1))"), static_cast<double>(static_cast<float>(-M_PI / 2)));
  EXPECT_EQ(eval("ccpNormalize(ccp(0, 0)).x"), "1");
  // Zero and negative zero compare equal, so dividing by the result is what shows the sign: 1 / -0
  // is -inf.
  EXPECT_EQ(eval("1 / ccpNeg(ccp(0, 0)).x"), "-inf");
  // Both coordinates differ by exactly 0.5, so the tolerance itself still counts as equal.
  EXPECT_EQ(eval("ccpFuzzyEqual(ccp(1, 1), ccp(1.5, 0.5), 0.5)"), "true");
  EXPECT_EQ(eval("ccpFromSize(CCSizeMake(3, 4)).y"), "4");
  EXPECT_EQ(errorOf("ccpFromSize(ccp(3, 4))"), positioned(argumentError("ccpFromSize", 1, "CCPoint", "CCSize")));
}

}  // namespace
}  // namespace cocos2d::testing
