// Value types from Lua: creation, fields, copies and views, collectors.

#include <cfloat>
#include <cmath>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using ValueTypes = BindingTest;

// Each row assigns its expression to the global v and joins the fields into one string inside Lua,
// so the expected text follows Lua's number formatting. A point can be made from a size and a size
// from a point, and a string that does not parse as a pair gives zeros.
TEST_F(ValueTypes, ConstructorsOfEveryForm) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  // The fields are floats and Lua prints 14 significant digits: 0.1 is stored as 0.100000001490116
  // and shows as 0.10000000149012, while -2 is exact and shows unchanged.
  const Case cases[] = {
      {"CCPoint(1, 2)", "1,2"},
      {"CCPoint()", "0,0"},
      {"CCPoint(CCSizeMake(3, 4))", "3,4"},
      {"CCPoint(ccp(5, 6))", "5,6"},
      {"CCPoint:new_local(7, 8)", "7,8"},
      {"ccp(0.1, -2)", "0.10000000149012,-2"},
      {"CCPointMake(1, 2)", "1,2"},
      {"CCPointFromString('{1.5,2}')", "1.5,2"},
      {"CCPointFromString('{a,b}')", "0,0"},
  };
  for (const auto& c : cases) {
    run(std::string("v = ") + c.expression);
    EXPECT_EQ(eval("v.x .. ',' .. v.y"), c.expected) << c.expression;
  }
  for (const auto& [expression, expected] : std::initializer_list<Case>{
           {"CCSize(3, 4)", "3,4"},
           {"CCSize()", "0,0"},
           {"CCSize(ccp(5, 6))", "5,6"},
           {"CCSize(CCSizeMake(7, 8))", "7,8"},
           {"CCSizeFromString('{2,3}')", "2,3"},
       }) {
    run(std::string("v = ") + expression);
    EXPECT_EQ(eval("v.width .. ',' .. v.height"), expected) << expression;
  }
  // The rectangle string needs its nested braces: '{1,2}' is a valid point string but gives an
  // all-zero rectangle.
  for (const auto& [expression, expected] : std::initializer_list<Case>{
           {"CCRect(1, 2, 3, 4)", "1,2,3,4"},
           {"CCRect()", "0,0,0,0"},
           {"CCRect(CCRectMake(5, 6, 7, 8))", "5,6,7,8"},
           {"CCRectFromString('{{1,2},{3,4}}')", "1,2,3,4"},
           {"CCRectFromString('{1,2}')", "0,0,0,0"},
           {"CCRectFromString('')", "0,0,0,0"},
       }) {
    run(std::string("v = ") + expression);
    EXPECT_EQ(eval("v.origin.x .. ',' .. v.origin.y .. ',' .. v.size.width .. ',' .. v.size.height"), expected)
        << expression;
  }
}

// ccColor4B has a delete, so the script frees what new made. Objects of the types without one
// belong to the Lua collector, whether they came from new or new_local.
TEST_F(ValueTypes, NewLivesUntilDeleteAndNewLocalIsCollected) {
  run("c = ccColor4B:new() c.a = 9");
  // The concatenation shows r, g and b starting at 0, followed by the 9 just written to a.
  EXPECT_EQ(eval("c.r .. c.g .. c.b .. c.a"), "0009");
  run("c:delete() c = nil");

  // The value types without delete: what new makes is collected as what
  // new_local makes (ASan reports a leak otherwise).
  run("p = CCPoint:new(1, 2) f = ccFontDefinition:new() f.m_fontName = 'serif' "
      "weak = setmetatable({p, CCSize:new(3, 4), CCRect:new(), f}, {__mode = 'v'})");
  EXPECT_EQ(eval("p.x .. ',' .. p.y .. ' ' .. weak[2].height .. ' ' .. tolua.type(weak[3]) .. ' ' .. f.m_fontName"),
            "1,2 4 CCRect serif");
  // p and f are the last strong references, so afterwards the weak table alone refers to the four
  // objects. next(weak) answers nil only once each of its entries has been cleared.
  run("p, f = nil, nil collectgarbage('collect') collectgarbage('collect')");
  EXPECT_EQ(eval("next(weak)"), "nil");

  // Collected copies are freed by their collectors (ASan reports a leak otherwise).
  run("for i = 1, 200 do local a, b, c = ccp(i, i), ccc4f(1, 1, 1, 1), ccFontDefinition() end");
  // A full collection runs the collectors of the loop's dead locals here, inside the test, and the
  // next line checks that the state still works.
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(eval("type(tolua.type(CCRect()))"), "string");
}

