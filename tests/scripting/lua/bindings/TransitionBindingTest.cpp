// Scene transitions from Lua, over a headless view with the director.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/transitions/CCTransition.h"
#include "cocos2dx/transitions/CCTransitionPageTurn.h"
#include "support/HeadlessGL.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Creates scene transitions from Lua, then checks them through Lua expressions, error texts and
// typed C++ pointers read back from Lua globals. The fixture keeps one retained scene in the
// global `incoming`, which serves as the target for most transitions. The first tests only
// construct objects and never start the director. The later ones start it with runWithScene, step
// the run loop by whole frames and look at the running scene, a camera or a log of scene events.
// Scene changes take effect on a frame, so each request is followed by runFrames before its result
// is read.
class TransitionBinding : public DirectorBindingTest {
 protected:
  void SetUp() override {
    DirectorBindingTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the Lua call below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    // create() hands back an autoreleased scene; the extra reference keeps it alive over the
    // frames a test runs, and also after the director has ended.
    run("incoming = CCScene:create() incoming:retain()");
  }

  void TearDown() override {
    // Balances the retain in SetUp. It is a Lua call, so it has to come before the base fixture is
    // torn down.
    run("incoming:release()");
    DirectorBindingTest::TearDown();
  }

  // Reads a Lua global as a T*. The cast from void* checks nothing, so the caller must name the
  // right class; a base such as CCTransitionScene works only where it shares the object's address.
  template <typename T>
  T* global(const char* name) {
    lua_getglobal(L, name);
    T* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
    // Restores the stack. The pointer stays usable because the global still refers to the object,
    // but the caller gets no reference of its own.
    lua_pop(L, 1);
    return object;
  }
};

// Classes whose create accepts just a duration and a scene. Some also take an optional third
// argument, as the flips and CCTransitionFade do. CCTransitionSceneOriented and
// CCTransitionPageTurn are left out because their third argument is required.
const char* const kPlainClasses[] = {
    "CCTransitionRotoZoom",
    "CCTransitionJumpZoom",
    "CCTransitionMoveInL",
    "CCTransitionMoveInR",
    "CCTransitionMoveInT",
    "CCTransitionMoveInB",
    "CCTransitionSlideInL",
    "CCTransitionSlideInR",
    "CCTransitionSlideInB",
    "CCTransitionSlideInT",
    "CCTransitionShrinkGrow",
    "CCTransitionCrossFade",
    "CCTransitionTurnOffTiles",
    "CCTransitionSplitCols",
    "CCTransitionSplitRows",
    "CCTransitionFadeTR",
    "CCTransitionFadeBL",
    "CCTransitionFadeUp",
    "CCTransitionFadeDown",
    "CCTransitionProgressRadialCCW",
    "CCTransitionProgressRadialCW",
    "CCTransitionProgressHorizontal",
    "CCTransitionProgressVertical",
    "CCTransitionProgressInOut",
    "CCTransitionProgressOutIn",
    "CCTransitionFlipX",
    "CCTransitionFlipY",
    "CCTransitionFlipAngular",
    "CCTransitionZoomFlipX",
    "CCTransitionZoomFlipY",
    "CCTransitionZoomFlipAngular",
    "CCTransitionFade",
};

