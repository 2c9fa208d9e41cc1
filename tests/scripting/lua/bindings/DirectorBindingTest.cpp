// The director, scheduler and configuration from Lua, over a headless view.

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "support/HeadlessGL.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Runs the director, scheduler and configuration bindings against a real director on a 48 by 32
// headless view. SetUp creates the view and director before the Lua engine and stores the director
// in a script global; TearDown ends them in the opposite order. Tests change state through Lua,
// then advance RunLoop by whole frames, because scene switches and scheduled calls take effect
// only as frames run. The director's frame interval is set to 1/60 s, on which the expected times
// and call counts rest.
class DirectorBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(48, 32, HeadlessGL::kWithDirector);
    // A failed ASSERT returns from SetUp here, before the director of a broken session is used.
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    director_ = gl_->director();
    director_->setAnimationInterval(1.0 / 60);
    run("director = CCDirector:sharedDirector()");
  }

  // The session ends the director while the test's Lua engine is installed.
  void TearDown() override {
    // Undoes a pause that a test may have left, so the session ends with a running director.
    director_->resume();
    gl_.reset();
    BindingTest::TearDown();
  }

  std::unique_ptr<HeadlessGL> gl_;
  // Borrowed from gl_, and therefore valid only until gl_ is reset.
  CCDirector* director_ = nullptr;
};

TEST_F(DirectorBinding, SharedDirectorIsOneObjectReachedOnlyThroughItsClassTable) {
  EXPECT_EQ(eval("CCDirector:sharedDirector() == director"), "true");
  EXPECT_EQ(eval("tolua.type(director)"), "CCDirector");
  // A dot call passes no class table, so slot 1 is empty and the type check refuses it.
  EXPECT_EQ(errorOf("CCDirector.sharedDirector()"),
            positioned(argumentError("sharedDirector", 1, "[no object]", "CCDirector")));
  EXPECT_EQ(eval("tolua.type(director:getScheduler())"), "CCScheduler");
  EXPECT_EQ(eval("tolua.type(director:getActionManager())"), "CCActionManager");
  EXPECT_EQ(eval("tolua.type(director:getTouchDispatcher())"), "CCTouchDispatcher");
  EXPECT_EQ(eval("tolua.type(director:getKeypadDispatcher())"), "CCKeypadDispatcher");
  // Plain userdata, owned by the engine: collecting them frees nothing.
  EXPECT_EQ(eval("tolua.type(director:getOpenGLView())"), "CCEGLView");
  EXPECT_EQ(eval("tolua.type(director:getAccelerometer())"), "CCAccelerometer");
  run("director:getOpenGLView() director:getAccelerometer() collectgarbage('collect')");
  // After the collection the director must still hold the session's view.
  EXPECT_EQ(director_->getOpenGLView(), gl_->glView());
}

TEST_F(DirectorBinding, SceneStackSwitchesOnTheNextFrame) {
  // Scenes not yet on the stack live past a frame only while Lua retains them.
  run("first = CCScene:create() second = CCScene:create() third = CCScene:create() "
      "first:retain() second:retain() third:retain()");
  EXPECT_EQ(eval("director:getRunningScene()"), "nil");
  // Only records the next scene. The running scene changes when the next frame starts, so each
  // step below runs one frame before it checks.
  run("director:runWithScene(first)");
  EXPECT_EQ(eval("director:getRunningScene()"), "nil") << "only the next scene is set";
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == first"), "true");
  run("director:pushScene(second)");
  EXPECT_EQ(eval("director:getRunningScene() == first"), "true");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == second"), "true");
  // Swaps the top of the stack, second, for third and leaves first below, which is why the pop
  // that follows returns to first.
  run("director:replaceScene(third)");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == third"), "true");
  run("director:popScene()");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == first"), "true");
  // Two pushes before one frame leave three levels: first, second, third.
  run("director:pushScene(second) director:pushScene(third)");
  RunLoop::main().runFrames(1);
  // The level truncates to 2, so only third is removed and second runs again.
  run("director:popToSceneStackLevel(2.7)");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == second"), "true") << "2.7 pops to level 2";
  run("director:popToRootScene()");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == first"), "true");
  // Balances the three retains made at the start.
  run("first:release() second:release() third:release()");
}

