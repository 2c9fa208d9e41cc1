#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/input/CCTouchDispatcher.h"
#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"

namespace cocos2d::testing {
namespace {

using ui::Layout;
using ui::TouchEventType;
using ui::TouchGroup;
using ui::Widget;

// Notes each widget event as "<name>:<event letter> " and each menu activation.
class Journal : public CCObject {
 public:
  std::string seen;
  void onTouch(CCObject* sender, TouchEventType type) {
    seen += std::string(static_cast<Widget*>(sender)->getName()) + ":" + "BMEC"[type] + " ";
  }
  void onItem(CCObject* sender) { seen += "item" + std::to_string(static_cast<CCNode*>(sender)->getTag()) + " "; }
};

// A full-window node below everything that counts the touches offered to it.
class Floor : public CCLayer {
 public:
  int began = 0;
  bool taking = true;
  bool ccTouchBegan(CCTouch*, CCEvent*) override {
    ++began;
    return taking;
  }
};

// A 64 × 64 headless view running a scene of, bottom to top: a touch-enabled
// layer, a menu of two 20 × 20 items (view x 6..26 and 38..58, y 22..42) and a
// touch group. Taps are played through the view in view pixels, y downward.
class TouchGroupTaps : public EngineTest {
 protected:
  TouchGroupTaps() : EngineTest(64, 64) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
    scene_ = CCScene::create();
    floor_ = new Floor();
    floor_->init();
    floor_->autorelease();
    floor_->setTouchEnabled(true);
    scene_->addChild(floor_, 0);
    CCMenu* menu = CCMenu::createWithItems(item(1, -16), item(2, 16), nullptr);
    scene_->addChild(menu, 1);
    group_ = TouchGroup::create();
    scene_->addChild(group_, 2);
    director_->runWithScene(scene_);
    RunLoop::main().runFrames(2);
  }

  CCMenuItem* item(int tag, float x) {
    CCMenuItem* result = CCMenuItem::create(&journal_, menu_selector(Journal::onItem));
    result->setTag(tag);
    result->setContentSize(CCSize(20, 20));
    result->setPosition(CCPoint(x, 0));
    return result;
  }

  // A touch-enabled widget whose box is centred on the GL point (x, y).
  Widget* button(const char* name, float x, float y, float width = 16, float height = 16) {
    Widget* widget = Widget::create();
    widget->setName(name);
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(CCSize(width, height));
    widget->setPosition(CCPoint(x, y));
    widget->setTouchEnabled(true);
    widget->addTouchEventListener(&journal_, toucheventselector(Journal::onTouch));
    return widget;
  }

  void tap(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    play("0 began 0 " + at + "1 ended 0 " + at);
  }

