/*
 * Runs transitions through the director frame by frame and checks the order of the scenes'
 * life-cycle calls, the hand-over to the incoming scene and the blocking of touches. The scenes
 * write to one shared event log, and takeEvents empties it, so an expected list covers only what
 * happened since the last take. Time moves only when frames are run, by 1/60 s each, which lets
 * the tests count frames to reach an exact moment. Other cases cover odd durations, refused
 * arguments, stored parameters and windows too large for textures.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/transitions/CCTransition.h"
#include "cocos2dx/transitions/CCTransitionPageTurn.h"
#include "cocos2dx/transitions/CCTransitionProgress.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
#include "support/TouchCounter.h"
#include "tests/cocos2dx/transitions/TransitionTestSupport.h"

namespace cocos2d::testing {
namespace {

using Events = std::vector<std::string>;

using TransitionLifecycle = TransitionTest;

// Touches the middle of the view once, over three frames.
void tap(HeadlessGL& gl) {
  // (24, 16) is the centre of the 48 x 32 view. A failed ASSERT in here leaves only this helper,
  // not the test that called it.
  InputScript script;
  ASSERT_TRUE(script.loadText("0 began 0 24 16\n1 ended 0 24 16\n"));
  InputScriptPlayer player(script, gl.view());
  // The player advances with the run loop, so a tap also moves a running transition on by its
  // three frames. Callers that aim for a moment must subtract them.
  player.start(RunLoop::main());
  while (!player.finished()) RunLoop::main().runFrames(1);
  player.stop();
}

TEST_F(TransitionLifecycle, FadeReplacesTheSceneWithTouchesHeldOffAndEveryCallOnce) {
  // As large as the window, so the tap in the middle hits it wherever the scene is at rest.
  TouchCounter* touches = TouchCounter::create(CCSize(48, 32));
  incoming_->addChild(touches);
  CCTransitionFade* fade = CCTransitionFade::create(1.0f, incoming_, ccColor3B{255, 255, 255});
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->getOutScene(), outgoing_);
  director_->replaceScene(fade);
  // replaceScene only queues the transition; this frame makes it the running scene.
  frames(1);
  EXPECT_EQ(director_->getRunningScene(), fade);
  EXPECT_EQ(takeEvents(), (Events{"out exitStart", "in enter"})) << "the director leaves the exit to the transition";
  EXPECT_FALSE(director_->getTouchDispatcher()->isDispatchEvents());

  // One frame for the actions' first update at time 0, then 15 / 60 = 0.25 s of the 1-second fade.
  // Red (255, 0, 0) half covered by white gives about (255, 128, 128).
  frames(1 + 15);                     // a quarter of the way: the white layer half over the outgoing scene
  const Pixel quarter = pixel(4, 4);  // the red quadrant
  EXPECT_TRUE(nearColour(quarter, {255, 128, 128, 255}, 12)) << describe(quarter);

  tap(*gl_);
  EXPECT_EQ(touches->began, 0) << "no touch reaches a handler during the transition";

  // The tap used three frames: 15 + 3 + 27 = 45, which is 0.75 s. Without the subtraction the
  // sample would come three frames late and miss the expected mix.
  frames(30 - 3);                           // three quarters: the white layer half over the incoming scene
  const Pixel threeQuarters = pixel(4, 4);  // cyan
  EXPECT_TRUE(nearColour(threeQuarters, {128, 255, 255, 255}, 12)) << describe(threeQuarters);
  EXPECT_TRUE(takeEvents().empty());

  // finish runs in one frame; the incoming scene runs one scheduler update later.
  CCNode* layer = fade->getChildByTag(kSceneFadeTag);
  ASSERT_NE(layer, nullptr);
  int frame = 0;
  // About 15 frames are left; the limit of 60 stops the loop if the layer's actions never end.
  while (layer->numberOfRunningActions() > 0 && frame < 60) {
    frames(1);
    ++frame;
  }
  EXPECT_EQ(director_->getRunningScene(), fade) << "finish does not hand over in its own step";
  // Must come before the next frame: the test holds no reference to outgoing_, and the hand-over
  // frees it.
  EXPECT_FALSE(outgoing_->isVisible());
  frames(1);
  EXPECT_EQ(director_->getRunningScene(), incoming_);
  // The outgoing scene exits before the incoming one hears that the transition is done. "out
  // dealloc" shows that neither the director nor the transition still holds the old scene, so
  // outgoing_ dangles from here on and only incoming_ may be used.
  EXPECT_EQ(takeEvents(), (Events{"out exit", "in enterDone", "out cleanup", "out dealloc"}));
  EXPECT_TRUE(director_->getTouchDispatcher()->isDispatchEvents());

  const Pixel after = pixel(4, 4);
  EXPECT_TRUE(nearColour(after, {0, 255, 255, 255}, 2)) << describe(after);
  tap(*gl_);
  EXPECT_EQ(touches->began, 1) << "touches work again";
  EXPECT_TRUE(incoming_->isVisible());
  EXPECT_TRUE(incoming_->getPosition().equals(CCPointZero));
}

TEST_F(TransitionLifecycle, PushedTransitionKeepsTheOutgoingSceneForAPop) {
  // 0.1 s is six frames, far below the default limit of runUntilIncomingRuns.
  director_->pushScene(CCTransitionSlideInL::create(0.1f, incoming_));
  ASSERT_TRUE(runUntilIncomingRuns());
  EXPECT_EQ(takeEvents(), (Events{"out exitStart", "in enter", "out exit", "in enterDone"})) << "no cleanup for a push";
  // Reading outgoing_ after the hand-over is valid here, unlike after a replace, because the
  // pushed-over scene stays on the director's stack.
  EXPECT_TRUE(outgoing_->isVisible()) << "shown again after the hand-over";
  EXPECT_TRUE(outgoing_->getPosition().equals(CCPointZero));

  director_->popScene();
  frames(1);
  EXPECT_EQ(director_->getRunningScene(), outgoing_);
  // With no transition in between, enter and enterDone follow each other in the same frame. There
  // is no "in dealloc" since the test still retains incoming_.
  EXPECT_EQ(takeEvents(), (Events{"in exitStart", "in exit", "in cleanup", "out enter", "out enterDone"}));
}

TEST_F(TransitionLifecycle, ZeroDurationFinishesAtTheFirstTimedUpdate) {
  director_->replaceScene(CCTransitionMoveInL::create(0, incoming_));
  frames(1);  // the transition starts
  frames(1);  // the first step of every action is its update at time 0
  frames(1);  // the next one passes the shortest duration and calls finish
  // finish has been called by now, but the scene changes one scheduler update later, hence the
  // fourth frame.
  EXPECT_NE(director_->getRunningScene(), incoming_);
  frames(1);
  EXPECT_EQ(director_->getRunningScene(), incoming_);
}

// A duration below 0 or not a number runs as one of 0, said once for the
// value: the transition hands over within frames and touches flow again.
TEST_F(TransitionLifecycle, ANegativeOrNaNDurationRunsAsZero) {
  // The lambdas below capture nothing, so they convert to a plain function pointer. Their return
  // type is spelled out because each would otherwise return its own derived type.
  struct Case {
    const char* what;
    CCTransitionScene* (*make)(CCScene*);
  };
  const Case cases[] = {
      {"fade of -1", [](CCScene* s) -> CCTransitionScene* { return CCTransitionFade::create(-1, s); }},
      {"slide of NaN",
       [](CCScene* s) -> CCTransitionScene* {
         return CCTransitionMoveInL::create(std::numeric_limits<float>::quiet_NaN(), s);
       }},
      {"radial sweep of -1",
       [](CCScene* s) -> CCTransitionScene* { return CCTransitionProgressRadialCW::create(-1, s); }},
  };
  // One capture spans all the cases: -1 is passed twice, by the fade and the radial sweep, yet its
  // message may appear only once.
  CapturedStdout out;
  for (const Case& c : cases) {
    // The scene that arrives in one round is the outgoing scene of the next, so each case needs
    // its own scene and its own counter starting at 0.
    CCScene* next = CCScene::create();
    TouchCounter* touches = TouchCounter::create(CCSize(48, 32));
    next->addChild(touches);
    CCTransitionScene* transition = c.make(next);
    ASSERT_NE(transition, nullptr) << c.what;
    // The value is already replaced at creation, before the transition runs.
    EXPECT_EQ(transition->getDuration(), 0) << c.what;
    director_->replaceScene(transition);
    int frame = 0;
    for (; frame < 10 && director_->getRunningScene() != next; ++frame) frames(1);
    EXPECT_EQ(director_->getRunningScene(), next) << c.what << " still runs after " << frame << " frames";
    tap(*gl_);
    EXPECT_EQ(touches->began, 1) << c.what;
  }
  const std::string log = out.text();
  EXPECT_EQ(occurrences(log,
                        "CCTransitionScene: a duration of -1 is no length of time; the transition runs as a "
                        "duration of 0"),
            1)
      << log;
  EXPECT_EQ(occurrences(log, "CCTransitionScene: a duration of NaN is no length of time"), 1) << log;
}

TEST_F(TransitionLifecycle, InitialisersRefuseMissingAndRunningScenes) {
  EXPECT_EQ(CCTransitionFade::create(1, nullptr), nullptr);
  EXPECT_EQ(CCTransitionFlipX::create(1, outgoing_), nullptr) << "the running scene cannot come in";
  EXPECT_EQ(CCTransitionPageTurn::create(1, nullptr, true), nullptr);
  EXPECT_EQ(CCTransitionSceneOriented::create(1, nullptr, kCCTransitionOrientationLeftOver), nullptr);
  EXPECT_EQ(CCTransitionProgressRadialCW::create(1, nullptr), nullptr);
  // The overload with a colour must refuse the running scene as well.
  EXPECT_EQ(CCTransitionFade::create(1, outgoing_, ccColor3B{1, 2, 3}), nullptr);
}

// A transition holds both its scenes (the running scene is every new
// transition's outgoing one): placed inside either, it would hold itself, and
// the two would never be freed. addChild refuses it with one line, and the
// transition still runs as the director's scene.
TEST_F(TransitionLifecycle, ATransitionCannotBePlacedInsideItsOwnScenes) {
  // Both transitions are made while outgoing_ runs, so each holds the same pair of scenes; the
  // loop then tries one in the outgoing and one in the incoming scene.
  CCTransitionFade* inOutgoing = CCTransitionFade::create(1.0f, incoming_);
  ASSERT_NE(inOutgoing, nullptr);
  CCTransitionCrossFade* inIncoming = CCTransitionCrossFade::create(0.1f, incoming_);
  ASSERT_NE(inIncoming, nullptr);
  for (auto [scene, transition] : {std::pair<CCScene*, CCTransitionScene*>{outgoing_, inOutgoing},
                                   std::pair<CCScene*, CCTransitionScene*>{incoming_, inIncoming}}) {
    // A new capture per round lets the count of line ends prove that each refusal logs exactly one
    // line.
    CapturedStdout out;
    scene->addChild(transition);
    const std::string log = out.text();
    EXPECT_EQ(transition->getParent(), nullptr);
    EXPECT_EQ(occurrences(log, "so it cannot hang below it"), 1) << log;
    EXPECT_EQ(occurrences(log, "\n"), 1) << log;
  }

  // The result is dropped on purpose: it empties the log, so the next take sees only the
  // replaceScene.
  takeEvents();
  director_->replaceScene(inIncoming);
  frames(2);
  EXPECT_EQ(director_->getRunningScene(), inIncoming);
  EXPECT_EQ(takeEvents(), (Events{"out exitStart", "in enter"})) << "each scene is told once";
  ASSERT_TRUE(runUntilIncomingRuns());
}

TEST_F(TransitionLifecycle, CreateFunctionsStoreTheirParameters) {
  CCTransitionFade* fade = CCTransitionFade::create(2, incoming_, ccColor3B{10, 20, 30});
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->getFadeColor().r, 10);
  // ccColor3B carries no alpha; the stored colour gets 0.
  EXPECT_EQ(fade->getFadeColor().a, 0);
  EXPECT_EQ(fade->getDuration(), 2);
  EXPECT_EQ(CCTransitionFade::create(2, incoming_)->getFadeColor().g, 0) << "black by default";

  struct Order {
    const char* name;
    CCTransitionScene* transition;
    // True when the incoming scene is drawn over the outgoing one. For the page turn it follows
    // the last argument of create.
    bool inOnTop;
  };
  // Only created, never run, so all of them can share the same pair of scenes. Naming Order in the
  // first entry gives the braced list its element type.
  for (const Order& o : {Order{"SlideInL", CCTransitionSlideInL::create(1, incoming_), false},
                         {"SlideInR", CCTransitionSlideInR::create(1, incoming_), true},
                         {"SlideInT", CCTransitionSlideInT::create(1, incoming_), false},
                         {"SlideInB", CCTransitionSlideInB::create(1, incoming_), true},
                         {"TurnOffTiles", CCTransitionTurnOffTiles::create(1, incoming_), false},
                         {"FadeUp", CCTransitionFadeUp::create(1, incoming_), false},
                         {"PageTurn forward", CCTransitionPageTurn::create(1, incoming_, false), false},
                         {"PageTurn back", CCTransitionPageTurn::create(1, incoming_, true), true},
                         {"ProgressInOut", CCTransitionProgressInOut::create(1, incoming_), false},
                         {"RotoZoom", CCTransitionRotoZoom::create(1, incoming_), true}}) {
    ASSERT_NE(o.transition, nullptr) << o.name;
    EXPECT_EQ(o.transition->isInSceneOnTop(), o.inOnTop) << o.name;
  }
  EXPECT_EQ(CCTransitionFlipX::create(1, incoming_)->getOrientation(), kCCTransitionOrientationRightOver);
  EXPECT_EQ(CCTransitionFlipY::create(1, incoming_)->getOrientation(), kCCTransitionOrientationUpOver);
  EXPECT_EQ(CCTransitionZoomFlipAngular::create(1, incoming_, kCCTransitionOrientationLeftOver)->getOrientation(),
            kCCTransitionOrientationLeftOver);
}

// SetUp reads startWithScene_, so the flag has to be cleared in the constructor. SetUp then
// returns early and outgoing_ stays null.
class TransitionWithoutScene : public TransitionTest {
 protected:
  TransitionWithoutScene() { startWithScene_ = false; }
};

TEST_F(TransitionWithoutScene, AnimatesFromANewEmptyScene) {
  ASSERT_EQ(director_->getRunningScene(), nullptr);
  CCTransitionFade* fade = CCTransitionFade::create(0.1f, incoming_);
  ASSERT_NE(fade, nullptr);
  ASSERT_NE(fade->getOutScene(), nullptr);
  EXPECT_NE(fade->getOutScene(), incoming_);
  director_->runWithScene(fade);
  ASSERT_TRUE(runUntilIncomingRuns(60));
  EXPECT_EQ(takeEvents(), (Events{"in enter", "in enterDone"}));
  EXPECT_TRUE(director_->getTouchDispatcher()->isDispatchEvents());
}

// A window too large for any render texture or grid: the effects cannot be
// made, yet every transition still hands over and gives touches back.
TEST_F(TransitionLifecycle, TransitionsWhoseTexturesCannotBeMadeStillHandOver) {
  struct Case {
    const char* name;
    CCTransitionScene* (*make)(CCScene*);
  };
  const Case cases[] = {
      {"CrossFade", [](CCScene* s) -> CCTransitionScene* { return CCTransitionCrossFade::create(0.1f, s); }},
      {"ProgressRadialCW",
       [](CCScene* s) -> CCTransitionScene* { return CCTransitionProgressRadialCW::create(0.1f, s); }},
      {"ProgressInOut", [](CCScene* s) -> CCTransitionScene* { return CCTransitionProgressInOut::create(0.1f, s); }},
      {"TurnOffTiles", [](CCScene* s) -> CCTransitionScene* { return CCTransitionTurnOffTiles::create(0.1f, s); }},
      {"PageTurn", [](CCScene* s) -> CCTransitionScene* { return CCTransitionPageTurn::create(0.1f, s, true); }},
      {"SplitCols", [](CCScene* s) -> CCTransitionScene* { return CCTransitionSplitCols::create(0.1f, s); }},
  };
  // Too wide for a texture, and (3e9) too wide for an int.
  for (float width : {100000.0f, 3e9f}) {
    SCOPED_TRACE(width);
    // Changes the window size that the transitions read. The view outlives the test, and the next
    // SetUp puts 48 x 32 back.
    gl_->glView()->setDesignResolutionSize(width, 32, kResolutionExactFit);
    for (const Case& c : cases) {
      CCScene* next = CCScene::create();
      director_->replaceScene(c.make(next));
      bool arrived = false;
      // runUntilIncomingRuns watches incoming_, which is not the target here, so the wait is
      // written out. 60 frames are ten times the 0.1 s duration.
      for (int i = 0; i < 60 && !arrived; ++i) {
        frames(1);
        arrived = director_->getRunningScene() == next;
      }
      EXPECT_TRUE(arrived) << c.name;
      EXPECT_TRUE(director_->getTouchDispatcher()->isDispatchEvents()) << c.name;
      EXPECT_TRUE(next->isVisible()) << c.name;
    }
  }
}

}  // namespace
}  // namespace cocos2d::testing