TEST_F(DirectorBinding, PauseSetsAQuarterSecondUntilResumeRestoresTheExactInterval) {
  // Differs from the 1/60 of SetUp, so resume has to bring back the script's own value and not a
  // default.
  run("director:setAnimationInterval(1 / 30)");
  EXPECT_EQ(eval("director:getAnimationInterval() == 1 / 30"), "true");
  run("director:pause()");
  EXPECT_EQ(eval("director:isPaused()"), "true");
  EXPECT_EQ(eval("director:getAnimationInterval()"), "0.25");
  // A second pause must not save 0.25 as the interval to restore; the exact comparison after
  // resume would catch that.
  run("director:pause()");
  EXPECT_EQ(eval("director:getAnimationInterval()"), "0.25");
  run("director:resume()");
  EXPECT_EQ(eval("director:isPaused()"), "false");
  EXPECT_EQ(eval("director:getAnimationInterval() == 1 / 30"), "true");
}

TEST_F(DirectorBinding, SizesProjectionAndConversions) {
  EXPECT_EQ(eval("director:getWinSize().width .. 'x' .. director:getWinSize().height"), "48x32");
  // The factor changes only the size in pixels: 48 by 32 points become 96 by 64.
  run("director:setContentScaleFactor(2)");
  EXPECT_EQ(eval("director:getContentScaleFactor()"), "2");
  EXPECT_EQ(eval("director:getWinSizeInPixels().width .. 'x' .. director:getWinSizeInPixels().height"), "96x64");
  run("director:setContentScaleFactor(1)");
  EXPECT_EQ(eval("director:getVisibleSize().width"), "48");
  EXPECT_EQ(eval("director:getVisibleOrigin().x"), "0");
  run("director:setProjection(1.9)");
  EXPECT_EQ(eval("director:getProjection()"), "1");
  // -0.5 truncates to 0, the 2D projection, which the point conversions below rely on.
  run("director:setProjection(-0.5)");
  EXPECT_EQ(eval("director:getProjection()"), "0");
  // The 2D projection: view y runs down from the top edge.
  run("gl = director:convertToGL(ccp(10, 2)) ui = director:convertToUI(ccp(10, 30))");
  EXPECT_NEAR(number("gl.x"), 10, 1e-4);
  // The view is 32 high, so y = 2 from the top is 32 - 2 = 30 from the bottom, and y = 30 turns
  // back into 2.
  EXPECT_NEAR(number("gl.y"), 30, 1e-4);
  EXPECT_NEAR(number("ui.y"), 2, 1e-4);
  run("director:setDisplayStats(true)");
  EXPECT_EQ(eval("director:isDisplayStats()"), "true");
  run("director:setNextDeltaTimeZero(true)");
  EXPECT_EQ(eval("director:isNextDeltaTimeZero()"), "true");
  RunLoop::main().runFrames(2);
  EXPECT_EQ(eval("director:getTotalFrames() >= 2"), "true");
  EXPECT_EQ(eval("type(director:getDeltaTime())"), "number");
}

// The projection and model-view matrices, one after the other.
std::array<float, 32> projectionMatrices() {
  // Returned by value, so a result is a snapshot that later matrix changes do not touch, and two
  // snapshots compare with ==.
  std::array<float, 32> both{};
  ccMat4 matrix;
  ccMatrixStackGet(CC_GL_PROJECTION, &matrix);
  std::copy(matrix.mat, matrix.mat + 16, both.begin());
  ccMatrixStackGet(CC_GL_MODELVIEW, &matrix);
  std::copy(matrix.mat, matrix.mat + 16, both.begin() + 16);
  return both;
}