// Reading a struct field gives a view into its owner, so writes through it reach the owner.
// Assigning a field copies the value in, and a method's result is a separate object.
TEST_F(ValueTypes, ResultsAreCopiesFieldsAreViews) {
  run("r = CCRectMake(1, 2, 3, 4) o = r.origin o.x = 10");
  EXPECT_EQ(eval("r.origin.x"), "10");
  EXPECT_EQ(eval("tolua.type(o)"), "CCPoint");

  // The assignment replaces the 10 written through the view with q's 1; changing q to 99
  // afterwards must not reach r.
  run("q = ccp(1, 1) r.origin = q q.x = 99");
  EXPECT_EQ(eval("r.origin.x"), "1");

  run("f = ccFontDefinition() col = ccc3(1, 2, 3) f.m_fontFillColor = col col.r = 200");
  EXPECT_EQ(eval("f.m_fontFillColor.r"), "1");
  run("view = f.m_fontFillColor view.g = 77");
  EXPECT_EQ(eval("f.m_fontFillColor.g"), "77");

  // getPerp of (1, 2) makes a new point (-2, 1), so writing 50 into b leaves a.x at 1.
  run("a = ccp(1, 2) b = a:getPerp() b.x = 50");
  EXPECT_EQ(eval("a.x"), "1");
}

TEST_F(ValueTypes, FontDefinitionDefaultsAndFields) {
  run("f = ccFontDefinition()");
  EXPECT_EQ(eval("f.m_fontName"), "");
  // Two numbers joined without a separator: horizontal alignment 1, then vertical alignment 0.
  EXPECT_EQ(eval("f.m_alignment .. f.m_vertAlignment"), "10");
  EXPECT_EQ(eval("f.m_dimensions.width .. f.m_dimensions.height"), "00");
  EXPECT_EQ(eval("f.m_fontFillColor.r .. f.m_fontFillColor.g .. f.m_fontFillColor.b"), "255255255");
  // A number is accepted where the field wants a string and is kept as its text, while nil below
  // empties the field instead of raising an error.
  run("f.m_fontName = 'Arial' f.m_fontName = 12");
  EXPECT_EQ(eval("f.m_fontName"), "12");
  run("f.m_fontName = nil");
  EXPECT_EQ(eval("f.m_fontName"), "");
  EXPECT_EQ(eval("tolua.type(f.m_shadow) .. ' ' .. tolua.type(f.m_stroke)"), "ccFontShadow ccFontStroke");
  run("g = ccFontDefinition() g.m_shadow = f.m_shadow g.m_dimensions = CCSizeMake(4, 5)");
  EXPECT_EQ(eval("g.m_dimensions.height"), "5");
  // Without delete, a script cannot free a definition that the collector will free as well.
  EXPECT_EQ(eval("ccFontDefinition.delete"), "nil");
}

TEST_F(ValueTypes, ColourConversionsAndComparisons) {
  // Conversion to bytes truncates instead of rounding: 0.5 * 255 = 127.5 becomes 127.
  run("c = ccc4BFromccc4F(ccc4f(1, 0.5, 0, 1))");
  EXPECT_EQ(eval("c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a"), "255,127,0,255");
  // 0.999 * 255 = 254.7 becomes 254, and 1.5 * 255 = 382.5 becomes 382, whose low byte is 382 -
  // 256 = 126.
  run("c = ccc4BFromccc4F(ccc4f(0.999, 1.5, -0.1, 1))");
  // -25.5 truncates to -25, whose low byte is 231: no clamping.
  EXPECT_EQ(eval("c.r .. ',' .. c.g .. ',' .. c.b"), "254,126,231");
  run("f = ccc4FFromccc3B(ccc3(255, 0, 51))");
  // 51 / 255 is 0.2 in float. Lua holds that float widened to double, so the expected value must
  // be 0.2f; the double 0.2 differs too much for this comparison.
  EXPECT_DOUBLE_EQ(number("f.b"), 0.2f);
  EXPECT_EQ(eval("f.r .. ',' .. f.a"), "1,1");
  run("f = ccc4FFromccc4B(ccc4(255, 0, 51, 0))");
  EXPECT_DOUBLE_EQ(number("f.b"), 0.2f);
  EXPECT_EQ(eval("ccc3BEqual(ccc3(1, 2, 3), ccc3(1, 2, 3))"), "true");
  EXPECT_EQ(eval("ccc3BEqual(ccc3(1, 2, 3), ccc3(1, 2, 4))"), "false");
  EXPECT_EQ(eval("ccc4FEqual(ccc4f(1, 2, 3, 4), ccc4f(1, 2, 3, 4))"), "true");
  EXPECT_EQ(eval("ccc4FEqual(ccc4f(1, 2, 3, 4), ccc4f(1, 2, 3, 4.5))"), "false");
}

TEST_F(ValueTypes, ConstantTwinIsRefusedWherePlainTypeIsExpected) {
  // Static, because the Lua global holds only the address and the state outlives this function's
  // locals.
  static ccColor3B colour{1, 2, 3};
  tolua_pushusertype(L, &colour, "const ccColor3B");
  lua_setglobal(L, "constColour");
  // The colours are equal in value, so the error comes from the type name alone. Reading a field
  // of the const object still works, as the last check shows.
  EXPECT_EQ(errorOf("ccc3BEqual(constColour, ccc3(1, 2, 3))"),
            positioned(argumentError("ccc3BEqual", 1, "const ccColor3B", "ccColor3B")));
  EXPECT_EQ(eval("constColour.g"), "2");
}

