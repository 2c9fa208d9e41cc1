/*
 * Turns a rotary knob by calling its touch handlers directly and checks that the value, the
 * progress arc and the thumb agree. Tests that need a knob get it from placed(), which adds it to
 * the scene and sends its events to a counter. Touches are given as angles around the centre or as
 * plain points. A press must begin before moves can turn the value, and an end or a cancel closes
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlPotentiometer.h"
#include "support/CapturedStdout.h"
#include "tests/extensions/controls/ValueControlTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// A knob of 100 x 100 images at (128, 128); its parts are centred on the
// control's origin, so touches count within 50 points of (128, 128).
class Potentiometer : public ValueControlTest {
 protected:
  CCControlPotentiometer* placed() {
    const std::string knob = controlFixture("knob.png");
    CCControlPotentiometer* control = CCControlPotentiometer::create(knob.c_str(), knob.c_str(), knob.c_str());
    EXPECT_NE(control, nullptr);
    control->setPosition(CCPoint(128, 128));
    scene_->addChild(control);
    events_.listenTo(control);
    return control;
  }

  // A point 40 from the centre, degrees clockwise from straight up.
  static CCTouch* around(float degrees) {
    // Sine on x and cosine on y put 0 degrees at the top and run clockwise: 90 gives (168, 128). A
    // radius of 40 stays inside the 50 points in which touches count.
    const double radians = degrees * M_PI / 180;
    return touchAt(float(128 + 40 * std::sin(radians)), float(128 + 40 * std::cos(radians)));
  }

  EventCounter events_;
};

TEST_F(Potentiometer, OneTurnCoversTheRangeWithoutAJumpBelowTheCentre) {
  CCControlPotentiometer* control = placed();
  // With 12 units to a full turn, 30 degrees are worth one unit.
  control->setMaximumValue(12);
  EXPECT_FLOAT_EQ(control->getValue(), 0) << "a new maximum moves the value to the minimum";
  ASSERT_TRUE(control->ccTouchBegan(around(0), nullptr));
  EXPECT_TRUE(control->isSelected());
  // Step 6 is at 180 degrees and step 7 at 210, where a signed angle flips to -150. The move must
  // still count as +30 degrees, not as -330.
  for (int step = 1; step <= 12; ++step) {
    control->ccTouchMoved(around(30.0f * step), nullptr);
    EXPECT_NEAR(control->getValue(), step, 1e-3) << "crossing straight below at step 7";
  }
  // 390 degrees is the same point as 30, so only the change since the last touch can tell them
  // apart. It would make 13.
  control->ccTouchMoved(around(390), nullptr);
  EXPECT_FLOAT_EQ(control->getValue(), 12) << "clamped";
  // The 30 degrees back are taken from the clamped 12, not from 13, so the overshoot is not
  // remembered.
  control->ccTouchMoved(around(360), nullptr);
  EXPECT_NEAR(control->getValue(), 11, 1e-3) << "turning back moves it at once";
  EXPECT_NEAR(control->getProgressTimer()->getPercentage(), 100.0f * 11 / 12, 1e-3);
  EXPECT_NEAR(control->getThumbSprite()->getRotation(), 330, 1e-2);
  control->ccTouchEnded(around(360), nullptr);
  EXPECT_FALSE(control->isSelected());
  EXPECT_EQ(control->getThumbSprite()->getColor().r, 255);
}

// A node below the knob in the scene's order hears the taps where the knob
// draws nothing, beside its top and right edges too, and none where it draws,
// inside its circle or not. The knob spans 78 to 178 on both axes; its
// node's content rectangle starts at its origin and would reach 228.
TEST_F(Potentiometer, TakesTouchesOnlyWhereItIsDrawn) {
  CCControlPotentiometer* control = placed();
  // A 1 means the node below heard the tap. (170, 170) is about 59 from the centre, outside the
  // circle but inside the drawn square, so it gives 0.
  EXPECT_EQ(tapsOffered(control, {{200, 200}, {200, 128}, {128, 200}, {70, 128}, {170, 170}, {128, 128}}), "111100");
}

TEST_F(Potentiometer, TouchesCountOnlyInsideTheCircle) {
  CCControlPotentiometer* control = placed();
  // The distance is about 63.6 here, exactly 50 on the next line, which is already outside, and
  // about 42.4 on the third.
  EXPECT_FALSE(control->ccTouchBegan(touchAt(128 + 45, 128 + 45), nullptr)) << "a corner of the content";
  EXPECT_FALSE(control->ccTouchBegan(touchAt(128 + 50, 128), nullptr));
  EXPECT_TRUE(control->ccTouchBegan(touchAt(128 + 30, 128 + 30), nullptr));
  control->ccTouchEnded(touchAt(128 + 30, 128 + 30), nullptr);
  control->setEnabled(false);
  EXPECT_EQ(control->getThumbSprite()->getOpacity(), 128);
  EXPECT_FALSE(control->ccTouchBegan(touchAt(128, 140), nullptr));
}

TEST_F(Potentiometer, RangeSettersMoveTheValueToTheOtherEnd) {
  CCControlPotentiometer* control = placed();
  // A minimum at or above the maximum pushes the maximum to one more, 5 + 1 = 6. Below, a maximum
  // of 2 under that minimum pulls the minimum to 2 - 1 = 1.
  control->setMinimumValue(5);
  EXPECT_FLOAT_EQ(control->getMaximumValue(), 6);
  EXPECT_FLOAT_EQ(control->getValue(), 6);
  control->setMaximumValue(2);
  EXPECT_FLOAT_EQ(control->getMinimumValue(), 1);
  EXPECT_FLOAT_EQ(control->getValue(), 1);
  events_.count = 0;
  control->setValue(1);
  EXPECT_EQ(events_.count, 1) << "an unchanged value still sends";

  // Comparisons with NaN are false, so a clamp made only of comparisons could let it through.
  control->setValue(std::nanf(""));
  EXPECT_FLOAT_EQ(control->getValue(), 1) << "not a number becomes the minimum";
  control->setMaximumValue(std::nanf(""));
  EXPECT_FLOAT_EQ(control->getProgressTimer()->getPercentage(), 0);
}

TEST_F(Potentiometer, CancelEndsThePressWithoutChangingTheValue) {
  CCControlPotentiometer* control = placed();
  ASSERT_TRUE(control->ccTouchBegan(around(0), nullptr));
  control->ccTouchMoved(around(90), nullptr);
  // Cleared after the move, so the zero below speaks for the cancel alone. A cancel handled as a
  // move to 180 degrees would give 0.5.
  events_.count = 0;
  control->ccTouchCancelled(around(180), nullptr);
  EXPECT_FALSE(control->isSelected());
  EXPECT_EQ(control->getThumbSprite()->getColor().r, 255);
  EXPECT_NEAR(control->getValue(), 0.25, 1e-4);
  EXPECT_EQ(events_.count, 0);
}

TEST_F(Potentiometer, MissingImageGivesNullAndALogLine) {
  CapturedStdout log;
  const std::string knob = controlFixture("knob.png");
  EXPECT_EQ(CCControlPotentiometer::create(knob.c_str(), "nope.png", knob.c_str()), nullptr);
  EXPECT_NE(log.text().find("image \"nope.png\" cannot be read: it is missing"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace cocos2d::testing