TEST_F(TransitionBinding, EveryClassCreatesFromDurationAndScene) {
  for (const char* name : kPlainClasses) {
    const std::string create = std::string(name) + ":create(0.75, incoming)";
    run("made = " + create);
    EXPECT_EQ(eval("tolua.type(made)"), name);
    ASSERT_NE(global<CCTransitionScene>("made"), nullptr) << name;
    // 0.75 has an exact binary form, so the trip from a Lua number to a float loses nothing and
    // plain equality holds.
    EXPECT_EQ(global<CCTransitionScene>("made")->getDuration(), 0.75f) << name;
    // substr drops the closing parenthesis so that two more arguments can be appended. Two are
    // needed because a flip would accept the first as its orientation. The message must start
    // right after the eight characters of "test:1: "; a call that raised no such error gives npos
    // and fails.
    EXPECT_EQ(errorOf(create.substr(0, create.size() - 1) + ", 1, 2)").find("error in function 'create'."),
              std::string("test:1: ").size())
        << name;
    EXPECT_EQ(errorOf(std::string(name) + ":create(1, CCLayer:create())").find("error in function 'create'."),
              std::string("test:1: ").size())
        << name;
  }
  // Argument positions count the class table before the colon as 1, so the duration is 2 and the
  // scene is 3.
  EXPECT_EQ(errorOf("CCTransitionCrossFade:create(1, CCLayer:create())"),
            positioned(argumentError("create", 3, "CCLayer", "CCScene")));
  EXPECT_EQ(errorOf("CCTransitionCrossFade:create(1, nil)"), positioned(argumentError("create", 3, "nil", "value")));
  EXPECT_EQ(errorOf("CCTransitionCrossFade:create('soon', incoming)"),
            positioned(argumentError("create", 2, "string", "number")));
  // With a dot instead of a colon no class table is passed, so the duration lands in position 1
  // and is refused there.
  EXPECT_EQ(errorOf("CCTransitionCrossFade.create(1, incoming)"),
            positioned(argumentError("create", 1, "number", "CCTransitionCrossFade")));
}

TEST_F(TransitionBinding, OrientedFormsTakeTheEnginesDefaultsAndTruncate) {
  struct Case {
    const char* create;
    int orientation;
  };
  // Without a third argument the X and angular flips get 1 and the Y flips 0. A given number is
  // cut towards zero: 1.9 becomes 1, -0.5 becomes 0 and 7.9 becomes 7. Whole numbers outside the
  // known orientations, such as 5 and -3, are kept as they are, and 1e10 is held at the largest
  // int, 2147483647.
  for (auto [create, want] : {Case{"CCTransitionFlipX:create(0.5, incoming)", 1},
                              {"CCTransitionFlipY:create(0.5, incoming)", 0},
                              {"CCTransitionFlipY:create(0.5, incoming, 1)", 1},
                              {"CCTransitionFlipY:create(0.5, incoming, 1.9)", 1},
                              {"CCTransitionFlipAngular:create(0.5, incoming)", 1},
                              {"CCTransitionZoomFlipX:create(0.5, incoming, kCCTransitionOrientationLeftOver)", 0},
                              {"CCTransitionZoomFlipY:create(0.5, incoming)", 0},
                              {"CCTransitionZoomFlipAngular:create(0.5, incoming)", 1},
                              {"CCTransitionSceneOriented:create(0.5, incoming, -0.5)", 0},
                              {"CCTransitionSceneOriented:create(0.5, incoming, -3)", -3},
                              {"CCTransitionFlipX:create(0.5, incoming, 5)", 5},
                              {"CCTransitionZoomFlipY:create(0.5, incoming, 7.9)", 7},
                              {"CCTransitionFlipAngular:create(0.5, incoming, 1e10)", 2147483647}}) {
    run(std::string("made = ") + create);
    auto* transition = global<CCTransitionSceneOriented>("made");
    ASSERT_NE(transition, nullptr) << create;
    EXPECT_EQ(transition->getOrientation(), want) << create;
  }
  // This class has no default orientation, so leaving it out is an error at position 4.
  EXPECT_EQ(errorOf("CCTransitionSceneOriented:create(1, incoming)"),
            positioned(argumentError("create", 4, "[no object]", "number")));
  EXPECT_EQ(errorOf("CCTransitionFlipX:create(1, incoming, 1, 2)"),
            positioned(argumentError("create", 5, "number", "[no object]")));
}

