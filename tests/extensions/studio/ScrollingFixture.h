#pragma once

// Scrolling containers under a touch group in a 64 x 64 headless view (one
// pixel per point), driven by input scripts on the virtual clock, and a
// journal of the events they and the widgets inside them send.

#include <string>

#include "cocos2dx/scene/CCScene.h"
#include "extensions/studio/gui/ListView.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "support/EngineTest.h"

namespace cocos2d::testing {

// Notes each event as a short word followed by a space.
class ScrollJournal : public CCObject {
 public:
  std::string seen;
  void onTouch(CCObject* sender, ui::TouchEventType type) {
    seen += std::string(static_cast<ui::Widget*>(sender)->getName()) + ":" + "BMEC"[type] + " ";
  }
  void onScroll(CCObject*, ui::ScrollviewEventType type) { seen += std::to_string(int(type)) + " "; }
  void onList(CCObject*, ui::ListViewEventType type) { seen += "list" + std::to_string(int(type)) + " "; }
  void onPage(CCObject*, ui::PageViewEventType type) { seen += "page" + std::to_string(int(type)) + " "; }
};

// A touch-enabled widget that takes presses like a button: focused while
// pressed, ENDED on a release that kept the focus, else CANCELED.
inline ui::Widget* probeButton(ScrollJournal* journal, const char* name, float x, float y, float size = 16) {
  ui::Widget* widget = ui::Widget::create();
  widget->setName(name);
  widget->ignoreContentAdaptWithSize(false);
  widget->setSize(CCSize(size, size));
  widget->setPosition(CCPoint(x, y));
  widget->setTouchEnabled(true);
  widget->addTouchEventListener(journal, toucheventselector(ScrollJournal::onTouch));
  return widget;
}

// A solid block of colour, anchored at its bottom-left corner.
inline ui::Layout* colourBlock(float x, float y, float width, float height, const ccColor3B& colour) {
  ui::Layout* block = ui::Layout::create();
  block->setPosition(CCPoint(x, y));
  block->setSize(CCSize(width, height));
  block->setBackGroundColorType(ui::LAYOUT_COLOR_SOLID);
  block->setBackGroundColor(colour);
  return block;
}

class ScrollingScene : public EngineTest {
 protected:
  ScrollingScene() : EngineTest(64, 64) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
    CCScene* scene = CCScene::create();
    group_ = ui::TouchGroup::create();
    scene->addChild(group_);
    director_->runWithScene(scene);
    RunLoop::main().runFrames(2);
  }

  // A press at view pixel (x, y0), one move per frame to each later y, and a
  // release where the last move ended; pixels count from the top-left corner.
  void dragVertically(int x, std::initializer_list<int> ys) {
    std::string text;
    int frame = 0;
    int last = 0;
    const char* phase = "began";
    for (int y : ys) {
      text += std::to_string(frame++) + " " + phase + " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
      phase = "moved";
      last = y;
    }
    text += std::to_string(frame) + " ended 0 " + std::to_string(x) + " " + std::to_string(last) + "\n";
    play(text);
  }

  void dragHorizontally(int y, std::initializer_list<int> xs) {
    std::string text;
    int frame = 0;
    int last = 0;
    const char* phase = "began";
    for (int x : xs) {
      text += std::to_string(frame++) + " " + phase + " 0 " + std::to_string(x) + " " + std::to_string(y) + "\n";
      phase = "moved";
      last = x;
    }
    text += std::to_string(frame) + " ended 0 " + std::to_string(last) + " " + std::to_string(y) + "\n";
    play(text);
  }

  ScrollJournal journal_;
  ui::TouchGroup* group_ = nullptr;
};

}  // namespace cocos2d::testing
