#pragma once

// Transition tests: the director over a 48 x 32 headless view with the 2D
// projection, frames on the run loop's virtual clock (1/60 s each), and
// scenes that note their life-cycle calls and fill the window with boxes.

#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/EngineTest.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {

inline std::vector<std::string>& lifeEvents() {
  static std::vector<std::string> events;
  return events;
}

// A scene of coloured boxes that notes "<name> <call>" for its life-cycle calls.
class BoxScene : public CCScene {
 public:
  static BoxScene* create(const std::string& name, std::vector<ColorBoxes::Box> boxes) {
    auto* scene = new BoxScene(name);
    scene->init();
    scene->addChild(ColorBoxes::create(std::move(boxes)));
    scene->autorelease();
    return scene;
  }
  ~BoxScene() override { note("dealloc"); }
  void onEnter() override {
    note("enter");
    CCScene::onEnter();
  }
  void onEnterTransitionDidFinish() override {
    note("enterDone");
    CCScene::onEnterTransitionDidFinish();
  }
  void onExitTransitionDidStart() override {
    note("exitStart");
    CCScene::onExitTransitionDidStart();
  }
  void onExit() override {
    note("exit");
    CCScene::onExit();
  }
  void cleanup() override {
    note("cleanup");
    CCScene::cleanup();
  }

 private:
  explicit BoxScene(std::string name) : name_(std::move(name)) {}
  void note(const char* what) { lifeEvents().push_back(name_ + " " + what); }
  std::string name_;
};

// Colour channels only: blending leaves the view's alpha below 255.
inline bool nearColour(Pixel actual, const Pixel& expected, int tolerance = 3) {
  actual[3] = expected[3];
  return HeadlessGL::near(actual, expected, tolerance);
}

constexpr ccColor4B kCyanBox = {0, 255, 255, 255};
constexpr ccColor4B kYellowBox = {255, 255, 0, 255};

class TransitionTest : public EngineTest {
 protected:
  static constexpr int kWidth = 48;
  static constexpr int kHeight = 32;

  TransitionTest() : EngineTest(kWidth, kHeight) {}

  void SetUp() override {
    lifeEvents().clear();
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    // The view outlives the test: a design size set by an earlier test is undone.
    gl_->glView()->setDesignResolutionSize(kWidth, kHeight, kResolutionExactFit);
    director_->setProjection(kCCDirectorProjection2D);
    // The incoming scene: cyan left half, yellow right half.
    incoming_ = BoxScene::create("in", {{CCRect(0, 0, kWidth / 2, kHeight), kCyanBox},
                                        {CCRect(kWidth / 2, 0, kWidth / 2, kHeight), kYellowBox}});
    incoming_->retain();
    if (!startWithScene_) return;
    outgoing_ = BoxScene::create("out", quadrants(kWidth, kHeight));
    director_->runWithScene(outgoing_);
    frames(2);
    lifeEvents().clear();
  }

  void TearDown() override {
    CC_SAFE_RELEASE_NULL(incoming_);
    EngineTest::TearDown();
    lifeEvents().clear();
  }

  void frames(int count) { RunLoop::main().runFrames(count); }

  std::vector<std::string> takeEvents() {
    std::vector<std::string> taken;
    taken.swap(lifeEvents());
    return taken;
  }

  // Frames until the incoming scene runs; false after limit frames.
  bool runUntilIncomingRuns(int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (director_->getRunningScene() == incoming_) return true;
      frames(1);
    }
    return director_->getRunningScene() == incoming_;
  }

  Pixel pixel(int x, int y) const { return gl_->pixel(x, y); }

  bool startWithScene_ = true;
  BoxScene* outgoing_ = nullptr;  // kept by the director
  BoxScene* incoming_ = nullptr;  // retained by the test
};

}  // namespace cocos2d::testing