// A projection other than 2D and 3D is stored as its integer and read back;
// it leaves both matrices as they were, also when the frame or the GL
// defaults apply it again.
TEST_F(DirectorBinding, AnyProjectionNumberIsStoredAndOnlyTwoLoadMatrices) {
  run("director:setProjection(kCCDirectorProjection2D)");
  // Records what each of the two real projections loads, so the table below needs no matrix
  // numbers of its own.
  const std::array<float, 32> flat = projectionMatrices();
  run("director:setProjection(kCCDirectorProjection3D)");
  const std::array<float, 32> perspective = projectionMatrices();
  // If both projections loaded the same matrices, the table could not tell which one was applied.
  ASSERT_NE(flat, perspective);

  struct Case {
    const char* given;
    const char* stored;
    const std::array<float, 32>* loads;  // null: the matrices stay
  };
  // The order matters: 7 follows the flat projection, while -3, custom and 5.9 follow the
  // perspective one, so leaving the matrices alone is tested from both starting states. The value
  // -0.9 truncates to 0 and loads the flat matrices again.
  for (auto [given, stored, loads] : {Case{"0", "0", &flat},
                                      {"7", "7", nullptr},
                                      {"1", "1", &perspective},
                                      {"-3", "-3", nullptr},
                                      {"kCCDirectorProjectionCustom", "2", nullptr},
                                      {"5.9", "5", nullptr},
                                      {"-0.9", "0", &flat}}) {
    // Taken anew for each entry, since the expected matrices may be those the entry before it
    // left.
    const std::array<float, 32> before = projectionMatrices();
    EXPECT_EQ(errorOf(std::string("director:setProjection(") + given + ")"), "<no error>") << given;
    EXPECT_EQ(eval("director:getProjection()"), stored) << given;
    EXPECT_EQ(projectionMatrices(), loads != nullptr ? *loads : before) << given;
    // Applies the stored projection again through the GL defaults and through a frame; a number
    // without matrices must stay without effect there too.
    run("director:setGLDefaultValues()");
    RunLoop::main().runFrames(1);
    EXPECT_EQ(projectionMatrices(), loads != nullptr ? *loads : before) << given;
  }
}

TEST_F(DirectorBinding, ErrorTextsNameTheLuaFunctionAndEndKeepsItsEngineNameForSelf) {
  struct Case {
    const char* code;
    std::string expected;
  };
  // For convertToGL an explicit nil is reported against "value", but a missing argument against
  // CCPoint. A nil self in endToLua is reported under "end", while its surplus argument is
  // reported under endToLua.
  const Case cases[] = {
      {"director:getWinSize(1)", argumentError("getWinSize", 2, "number", "[no object]")},
      {"director:convertToGL(nil)", argumentError("convertToGL", 2, "nil", "value")},
      {"director:convertToGL()", argumentError("convertToGL", 2, "[no object]", "CCPoint")},
      {"director:setProjection('x')", argumentError("setProjection", 2, "string", "number")},
      {"director:endToLua(1)", argumentError("endToLua", 2, "number", "[no object]")},
      {"CCDirector.endToLua(nil)", "invalid 'self' in function 'end'"},
      {"CCDirector.getWinSize(nil)", "invalid 'self' in function 'getWinSize'"},
      {"director.pause(5)", argumentError("pause", 1, "number", "CCDirector")},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.code), positioned(c.expected)) << c.code;
}

TEST_F(DirectorBinding, ScriptSchedulerCallsAfterTheFirstAdvanceUnderTheTimeScale) {
  // The third argument says whether the entry starts paused, so the second function must never set
  // pausedCalls.
  run("scheduler = director:getScheduler() calls = 0 last = 0 "
      "first = scheduler:scheduleScriptFunc(function(dt) calls = calls + 1 last = dt end, 0, false) "
      "second = scheduler:scheduleScriptFunc(function() pausedCalls = true end, 0, true)");
  // Entry numbers are handed out one after the other.
  EXPECT_EQ(eval("second - first"), "1");
  RunLoop::main().runFrames(5);
  EXPECT_EQ(eval("calls"), "4") << "the first advance only starts the clock";
  EXPECT_EQ(eval("pausedCalls"), "nil");
  // The function receives the time of one frame, as each frame here is one call.
  EXPECT_NEAR(number("last"), 1.0 / 60, 1e-6);
  // first + 0.9 truncates to first and already removes the entry. Removing it again, or removing a
  // number that is not in use, does nothing.
  run("scheduler:unscheduleScriptEntry(first + 0.9) scheduler:unscheduleScriptEntry(first) "
      "scheduler:unscheduleScriptEntry(123456)");
  RunLoop::main().runFrames(3);
  EXPECT_EQ(eval("calls"), "4");

  // At time scale 2 each frame adds 2/60 s, so 0.5 s takes 15 frames, or 16 when the float sum
  // falls just short.
  run("scheduler:setTimeScale(2) slow = 0 "
      "third = scheduler:scheduleScriptFunc(function() slow = slow + 1 end, 0.5, false)");
  EXPECT_EQ(eval("scheduler:getTimeScale()"), "2");
  // 15 or 16 frames of 1/60 s per call, as the float sum of 2/60 s steps falls.
  RunLoop::main().runFrames(1 + 4 * 16);
  // Of the 65 frames the first starts the clock. Four calls need at most 64 more and a fifth at
  // least 75, so the count is 4 whichever way the sums round.
  EXPECT_EQ(eval("slow"), "4") << "0.5 s at time scale 2: about every quarter second";
  run("scheduler:setTimeScale(1) scheduler:unscheduleScriptEntry(third)");

  // Three ways to fail: nil is reported against "value", a number against "[not function]", and a
  // missing pause flag as argument 4.
  EXPECT_EQ(errorOf("scheduler:scheduleScriptFunc(nil, 0, false)"),
            positioned(argumentError("scheduleScriptFunc", 2, "nil", "value")));
  EXPECT_EQ(errorOf("scheduler:scheduleScriptFunc(5, 0, false)"),
            positioned(argumentError("scheduleScriptFunc", 2, "number", "[not function]")));
  EXPECT_EQ(errorOf("scheduler:scheduleScriptFunc(function() end, 0)"),
            positioned(argumentError("scheduleScriptFunc", 4, "[no object]", "boolean")));
  // A nil target counts as not paused, and the calls after it accept nil without an error.
  EXPECT_EQ(eval("scheduler:isTargetPaused(nil)"), "false");
  run("scheduler:pauseTarget(nil) scheduler:resumeTarget(nil) scheduler:unscheduleAllForTarget(nil)");
}

