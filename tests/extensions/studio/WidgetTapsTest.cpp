/*
 * Plays finger touches on widgets in a small headless view and checks what they report and how
 * they look. The fixture runs a scene with a touch group, so a played touch reaches the widget
 * through the engine's dispatch. A test sets up a widget, hands it to place(), plays touches, then
 * reads the journal or the renderers. A touch may be split over several play() calls, which lets a
 * test look at a widget while it is held.
 */
#include <gtest/gtest.h>

#include <string>

#include "WidgetImages.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/studio/gui/Button.h"
#include "extensions/studio/gui/CheckBox.h"
#include "extensions/studio/gui/Label.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "support/EngineTest.h"

namespace cocos2d::testing {
namespace {

using ui::CheckBox;
using ui::CheckBoxEventType;
using ui::TouchEventType;
using ui::Widget;

// Notes touch events as "T<type> " and check-box events as "S" or "U".
class Journal : public CCObject {
 public:
  std::string seen;
  void onTouch(CCObject*, TouchEventType type) { seen += "T" + std::to_string(type) + " "; }
  void onCheck(CCObject*, CheckBoxEventType type) { seen += type == ui::CHECKBOX_STATE_EVENT_SELECTED ? "S " : "U "; }
};

// A 64 × 64 headless view running a touch group; taps are played in view
// pixels, y downward, and time runs on the virtual clock.
class WidgetTaps : public EngineTest {
 protected:
  WidgetTaps() : EngineTest(64, 64) {}

  void SetUp() override {
    // A fatal failure in the base returns from the base alone; the macro stops this method too,
    // before gl_ is used.
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    gl_->glView()->setDesignResolutionSize(64, 64, kResolutionExactFit);
    CCScene* scene = CCScene::create();
    group_ = ui::TouchGroup::create();
    scene->addChild(group_);
    director_->runWithScene(scene);
    // Frames must run so that the scene handed over above becomes the running one before a touch
    // arrives.
    RunLoop::main().runFrames(2);
    box_ = writeSolidImage(scratch_, "box.png", 32, 32);
  }

  // Centred on the GL point (32, 32): view pixels 16..48 both ways.
  void place(Widget* widget) {
    // With y flipped, 64 - 32 is still 32, so a tap at view pixel (32, 32) hits the centre without
    // conversion.
    widget->setPosition(CCPoint(32, 32));
    group_->addWidget(widget);
  }

  void tap(int x, int y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    play("0 began 0 " + at + "1 ended 0 " + at);
  }

  ScratchFolder scratch_;
  std::string box_;
  Journal journal_;
  // Held by the scene, not owned here.
  ui::TouchGroup* group_ = nullptr;
};

TEST_F(WidgetTaps, CheckBoxTogglesOnCompletedTapsOnly) {
  CheckBox* check = CheckBox::create();
  check->loadTextures(box_.c_str(), box_.c_str(), box_.c_str(), box_.c_str(), box_.c_str());
  check->addTouchEventListener(&journal_, toucheventselector(Journal::onTouch));
  check->addEventListenerCheckBox(&journal_, checkboxselectedeventselector(Journal::onCheck));
  place(check);

  tap(32, 32);
  EXPECT_TRUE(check->getSelectedState());
  EXPECT_TRUE(check->getFrontCrossRenderer()->isVisible());
  tap(32, 32);
  EXPECT_FALSE(check->getSelectedState());
  // The touch end is reported before the check-box event, and the state flips once per tap.
  EXPECT_EQ(journal_.seen, "T0 T2 S T0 T2 U ");

  journal_.seen.clear();
  // Pixel 60 lies outside the box's 16..48, so lifting there toggles nothing.
  play("0 began 0 32 32\n1 moved 0 60 60\n2 ended 0 60 60\n");
  EXPECT_FALSE(check->getSelectedState());
  EXPECT_EQ(journal_.seen.find('S'), std::string::npos);
  EXPECT_EQ(journal_.seen.find("T2"), std::string::npos);
  EXPECT_EQ(journal_.seen.find("T3"), std::string::npos);

  journal_.seen.clear();
  // Changing the state from code sends no event.
  check->setSelectedState(true);
  check->setSelectedState(false);
  EXPECT_EQ(journal_.seen, "");
}

TEST_F(WidgetTaps, LabelGrowsWhilePressedUnlessDisabled) {
  ui::Label* label = ui::Label::create();
  label->setText("press");
  label->setTouchEnabled(true);
  label->setTouchScaleChangeEnabled(true);
  place(label);
  CCNode* renderer = label->getVirtualRenderer();

  // No end is played yet, so the label is still held when its scale is read.
  play("0 began 0 32 32\n");
  EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(renderer->getScaleY(), 1.5f);
  play("0 ended 0 32 32\n");
  EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.0f);

  label->setEnabled(false);
  play("0 began 0 32 32\n");
  EXPECT_FLOAT_EQ(renderer->getScaleX(), 1.0f);
  play("0 ended 0 32 32\n");
}

TEST_F(WidgetTaps, PressedImageZoomsOverFiftyMillisecondsOfTheVirtualClock) {
  ui::Button* button = ui::Button::create();
  button->loadTextures(box_.c_str(), box_.c_str(), "");
  button->setPressedActionEnabled(true);
  place(button);
  CCNode* pressed = button->getPressedRenderer();

  play("0 began 0 32 32\n");
  EXPECT_EQ(pressed->numberOfRunningActions(), 1u);
  EXPECT_TRUE(pressed->isVisible());
  EXPECT_FALSE(button->getNormalRenderer()->isVisible());
  // Four frames outlast the zoom, as the action count of 0 confirms; the hidden normal image is
  // scaled to 1.1 as well.
  RunLoop::main().runFrames(4);
  EXPECT_EQ(pressed->numberOfRunningActions(), 0u);
  EXPECT_NEAR(pressed->getScaleX(), 1.1f, 1e-4);
  EXPECT_NEAR(button->getNormalRenderer()->getScaleX(), 1.1f, 1e-4);

  play("0 ended 0 32 32\n");
  RunLoop::main().runFrames(4);
  EXPECT_NEAR(button->getNormalRenderer()->getScaleX(), 1.0f, 1e-4);
  EXPECT_NEAR(pressed->getScaleX(), 1.0f, 1e-4);
}

}  // namespace
}  // namespace cocos2d::testing
