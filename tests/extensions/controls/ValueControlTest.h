#pragma once

// The value controls' tests: a square view of one point per pixel with the
// director running one scene, touches made at GL points, and a listener that
// counts the events a control sends.

#include <cstdlib>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCControl.h"
#include "support/EngineTest.h"
#include "support/TouchCounter.h"

namespace cocos2d::testing {

inline std::string controlFixture(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

class EventCounter : public CCObject {
 public:
  int count = 0;
  void heard(CCObject* sender, extension::CCControlEvent event) {
    (void)sender;
    if (event == extension::CCControlEventValueChanged) ++count;
  }
  void listenTo(extension::CCControl* control) {
    control->addTargetWithActionForControlEvents(this, cccontrol_selector(EventCounter::heard),
                                                 extension::CCControlEventValueChanged);
  }
};

class ValueControlTest : public EngineTest {
 protected:
  static constexpr int kSide = 256;

  ValueControlTest() : EngineTest(kSide, kSide) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(kSide, kSide, kResolutionExactFit);
    // Touches map exactly onto points under the orthographic projection.
    director_->setProjection(kCCDirectorProjection2D);
    searchPaths_ = CCFileUtils::sharedFileUtils()->getSearchPaths();
    // The resource root of the demo holds the controls' sprite sheets.
    if (const char* demo = std::getenv("VARNOWE_DEMO_RESOURCES"))
      CCFileUtils::sharedFileUtils()->addSearchPath((std::string(demo) + "/").c_str());
    scene_ = CCScene::create();
    director_->runWithScene(scene_);
    RunLoop::main().runFrames(1);
  }

  void TearDown() override {
    CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths_);
    EngineTest::TearDown();
  }

  // A touch at a point of the scene (GL coordinates, y upward).
  static CCTouch* touchAt(float x, float y) {
    auto* touch = new CCTouch();
    touch->setTouchInfo(0, x, float(kSide) - y);
    touch->autorelease();
    return touch;
  }

  // Taps through the view, the dispatcher and the scene at GL points: how
  // many of them a node the scene holds below the control was offered.
  std::string tapsOffered(CCNode* control, const std::vector<CCPoint>& points) {
    auto* below = TouchCounter::create(CCSize(kSide, kSide));
    scene_->addChild(below, control->getZOrder() - 1);
    RunLoop::main().runFrames(1);
    std::string offered;
    for (const CCPoint& at : points) {
      below->began = 0;
      const std::string x = std::to_string(int(at.x)), y = std::to_string(kSide - int(at.y));
      play("0 began 0 " + x + " " + y + "\n1 ended 0 " + x + " " + y + "\n");
      offered += below->began > 0 ? "1" : "0";
    }
    below->removeFromParent();
    return offered;
  }

  CCScene* scene_ = nullptr;
  std::vector<std::string> searchPaths_;
};

}  // namespace cocos2d::testing