// Each flip turns one way for the orientation it tests for (right over for
// the X and angular flips, up over for the Y flips) and the other way for
// every other number, known or not.
TEST_F(TransitionBinding, FlipsTurnTheOtherWayForAnyOrientationTheyDoNotTestFor) {
  // The director needs a running scene before the replaceScene calls below, and the frame puts
  // this one in place.
  run("director = CCDirector:sharedDirector() director:runWithScene(CCScene:create())");
  RunLoop::main().runFrames(1);
  // The outgoing scene's camera eye a few frames into the flip.
  auto eye = [&](const std::string& create) {
    // Each measurement gets a fresh outgoing scene, so no camera state carries over from the flip
    // before.
    run("out = CCScene:create() director:replaceScene(out)");
    RunLoop::main().runFrames(2);
    // `coming` is assigned before the text in `create` is evaluated, because that text names the
    // global as its target.
    run("coming = CCScene:create() director:replaceScene(" + create + ")");
    RunLoop::main().runFrames(6);
    std::array<double, 3> where{};
    // select(n, ...) returns everything from the nth value on, and the outer parentheses cut that
    // to one value: i = 1 reads only the second coordinate.
    for (int i = 0; i < 3; ++i)
      where[size_t(i)] = number("(select(" + std::to_string(i + 1) + ", out:getCamera():getEyeXYZ(0, 0, 0)))");
    // The next call must not replace the scene while this flip is still running.
    RunLoop::main().runFrames(30);  // to its end
    return where;
  };
  // Equal up to the float noise of the frame's time; the two ways differ in sign.
  auto same = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
    // The bound scales with the values because the coordinates may be tiny: 2e-8 and -2e-8 differ
    // by 4e-8, far above the bound of about 2e-11, whereas a fixed 1e-3 would call them equal. The
    // 1e-20 only absorbs noise around zero.
    for (size_t i = 0; i < 3; ++i)
      if (std::fabs(a[i] - b[i]) > 1e-3 * std::max(std::fabs(a[i]), std::fabs(b[i])) + 1e-20) return false;
    return true;
  };
  struct Case {
    const char* given;
    // True when `given` must turn the flip the same way as the orientation the class tests for.
    bool holds;
  };
  for (auto [name, tested] : {std::pair<const char*, const char*>{"CCTransitionFlipX", "1"},
                              {"CCTransitionZoomFlipX", "1"},
                              {"CCTransitionFlipAngular", "1"},
                              {"CCTransitionZoomFlipAngular", "1"},
                              {"CCTransitionFlipY", "0"},
                              {"CCTransitionZoomFlipY", "0"}}) {
    auto create = [&](const std::string& orientation) {
      return std::string(name) + ":create(0.5, coming, " + orientation + ")";
    };
    const std::array<double, 3> whenTested = eye(create(tested));
    const std::array<double, 3> otherwise = eye(create(std::string(tested) == "1" ? "0" : "1"));
    // If both reference flips looked alike, the comparisons below would pass whatever the
    // orientation did.
    ASSERT_FALSE(same(whenTested, otherwise)) << name;
    // 2147483648 is one more than an int can hold and must not end up as the tested number. The
    // fractions are cut before the test, so 1.5 acts as 1 and -0.5 as 0.
    for (auto [given, holds] :
         {Case{"5", false}, {"-2", false}, {"2147483648", false}, {tested == std::string("1") ? "1.5" : "-0.5", true}})
      EXPECT_TRUE(same(eye(create(given)), holds ? whenTested : otherwise)) << name << " " << given;
  }
}

