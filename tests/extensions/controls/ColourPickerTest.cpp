/*
 * Checks a colour panel made of a hue ring and a saturation-brightness square, mostly by handing
 * touches straight to the pickers' handlers and reading back values, knob positions and event
 * counts. A touch on a picker changes its value, which goes on to the panel's colour; a colour set
 * on the panel goes the other way, to both knobs, without events. The fixture puts the panel in a
 * scene and counts the events of panel, ring and square apart. Drawing and the sharing of taps
 * with other nodes are checked through the scene itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/controls/CCControlColourPicker.h"
#include "extensions/controls/CCControlHuePicker.h"
#include "extensions/controls/CCControlSaturationBrightnessPicker.h"
#include "support/CapturedStdout.h"
#include "tests/extensions/controls/ValueControlTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// The panel at the view's centre: its node space is the scene's shifted by
// (128, 128). Both pickers are centred on (-10, 0) of that space: the ring's
// knob runs 65 points from it, the square's picking box spans x -35 to 25
// and y -25 to 35.
class ColourPicker : public ValueControlTest {
 protected:
  // The frame cache is shared by the whole process, so frames loaded by one test would still be
  // there for the next, which matters most to the test that expects the sheet to be missing.
  void TearDown() override {
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    ValueControlTest::TearDown();
  }

  CCControlColourPicker* placed() {
    CCControlColourPicker* picker = CCControlColourPicker::create();
    // A fatal assertion can't stand in a function that returns a value. The failure is recorded
    // here and null returned, so callers assert on the result before using it.
    EXPECT_NE(picker, nullptr);
    if (picker == nullptr) return nullptr;
    picker->setPosition(CCPoint(128, 128));
    scene_->addChild(picker);
    panelEvents_.listenTo(picker);
    hueEvents_.listenTo(picker->getHuePicker());
    squareEvents_.listenTo(picker->getColourPicker());
    return picker;
  }

  // A touch at a point of the panel's node space.
  static CCTouch* at(float x, float y) { return touchAt(128 + x, 128 + y); }

  static ::testing::AssertionResult expectAt(CCSprite* sprite, float x, float y) {
    const CCPoint at = sprite->getPosition();
    if (std::fabs(at.x - x) < 1e-3f && std::fabs(at.y - y) < 1e-3f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << at.x << ", " << at.y << "), not (" << x << ", " << y << ")";
  }

  EventCounter panelEvents_, hueEvents_, squareEvents_;
};

TEST_F(ColourPicker, RingTakesTouchesOnlyStrictlyBetween59And80) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  CCControlHuePicker* ring = picker->getHuePicker();
  struct Case {
    float distance;
    bool taken;
  };
  // Both bounds are themselves refused, with half a point tried on either side. A distance of 59.5
  // to the right is x 49.5 of the panel, or 177.5 of the scene.
  for (auto [distance, taken] : {Case{58.5f, false}, {59, false}, {59.5f, true}, {79.5f, true}, {80, false}}) {
    const bool began = ring->ccTouchBegan(at(-10 + distance, 0), nullptr);
    EXPECT_EQ(began, taken) << distance;
    // The same distance straight down shows that the test is on the distance from the ring's
    // centre, not on x alone.
    EXPECT_EQ(ring->ccTouchBegan(at(-10, -distance), nullptr), taken) << distance;
  }
}

// The knob's angle is the hue less 180 degrees, so hue 0 lies left at -10 - 65 = -75 and hue 90
// straight down at y -65. Hue 360 lands on the same point as 0 but keeps its percentage of 1
// instead of folding to 0.
TEST_F(ColourPicker, HueZeroAndFullCircleShareTheRingsLeft) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  CCControlHuePicker* ring = picker->getHuePicker();
  EXPECT_TRUE(ring->getStartPos().equals(CCPoint(-90, -80)));
  EXPECT_TRUE(expectAt(ring->getSlider(), -75, 0));
  ring->setHue(360);
  EXPECT_FLOAT_EQ(ring->getHuePercentage(), 1);
  EXPECT_TRUE(expectAt(ring->getSlider(), -75, 0));
  ring->setHue(90);
  EXPECT_TRUE(expectAt(ring->getSlider(), -10, -65));
}

// Saturation falls from left to right as 1 - (x + 35) / 60, with x held to -35..24; brightness
// rises as (y + 25) / 60, with y held to -25..35. The knob itself follows the touch outside that
// box, as long as the touch is within the circle: (30, 40) is 56.6 points from the centre and
// taken, (33, 43) is 60.8 and refused.
TEST_F(ColourPicker, SquareClampsItsValuesToThePickingBox) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  CCControlSaturationBrightnessPicker* square = picker->getColourPicker();
  EXPECT_EQ(square->getBoxSize(), 60);
  EXPECT_FALSE(square->ccTouchBegan(at(-10 + 43, 43), nullptr)) << "outside the square's circle";
  ASSERT_TRUE(square->ccTouchBegan(at(-10 + 40, 40), nullptr));
  EXPECT_TRUE(expectAt(square->getSlider(), 30, 40));
  EXPECT_NEAR(square->getSaturation(), 1.0f / 60, 1e-6) << "the upper x bound is one point short";
  EXPECT_FLOAT_EQ(square->getBrightness(), 1);
  square->ccTouchMoved(at(-35, -25), nullptr);
  EXPECT_FLOAT_EQ(square->getSaturation(), 1);
  EXPECT_FLOAT_EQ(square->getBrightness(), 0);
  square->ccTouchMoved(at(-10 + 100, 0), nullptr);
  EXPECT_TRUE(expectAt(square->getSlider(), -35, -25)) << "a move outside the circle is ignored";
  square->ccTouchMoved(at(45, 0), nullptr);
  EXPECT_TRUE(expectAt(square->getSlider(), 45, 0));
  EXPECT_NEAR(square->getSaturation(), 1.0f / 60, 1e-6);
  EXPECT_NEAR(square->getBrightness(), 25.0f / 60, 1e-6);
}

TEST_F(ColourPicker, SetColorMovesBothKnobsAndSendsNothing) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  picker->setColor(ccc3(0, 255, 0));
  EXPECT_DOUBLE_EQ(picker->getHSV().h, 120);
  EXPECT_FLOAT_EQ(picker->getHuePicker()->getHue(), 120);
  // Hue 120 is an angle of -60 degrees: x is -10 + 32.5 = 22.5 and y about -56.3.
  EXPECT_TRUE(expectAt(picker->getHuePicker()->getSlider(), float(-10 + 65 * std::cos(-M_PI / 3)),
                       float(65 * std::sin(-M_PI / 3))));
  EXPECT_TRUE(expectAt(picker->getColourPicker()->getSlider(), -35, 35));
  EXPECT_TRUE(ccc3BEqual(picker->getColourPicker()->getBackground()->getColor(), ccc3(0, 255, 0)));
  EXPECT_EQ(panelEvents_.count + hueEvents_.count + squareEvents_.count, 0);
}

// Grey has no hue (NaN) and black reports -1; neither can place a knob or tint the square, so both
// are shown as hue 0 while getHSV still returns the original value.
TEST_F(ColourPicker, GreyPlacesAndTintsAsHueZeroButKeepsItsHue) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  picker->setColor(ccc3(128, 128, 128));
  EXPECT_TRUE(std::isnan(picker->getHSV().h));
  EXPECT_TRUE(expectAt(picker->getHuePicker()->getSlider(), -75, 0));
  EXPECT_TRUE(ccc3BEqual(picker->getColourPicker()->getBackground()->getColor(), ccc3(255, 0, 0)));
  picker->setColor(ccc3(0, 0, 0));
  EXPECT_DOUBLE_EQ(picker->getHSV().h, -1);
  EXPECT_EQ(picker->getColourPicker()->getBackground()->getColor().g, 0) << "no wrap-around below zero";
}

TEST_F(ColourPicker, MovingAPickerSendsFromItAndFromThePanel) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  // Full saturation and brightness leave the ring's hue alone to decide the cyan expected below,
  // and setColor sends no event that would upset the counts.
  picker->setColor(ccc3(255, 0, 0));
  ASSERT_TRUE(picker->getHuePicker()->ccTouchBegan(at(-10 + 70, 0), nullptr));
  EXPECT_EQ(hueEvents_.count, 1);
  EXPECT_EQ(panelEvents_.count, 1);
  EXPECT_DOUBLE_EQ(picker->getHSV().h, 180);
  EXPECT_TRUE(ccc3BEqual(picker->getColor(), ccc3(0, 255, 255)));

  // The box's lower left corner is saturation 1 and brightness 0, hence black whatever the hue.
  ASSERT_TRUE(picker->getColourPicker()->ccTouchBegan(at(-35, -25), nullptr));
  EXPECT_EQ(squareEvents_.count, 1);
  EXPECT_EQ(panelEvents_.count, 2);
  EXPECT_TRUE(ccc3BEqual(picker->getColor(), ccc3(0, 0, 0)));
  EXPECT_FALSE(picker->ccTouchBegan(at(0, 0), nullptr)) << "the panel itself never claims";
}

TEST_F(ColourPicker, DrawsTheRingAndTheTintedSquare) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  picker->setColor(ccc3(0, 0, 255));
  // For blue the square's knob sits at (-35, 35), right beside the pixel sampled at (-33, 33), and
  // would hide the colour there.
  picker->getColourPicker()->getSlider()->setVisible(false);
  RunLoop::main().runFrames(1);
  const HeadlessGL::Pixel red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(128 - 10 - 70, 128 + 3), red, 24)) << "hue 0 at the ring's left";
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(128 - 33, 128 + 33), blue, 24)) << "full colour at the top left";
}

TEST_F(ColourPicker, EnablingReachesBothPickers) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  picker->setEnabled(false);
  EXPECT_FALSE(picker->getHuePicker()->isEnabled());
  EXPECT_EQ(picker->getColourPicker()->getSlider()->getOpacity(), 128);
  // This point is 70 from the ring's centre, inside the band an enabled ring takes.
  EXPECT_FALSE(picker->getHuePicker()->ccTouchBegan(at(60, 0), nullptr));
}

// A node below the panel in the scene's order hears the taps where the panel
// draws nothing, beside its top and right edges too, and none where it draws.
// The panel spans x 30 to 226 and y 40 to 216; its node's content rectangle
// starts at its origin and would reach x 324 and y 304.
TEST_F(ColourPicker, TakesTouchesOnlyWhereItIsDrawn) {
  CCControlColourPicker* picker = placed();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(tapsOffered(picker, {{240, 230}, {240, 100}, {100, 230}, {20, 100}, {220, 210}, {35, 45}, {128, 128}}),
            "1111000");
  // x 188 is 60 in the panel's space, 70 from the ring's centre.
  play("0 began 0 188 128\n1 ended 0 188 128\n");
  EXPECT_EQ(hueEvents_.count, 1) << "the ring still takes its taps";
}

TEST_F(ColourPicker, MissingSheetGivesNullAndALogLine) {
  CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths_);
  // Capturing has to start before the two creations, whose log lines are searched below.
  CapturedStdout log;
  EXPECT_EQ(CCControlColourPicker::create(), nullptr);
  EXPECT_EQ(CCControlHuePicker::create(scene_, CCPoint(0, 0)), nullptr);
  EXPECT_NE(log.text().find("CCControlColourPicker"), std::string::npos);
  EXPECT_NE(log.text().find("CCControlHuePicker"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
