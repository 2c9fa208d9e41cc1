// Shape nodes and the draw node from Lua, drawn headless and read back.

#include <memory>
#include <string>

#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/node/CCNode.h"
#include "support/HeadlessGL.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Runs short Lua chunks against the circle, rectangle, point and polygon shapes and the draw node,
// and compares what comes back. Values and error messages are compared as text, through eval and
// errorOf. Drawing is checked by rendering a node held in a Lua global into the 32 x 32 headless
// view and reading single pixels. Each test keeps its objects in Lua globals, so later statements
// build on the state that earlier ones left.
struct Case {
  const char* expression;
  const char* expected;
};

class ShapeDrawBinding : public DirectorBindingTest {
 protected:
  // Unreferenced nodes are collected and the drawing primitives freed while the GL context still
  // exists; the base TearDown destroys it with gl_.
  void TearDown() override {
    run("collectgarbage('collect')");
    ccDrawFree();
    DirectorBindingTest::TearDown();
  }

  // Clears to transparent black and draws the node held by the global.
  void drawGlobal(const char* name) {
    lua_getglobal(L, name);
    // A global that is nil gives null here. After the pop the global still refers to the node, so
    // the pointer stays good for the draw.
    auto* node = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    // A failed ASSERT returns from this helper only; the calling test goes on to its pixel checks.
    ASSERT_NE(node, nullptr);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit();
  }
};