TEST_F(TransitionBinding, FadeColourAndPageTurnFlag) {
  run("black = CCTransitionFade:create(1, incoming) red = CCTransitionFade:create(1, incoming, ccc3(255, 0, 0))");
  EXPECT_EQ(eval("tolua.type(black) .. ' ' .. tolua.type(red)"), "CCTransitionFade CCTransitionFade");
  // An explicit nil is not the same as a missing colour: it counts as an argument and is refused.
  EXPECT_EQ(errorOf("CCTransitionFade:create(1, incoming, nil)"),
            positioned(argumentError("create", 4, "nil", "value")));

  // For the page turn's flag an explicit nil is accepted and means false, while leaving the flag
  // out is an error.
  run("forward = CCTransitionPageTurn:create(1, incoming, nil) back = CCTransitionPageTurn:create(1, incoming, true)");
  EXPECT_FALSE(global<CCTransitionPageTurn>("forward")->isBack());
  EXPECT_TRUE(global<CCTransitionPageTurn>("back")->isBack());
  EXPECT_EQ(errorOf("CCTransitionPageTurn:create(1, incoming)"),
            positioned(argumentError("create", 4, "[no object]", "boolean")));

  // The bases have no create of their own: the scene's refuses their tables.
  for (const char* base : {"CCTransitionScene", "CCTransitionProgress"})
    EXPECT_EQ(errorOf(std::string(base) + ":create(1, incoming)").find("error in function 'create'."),
              std::string("test:1: ").size())
        << base;
}

TEST_F(TransitionBinding, ATransitionRunsToItsScene) {
  run("first = CCScene:create() CCDirector:sharedDirector():runWithScene(first)");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(eval("tostring(CCTransitionRotoZoom:create(1, first))"), "nil") << "the running scene cannot come in";
  run("CCDirector:sharedDirector():replaceScene(CCTransitionFlipX:create(0.1, incoming))");
  // While it runs, the transition is itself the director's running scene; only when it ends does
  // `incoming` take that place.
  RunLoop::main().runFrames(2);
  EXPECT_EQ(eval("tolua.type(CCDirector:sharedDirector():getRunningScene())"), "CCTransitionFlipX");
  RunLoop::main().runFrames(12);
  EXPECT_EQ(eval("CCDirector:sharedDirector():getRunningScene() == incoming"), "true");
}

// popScene on a one-scene stack ends the director at the next frame, and the
// scene on the screen gets its exit and cleanup then. A scene event handler
// may pop the last scene while the director switches scenes (a game-over
// screen that quits once its fade is in): the switch completes, and the scene
// it switched to ends with the director at the next frame.
struct LastScenePop {
  const char* name;
  const char* switchTo;  // Lua: what the director switches to from `out`
  // Pasted into the Lua chunk as source text, so a scene name carries its own quotes, while nil
  // stands bare.
  const char* popScene;  // the scene whose event handler pops, or nil for a pop after the switch
  const char* popEvent;
  // Begins with the first event logged after the pop, so it can include events from the rest of
  // the pop's own frame.
  std::vector<std::string> ending;  // the scene events from the pop's frame on
};

class LastScenePopping : public TransitionBinding, public ::testing::WithParamInterface<LastScenePop> {};