TEST_F(DirectorBinding, ConfigurationReadsStoredValuesAndDefaults) {
  // Gathers the GPU values first, since the texture size checks below read what it stores.
  run("config = CCConfiguration:sharedConfiguration() config:gatherGPUInfo()");
  EXPECT_EQ(eval("config == CCConfiguration:sharedConfiguration()"), "true");
  EXPECT_EQ(eval("config:getNumber('gl.max_texture_size') == config:getMaxTextureSize()"), "true");
  EXPECT_EQ(eval("config:getMaxTextureSize() > 0"), "true");
  EXPECT_EQ(eval("config:getNumber('no.such.key')"), "0");
  // The optional second argument replaces the built-in default, which is 0 for numbers, false for
  // booleans and nil for strings.
  EXPECT_EQ(eval("config:getNumber('no.such.key', 2.5)"), "2.5");
  EXPECT_EQ(eval("config:getBool('no.such.key')"), "false");
  EXPECT_EQ(eval("config:getCString('no.such.key')"), "nil");
  EXPECT_EQ(eval("config:getCString('no.such.key', 'fallback')"), "fallback");
  EXPECT_EQ(eval("config:getObject('no.such.key')"), "nil");
  run("config:setObject('lua.flag', CCString:create('true'))");
  // The stored CCString 'true' can be read as a boolean, a string or an object.
  EXPECT_EQ(eval("config:getBool('lua.flag')"), "true");
  EXPECT_EQ(eval("config:getCString('lua.flag')"), "true");
  EXPECT_EQ(eval("tolua.type(config:getObject('lua.flag'))"), "CCString");
  EXPECT_EQ(eval("config:checkForGLExtension('GL_no_such_extension')"), "false");
  run("config:loadConfigFile('no-such-file.plist') config:dumpInfo()");
  EXPECT_EQ(errorOf("config:getNumber()"), positioned(argumentError("getNumber", 2, "[no object]", "string")));
}

TEST_F(DirectorBinding, NilWhereAnObjectIsNeededChangesNothing) {
  run("scene = CCScene:create() director:runWithScene(scene)");
  RunLoop::main().runFrames(1);
  // None of the three nil scenes may replace the running one, and the frame that follows would
  // carry out a switch that had been queued.
  run("director:pushScene(nil) director:replaceScene(nil) director:runWithScene(nil)");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("director:getRunningScene() == scene"), "true");
  run("node = CCNode:create() director:setNotificationNode(node)");
  EXPECT_EQ(eval("director:getNotificationNode() == node"), "true");
  // Here nil has a meaning: it clears the notification node.
  run("director:setNotificationNode(nil)");
  EXPECT_EQ(eval("director:getNotificationNode()"), "nil");
  // Neither call may raise an error, and the nil object leaves no entry under its key, as the next
  // check shows.
  run("director:getScheduler():scheduleUpdateForTarget(nil, -1.5, false) "
      "CCConfiguration:sharedConfiguration():setObject('lua.nothing', nil)");
  EXPECT_EQ(eval("CCConfiguration:sharedConfiguration():getObject('lua.nothing')"), "nil");
}

}  // namespace
}  // namespace cocos2d::testing