TEST_F(ShapeDrawBinding, CircleCreateFormsAndStoredValues) {
  // The first entry names Case to fix the list's element type, and the others are built from it. A
  // left-out or nil fill flag means false, and the string '4' passes as a number, as Lua converts
  // it.
  for (auto [expression, expected] : {Case{"CCCircleShape:create(10):isFill()", "false"},
                                      {"CCCircleShape:create(10, true):isFill()", "true"},
                                      {"CCCircleShape:create(10, nil):isFill()", "false"},
                                      {"CCCircleShape:create(10):getRadius()", "10"},
                                      {"tolua.type(CCCircleShape:create('4'))", "CCCircleShape"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  // Argument numbers count the class table as 1, so the fill flag is 3. Unlike nil, a number is
  // not taken for a boolean.
  EXPECT_EQ(errorOf("CCCircleShape:create(10, 1)"), positioned(argumentError("create", 3, "number", "boolean")));
  // The error expects CCNode, so the create reached here is the node's own, and it refuses the
  // table of another class.
  EXPECT_EQ(errorOf("CCShapeNode:create()"), positioned(argumentError("create", 1, "table", "CCNode")));

  run("c = CCCircleShape:create(5)");
  // Segments drop their fraction and stop at 0 from below, while the stipple pattern keeps its low
  // 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. The rows share one circle, but each sets
  // the property it reads.
  for (auto [code, expected] : {Case{"c:setSegments(-3) r = c:getSegments()", "0"},
                                {"c:setSegments(7.9) r = c:getSegments()", "7"},
                                {"c:setLineStipple(65536) r = c:getLineStipple()", "0"},
                                {"c:setLineStipple(70000) r = c:getLineStipple()", "4464"},
                                {"c:setLineStipple(-1) r = c:getLineStipple()", "65535"},
                                {"c:setLineStippleEnabled(true) r = c:isLineStippleEnabled()", "true"},
                                {"c:setLineWidth(0) r = c:getLineWidth()", "0"},
                                {"c:setRadius(-2) r = c:getRadius()", "-2"},
                                {"c:setAngle(1.5) r = c:getAngle()", "1.5"},
                                {"c:setDrawLineToCenter(true) r = c:isDrawLineToCenter()", "true"},
                                {"c:setFill(true) r = c:isFill()", "true"}}) {
    run(code);
    EXPECT_EQ(eval("r"), expected) << code;
  }
  // getLineColor hands out a copy, so changing col leaves the circle alone until setLineColor
  // stores it.
  run("col = c:getLineColor() col.g = 1");
  EXPECT_EQ(eval("c:getLineColor().g"), "0");
  run("c:setLineColor(col)");
  EXPECT_EQ(eval("c:getLineColor().g"), "1");
  EXPECT_EQ(errorOf("c:setLineColor(nil)"), positioned(argumentError("setLineColor", 2, "nil", "value")));
}

TEST_F(ShapeDrawBinding, RectPointAndPolygonShapes) {
  run("r = CCRectShape:create(CCSize(6, 4))");
  EXPECT_EQ(eval("r:getSize().width .. 'x' .. r:getSize().height .. ' ' .. tostring(r:isFill())"), "6x4 false");
  // The size is a copy too: writing to s must not resize the shape.
  run("s = r:getSize() s.width = 1");
  EXPECT_EQ(eval("r:getSize().width"), "6");
  run("r:setSize(CCSize(2, 3)) r:setFill(true)");
  EXPECT_EQ(eval("r:getSize().height .. ' ' .. tostring(r:isFill())"), "3 true");
  EXPECT_EQ(errorOf("CCRectShape:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  EXPECT_EQ(eval("tolua.type(CCPointShape:create())"), "CCPointShape");

  run("pts = CCPointArray:create(3) pts:add(ccp(2, 2)) pts:add(ccp(20, 2)) pts:add(ccp(2, 20)) "
      "poly = CCPolygonShape:create(pts) poly:setFill(true)");
  EXPECT_EQ(eval("tostring(poly:isFill()) .. ' ' .. tostring(poly:isClose())"), "true false");
  run("poly:setClose(true)");
  EXPECT_EQ(eval("poly:isClose()"), "true");
  EXPECT_EQ(errorOf("CCPolygonShape:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  // A nil self is reported by its own message, not as a wrong argument 1.
  EXPECT_EQ(errorOf("CCPolygonShape.isFill(nil)"), positioned("invalid 'self' in function 'isFill'"));
  // The polygon kept its own copy: the array changing later does not move it.
  run("poly:setLineColor(ccc4f(1, 1, 1, 1)) pts:replace(ccp(30, 30), 0)");
  // The original triangle holds (5, 5), as 5 + 5 is below the 22 of its long edge. Had the first
  // corner moved to (30, 30), the filled area would cover (28, 28) and leave (5, 5) empty, so the
  // two pixels tell both cases apart.
  drawGlobal("poly");
  EXPECT_NE(gl_->pixel(5, 5)[3], 0);
  EXPECT_EQ(gl_->pixel(28, 28)[3], 0);
}

TEST_F(ShapeDrawBinding, DrawNodeDrawsWhatTheScriptGave) {
  run("d = CCDrawNode:create() d:drawDot(ccp(8, 8), 4, ccc4f(1, 0, 0, 1))");
  drawGlobal("d");
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(8, 8), {255, 0, 0, 255}, 2));
  EXPECT_EQ(gl_->pixel(20, 20)[3], 0);

  // Shapes add up in a draw node until clear, so the empty pixel at (8, 8) shows that the earlier
  // dot is gone.
  run("d:clear() d:drawSegment(ccp(2, 24), ccp(28, 24), 2, ccc4f(0, 1, 0, 1))");
  drawGlobal("d");
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(16, 24), {0, 255, 0, 255}, 2));
  EXPECT_EQ(gl_->pixel(8, 8)[3], 0);

  // An array gives its points; the count never reaches past them.
  run("d:clear() square = CCPointArray:create(4) square:add(ccp(16, 0)) square:add(ccp(32, 0)) "
      "square:add(ccp(32, 16)) square:add(ccp(16, 16)) "
      "d:drawPolygon(square, 1000, ccc4f(0, 0, 1, 1), 0, ccc4f(0, 0, 0, 0))");
  // The count of 1000 is cut to the array's four points. (24, 8) is the middle of the square, and
  // (8, 24) lies well outside it.
  drawGlobal("d");
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(24, 8), {0, 0, 255, 255}, 2));
  EXPECT_EQ(gl_->pixel(8, 24)[3], 0);
  // Three of the four points: a triangle below the diagonal.
  run("d:clear() d:drawPolygon(square, 3, ccc4f(0, 0, 1, 1), 0, ccc4f(0, 0, 0, 0))");
  // The cut runs from (16, 0) to (32, 16), where y = x - 16. At x = 30 the edge is at 14, so y = 2
  // is inside; at x = 18 it is at 2, so y = 14 is outside.
  drawGlobal("d");
  EXPECT_NE(gl_->pixel(30, 2)[3], 0);
  EXPECT_EQ(gl_->pixel(18, 14)[3], 0);

  // One point is one vertex, which the draw node refuses; it reads no further.
  run("d:clear() d:drawPolygon(ccp(4, 4), 50, ccc4f(1, 1, 1, 1), 1, ccc4f(1, 1, 1, 1))");
  drawGlobal("d");
  EXPECT_EQ(gl_->pixel(4, 4)[3], 0);
  EXPECT_EQ(errorOf("d:drawPolygon(nil, 3, ccc4f(1, 1, 1, 1), 1, ccc4f(1, 1, 1, 1))"),
            positioned(argumentError("drawPolygon", 2, "nil", "value")));
  EXPECT_EQ(errorOf("d:drawPolygon(square, 3, nil, 1, ccc4f(1, 1, 1, 1))"),
            positioned(argumentError("drawPolygon", 4, "nil", "value")));
  EXPECT_EQ(errorOf("d:drawDot(ccp(1, 1), 2, nil)"), positioned(argumentError("drawDot", 4, "nil", "value")));
  // A missing argument is reported as [no object] with the expected type, while an explicit nil is
  // reported as nil against value.
  EXPECT_EQ(errorOf("d:drawSegment(ccp(1, 1), ccp(2, 2), 2)"),
            positioned(argumentError("drawSegment", 5, "[no object]", "ccColor4F")));

  // f is a copy, so the node keeps its blend function until setBlendFunc. The check compares with
  // 0 and does not depend on what the default factor is.
  run("f = d:getBlendFunc() f.dst = 0");
  EXPECT_EQ(eval("d:getBlendFunc().dst == 0"), "false");
  run("d:setBlendFunc(f)");
  EXPECT_EQ(eval("d:getBlendFunc().dst"), "0");
}

}  // namespace
}  // namespace cocos2d::testing