TEST_F(ValueTypes, PointMethods) {
  struct Case {
    const char* expression;
    double expected;
  };
  // A float pi, since the angles are computed in float; the tolerance of 1e-6 below absorbs the
  // remaining rounding.
  const float pi = 3.14159265358979323846f;
  for (const auto& [expression, expected] : std::initializer_list<Case>{
           {"ccp(3, 4):getLength()", 5},
           {"ccp(3, 4):getLengthSq()", 25},
           {"ccp(1, 1):getDistanceSq(ccp(4, 5))", 25},
           {"ccp(1, 1):getDistance(ccp(4, 5))", 5},
           {"ccp(0, 1):getAngle()", static_cast<double>(pi / 2)},
           {"ccp(0, 1):getAngle(ccp(1, 0))", static_cast<double>(-pi / 2)},
           {"ccp(1, 2):dot(ccp(3, 4))", 11},
           {"ccp(1, 2):cross(ccp(3, 4))", -2},
           {"ccp(1, 2):getPerp().x", -2},
           {"ccp(1, 2):getRPerp().y", -1},
           {"ccp(2, 2):project(ccp(0, 3)).y", 2},
           {"ccp(1, 2):rotate(ccp(3, 4)).x", -5},
           {"ccp(1, 2):unrotate(ccp(3, 4)).y", 2},
           {"ccp(0, 0):normalize().x", 1},
           {"ccp(3, 4):normalize().x", static_cast<double>(0.6f)},
           {"ccp(0, 0):lerp(ccp(10, 20), 0.25).y", 5},
           {"ccp(2, 0):rotateByAngle(ccp(1, 0), math.pi).x", static_cast<double>(0.0f)},
           {"ccp(9, 9):forAngle(0).x", 1},
       }) {
    // Some rows worked out: rotate multiplies as complex numbers, so x = 1 * 3 - 2 * 4 = -5;
    // project gives (2 * 0 + 2 * 3) / 9 * 3 = 2 for y; (2, 0) turned by pi about (1, 0) lands on
    // (0, 0). A zero vector normalizes to (1, 0), and forAngle ignores the point it is called on.
    EXPECT_NEAR(number(expression), expected, 1e-6) << expression;
  }
  // The two distances bracket the tolerance of equals: 1e-7 still counts as equal and 2e-7 does
  // not. FLT_EPSILON, about 1.19e-7, lies between them.
  EXPECT_EQ(eval("ccp(0, 0):equals(ccp(1e-7, 0))"), "true");
  EXPECT_EQ(eval("ccp(0, 0):equals(ccp(2e-7, 0))"), "false");
  EXPECT_EQ(eval("ccp(1, 1):fuzzyEquals(ccp(1.5, 0.5), 0.5)"), "true");
  // Projecting onto the zero vector divides by a squared length of 0; the result is a non-finite
  // number, not a Lua error.
  EXPECT_TRUE(std::isinf(number("ccp(1, 1):project(ccp(0, 0)).x")) ||
              std::isnan(number("ccp(1, 1):project(ccp(0, 0)).x")));
  run("p = ccp(0, 0) p:setPoint(7, 8)");
  EXPECT_EQ(eval("p.x .. ',' .. p.y"), "7,8");
}

TEST_F(ValueTypes, SizeAndRectMethods) {
  run("s = CCSizeMake(1, 2) s:setSize(3, 4)");
  EXPECT_EQ(eval("s.width .. ',' .. s.height"), "3,4");
  EXPECT_EQ(eval("s:equals(CCSizeMake(3, 4))"), "true");
  run("r = CCRect() r:setRect(0, 0, 10, 10)");
  // Minimum, middle and maximum of x, then of y, joined without separators: 0, 5, 10, 0, 5, 10.
  EXPECT_EQ(eval("r:getMinX() .. r:getMidX() .. r:getMaxX() .. r:getMinY() .. r:getMidY() .. r:getMaxY()"), "05100510");
  // Edges belong to the rectangle: a point on the corner is inside, and two rectangles that only
  // share the edge x = 10 intersect.
  EXPECT_EQ(eval("r:containsPoint(ccp(10, 10))"), "true");
  EXPECT_EQ(eval("r:containsPoint(ccp(10.001, 5))"), "false");
  EXPECT_EQ(eval("r:intersectsRect(CCRectMake(10, 0, 5, 5))"), "true");
  EXPECT_EQ(eval("r:intersectsRect(CCRectMake(10.5, 0, 5, 5))"), "false");
  EXPECT_EQ(eval("r:equals(CCRectMake(0, 0, 10, 10))"), "true");
  // A negative width is not normalized, so the maximum is 0 + -4 and lies left of the origin.
  EXPECT_EQ(eval("CCRectMake(0, 0, -4, 2):getMaxX()"), "-4");
}

}  // namespace
}  // namespace cocos2d::testing