  Journal journal_;
  CCScene* scene_ = nullptr;
  Floor* floor_ = nullptr;
  TouchGroup* group_ = nullptr;
};

// The group is one of its scene's touchable nodes while it runs, as any
// touch-enabled node is, and never a handler of the touch dispatcher.
TEST_F(TouchGroupTaps, GroupIsATouchableNodeOfItsSceneWhileRunning) {
  CCTouchDispatcher* dispatcher = director_->getTouchDispatcher();
  EXPECT_EQ(dispatcher->findHandler(group_), nullptr);
  EXPECT_TRUE(scene_->getTouchableNodes()->containsObject(group_));
  // Registering again for a new touch mode keeps one entry.
  group_->setTouchMode(kCCTouchesAllAtOnce);
  group_->setTouchMode(kCCTouchesOneByOne);
  unsigned int entries = 0;
  for (unsigned int i = 0; i < scene_->getTouchableNodes()->count(); ++i)
    entries += scene_->getTouchableNodes()->objectAtIndex(i) == group_;
  EXPECT_EQ(entries, 1u);
  group_->addWidget(button("a", 16, 54));
  tap(16, 10);
  EXPECT_EQ(journal_.seen, "a:B a:E ");

  group_->retain();
  group_->removeFromParent();
  EXPECT_FALSE(scene_->getTouchableNodes()->containsObject(group_));
  EXPECT_EQ(dispatcher->findHandler(group_), nullptr);
  group_->release();
  group_ = nullptr;
}

// Touches reach the group in its place in the drawing order: a layer drawn
// above it that swallows keeps every tap from its widgets (a pause layer),
// and one that lets touches through, or declines them and does not swallow,
// leaves them to the widgets.
TEST_F(TouchGroupTaps, ASwallowingLayerDrawnAboveTheGroupKeepsTapsFromItsWidgets) {
  group_->addWidget(button("a", 16, 54));
  struct Case {
    const char* what;
    bool swallows;
    bool takes;
    const char* widgetHears;
  };
  const Case cases[] = {
      {"a pause layer: takes and swallows", true, true, ""},
      {"declines and swallows", true, false, ""},
      {"takes and lets touches through", false, true, "a:B a:E "},
      {"declines and lets touches through", false, false, "a:B a:E "},
  };
  for (const Case& c : cases) {
    auto* pause = new Floor();
    pause->init();
    pause->autorelease();
    pause->taking = c.takes;
    pause->setTouchSwallowEnabled(c.swallows);
    pause->setTouchEnabled(true);
    scene_->addChild(pause, 100);
    RunLoop::main().runFrames(1);  // the scene orders its nodes as the last frame drew them
    journal_.seen.clear();
    tap(16, 10);
    EXPECT_EQ(journal_.seen, c.widgetHears) << c.what;
    EXPECT_EQ(pause->began, 1) << c.what;
    EXPECT_EQ(floor_->began, 0) << c.what;
    pause->removeFromParent();
  }
  // Drawn below the group, the same layer hears only what no widget takes.
  auto* below = new Floor();
  below->init();
  below->autorelease();
  below->setTouchEnabled(true);
  scene_->addChild(below, 1);
  RunLoop::main().runFrames(1);
  journal_.seen.clear();
  tap(16, 10);
  tap(32, 60);
  EXPECT_EQ(journal_.seen, "a:B a:E ");
  EXPECT_EQ(below->began, 1);
}

// While a finger a widget took is down, a second finger goes to no other
// widget, as it goes to no other node of the scene.
TEST_F(TouchGroupTaps, ASecondFingerReachesNoOtherWidgetWhileTheFirstIsTaken) {
  group_->addWidget(button("a", 16, 54));
  group_->addWidget(button("b", 48, 54));
  play("0 began 0 16 10\n1 began 1 48 10\n2 ended 1 48 10\n3 ended 0 16 10\n");
  EXPECT_EQ(journal_.seen, "a:B a:E ");
  tap(48, 10);
  EXPECT_EQ(journal_.seen, "a:B a:E b:B b:E ");
}

// With its swallow flag off, the group lets a touch a widget took go on to the
// nodes below it too.
TEST_F(TouchGroupTaps, AGroupThatDoesNotSwallowLetsTakenTapsGoOnBelow) {
  group_->addWidget(button("a", 16, 54));
  group_->setTouchSwallowEnabled(false);
  tap(16, 10);
  EXPECT_EQ(journal_.seen, "a:B a:E ");
  EXPECT_EQ(floor_->began, 1);
}

TEST_F(TouchGroupTaps, ReleaseInsideEndsReleaseOutsideCancels) {
  // The button covers view x 8..24, y 2..18 and sits over nothing else.
  group_->addWidget(button("a", 16, 54));
  play("0 began 0 16 10\n1 moved 0 40 60\n2 ended 0 40 60\n");
  EXPECT_EQ(journal_.seen, "a:B a:M a:C ");
  journal_.seen.clear();
  play("0 began 0 16 10\n1 moved 0 40 60\n2 moved 0 18 12\n3 ended 0 18 12\n");
  EXPECT_EQ(journal_.seen, "a:B a:M a:M a:E ");
  play("0 began 0 16 10\n1 cancelled 0 16 10\n");
  EXPECT_EQ(journal_.seen, "a:B a:M a:M a:E a:B a:C ");
  EXPECT_EQ(floor_->began, 0) << "claimed touches are swallowed";
}

TEST_F(TouchGroupTaps, UnclaimedTapsReachTheLayerAndTheMenuBelow) {
  group_->addWidget(button("over", 16, 32, 20, 20));
  tap(16, 32);
  EXPECT_EQ(journal_.seen, "over:B over:E ") << "the item under the widget hears nothing";
  EXPECT_EQ(floor_->began, 0);

  journal_.seen.clear();
  tap(48, 32);
  EXPECT_EQ(journal_.seen, "item2 ");
  tap(32, 60);
  EXPECT_EQ(floor_->began, 1);
}

TEST_F(TouchGroupTaps, LaterOverlappingSiblingTakesTheTouch) {
  group_->addWidget(button("under", 16, 54));
  group_->addWidget(button("top", 20, 54));
  tap(18, 10);
  EXPECT_EQ(journal_.seen, "top:B top:E ");
}

TEST_F(TouchGroupTaps, DisabledWidgetIsNeverHitButItsEnabledChildrenAre) {
  Widget* parent = button("parent", 32, 54, 60, 16);
  Widget* child = button("child", 0, 0);
  parent->addChild(child);
  group_->addWidget(parent);
  parent->setEnabled(false);
  child->setEnabled(true);
  tap(32, 10);
  EXPECT_EQ(journal_.seen, "child:B child:E ");
  journal_.seen.clear();
  tap(56, 10);
  EXPECT_EQ(journal_.seen, "");
  EXPECT_EQ(floor_->began, 1);
}

TEST_F(TouchGroupTaps, ContainerAndButtonEachTakeTheirOwnTaps) {
  Layout* panel = Layout::create();
  panel->setName("panel");
  panel->setSize(CCSize(40, 16));
  panel->setPosition(CCPoint(4, 46));
  panel->setTouchEnabled(true);
  panel->addTouchEventListener(&journal_, toucheventselector(Journal::onTouch));
  panel->addChild(button("inner", 8, 8));
  group_->addWidget(panel);
  tap(12, 10);
  EXPECT_EQ(journal_.seen, "inner:B inner:E ");
  journal_.seen.clear();
  tap(36, 10);
  EXPECT_EQ(journal_.seen, "panel:B panel:E ");
}

TEST_F(TouchGroupTaps, NoHitOutsideAClippingAncestor) {
  Layout* window = Layout::create();
  window->setSize(CCSize(16, 16));
  window->setPosition(CCPoint(4, 46));
  window->setClippingEnabled(true);
  window->setClippingType(ui::LAYOUT_CLIPPING_SCISSOR);
  Widget* wide = button("wide", 20, 8, 40, 16);
  window->addChild(wide);
  group_->addWidget(window);
  tap(30, 10);
  EXPECT_EQ(journal_.seen, "");
  EXPECT_EQ(floor_->began, 1);
  EXPECT_TRUE(wide->isAffectByClipping());
  tap(10, 10);
  EXPECT_EQ(journal_.seen, "wide:B wide:E ");
}

// Takes the widget out of the tree as soon as it is pressed.
class Remover : public CCObject {
 public:
  std::string seen;
  void onTouch(CCObject* sender, TouchEventType type) {
    seen += "BMEC"[type];
    if (type == ui::TOUCH_EVENT_BEGAN) static_cast<Widget*>(sender)->removeFromParent();
  }
};

TEST_F(TouchGroupTaps, WidgetRemovedByItsOwnListenerStillEndsItsTouch) {
  Remover remover;
  Widget* widget = button("gone", 16, 54);
  widget->addTouchEventListener(&remover, toucheventselector(Remover::onTouch));
  group_->addWidget(widget);
  play("0 began 0 16 10\n1 moved 0 17 10\n2 ended 0 17 10\n");
  EXPECT_EQ(remover.seen, "BME");
  EXPECT_EQ(group_->getRootWidget()->getChildrenCount(), 0u);
  EXPECT_EQ(floor_->began, 0);
}

TEST_F(TouchGroupTaps, LookUpsByTagAndName) {
  Widget* first = button("twin", 16, 54);
  Widget* second = button("twin", 48, 54);
  second->setTag(4);
  group_->addWidget(first);
  group_->addWidget(second);
  EXPECT_EQ(group_->getWidgetByName("twin"), first);
  EXPECT_EQ(group_->getWidgetByTag(4), second);
  group_->removeWidget(first);
  EXPECT_EQ(group_->getWidgetByName("twin"), second);
  group_->clear();
  EXPECT_EQ(group_->getRootWidget()->getChildrenCount(), 0u);
}

// A touch-enabled widget that comes on the stage where no touch group offers it
// touches says so once for its tree; widgets a group reaches, and widgets that
// take no touches, say nothing.
TEST_F(TouchGroupTaps, AWidgetNoTouchGroupReachesSaysItHearsNothingOncePerTree) {
  const std::string unheard = "will hear no touches: widgets hear touches only under a TouchGroup";
  struct Case {
    const char* what;
    std::function<void()> build;
    int lines;
  };
  const Case cases[] = {
      {"straight into the scene", [this] { scene_->addChild(button("lost", 16, 16)); }, 1},
      {"into the group with addWidget", [this] { group_->addWidget(button("heard", 16, 16)); }, 0},
      {"into a layout, then the layout into the group",
       [this] {
         Layout* layout = Layout::create();
         layout->addChild(button("heard", 16, 16));
         group_->addWidget(layout);
       },
       0},
      {"into a group off the stage, then the group into the scene",
       [this] {
         TouchGroup* group = TouchGroup::create();
         group->addWidget(button("heard", 16, 16));
         scene_->addChild(group);
       },
       0},
      {"not touch enabled, into the scene",
       [this] {
         Widget* widget = button("quiet", 16, 16);
         widget->setTouchEnabled(false);
         scene_->addChild(widget);
       },
       0},
      {"into the group's layer with addChild", [this] { group_->addChild(button("lost", 16, 16)); }, 1},
      {"a tree of two into the scene, then taken out and put back",
       [this] {
         Layout* layout = Layout::create();
         layout->addChild(button("lost", 16, 16));
         layout->addChild(button("lost too", 48, 16));
         scene_->addChild(layout);
         layout->retain();
         layout->removeFromParent();
         scene_->addChild(layout);
         layout->release();
       },
       1},
      {"two trees into the scene",
       [this] {
         scene_->addChild(button("lost", 16, 16));
         scene_->addChild(button("lost too", 48, 16));
       },
       2},
      {"into the scene, then touch enabled",
       [this] {
         Widget* widget = button("lost", 16, 16);
         widget->setTouchEnabled(false);
         scene_->addChild(widget);
         widget->setTouchEnabled(true);
       },
       1},
  };
  for (const Case& c : cases) {
    CapturedStdout log;
    c.build();
    const std::string text = log.text();
    int lines = 0;
    for (size_t at = text.find(unheard); at != std::string::npos; at = text.find(unheard, at + 1)) ++lines;
    EXPECT_EQ(lines, c.lines) << c.what << ":\n" << text;
    if (c.lines > 0) {
      EXPECT_NE(text.find("Widget \"lost\" (Widget) is touch enabled"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace cocos2d::testing
