/*
 * Checks an on/off switch whose on and off images slide under a mask together with an unmasked
 * thumb. The strip's x runs from 0 (on) to -60 (off). A touch that never moved toggles the state
 * when it ends; one that moved settles by the side of the middle where it ended, whatever the
 * state was before. The new state and its one event come at once while the strip follows in a
 * tween, so tests run frames before reading its final place.
 */
#include <gtest/gtest.h>

#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlSwitch.h"
#include "support/CapturedStdout.h"
#include "tests/extensions/controls/ValueControlTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

CCSprite* image(const char* name) { return CCSprite::create(controlFixture(name).c_str()); }

// An 80 x 40 switch (on green, off red, thumb 40 wide) whose lower-left
// corner is at (88, 108): its middle is at x 128.
class Switch : public ValueControlTest {
 protected:
  CCControlSwitch* placed() {
    CCControlSwitch* control = CCControlSwitch::create(image("switch-mask.png"), image("switch-on.png"),
                                                       image("switch-off.png"), image("switch-thumb.png"));
    EXPECT_NE(control, nullptr);
    // The switch is positioned by its middle, where the slider and the stepper go by their
    // lower-left corner: 128 - 40 = 88 and 128 - 20 = 108.
    control->setPosition(CCPoint(128, 128));
    scene_->addChild(control);
    events_.listenTo(control);
    return control;
  }

  static float slider(CCControlSwitch* control) { return control->getSwitchSprite()->getSliderXPosition(); }

  EventCounter events_;
};

TEST_F(Switch, OffPositionIsHalfTheThumbLessTheOnWidth) {
  CCControlSwitch* control = placed();
  EXPECT_TRUE(control->isOn());
  // 40 / 2 - 80 = -60. Positions set past either end are held within -60 to 0.
  EXPECT_FLOAT_EQ(control->getSwitchSprite()->getOffPosition(), -60);
  EXPECT_TRUE(control->getContentSize().equals(CCSize(80, 40)));
  control->getSwitchSprite()->setSliderXPosition(-100);
  EXPECT_FLOAT_EQ(slider(control), -60);
  control->getSwitchSprite()->setSliderXPosition(5);
  EXPECT_FLOAT_EQ(slider(control), 0);
}

TEST_F(Switch, TapTogglesWithATweenAndOneEvent) {
  CCControlSwitch* control = placed();
  ASSERT_TRUE(control->ccTouchBegan(touchAt(100, 128), nullptr));
  EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor().r, 166);
  control->ccTouchEnded(touchAt(100, 128), nullptr);
  EXPECT_FALSE(control->isOn()) << "reported before the tween ends";
  EXPECT_EQ(events_.count, 1);
  EXPECT_FLOAT_EQ(slider(control), 0);
  // After 6 frames the strip is between its ends; after 14 in all, about 0.23 s, it has arrived,
  // and its arrival sends no second event.
  RunLoop::main().runFrames(6);
  EXPECT_LT(slider(control), -1);
  EXPECT_GT(slider(control), -59);
  RunLoop::main().runFrames(8);
  EXPECT_FLOAT_EQ(slider(control), -60);
  EXPECT_EQ(events_.count, 1);
}

TEST_F(Switch, DragSettlesOnTheSideWhereTheFingerEnds) {
  struct Case {
    bool startOn;
    float endX;
    bool on;
  };
  // The middle, 128, counts as on and 127.5 as off. The cases on to 128 and off to 127.5 end in
  // the state they began with and still send one event.
  for (auto [startOn, endX, on] :
       {Case{true, 127, false}, {true, 128, true}, {false, 128, true}, {false, 127.5f, false}, {false, 200, true}}) {
    CCControlSwitch* control = placed();
    control->setOn(startOn);
    // Drops anything placed or setOn sent, leaving the touch's own event to count.
    events_.count = 0;
    ASSERT_TRUE(control->ccTouchBegan(touchAt(110, 128), nullptr));
    control->ccTouchMoved(touchAt(endX, 128), nullptr);
    EXPECT_TRUE(control->hasMoved());
    control->ccTouchEnded(touchAt(endX, 128), nullptr);
    EXPECT_EQ(control->isOn(), on) << startOn << " " << endX;
    EXPECT_EQ(events_.count, 1);
    // Keeps the controls of earlier cases from piling up in the scene.
    control->removeFromParentAndCleanup(true);
  }
}

