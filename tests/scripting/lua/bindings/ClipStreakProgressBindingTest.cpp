// Clipping nodes, motion streaks and progress timers from Lua.

#include "cocos2dx/platform/host/RunLoop.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Checks from Lua how clipping nodes, motion streaks and progress timers store what they are
// given, which arguments they refuse, and what a progress bar draws. Most tests build objects as
// Lua globals, change them with run and read them back with eval, so later lines depend on earlier
// ones. Values such as rectangles and blend functions come back as copies, which the tests prove
// by changing the copy and reading the object again. The last test runs the documentation's own
// example and reads pixels from the drawn frame.
struct Case {
  const char* expression;
  const char* expected;
};

// Gives these tests their own suite name. They count on the Lua globals t, a texture, and file,
// the path of its image, being set before they start.
class ClipStreakProgressBinding : public TexturedBindingTest {};

TEST_F(ClipStreakProgressBinding, ClippingNodesKeepTheirStencilAndRegion) {
  run("stencil = CCNode:create() c = CCClippingNode:create(stencil) bare = CCClippingNode:create()");
  EXPECT_EQ(eval("tostring(c:getStencil() == stencil) .. ' ' .. tostring(bare:getStencil())"), "true nil");
  // A stencil is optional: nil clears it here and is accepted by create below.
  run("c:setStencil(nil)");
  EXPECT_EQ(eval("c:getStencil()"), "nil");
  EXPECT_EQ(eval("CCClippingNode:create(nil):getStencil()"), "nil");
  run("c:setAlphaThreshold(0.5) c:setInverted(true)");
  EXPECT_EQ(eval("c:getAlphaThreshold() .. ' ' .. tostring(c:isInverted())"), "0.5 true");
  // Nil passes for the stencil but a number does not.
  EXPECT_EQ(errorOf("CCClippingNode:create(1)"), positioned(argumentError("create", 2, "number", "CCNode")));

  // The region also sets the node's content size, here and again in setClippingRegion below.
  run("r = CCClippingRegionNode:create(CCRect(1, 2, 100, 50))");
  for (auto [expression, expected] :
       {Case{"r:getContentSize().width .. 'x' .. r:getContentSize().height", "100x50"},
        {"r:getClippingRegion().origin.y .. ' ' .. r:getClippingRegion().size.width", "2 100"},
        {"r:isClippingEnabled()", "true"},
        {"tolua.type(CCClippingRegionNode:create())", "CCClippingRegionNode"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  run("copy = r:getClippingRegion() copy.size.width = 7");
  EXPECT_EQ(eval("r:getClippingRegion().size.width"), "100");
  run("r:setClippingRegion(CCRect(0, 0, 20, 10)) r:setClippingEnabled(false)");
  EXPECT_EQ(eval("r:getContentSize().width .. ' ' .. tostring(r:isClippingEnabled())"), "20 false");
  // The rectangle is a value, so an explicit nil is refused, while leaving the argument out is a
  // form of its own.
  EXPECT_EQ(errorOf("CCClippingRegionNode:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
}

TEST_F(ClipStreakProgressBinding, StreakCreateFormsByTheSixthArgument) {
  // Self counts as the first argument, so the texture or path is the sixth.
  run("a = CCMotionStreak:create(1, 2, 8, ccc3(255, 0, 0), t)");
  EXPECT_EQ(eval("tolua.type(a) .. ' ' .. tostring(a:getTexture() == t)"), "CCMotionStreak true");
  // An explicit nil is accepted and makes a streak without a texture; leaving the argument out is
  // an error, as checked below.
  run("b = CCMotionStreak:create(1, 2, 8, ccc3(255, 0, 0), nil)");
  EXPECT_EQ(eval("tolua.type(b) .. ' ' .. tostring(b:getTexture())"), "CCMotionStreak nil");
  // The path must lead to the very texture t, not to a second one loaded from the same image.
  run("p = CCMotionStreak:create(1, 2, 8, ccc3(255, 0, 0), file)");
  EXPECT_EQ(eval("p:getTexture() == t"), "true");
  // A number takes the path form, as its string: no such image.
  EXPECT_EQ(errorOf("n = CCMotionStreak:create(1, 2, 8, ccc3(255, 0, 0), 12)"), "<no error>");
  EXPECT_EQ(errorOf("CCMotionStreak:create(1, 2, 8, ccc3(255, 0, 0))"),
            positioned(argumentError("create", 6, "[no object]", "string' or 'CCTexture2D")));
  EXPECT_EQ(errorOf("CCMotionStreak:create(1, 2, 8, nil, t)"), positioned(argumentError("create", 5, "nil", "value")));

  // The reset comes last on purpose: both flags must still read true after it.
  run("a:setFastMode(true) a:setStartingPositionInitialized(true) a:tintWithColor(ccc3(0, 255, 0)) a:reset()");
  EXPECT_EQ(eval("tostring(a:isFastMode()) .. ' ' .. tostring(a:isStartingPositionInitialized())"), "true true");
  EXPECT_EQ(eval("a:getColor().g"), "255");
  // Changing the returned blend function leaves the streak alone until it is handed back through
  // setBlendFunc.
  run("f = a:getBlendFunc() f.src = 0");
  EXPECT_EQ(eval("a:getBlendFunc().src == 0"), "false");
  run("a:setBlendFunc(f) a:setTexture(nil)");
  EXPECT_EQ(eval("a:getBlendFunc().src .. ' ' .. tostring(a:getTexture())"), "0 nil");
}

TEST_F(ClipStreakProgressBinding, ProgressTimerClampsAndStoresItsFlags) {
  run("s = CCSprite:createWithTexture(t) p = CCProgressTimer:create(s)");
  EXPECT_EQ(eval("tolua.type(p) .. ' ' .. tostring(p:getSprite() == s) .. ' ' .. p:getType()"),
            "CCProgressTimer true 0");
  // The entries share one timer and run in order. Percentages are clamped to 0 to 100, but types
  // are not checked: 1.9 is cut to 1, 7 is kept, and -1 becomes 2^32 - 1 = 4294967295 as an
  // unsigned number. That odd type is still set when visit runs, which must cope with it.
  // setReverseProgress(false) clears the flag that setReverseDirection(true) set.
  for (auto [code, expected] : {Case{"p:setPercentage(150) r = p:getPercentage()", "100"},
                                {"p:setPercentage(-5) r = p:getPercentage()", "0"},
                                {"p:setPercentage(42.5) r = p:getPercentage()", "42.5"},
                                {"p:setType(kCCProgressTimerTypeBar) r = p:getType()", "1"},
                                {"p:setType(1.9) r = p:getType()", "1"},
                                {"p:setType(7) r = p:getType()", "7"},
                                {"p:setType(-1) r = p:getType()", "4294967295"},
                                {"p:setPercentage(50) p:visit() r = p:getPercentage()", "50"},
                                {"p:setReverseDirection(true) r = p:isReverseDirection()", "true"},
                                {"p:setReverseProgress(false) r = p:isReverseDirection()", "false"},
                                {"p:setMidpoint(ccp(0, 1)) r = p:getMidpoint().y", "1"},
                                {"p:setBarChangeRate(ccp(1, 0)) r = p:getBarChangeRate().x", "1"}}) {
    // Each snippet leaves its result in the global r, since eval takes a single expression and
    // these need statements first.
    run(code);
    EXPECT_EQ(eval("r"), expected) << code;
  }
  run("m = p:getMidpoint() m.y = 0");
  EXPECT_EQ(eval("p:getMidpoint().y"), "1");
  run("other = CCSprite:createWithTexture(t) p:setSprite(other)");
  EXPECT_EQ(eval("p:getSprite() == other"), "true");
  // A timer needs its sprite, so nil is refused at creation and in setSprite, unlike a clipping
  // node's stencil.
  EXPECT_EQ(errorOf("CCProgressTimer:create(nil)"), positioned(argumentError("create", 2, "nil", "value")));
  EXPECT_EQ(errorOf("p:setSprite(nil)"), positioned(argumentError("setSprite", 2, "nil", "value")));
  EXPECT_EQ(errorOf("p:setMidpoint(nil)"), positioned(argumentError("setMidpoint", 2, "nil", "value")));
  EXPECT_EQ(errorOf("CCProgressTimer.getPercentage(nil)"), positioned("invalid 'self' in function 'getPercentage'"));
}

// The reference's progress-timer example: without its image it makes no
// timer and raises nothing, the log naming the file; with it, a bar of 32 × 8
// white pixels centred in the view shows its left quarter.
TEST_F(ClipStreakProgressBinding, TheReferencesProgressExampleChecksItsImage) {
  // The environment variable names the documentation file; the example is picked by the binding
  // file it belongs to and a call it contains.
  const std::string example =
      blockHolding(readText(fromEnvironment("VARNOWE_LUA_API_DOC")),
                   "scripting/lua/bindings/cocos2dx/progress/progress.pkg", "lua", "CCProgressTimer:create(image)");
  // Copies the example's bar into a global so the checks can reach it. The line is added right
  // after the percentage is set, so it runs only if the timer was made.
  const std::string kept = replaced(example, "bar:setPercentage(25)\n", "bar:setPercentage(25)\n  shown = bar\n");
  {
    // The inner block ends the capture before the drawing half starts.
    CapturedStdout out;
    EXPECT_EQ(errorOf(replaced(kept, "res/bar.png", folder_.path("missing.png"))), "<no error>");
    EXPECT_EQ(eval("shown"), "nil");
    EXPECT_NE(out.text().find("missing.png"), std::string::npos) << out.text();
  }
  run(replaced(kept, "res/bar.png", writeImage("bar.png", 32, 8)));
  // Centred on (16, 16), the 32 x 8 bar covers x 0 to 32 and y 12 to 20, so row 16 runs through
  // its middle.
  run("local scene = CCScene:create() shown:setPosition(16, 16) scene:addChild(shown) "
      "CCDirector:sharedDirector():runWithScene(scene)");
  RunLoop::main().runFrames(2);
  // A quarter of 32 is 8: columns 1 and 7 lie inside the shown part, and 9 is just past it. Column
  // 8, at the edge itself, is left out.
  for (const int x : {1, 7}) EXPECT_TRUE(HeadlessGL::near(gl_->pixel(x, 16), {255, 255, 255, 255}, 2)) << x;
  for (const int x : {9, 20, 30}) EXPECT_TRUE(HeadlessGL::near(gl_->pixel(x, 16), {0, 0, 0, 255}, 2)) << x;
}

}  // namespace
}  // namespace cocos2d::testing
