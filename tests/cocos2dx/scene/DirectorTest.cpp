/*
 * Drives CCDirector frame by frame and checks what each frame does: scene switches, scheduler
 * steps, pausing, drawing and shutdown. The fixture replaces the clock with VirtualClock, and
 * frame() moves that on before it calls mainLoop(). RecordingScene writes its calls into the
 * shared events list, and takeEvents() empties it, so a check sees only what came after the one
 * before. The director is one shared object, so the fixture ends it after each test, with end()
 * and one more mainLoop(), and the next test gets a new one. DirectorWithView adds a headless view
 * for sizes, projections and pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"

namespace cocos2d::testing {
namespace {

// The frame clock of these tests: seconds set by hand, or a failing clock.
struct VirtualClock {
  // Static, because setClock() is given a plain function, which has no object to keep state in.
  static double seconds;
  static bool fails;
  static bool read(cc_timeval* now) {
    // A failed reading leaves *now as it was, so the caller has to go by the return value.
    if (fails) return false;
    // Whole seconds and the rest in microseconds: 100.25 becomes 100 and 250000. With floor the
    // rest is not negative, even for a time below zero.
    now->tv_sec = static_cast<int64_t>(std::floor(seconds));
    now->tv_usec = static_cast<int32_t>(std::lround((seconds - std::floor(seconds)) * 1000000.0));
    return true;
  }
};
double VirtualClock::seconds = 0;
bool VirtualClock::fails = false;

// Global, because a scene may be destroyed long after the code that made it, and its destructor
// still writes here.
std::vector<std::string> events;

// A scene that notes its life-cycle calls and its end in events.
class RecordingScene : public CCScene {
 public:
  static RecordingScene* create(const std::string& name, bool transition = false) {
    auto* scene = new RecordingScene(name, transition);
    scene->init();
    // The pool's reference goes at the end of a frame. After that the scene lives only if the
    // director or someone else holds it, which is why the point where "dealloc" appears shows who
    // let go.
    scene->autorelease();
    return scene;
  }
  ~RecordingScene() override { events.push_back(name_ + " dealloc"); }
  void onEnter() override {
    // In these overrides the note comes before the base call, so it stands ahead of anything the
    // base call sets off.
    events.push_back(name_ + " enter");
    CCScene::onEnter();
  }
  void onEnterTransitionDidFinish() override {
    events.push_back(name_ + " enterDone");
    CCScene::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    events.push_back(name_ + " exitStart");
    CCScene::onExitTransitionDidStart();
  }
  void onExit() override {
    events.push_back(name_ + " exit");
    CCScene::onExit();
  }
  void cleanup() override {
    events.push_back(name_ + " cleanup");
    CCScene::cleanup();
  }
  void visit() override {
    events.push_back(name_ + " visit");
    CCScene::visit();
  }
  // The director asks this to decide whether it makes the enter and exit calls itself or leaves
  // them to the transition.
  bool isTransitionScene() const override { return transition_; }

 private:
  // Private, so that scenes are made by create() and are always initialised and autoreleased.
  RecordingScene(std::string name, bool transition) : name_(std::move(name)), transition_(transition) {}
  std::string name_;
  bool transition_;
};

// Notes the time steps the scheduler hands it.
class StepRecorder : public CCObject {
 public:
  std::vector<float> steps;
  // One entry for each update, so the size of steps also counts the frames that reached the
  // scheduler.
  void update(float dt) override { steps.push_back(dt); }
};

class Director : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    // Starting well above zero leaves room for a test to turn the clock back.
    VirtualClock::seconds = 100;
    VirtualClock::fails = false;
    // Set before the director is fetched, so that a director made here has no reading of the real
    // clock to measure its first step from.
    CCDirector::setClock(VirtualClock::read);
    director_ = CCDirector::sharedDirector();
  }

  void TearDown() override {
    // First, because the purge runs one more mainLoop(), which still needs the virtual clock. It
    // also destroys scenes, whose notes are cleared at the end.
    shutDown();
    CCDirector::setClock(nullptr);
    CCDirectorCaller::destroy();
    RunLoop::main().reset();
    events.clear();
  }

  // Runs the purge of end() at once, so the next test gets a new director.
  void shutDown() {
    // Null when the test has already shut the director down; ending it again would work on a
    // purged one.
    if (director_ == nullptr) return;
    director_->end();
    // end() only asks for the shutdown; the purge itself happens in the next pass of the main
    // loop.
    director_->mainLoop();
    director_ = nullptr;
  }

  // One display-link tick, the clock first moved on by seconds.
  void frame(double seconds = 1.0 / 60) {
    VirtualClock::seconds += seconds;
    director_->mainLoop();
  }

  std::vector<std::string> takeEvents() {
    std::vector<std::string> taken;
    // Swapping leaves events empty, so the same note is never checked twice.
    taken.swap(events);
    return taken;
  }

  // Null once the director has been purged. A test that causes the purge in another way than
  // shutDown() must set this itself, or TearDown() would use the old pointer.
  CCDirector* director_ = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(Director, SceneSwitchesTakeEffectAtTheNextFrame) {
  RecordingScene* a = RecordingScene::create("A");
  director_->runWithScene(a);
  // The scene only waits as the next one; the frame is what makes it the running scene and enters
  // it.
  EXPECT_EQ(director_->getRunningScene(), nullptr);
  EXPECT_TRUE(takeEvents().empty());
  frame();
  EXPECT_EQ(director_->getRunningScene(), a);
  EXPECT_EQ(takeEvents(), (Events{"A enter", "A enterDone", "A visit"}));

  RecordingScene* b = RecordingScene::create("B");
  director_->pushScene(b);
  EXPECT_EQ(director_->getRunningScene(), a);
  frame();
  EXPECT_EQ(director_->getRunningScene(), b);
  // The old scene has left completely before the new one enters, and drawing comes last.
  EXPECT_EQ(takeEvents(), (Events{"A exitStart", "A exit", "B enter", "B enterDone", "B visit"}))
      << "a pushed-over scene gets no cleanup";

  director_->popScene();
  frame();
  EXPECT_EQ(director_->getRunningScene(), a);
  EXPECT_EQ(takeEvents(),
            (Events{"B exitStart", "B exit", "B cleanup", "B dealloc", "A enter", "A enterDone", "A visit"}))
      << "the popped scene is cleaned up and released by the stack and the director";

  RecordingScene* c = RecordingScene::create("C");
  // Unlike a push, a replace takes the old scene off the stack, so A is cleaned up and destroyed.
  director_->replaceScene(c);
  frame();
  EXPECT_EQ(director_->getRunningScene(), c);
  EXPECT_EQ(takeEvents(),
            (Events{"A exitStart", "A exit", "A cleanup", "A dealloc", "C enter", "C enterDone", "C visit"}));
}

TEST_F(Director, SwitchHappensAfterTheFramesSchedulerUpdate) {
  struct Switcher : CCObject {
    CCDirector* director;
    CCScene* next;
    CCScene* runningDuringUpdate = nullptr;
    void update(float) override {
      runningDuringUpdate = director->getRunningScene();
      // Asked for once only: next is null afterwards, and later updates just note the running
      // scene.
      if (next != nullptr) director->replaceScene(next);
      next = nullptr;
    }
  };
  RecordingScene* a = RecordingScene::create("A");
  director_->runWithScene(a);
  frame();
  auto* switcher = new Switcher();
  switcher->director = director_;
  // B is only autoreleased, so the replace has to come within the next frame, before the pool
  // drains and would destroy it.
  switcher->next = RecordingScene::create("B");
  director_->getScheduler()->scheduleUpdateForTarget(switcher, 0, false);
  takeEvents();
  frame();
  // Only the addresses are compared, as A itself is destroyed by now. They show that the switch
  // waited until the update was over.
  EXPECT_EQ(switcher->runningDuringUpdate, a);
  EXPECT_EQ(takeEvents(),
            (Events{"A exitStart", "A exit", "A cleanup", "A dealloc", "B enter", "B enterDone", "B visit"}))
      << "a replace asked for in this frame's update takes effect in the same frame's drawing";
  // Unscheduled before the release, so that the scheduler has no target left that is about to go.
  director_->getScheduler()->unscheduleUpdateForTarget(switcher);
  switcher->release();
}

TEST_F(Director, TransitionScenesGetAndGiveNoDirectorCalls) {
  director_->runWithScene(RecordingScene::create("A"));
  frame();
  takeEvents();

  // The director makes no exit or cleanup call on A here; it just lets go of it, and so the
  // dealloc is the only note from A.
  director_->replaceScene(RecordingScene::create("T", true));
  frame();
  EXPECT_EQ(takeEvents(), (Events{"A dealloc", "T enter", "T enterDone", "T visit"}))
      << "the outgoing scene's exit is the transition's business";

  // The transition itself leaves like an ordinary scene, with exit and cleanup, while B gets only
  // its visit.
  director_->replaceScene(RecordingScene::create("B"));
  frame();
  EXPECT_EQ(takeEvents(), (Events{"T exitStart", "T exit", "T cleanup", "T dealloc", "B visit"}))
      << "the incoming scene's enter is the transition's business";
}

TEST_F(Director, PopToSceneStackLevel) {
  director_->runWithScene(RecordingScene::create("A"));
  // All three go on the stack before a frame runs, so only C, the top one, is ever entered. A and
  // B just wait below.
  director_->pushScene(RecordingScene::create("B"));
  director_->pushScene(RecordingScene::create("C"));
  frame();
  takeEvents();

  // The stack holds three scenes, so levels 3 and 7 leave nothing to pop; a negative level is
  // ignored as well.
  director_->popToSceneStackLevel(3);
  director_->popToSceneStackLevel(7);
  director_->popToSceneStackLevel(-2);
  frame();
  EXPECT_EQ(takeEvents(), (Events{"C visit"})) << "levels at or above the stack size change nothing";

  director_->popToRootScene();
  // These come at once, without a frame. C is running and so it exits first; B was never entered
  // and gets only its cleanup. B is destroyed here, but C is still held by the director as the
  // running scene and goes at the next frame.
  EXPECT_EQ(takeEvents(), (Events{"C exitStart", "C exit", "C cleanup", "B cleanup", "B dealloc"}));
  frame();
  EXPECT_EQ(takeEvents(), (Events{"C dealloc", "A enter", "A enterDone", "A visit"}))
      << "the popped running scene is told to exit once";

  director_->popToSceneStackLevel(0);
  frame();
  EXPECT_EQ(takeEvents(), (Events{"A exitStart", "A exit", "A cleanup", "A dealloc"})) << "level 0 shuts down";
  // The frame has purged this director, so TearDown() must not end it again.
  director_ = nullptr;
}

TEST_F(Director, PoppingTheLastSceneShutsDownAndANewDirectorFollows) {
  // Kept as a number, since the old object cannot be asked after the purge and a new one might get
  // the same address.
  uint64_t firstId = director_->objectId;
  director_->runWithScene(RecordingScene::create("A"));
  frame();
  takeEvents();
  director_->popScene();
  // As with the other switches, the pop is only noted and the shutdown waits for the frame.
  EXPECT_TRUE(takeEvents().empty());
  frame();
  EXPECT_EQ(takeEvents(), (Events{"A exitStart", "A exit", "A cleanup", "A dealloc"}));
  // Asking again makes a new director; storing it lets TearDown() end this one too.
  director_ = CCDirector::sharedDirector();
  EXPECT_NE(director_->objectId, firstId);
  EXPECT_EQ(director_->getRunningScene(), nullptr);
  EXPECT_EQ(director_->getTotalFrames(), 0u);
}

int purgesOfAnUnnamedCache = 0;
// A plain function, known to the director only through ccRegisterSharedPurge().
void purgeAnUnnamedCache() { ++purgesOfAnUnnamedCache; }

TEST_F(Director, ShutdownPurgesWhatRegisteredAndTakesTheContextAlong) {
  EXPECT_NE(DirectorContext::installed(), nullptr);
  EXPECT_EQ(directorScheduler(), director_->getScheduler());
  director_->setContentScaleFactor(2.0f);
  // The free functions reach the director through the installed context and not by its class.
  EXPECT_EQ(directorContentScaleFactor(), 2.0f);

  purgesOfAnUnnamedCache = 0;
  ccRegisterSharedPurge(purgeAnUnnamedCache);
  // Sets director_ to null as well, so from here on only the free functions can be asked.
  shutDown();
  EXPECT_EQ(purgesOfAnUnnamedCache, 1);
  EXPECT_EQ(DirectorContext::installed(), nullptr);
  // With no context installed the scale falls back to 1, not to the 2 set above.
  EXPECT_EQ(directorContentScaleFactor(), 1.0f);
}

TEST_F(Director, BadSceneCallsAreLoggedAndChangeNothing) {
  CapturedStdout out;
  // The stack is empty here. Popping the last scene shuts the director down, but this must not, as
  // the frame count below shows.
  director_->popScene();
  director_->runWithScene(nullptr);
  director_->pushScene(nullptr);
  director_->replaceScene(nullptr);
  std::string log = out.text();
  EXPECT_NE(log.find("popScene: there is no scene to pop"), std::string::npos) << log;
  EXPECT_NE(log.find("runWithScene: the scene is null"), std::string::npos) << log;
  frame();
  EXPECT_EQ(director_->getRunningScene(), nullptr);
  EXPECT_EQ(director_->getTotalFrames(), 1u) << "still running: popScene on an empty stack did not shut down";

  // A replace with nothing to replace starts the scene.
  director_->replaceScene(RecordingScene::create("A"));
  // With an empty stack there is no old scene to leave, so the notes hold only the enter calls and
  // the visit of A.
  frame();
  EXPECT_EQ(takeEvents(), (Events{"A enter", "A enterDone", "A visit"}));
}

TEST_F(Director, AutoreleasePoolDrainsEveryFrame) {
  struct Mortal : CCObject {
    // Points at a local of the test, which must therefore outlive the object: the destructor
    // writes through it.
    bool* dead;
    explicit Mortal(bool* flag) : dead(flag) {}
    ~Mortal() override { *dead = true; }
  };
  // Several rounds, since the pool must still work after it has been drained once.
  for (int round = 0; round < 3; ++round) {
    bool dead = false;
    (new Mortal(&dead))->autorelease();
    EXPECT_FALSE(dead);
    frame();
    EXPECT_TRUE(dead) << "round " << round;
  }
  bool dead = false;
  // While stopped, mainLoop() returns before it reaches the pool, so the object stays until a
  // frame runs after startAnimation().
  director_->stopAnimation();
  (new Mortal(&dead))->autorelease();
  frame();
  EXPECT_FALSE(dead) << "a stopped director does not even drain the pool";
  director_->startAnimation();
  frame();
  EXPECT_TRUE(dead);
}

TEST_F(Director, TimeStepsFollowTheClock) {
  auto* recorder = new StepRecorder();
  director_->getScheduler()->scheduleUpdateForTarget(recorder, 0, false);
  director_->startAnimation();  // the last update is now

  frame(0.5);
  frame(10.0);  // a long stall is passed on whole
  director_->setNextDeltaTimeZero(true);
  frame(0.25);
  // The request holds for a single frame and clears itself.
  EXPECT_FALSE(director_->isNextDeltaTimeZero());
  VirtualClock::fails = true;
  frame(1.0);
  VirtualClock::fails = false;
  frame(1.0);  // measured from the last good reading, two seconds back
  VirtualClock::seconds -= 5;
  frame(0.0);  // a clock going backwards gives no negative step
  ASSERT_EQ(recorder->steps.size(), 6u);
  // The clock runs 100, 100.5, 110.5, 110.75, then fails at 111.75, reads 112.75 and goes back to
  // 107.75. The third step is 0 on request and the fourth because of the failed reading. The fifth
  // is 112.75 - 110.75 = 2, because the frame with the zero step still noted its time.
  const float expected[] = {0.5f, 10.0f, 0.0f, 0.0f, 2.0f, 0.0f};
  // The times pass through microseconds and float, so they are compared with a small allowance.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(recorder->steps[i], expected[i], 1e-5) << i;
  EXPECT_EQ(director_->getDeltaTime(), 0.0f);

  director_->getScheduler()->unscheduleUpdateForTarget(recorder);
  recorder->release();
}

TEST_F(Director, PauseKeepsDrawingWithoutUpdatesAndResumeRestoresTheInterval) {
  auto* recorder = new StepRecorder();
  director_->getScheduler()->scheduleUpdateForTarget(recorder, 0, false);
  director_->runWithScene(RecordingScene::create("A"));
  director_->setAnimationInterval(1.0 / 30);
  // The caller counts in screen refreshes, 60 a second: 1/30 of a second is 2 of them.
  EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 2);

  frame();
  director_->pause();
  // A second pause must do nothing. If it saved the interval again, it would save the slow 0.25,
  // and resume could not bring back 1/30.
  director_->pause();
  EXPECT_TRUE(director_->isPaused());
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 0.25);
  // 0.25 seconds at 60 refreshes a second are 15.
  EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 15);
  unsigned int frames = director_->getTotalFrames();
  frame(0.25);
  frame(0.25);
  EXPECT_EQ(director_->getTotalFrames(), frames + 2) << "paused frames are still drawn";
  // The one step is from the frame before the pause.
  EXPECT_EQ(recorder->steps.size(), 1u) << "but get no scheduler update";

  VirtualClock::seconds += 3;
  director_->resume();
  // Harmless like the second pause: the interval and the paused flag stay as the first resume left
  // them.
  director_->resume();
  EXPECT_FALSE(director_->isPaused());
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 30);
  EXPECT_EQ(director_->getDeltaTime(), 0.0f);
  frame(0.1);
  ASSERT_EQ(recorder->steps.size(), 2u);
  // 0.1, without the 3 seconds that passed on the clock before resume.
  EXPECT_NEAR(recorder->steps[1], 0.1f, 1e-5) << "the first step after resume counts from the resume";

  director_->getScheduler()->unscheduleUpdateForTarget(recorder);
  recorder->release();
}

TEST_F(Director, StopAndStartAnimation) {
  director_->runWithScene(RecordingScene::create("A"));
  frame();
  takeEvents();
  director_->stopAnimation();
  // Set while stopped, the interval is kept but does not start the animation again, as the next
  // frame shows.
  director_->setAnimationInterval(1.0 / 20);
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 20);
  frame();
  EXPECT_TRUE(takeEvents().empty()) << "a stopped director draws nothing";
  EXPECT_EQ(director_->getTotalFrames(), 1u);
  director_->startAnimation();
  // 60 / 20 = 3 refreshes for each tick.
  EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 3);
  frame();
  EXPECT_EQ(takeEvents(), (Events{"A visit"}));

  CapturedStdout out;
  // Zero and negative intervals are refused with a log line, and the old interval stays in force.
  director_->setAnimationInterval(0);
  director_->setAnimationInterval(-1);
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 20);
  EXPECT_NE(out.text().find("setAnimationInterval"), std::string::npos);
}

TEST_F(Director, DisplayLinkTicksRunTheMainLoop) {
  director_->runWithScene(RecordingScene::create("A"));
  takeEvents();
  // Here the ticks come from the run loop and not from frame(), so the virtual clock stands still;
  // only the number of frames matters.
  RunLoop::main().runFrames(3);
  EXPECT_EQ(director_->getTotalFrames(), 3u);
  director_->setAnimationInterval(1.0 / 30);
  RunLoop::main().runFrames(4);
  // 3 frames from before and 4 / 2 = 2 new ones.
  EXPECT_EQ(director_->getTotalFrames(), 5u) << "one tick every second refresh";
}

TEST_F(Director, DefaultsComeFromTheConfiguration) {
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(director_->getProjection(), kCCDirectorProjection3D);
  EXPECT_FALSE(director_->isDisplayStats());

  // Changing the configuration does nothing by itself; the director reads the values when
  // setDefaultValues() is called.
  configuration->setObject("cocos2d.x.fps", CCInteger::create(30));
  configuration->setObject("cocos2d.x.display_fps", CCBool::create(true));
  struct Case {
    const char* projection;
    ccDirectorProjection expected;
  };
  // The order matters, because an unknown name leaves the projection as the case before set it.
  // "3D" in capitals is unknown and keeps custom; "bogus" keeps the 3D that "3d" has just set.
  for (const Case& c : {Case{"2d", kCCDirectorProjection2D}, Case{"custom", kCCDirectorProjectionCustom},
                        Case{"3D", kCCDirectorProjectionCustom}, Case{"3d", kCCDirectorProjection3D},
                        Case{"bogus", kCCDirectorProjection3D}}) {
    configuration->setObject("cocos2d.x.gl.projection", CCString::create(c.projection));
    director_->setDefaultValues();
    EXPECT_EQ(director_->getProjection(), c.expected) << c.projection;
  }
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 30);
  EXPECT_TRUE(director_->isDisplayStats());

  struct FormatCase {
    const char* text;
    CCTexture2DPixelFormat expected;
  };
  // Here too each case builds on the one before: "rgb565" is not accepted and leaves RGBA4444 from
  // the first case. The last case leaves the default at RGBA8888.
  for (const FormatCase& c :
       {FormatCase{"rgba4444", kCCTexture2DPixelFormat_RGBA4444},
        FormatCase{"rgb565", kCCTexture2DPixelFormat_RGBA4444}, FormatCase{"rgba5551", kCCTexture2DPixelFormat_RGB5A1},
        FormatCase{"rgba8888", kCCTexture2DPixelFormat_RGBA8888}}) {
    configuration->setObject("cocos2d.x.texture.pixel_format_for_png", CCString::create(c.text));
    director_->setDefaultValues();
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), c.expected) << c.text << ": other names change nothing";
  }

  CapturedStdout out;
  // A rate of 0 has no interval, as 1 / 0 is not a usable time, so it must be caught before the
  // division.
  configuration->setObject("cocos2d.x.fps", CCInteger::create(0));
  director_->setDefaultValues();
  EXPECT_DOUBLE_EQ(director_->getAnimationInterval(), 1.0 / 60) << "a zero rate falls back to 60";
  EXPECT_NE(out.text().find("cocos2d.x.fps"), std::string::npos);
}

TEST_F(Director, StatisticsResetTheDrawCountEachFrame) {
  // No scene runs in this test to add draws, so the 7 can turn into 0 only by a reset.
  g_uNumberOfDraws = 7;
  frame();
  EXPECT_EQ(g_uNumberOfDraws, 7u) << "without the statistics display the count stays";
  director_->setDisplayStats(true);
  frame(0.02);
  EXPECT_EQ(g_uNumberOfDraws, 0u);
  EXPECT_NEAR(director_->getSecondsPerFrame(), 0.0f, 1e-6) << "the virtual clock did not move within the frame";
  director_->setDisplayStats(false);
}

TEST_F(Director, NotificationNodeIsVisitedAfterTheScene) {
  director_->runWithScene(RecordingScene::create("A"));
  RecordingScene* overlay = RecordingScene::create("N");
  director_->setNotificationNode(overlay);
  // One reference belongs to the autorelease pool and one to the director.
  EXPECT_EQ(overlay->retainCount(), 2u);
  // Setting the same node again must neither add a reference nor drop the one that keeps it alive.
  director_->setNotificationNode(overlay);
  EXPECT_EQ(overlay->retainCount(), 2u);
  frame();
  // The overlay is only visited. It gets no enter call, and accordingly no exit when it is taken
  // away.
  EXPECT_EQ(takeEvents(), (Events{"A enter", "A enterDone", "A visit", "N visit"}));
  director_->setNotificationNode(nullptr);
  // The pool let go during the frame, so the director held the last reference and the node dies at
  // once.
  EXPECT_EQ(takeEvents(), (Events{"N dealloc"}));
}

TEST_F(Director, WithoutAViewSizesAreZero) {
  EXPECT_EQ(director_->getWinSize().width, 0);
  EXPECT_EQ(director_->getVisibleSize().width, 0);
  EXPECT_EQ(director_->getVisibleOrigin().x, 0);
  EXPECT_EQ(director_->getOpenGLView(), nullptr);
  EXPECT_EQ(director_->getClassTypeInfo(), ccHashTypeName(typeid(CCDirector)));
  EXPECT_EQ(director_->getClassTypeInfo(), director_->getClassTypeInfo());
}

// A node that fills its content rectangle with one colour through the
// built-in "ShaderPositionColor" program.
class ColorRect : public CCNode {
 public:
  static ColorRect* create(const CCRect& rect, ccColor4B color) {
    auto* node = new ColorRect();
    node->init();
    // The rectangle is split into position and size, so draw() can work from (0, 0) in the node's
    // own space.
    node->setPosition(rect.origin);
    node->setContentSize(rect.size);
    node->color_ = color;
    // The program comes from the shader cache, so a GL context must exist before a node is made.
    node->setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    node->autorelease();
    return node;
  }

  void draw() override {
    CCGLProgram* program = getShaderProgram();
    ASSERT_NE(program, nullptr);
    const CCSize size = getContentSize();
    // Lower left, lower right, upper left, upper right: as a triangle strip these four corners
    // make the two triangles that fill the rectangle.
    const GLfloat vertices[] = {0, 0, size.width, 0, 0, size.height, size.width, size.height};
    ccColor4B colors[4] = {color_, color_, color_, color_};
    program->use();
    program->setBuiltinUniforms();
    // The colour counts as already multiplied by its alpha: the result is source + destination *
    // (1 - source alpha).
    ccGLCacheBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // Both pointers lead to local arrays that GL reads during glDrawArrays, so the draw has to
    // happen before this method returns.
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    // GL_TRUE scales the bytes 0 to 255 to the range 0 to 1.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Nothing counts GL draws by itself, so each node has to report its own.
    CC_INCREMENT_GL_DRAWS(1);
  }

 private:
  ccColor4B color_ = {0, 0, 0, 0};
};

// The director over a headless view; the view is kept alive through the
// director's purge, which takes it off the screen.
class DirectorWithView : public Director {
 protected:
  // The virtual clock is in place before the session gives the director its view.
  void SetUp() override {
    Director::SetUp();
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
  }

  // The test's own end of the director comes first; the session ends whatever
  // director is left.
  void TearDown() override {
    Director::TearDown();
    gl_.reset();
  }

  std::unique_ptr<HeadlessGL> gl_;
};

using Pixel = HeadlessGL::Pixel;

TEST_F(DirectorWithView, SizesComeFromTheView) {
  EXPECT_EQ(director_->getOpenGLView(), gl_->glView());
  EXPECT_EQ(director_->getWinSize().width, 64);
  EXPECT_EQ(director_->getWinSize().height, 48);
  director_->setContentScaleFactor(2.0f);
  // The scale changes only the size in pixels, 64 * 2 = 128; the size in points stays 64 x 48.
  EXPECT_EQ(director_->getWinSizeInPixels().width, 128);
  EXPECT_EQ(director_->getWinSizeInPixels().height, 96);
  director_->setContentScaleFactor(1.0f);

  // The view is 64 x 48 and the design is square, so the visible part need not equal the design
  // size. It is therefore compared with what the view itself reports.
  gl_->glView()->setDesignResolutionSize(32, 32, kResolutionShowAll);
  EXPECT_EQ(director_->getWinSize().width, 32) << "the view's design size becomes the window size";
  EXPECT_EQ(director_->getWinSize().height, 32);
  EXPECT_EQ(director_->getVisibleSize().width, gl_->glView()->getVisibleSize().width);
  EXPECT_EQ(director_->getVisibleOrigin().x, gl_->glView()->getVisibleOrigin().x);
  EXPECT_TRUE(CCConfiguration::sharedConfiguration()->getBool("gl.supports_NPOT", false))
      << "the GPU facts are gathered when the view arrives";
  // The view is process-wide: later tests expect its policy back.
  gl_->glView()->setDesignResolutionSize(64, 48, kResolutionExactFit);
}

TEST_F(DirectorWithView, ConvertToGLAndBackUnderBothProjections) {
  struct Case {
    float x, y;
  };
  // Two opposite corners, the centre and points off the centre, one of them with fractions.
  const Case points[] = {{0, 0}, {64, 48}, {10, 5}, {32, 24}, {63.5f, 0.25f}};

  director_->setProjection(kCCDirectorProjection2D);
  for (const Case& p : points) {
    CCPoint gl = director_->convertToGL(CCPoint(p.x, p.y));
    EXPECT_NEAR(gl.x, p.x, 1e-3) << p.x << "," << p.y;
    // Window coordinates count y from the top and GL from the bottom, so (10, 5) becomes (10, 43)
    // in a view 48 high.
    EXPECT_NEAR(gl.y, 48 - p.y, 1e-3) << p.x << "," << p.y;
    CCPoint ui = director_->convertToUI(gl);
    EXPECT_NEAR(ui.x, p.x, 1e-3);
    EXPECT_NEAR(ui.y, p.y, 1e-3);
  }
  CCPoint touch = directorConvertToGL(CCPoint(10, 5));
  EXPECT_NEAR(touch.y, 43, 1e-3) << "touches reach the director through the platform bridge";

  director_->setProjection(kCCDirectorProjection3D);
  for (const Case& p : points) {
    CCPoint gl = director_->convertToGL(CCPoint(p.x, p.y));
    // The way through the perspective projection loses more to rounding, so 0.1 is allowed here
    // where 2D gets 0.001.
    EXPECT_NEAR(gl.x, p.x, 0.1) << p.x << "," << p.y;
    EXPECT_NEAR(gl.y, 48 - p.y, 0.1) << p.x << "," << p.y;
    CCPoint ui = director_->convertToUI(gl);
    EXPECT_NEAR(ui.x, p.x, 1e-2);
    EXPECT_NEAR(ui.y, p.y, 1e-2);
  }
}

TEST_F(DirectorWithView, CustomProjectionLeavesTheMatrices) {
  // Puts known matrices in place first; custom must then leave them exactly as they are, so the
  // values are compared without any allowance.
  director_->setProjection(kCCDirectorProjection2D);
  ccMat4 before, after;
  ccMatrixStackGet(CC_GL_PROJECTION, &before);
  director_->setProjection(kCCDirectorProjectionCustom);
  ccMatrixStackGet(CC_GL_PROJECTION, &after);
  EXPECT_EQ(director_->getProjection(), kCCDirectorProjectionCustom);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(before.mat[i], after.mat[i]) << i;
}

TEST_F(DirectorWithView, PositionColorNodeAppearsAtItsPixelsUnderBothProjections) {
  for (ccDirectorProjection projection : {kCCDirectorProjection2D, kCCDirectorProjection3D}) {
    director_->setProjection(projection);
    CCScene* scene = CCScene::create();
    scene->addChild(ColorRect::create(CCRect(16, 8, 32, 16), {255, 0, 0, 255}));
    // Half-transparent green over the right half of the red one.
    scene->addChild(ColorRect::create(CCRect(32, 8, 24, 8), {0, 128, 0, 128}));
    // On the second pass the scene of the first is still running, so the new one has to replace
    // it.
    if (director_->getRunningScene() == nullptr)
      director_->runWithScene(scene);
    else
      director_->replaceScene(scene);
    // The director resets the count only while the statistics are shown, so the test does it here.
    g_uNumberOfDraws = 0;
    frame();
    // One draw for each rectangle; the scene itself draws nothing.
    EXPECT_EQ(g_uNumberOfDraws, 2u);
    struct Case {
      int x, y;
      Pixel expected;
    };
    // Green over red gives red 255 * (1 - 128 / 255) = 127 and green 128. Over black the same
    // green stays 128. Alpha comes to 128 + 127 = 255 in both.
    const Pixel black{0, 0, 0, 255}, red{255, 0, 0, 255}, blended{127, 128, 0, 255}, green{0, 128, 0, 255};
    // Red covers x 16 to 48 and y 8 to 24, green x 32 to 56 and y 8 to 16. The points sit close to
    // the edges, such as 47 inside and 48 outside, so a shift of one pixel shows. (40, 16) is red
    // because green ends just below it.
    for (const Case& c : {Case{17, 9, red}, Case{30, 22, red}, Case{47, 23, red}, Case{15, 12, black},
                          Case{20, 25, black}, Case{48, 20, black}, Case{20, 7, black}, Case{33, 9, blended},
                          Case{47, 15, blended}, Case{50, 10, green}, Case{57, 10, black}, Case{40, 16, red}}) {
      Pixel pixel = gl_->pixel(c.x, c.y);
      // Blending rounds, so each pixel may be off by 2.
      EXPECT_TRUE(HeadlessGL::near(pixel, c.expected, 2))
          << "projection " << projection << " at " << c.x << "," << c.y << ": " << int(pixel[0]) << "," << int(pixel[1])
          << "," << int(pixel[2]) << "," << int(pixel[3]);
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DirectorWithView, PurgeEndsEverythingAndAFreshDirectorStartsClean) {
  director_->runWithScene(RecordingScene::create("A"));
  frame();
  takeEvents();
  CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
  // With a reference of its own the test can still ask for the count after the purge; 1 then means
  // the cache gave up its reference.
  program->retain();
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  // A mark that only the present configuration carries; its absence later shows that the values
  // were purged as well.
  configuration->setObject("test.marker", CCBool::create(true));
  uint64_t directorId = director_->objectId;

  director_->end();
  // The scene stack holds one reference and the director the other, for the running scene.
  EXPECT_EQ(director_->getRunningScene()->retainCount(), 2u) << "nothing happens before the next tick";
  director_->mainLoop();
  EXPECT_EQ(takeEvents(), (Events{"A exitStart", "A exit", "A cleanup", "A dealloc"}));
  EXPECT_EQ(program->retainCount(), 1u) << "the shader cache was purged";
  program->release();
  EXPECT_EQ(DirectorBridge::installed(), nullptr);
  EXPECT_FALSE(CCConfiguration::sharedConfiguration()->getBool("test.marker", false));

  // A new director, which starts without a view even though the headless one still exists.
  // TearDown() ends this one.
  director_ = CCDirector::sharedDirector();
  EXPECT_NE(director_->objectId, directorId);
  EXPECT_EQ(director_->getOpenGLView(), nullptr);
  EXPECT_NE(DirectorBridge::installed(), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