TEST_F(Switch, DisabledDimsRefusesAndKeepsTheState) {
  CCControlSwitch* control = placed();
  control->setEnabled(false);
  EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
  // The state does not show that the control is disabled, so it cannot be used to test for that.
  EXPECT_EQ(control->getState(), unsigned(CCControlStateNormal));
  EXPECT_FALSE(control->ccTouchBegan(touchAt(128, 128), nullptr));
  control->setEnabled(true);
  EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 255);
}

// A cancelled touch is an ended one: a tap toggles, a drag settles on the
// side where the finger was, each with one event and a tween to that end.
TEST_F(Switch, CancelIsHandledAsAnEnd) {
  struct Case {
    bool startOn;
    float moveTo;  // 0: no move
    bool on;
  };
  // The tap from off tells the two rules apart: 120 is left of the middle, so settling by side
  // would give off, but without a move the cancel toggles to on.
  for (auto [startOn, moveTo, on] : {Case{true, 0, false}, {false, 0, true}, {true, 90, false}, {false, 150, true}}) {
    CCControlSwitch* control = placed();
    control->setOn(startOn);
    events_.count = 0;
    ASSERT_TRUE(control->ccTouchBegan(touchAt(120, 128), nullptr));
    if (moveTo != 0) control->ccTouchMoved(touchAt(moveTo, 128), nullptr);
    control->ccTouchCancelled(touchAt(moveTo != 0 ? moveTo : 120, 128), nullptr);
    EXPECT_EQ(control->isOn(), on) << startOn << " " << moveTo;
    EXPECT_EQ(events_.count, 1) << startOn << " " << moveTo;
    EXPECT_EQ(control->getSwitchSprite()->getThumbSprite()->getColor().r, 255);
    RunLoop::main().runFrames(14);
    EXPECT_FLOAT_EQ(slider(control), on ? 0 : -60) << startOn << " " << moveTo;
    control->removeFromParentAndCleanup(true);
  }
}

// The strip read back through the mask (x 88 to 168): on shows green with
// the thumb (40 wide) centred on the right edge; off shows red right of the
// thumb, now centred at x 108; the mask's clear left columns show the clear
// colour unless the thumb, drawn unmasked, covers them.
TEST_F(Switch, MaskedStripReadsBackOnAndOff) {
  CCControlSwitch* control = placed();
  RunLoop::main().runFrames(1);
  const HeadlessGL::Pixel green = {0, 255, 0, 255}, red = {255, 0, 0, 255}, white = {255, 255, 255, 255};
  // Sampled well outside the switch, so the checks hold for whatever colour the window is cleared
  // to.
  const HeadlessGL::Pixel clear = gl_->pixel(20, 20);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(110, 128), green));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(140, 128), green));
  // The thumb now spans x 148 to 188, and the mask ends at 168.
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(160, 128), white));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(180, 128), white)) << "the thumb reaches past the mask";
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(89, 128), clear)) << "masked off";

  // No tween here: one frame later the thumb spans 88 to 128 and red fills the mask from there to
  // 168. At 175, where the thumb was before, the clear colour is back.
  control->setOn(false);
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(100, 128), white));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(89, 128), white));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(140, 128), red));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(166, 128), red));
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(175, 128), clear));
}

TEST_F(Switch, MissingSpriteGivesNullAndALogLine) {
  CapturedStdout log;
  // Three sprites are given and only the on image is null, which is enough for create to give
  // null.
  EXPECT_EQ(
      CCControlSwitch::create(image("switch-mask.png"), nullptr, image("switch-off.png"), image("switch-thumb.png")),
      nullptr);
  EXPECT_NE(log.text().find("CCControlSwitch"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
