/*
 * Checks a CCControlButton's size, titles, labels, events and drawn backgrounds. Some tests
 * question a button directly; the others use placed to put it in the middle of the running scene,
 * play scripted touches and compare the event numbers in log_, the button's state or pixels read
 * back from the view. Events and state changes are there as soon as a script has played, while
 * zooming and drawing need frames run afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/base/CCString.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCScene.h"
#include "extensions/controls/CCControlButton.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

std::string fixture(const std::string& name) {
  // Without the variable the fixtures folder is looked for under the current directory.
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

// Notes every event a button sends, by number.
class EventLog : public CCObject {
 public:
  // Each number is followed by a space, the last one too, so expected strings end in a space, as
  // in "1 32 ".
  std::string seen;
  void heard(CCObject* sender, CCControlEvent event) {
    (void)sender;
    seen += std::to_string(event) + " ";
  }
};

// A 128 × 64 view with the director running one scene; taps are played
// through the view (y from the top) on the run loop's virtual clock.
class Button : public EngineTest {
 protected:
  Button() : EngineTest(128, 64) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    // The design size equals the view's, so touches, points and pixels share one scale.
    gl_->glView()->setDesignResolutionSize(128, 64, kResolutionExactFit);
    scene_ = CCScene::create();
    director_->runWithScene(scene_);
    // The director enters the scene during a frame, so one is run before a test adds anything to
    // it.
    RunLoop::main().runFrames(1);
  }

  // A background of one colour cell of the nine-cell image.
  static CCScale9Sprite* cell(float x, float y) {
    return CCScale9Sprite::create(fixture("nine.png").c_str(), CCRect(x, y, 10, 10));
  }

  // Sets the button at half the view's height, so y = 32 names the same place counted from the top
  // or from the bottom. The frame at the end lets the scene run with the button in it.
  CCControlButton* placed(CCControlButton* button) {
    button->setPosition(CCPoint(64, 32));
    // The mask has the nine low bits set, which covers the event numbers the tests expect, 1 to
    // 64.
    button->addTargetWithActionForControlEvents(&log_, cccontrol_selector(EventLog::heard), 0x1ff);
    scene_->addChild(button);
    RunLoop::main().runFrames(1);
    return button;
  }

  CCScene* scene_ = nullptr;
  EventLog log_;
};

TEST_F(Button, SizesItselfAroundTheTitle) {
  CCControlButton* button = CCControlButton::create("OK", "Arial", 24);
  ASSERT_NE(button, nullptr);
  CCNode* label = button->getTitleLabel();
  ASSERT_NE(label, nullptr);
  const CCSize labelSize = label->getContentSize();
  EXPECT_GT(labelSize.width, 0);
  // The margins count on both sides: 8 left and right make 16, 2 above and below make 4.
  EXPECT_FLOAT_EQ(button->getContentSize().width, labelSize.width + 16);
  EXPECT_FLOAT_EQ(button->getContentSize().height, labelSize.height + 4);
  EXPECT_STREQ(button->getCurrentTitle()->getCString(), "OK");
  EXPECT_STREQ(button->getTitleForState(CCControlStateHighlighted)->getCString(), "OK");
  EXPECT_EQ(button->getTitleColorForState(CCControlStateDisabled).r, 255);

  CCScale9Sprite* background = cell(10, 10);
  button->setBackgroundSpriteForState(background, CCControlStateNormal);
  button->setPreferredSize(CCSize(200, 60));
  EXPECT_TRUE(background->getContentSize().equals(CCSize(200, 60)));
  EXPECT_TRUE(button->getContentSize().equals(CCSize(200, 60)));

  // A preferred width of 0 leaves the width to the title, here without margins. With both
  // dimensions 0, as below, the margins are added again.
  button->setPreferredSize(CCSize(0, 40));
  EXPECT_FLOAT_EQ(background->getContentSize().width, labelSize.width);
  EXPECT_FLOAT_EQ(background->getContentSize().height, 40);

  button->setPreferredSize(CCSize(0, 0));
  EXPECT_FLOAT_EQ(background->getContentSize().width, labelSize.width + 16);
  // The vertical margin counts twice, 2 * 5 = 10.
  button->setMargins(3, 5);
  EXPECT_FLOAT_EQ(background->getContentSize().height, labelSize.height + 10);
}

TEST_F(Button, LabelWithoutTextGivesAnEmptyTitle) {
  // Starts before the button is made, because the expected log line is written during create.
  CapturedStdout log;
  CCNode* plain = CCNode::create();
  CCControlButton* button = CCControlButton::create(plain, CCScale9Sprite::create());
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->getTitleForState(CCControlStateNormal)->getCString(), "");
  EXPECT_EQ(button->getTitleLabel(), plain);
  EXPECT_NE(log.text().find("CCControlButton"), std::string::npos);
}

TEST_F(Button, LabelsPerStateShowOnlyInTheirState) {
  CCControlButton* button = CCControlButton::create("A", "Arial", 12);
  CCLabelTTF* other = CCLabelTTF::create("B", "Arial", 12);
  button->setTitleLabelForState(other, CCControlStateHighlighted);
  EXPECT_FALSE(other->isVisible()) << "another state's label waits";
  button->setHighlighted(true);
  EXPECT_EQ(button->getTitleLabel(), other);
  EXPECT_TRUE(other->isVisible());
  EXPECT_STREQ(other->getString(), "A") << "the highlighted state falls back to the normal title";

  CCLabelTTF* third = CCLabelTTF::create("C", "Arial", 12);
  button->setTitleLabelForState(third, CCControlStateHighlighted);
  EXPECT_EQ(button->getTitleLabel(), third) << "the current state's label is replaced at once";
  // The replaced label can still be read: it was created autoreleased, and no frame runs in this
  // test to drain the pool.
  EXPECT_EQ(other->getParent(), nullptr);
  // The edge case of replacing a label by itself: taking the old one out must not lose the new
  // one.
  button->setTitleLabelForState(third, CCControlStateHighlighted);
  EXPECT_EQ(button->getTitleLabel(), third) << "setting the same label again keeps it";

  button->setTitleTTFSizeForState(20, CCControlStateHighlighted);
  EXPECT_FLOAT_EQ(button->getTitleTTFSizeForState(CCControlStateHighlighted), 20);
  EXPECT_STREQ(button->getTitleTTFForState(CCControlStateHighlighted), "Arial");
  EXPECT_STREQ(button->getTitleBMFontForState(CCControlStateHighlighted), "");
}

TEST_F(Button, PressAndReleaseInsideZoomAndReport) {
  CCControlButton* button = placed(CCControlButton::create("OK", "Arial", 24));
  play("0 began 0 64 32\n");
  EXPECT_EQ(log_.seen, "1 ");
  EXPECT_TRUE(button->isPushed());
  EXPECT_EQ(button->getState(), unsigned(CCControlStateHighlighted));
  EXPECT_NE(button->getActionByTag(int(CCControlButton::kZoomActionTag)), nullptr);
  // No frame has run since the press, so the zoom had only been started. These frames carry it to
  // its end, after which the action is gone.
  RunLoop::main().runFrames(4);
  EXPECT_FLOAT_EQ(button->getScale(), 1.1f) << "1.1 after 0.05 s";
  EXPECT_EQ(button->getActionByTag(int(CCControlButton::kZoomActionTag)), nullptr);

  play("0 ended 0 64 32\n");
  EXPECT_EQ(log_.seen, "1 32 ");
  EXPECT_FALSE(button->isPushed());
  RunLoop::main().runFrames(4);
  EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
}

TEST_F(Button, DraggingOutAndBackIn) {
  placed(CCControlButton::create("OK", "Arial", 24));
  // Leaving sends 16, moving on outside 4, coming back 8 and moving on inside 2. The last release
  // is outside but comes straight from an inside position, so it sends 64 with no 16 before it.
  play(
      "0 began 0 64 32\n"
      "1 moved 0 120 60\n"
      "2 moved 0 122 61\n"
      "3 moved 0 64 32\n"
      "4 moved 0 65 32\n"
      "5 ended 0 120 60\n");
  EXPECT_EQ(log_.seen, "1 16 4 8 2 64 ");
}

TEST_F(Button, DisabledRefusesAndSelectedOnlyLosesItsHighlight) {
  CCControlButton* button = placed(CCControlButton::create("OK", "Arial", 24));
  button->setEnabled(false);
  play("0 began 0 64 32\n1 ended 0 64 32\n");
  EXPECT_EQ(log_.seen, "");
  EXPECT_EQ(button->getState(), unsigned(CCControlStateDisabled));

  // Nothing was logged while the button was disabled, so the log needs no clearing for the second
  // half.
  button->setEnabled(true);
  button->setSelected(true);
  // Goes out and back in like the drag test, but a selected button sends no drag events here, just
  // the press and the release.
  play("0 began 0 64 32\n1 moved 0 120 60\n2 moved 0 64 32\n3 ended 0 64 32\n");
  EXPECT_EQ(log_.seen, "1 32 ");
  EXPECT_FALSE(button->isHighlighted());
}

// The backgrounds of the normal and highlighted states, read back from the
// view: cyan while untouched, blue while pressed.
TEST_F(Button, StatesShowTheirBackgrounds) {
  // A plain node as the label draws no text over the pixels that are read.
  CCControlButton* button = placed(CCControlButton::create(CCNode::create(), cell(0, 20)));
  button->setBackgroundSpriteForState(cell(20, 0), CCControlStateHighlighted);
  button->setTitleForState(CCString::create("Go"), CCControlStateHighlighted);
  button->setPreferredSize(CCSize(40, 20));
  // A pressed button would otherwise grow toward 1.1 times its size and move the edges the pixel
  // checks rely on.
  button->setZoomOnTouchDown(false);
  RunLoop::main().runFrames(1);
  const HeadlessGL::Pixel cyan = {0, 255, 255, 255}, blue = {0, 0, 255, 255};
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(64, 32), cyan));
  // Centred on (64, 32), a 40 by 20 background covers x 44 to 84 and y 22 to 42. This point and
  // (82, 40) lie 2 inside opposite corners, while (42, 32) lies 2 beyond the left edge.
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(46, 24), cyan));
  EXPECT_FALSE(HeadlessGL::near(gl_->pixel(42, 32), cyan)) << "the background is 40 wide";

  play("0 began 0 64 32\n");
  // The press has changed the state, but the view shows it only once another frame is drawn.
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(64, 32), blue));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(82, 40), blue));
  // This title was set for the highlighted state alone, so it also proves which state is current.
  EXPECT_STREQ(button->getCurrentTitle()->getCString(), "Go");

  play("0 ended 0 64 32\n");
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(64, 32), cyan));
}

}  // namespace
}  // namespace cocos2d::testing