TEST_P(LastScenePopping, EndsTheDirectorAtTheNextFrame) {
  const LastScenePop& c = GetParam();
  run("director = CCDirector:sharedDirector() out = CCScene:create() director:runWithScene(out)");
  RunLoop::main().runFrames(1);
  // The listener logs an event before it checks whether to pop, so the 'pop' marker comes directly
  // after the event that caused it, and whatever the switch still sends follows the marker.
  // popped() gives the marker's index, or 0 while there is none.
  run(std::string("log = {} popScene, popEvent = ") + c.popScene + ", '" + c.popEvent +
      "' "
      "function listen(scene, name) scene:addNodeEventListener(NODE_EVENT, function(event) "
      "  log[#log + 1] = name .. ' ' .. event.name "
      "  if name == popScene and event.name == popEvent then log[#log + 1] = 'pop' director:popScene() end "
      "end) end "
      "function popped() for i = 1, #log do if log[i] == 'pop' then return i end end return 0 end "
      "listen(out, 'out') listen(incoming, 'in') "
      "director:replaceScene(" +
      c.switchTo + ")");
  const bool afterTheSwitch = std::string(c.popScene) == "nil";
  // Waits for `incoming` to be the running scene when the pop comes from outside, and otherwise
  // for the marker that the handler writes. The limit of 40 frames turns a switch that never
  // happens into a failure instead of an endless loop.
  for (int frame = 0;
       afterTheSwitch ? eval("director:getRunningScene() == incoming") != "true" : number("popped()") == 0; ++frame) {
    ASSERT_LT(frame, 40) << "the switch never came";
    RunLoop::main().runFrames(1);
  }
  // No handler pops in this case, so the marker is written by hand just before the call and the
  // ending holds only what follows it.
  if (afterTheSwitch) run("log[#log + 1] = 'pop' director:popScene()");
  ASSERT_NE(CCDirector::existingDirector(), nullptr) << "the frame of the pop runs to its end";
  const int popAt = int(number("popped()"));
  RunLoop::main().runFrames(1);
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
  std::vector<std::string> ending;
  // Lua indices start at 1 and the marker itself is skipped: with the marker at 4 and six entries,
  // entries 5 and 6 are collected.
  for (int i = popAt + 1; i <= int(number("#log")); ++i) ending.push_back(eval("log[" + std::to_string(i) + "]"));
  EXPECT_EQ(ending, c.ending);
}

// The four Replace cases cut one event sequence at different points, so a later pop leaves a
// shorter tail of the same list. A plain replace cleans up `out` before `incoming` enters, whereas
// a fade does so only after `incoming` has had enterTransitionFinish. That is why "out cleanup" is
// still to come in FadeInFinished but not in ReplaceInEnterFinished.
INSTANTIATE_TEST_SUITE_P(
    Pops, LastScenePopping,
    ::testing::Values(
        LastScenePop{"AfterTheFade",
                     "CCTransitionFade:create(0.1, incoming)",
                     "nil",
                     "",
                     {"in exitTransitionStart", "in exit", "in cleanup"}},
        LastScenePop{"FadeInFinished",
                     "CCTransitionFade:create(0.1, incoming)",
                     "'in'",
                     "enterTransitionFinish",
                     {"out cleanup", "in exitTransitionStart", "in exit", "in cleanup"}},
        LastScenePop{"FadeOutExit",
                     "CCTransitionFade:create(0.1, incoming)",
                     "'out'",
                     "exit",
                     {"in enterTransitionFinish", "out cleanup", "in exitTransitionStart", "in exit", "in cleanup"}},
        LastScenePop{"FadeOutCleanup",
                     "CCTransitionFade:create(0.1, incoming)",
                     "'out'",
                     "cleanup",
                     {"in exitTransitionStart", "in exit", "in cleanup"}},
        LastScenePop{"FadeOutExitStart",
                     "CCTransitionFade:create(0.1, incoming)",
                     "'out'",
                     "exitTransitionStart",
                     {"in enter", "out exit", "in enterTransitionFinish"}},
        LastScenePop{"ReplaceOutExitStart",
                     "incoming",
                     "'out'",
                     "exitTransitionStart",
                     {"out exit", "out cleanup", "in enter", "in enterTransitionFinish", "in exitTransitionStart",
                      "in exit", "in cleanup"}},
        LastScenePop{
            "ReplaceOutExit",
            "incoming",
            "'out'",
            "exit",
            {"out cleanup", "in enter", "in enterTransitionFinish", "in exitTransitionStart", "in exit", "in cleanup"}},
        LastScenePop{"ReplaceOutCleanup",
                     "incoming",
                     "'out'",
                     "cleanup",
                     {"in enter", "in enterTransitionFinish", "in exitTransitionStart", "in exit", "in cleanup"}},
        LastScenePop{"ReplaceInEnterFinished",
                     "incoming",
                     "'in'",
                     "enterTransitionFinish",
                     {"in exitTransitionStart", "in exit", "in cleanup"}}),
    [](const ::testing::TestParamInfo<LastScenePop>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cocos2d::testing
