/*
 * Checks a plus/minus stepper by pressing its halves and running the main loop frame by frame, so
 * the timing of a held press can be stated in exact frames. A press starts a repeat that steps
 * while frames run. Moving off the half or cancelling ends it, and a release ends it and adds one
 * step of its own. Expected values are therefore the repeats that fit in the frames run, plus one
 * for a release, with steps of 1 from a starting value of 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlStepper.h"
#include "support/CapturedStdout.h"
#include "tests/extensions/controls/ValueControlTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// Both halves use the same image, 40 points wide.
CCSprite* half() { return CCSprite::create(controlFixture("stepper.png").c_str()); }

// An 80 x 40 stepper whose lower-left corner is at (100, 100): minus covers
// x 100 to 140, plus x 140 to 180.
class Stepper : public ValueControlTest {
 protected:
  CCControlStepper* placed() {
    CCControlStepper* control = CCControlStepper::create(half(), half());
    EXPECT_NE(control, nullptr);
    control->setPosition(CCPoint(100, 100));
    scene_->addChild(control);
    events_.listenTo(control);
    return control;
  }

  static CCTouch* minus() { return touchAt(110, 120); }
  static CCTouch* plus() { return touchAt(170, 120); }

  // The frames (1/60 s each) at which the value changed while held.
  std::vector<int> framesOfSteps(CCControlStepper* control, int frames) {
    std::vector<int> steps;
    double value = control->getValue();
    // Frames count from 1 at the call, not at the press, so the numbers are delays only when the
    // call comes straight after the press or move.
    for (int frame = 1; frame <= frames; ++frame) {
      RunLoop::main().runFrames(1);
      if (control->getValue() != value) steps.push_back(frame);
      value = control->getValue();
    }
    return steps;
  }

  EventCounter events_;
};

TEST_F(Stepper, FreshStepperLayoutAndLabels) {
  CCControlStepper* control = placed();
  EXPECT_TRUE(control->getContentSize().equals(CCSize(80, 40)));
  // The plus sprite is placed by its middle: 40 for the minus half and 20 more.
  EXPECT_FLOAT_EQ(control->getPlusSprite()->getPosition().x, 60);
  ASSERT_NE(control->getMinusLabel(), nullptr);
  // At the minimum there is nothing to lower, so the minus label is grey while plus stays dark.
  EXPECT_TRUE(ccc3BEqual(control->getMinusLabel()->getColor(), ccc3(147, 147, 147)));
  EXPECT_TRUE(ccc3BEqual(control->getPlusLabel()->getColor(), ccc3(55, 55, 55)));
  EXPECT_STREQ(control->getMinusLabel()->getString(), "-");
  EXPECT_TRUE(control->isContinuous());
  EXPECT_DOUBLE_EQ(control->getMaximumValue(), 100);
}

TEST_F(Stepper, HoldingPlusRepeatsSlowlyThenEveryTickOnTheVirtualClock) {
  CCControlStepper* control = placed();
  ASSERT_TRUE(control->ccTouchBegan(plus(), nullptr));
  EXPECT_DOUBLE_EQ(control->getValue(), 0) << "the press itself does not step";
  EXPECT_EQ(control->getPlusSprite()->getColor().r, 166);
  // The next repeat would fall on frame 162, just past these 160.
  const std::vector<int> steps = framesOfSteps(control, 160);
  // 0.45, 0.90, 1.35, 1.80, 2.25 s, then every 0.15 s: frames 27, 54, 81, 108, 135, 144, 153.
  const std::vector<int> expected = {27, 54, 81, 108, 135, 144, 153};
  ASSERT_EQ(steps.size(), expected.size()) << ::testing::PrintToString(steps);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(events_.count, 7);

  control->ccTouchEnded(plus(), nullptr);
  EXPECT_DOUBLE_EQ(control->getValue(), 8) << "the release steps once more";
  EXPECT_EQ(control->getPlusSprite()->getColor().r, 255);
  // 40 frames outlast the first delay of 27, so a repeat still running would show.
  EXPECT_TRUE(framesOfSteps(control, 40).empty()) << "the release stops the repeat";
}

TEST_F(Stepper, ReleaseOnMinusAtTheMinimumClampsOrWraps) {
  CCControlStepper* control = placed();
  ASSERT_TRUE(control->ccTouchBegan(minus(), nullptr));
  EXPECT_EQ(control->getTouchedPart(), int(CCControlStepper::kPartNone)) << "nothing to lower";
  EXPECT_TRUE(framesOfSteps(control, 40).empty());
  control->ccTouchEnded(minus(), nullptr);
  EXPECT_DOUBLE_EQ(control->getValue(), 0);
  // The release sends its event although 0 - 1 was clamped back to 0.
  EXPECT_EQ(events_.count, 1);

  // With wrapping, minus has work at the minimum again: 0 - 1 falls below 0 and comes round to the
  // maximum, 100.
  control->setWraps(true);
  EXPECT_TRUE(ccc3BEqual(control->getMinusLabel()->getColor(), ccc3(55, 55, 55)));
  ASSERT_TRUE(control->ccTouchBegan(minus(), nullptr));
  control->ccTouchEnded(minus(), nullptr);
  EXPECT_DOUBLE_EQ(control->getValue(), 100);
}

TEST_F(Stepper, WithoutContinuousTheRepeatsAreSilent) {
  CCControlStepper* control = placed();
  control->setContinuous(false);
  ASSERT_TRUE(control->ccTouchBegan(plus(), nullptr));
  // 60 frames hold the repeats at 27 and 54 but not the one at 81, so the value is 2 before the
  // release.
  RunLoop::main().runFrames(60);
  EXPECT_DOUBLE_EQ(control->getValue(), 2);
  EXPECT_EQ(events_.count, 0);
  control->ccTouchEnded(plus(), nullptr);
  EXPECT_EQ(events_.count, 1);
  EXPECT_DOUBLE_EQ(control->getValue(), 3);
}

TEST_F(Stepper, DraggingOutStopsAndBackInRestartsTheRepeat) {
  CCControlStepper* control = placed();
  ASSERT_TRUE(control->ccTouchBegan(plus(), nullptr));
  RunLoop::main().runFrames(30);
  EXPECT_DOUBLE_EQ(control->getValue(), 1);
  // y 200 is above the control's top edge at 140, though x is still over plus.
  control->ccTouchMoved(touchAt(170, 200), nullptr);
  EXPECT_EQ(control->getPlusSprite()->getColor().r, 255);
  EXPECT_TRUE(framesOfSteps(control, 60).empty());
  control->ccTouchMoved(plus(), nullptr);
  const std::vector<int> steps = framesOfSteps(control, 30);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], 27) << "the first delay again";
}

TEST_F(Stepper, CancelStopsTheRepeatAndResetsTheTints) {
  CCControlStepper* control = placed();
  ASSERT_TRUE(control->ccTouchBegan(plus(), nullptr));
  RunLoop::main().runFrames(30);
  control->ccTouchCancelled(plus(), nullptr);
  EXPECT_EQ(control->getPlusSprite()->getColor().r, 255);
  // Cleared after the cancel, so the zero below covers the 60 frames that follow. The value 1 is
  // the repeat at frame 27: unlike a release, a cancel adds no step.
  events_.count = 0;
  EXPECT_TRUE(framesOfSteps(control, 60).empty());
  EXPECT_DOUBLE_EQ(control->getValue(), 1);
  EXPECT_EQ(events_.count, 0);
}

TEST_F(Stepper, BoundsAreNotComparedWithEachOther) {
  CCControlStepper* control = placed();
  control->setValue(50);
  control->setMinimumValue(200);
  EXPECT_DOUBLE_EQ(control->getValue(), 200) << "below the new minimum";
  // 150 is outside both bounds: below 200 and above the default maximum of 100, which this test
  // leaves alone.
  control->setValue(150);
  EXPECT_DOUBLE_EQ(control->getValue(), 200) << "the minimum is compared first";
}

TEST_F(Stepper, MissingSpriteGivesNullAndALogLine) {
  CapturedStdout log;
  EXPECT_EQ(CCControlStepper::create(half(), nullptr), nullptr);
  EXPECT_NE(log.text().find("CCControlStepper"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
