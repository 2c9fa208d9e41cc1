/*
 * Drives a slider mostly by calling its touch handlers directly, and checks the value, the thumb,
 * the progress bar and the events sent. The fixture puts one slider at a fixed spot, so an
 * expected value follows from a touch's x: take off 28, divide by the track's 200 points and scale
 * by the range. An event counter listens from the start; tests that assert a count clear it just
 * before the calls they measure.
 */
#include <gtest/gtest.h>

#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/controls/CCControlSlider.h"
#include "support/CapturedStdout.h"
#include "tests/extensions/controls/ValueControlTest.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

// A 200 x 30 slider (track 200 x 20, thumb 20 x 30) whose lower-left corner
// (its node space's origin) is at (28, 113): its middle is at (128, 128).
class Slider : public ValueControlTest {
 protected:
  CCControlSlider* placed() {
    CCControlSlider* slider =
        CCControlSlider::create(controlFixture("track.png").c_str(), controlFixture("progress.png").c_str(),
                                controlFixture("thumb.png").c_str());
    EXPECT_NE(slider, nullptr);
    slider->setPosition(CCPoint(28, 113));
    scene_->addChild(slider);
    events_.listenTo(slider);
    return slider;
  }

  EventCounter events_;
};

TEST_F(Slider, FreshSliderAllowsOnlyZeroUntilARangeIsSet) {
  CCControlSlider* slider = placed();
  EXPECT_TRUE(slider->getContentSize().equals(CCSize(200, 30)));
  EXPECT_FLOAT_EQ(slider->getMaximumValue(), 1);
  // The allowed maximum limits the value: a press at 178 is 150 points along, 0.75 of the range 0
  // to 1, yet the value stays 0.
  EXPECT_FLOAT_EQ(slider->getMaximumAllowedValue(), 0);
  ASSERT_TRUE(slider->ccTouchBegan(touchAt(178, 128), nullptr));
  slider->ccTouchEnded(touchAt(178, 128), nullptr);
  EXPECT_FLOAT_EQ(slider->getValue(), 0);

  slider->setMinimumValue(0);
  // This lifts the allowed maximum too, so the press at 128 gives 100 / 200 * 5 = 2.5.
  slider->setMaximumValue(5);
  ASSERT_TRUE(slider->ccTouchBegan(touchAt(128, 128), nullptr));
  EXPECT_FLOAT_EQ(slider->getValue(), 2.5f);
  slider->ccTouchMoved(touchAt(250, 128), nullptr);
  EXPECT_FLOAT_EQ(slider->getValue(), 5) << "clamped to the track";
  slider->ccTouchEnded(touchAt(0, 0), nullptr);
  EXPECT_FLOAT_EQ(slider->getValue(), 5) << "the release reads the thumb, not the finger";
  EXPECT_FALSE(slider->isSelected());
}

TEST_F(Slider, RangeSettersKeepMaximumAboveMinimum) {
  CCControlSlider* slider = placed();
  slider->setMaximumValue(-1);
  // A maximum set below the minimum pushes the minimum to one less than itself, and the value 0 is
  // pulled down to -1.
  EXPECT_FLOAT_EQ(slider->getMinimumValue(), -2);
  EXPECT_FLOAT_EQ(slider->getValue(), -1);
  slider->setMinimumValue(3);
  EXPECT_FLOAT_EQ(slider->getMaximumValue(), 4);
  EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 3);
}

TEST_F(Slider, SetValueClampsPlacesThumbAndCutsTheProgressBar) {
  CCControlSlider* slider = placed();
  slider->setMinimumValue(0);
  slider->setMaximumValue(5);
  // Drops whatever the range setters sent, so the final count covers the three setValue calls
  // alone.
  events_.count = 0;
  slider->setValue(7);
  EXPECT_FLOAT_EQ(slider->getValue(), 5);
  EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPosition().x, 200);
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 200);
  slider->setValue(1);
  // 1 of 5 on 200 points is 40, for the thumb's place and the progress bar's width alike.
  EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPosition().x, 40);
  EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 40);
  slider->setValue(1);
  EXPECT_EQ(events_.count, 3) << "every setValue sends, also an unchanged one";
}

TEST_F(Slider, TouchesReachHalfAThumbBeyondTheTrack) {
  CCControlSlider* slider = placed();
  slider->setMaximumValue(5);
  // Half the thumb is 10 points, so the reach starts at x 18: 20 is taken and clamped to the
  // track's start, 17 is refused. Above the top edge at 143 there is no such margin.
  EXPECT_TRUE(slider->ccTouchBegan(touchAt(20, 128), nullptr));
  slider->ccTouchEnded(touchAt(20, 128), nullptr);
  EXPECT_FLOAT_EQ(slider->getValue(), 0);
  EXPECT_FALSE(slider->ccTouchBegan(touchAt(17, 128), nullptr));
  EXPECT_FALSE(slider->ccTouchBegan(touchAt(128, 146), nullptr));
}

TEST_F(Slider, DisabledDimsTheThumbAndRefuses) {
  CCControlSlider* slider = placed();
  slider->setEnabled(false);
  EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
  EXPECT_FALSE(slider->ccTouchBegan(touchAt(128, 128), nullptr));
  slider->setEnabled(true);
  EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
}

TEST_F(Slider, CancelEndsThePressWithoutChangingTheValue) {
  CCControlSlider* slider = placed();
  slider->setMaximumValue(5);
  ASSERT_TRUE(slider->ccTouchBegan(touchAt(128, 128), nullptr));
  EXPECT_TRUE(slider->isSelected());
  EXPECT_EQ(slider->getThumbSprite()->getColor().r, 166);
  // Cleared after the press, which set 2.5. Had the cancel followed the finger to x 200, the value
  // would be 172 / 200 * 5 = 4.3.
  events_.count = 0;
  slider->ccTouchCancelled(touchAt(200, 128), nullptr);
  EXPECT_FALSE(slider->isSelected());
  EXPECT_EQ(slider->getThumbSprite()->getColor().r, 255);
  EXPECT_FLOAT_EQ(slider->getValue(), 2.5f);
  EXPECT_EQ(events_.count, 0);
}

TEST_F(Slider, DragThroughTheViewFollowsTheFinger) {
  CCControlSlider* slider = placed();
  // A range of 200 over 200 points makes one point one unit: the drag ends at 178 - 28 = 150.
  slider->setMaximumValue(200);
  RunLoop::main().runFrames(1);
  // View rows run from the top: y 128 is the slider's middle.
  play("0 began 0 78 128\n1 moved 0 128 128\n2 moved 0 178 128\n3 ended 0 178 128\n");
  EXPECT_FLOAT_EQ(slider->getValue(), 150);
}

TEST_F(Slider, MissingImageOrSpriteGivesNullAndALogLine) {
  CapturedStdout log;
  EXPECT_EQ(
      CCControlSlider::create("nope.png", controlFixture("progress.png").c_str(), controlFixture("thumb.png").c_str()),
      nullptr);
  // Sprites select the other create; a single null among them gives null.
  EXPECT_EQ(CCControlSlider::create(CCSprite::create(controlFixture("track.png").c_str()), nullptr,
                                    CCSprite::create(controlFixture("thumb.png").c_str())),
            nullptr);
  EXPECT_NE(log.text().find("CCControlSlider"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
