/*
 * Checks the plain data records of the armature code without a manager or a file: their defaults,
 * what their copies take over, and how one record is subtracted from another to give the
 * differences a tween runs on. Records are built on the stack or released by the test.
 */
#include <gtest/gtest.h>

#include "extensions/armature/data/CCDatas.h"

namespace cocostudio {
namespace {

TEST(ArmatureDatas, DefaultFrameTweensWithNormalBlendingAndNoEasing) {
  CCFrameData frame;
  EXPECT_EQ(frame.duration, 1);
  EXPECT_TRUE(frame.isTween);
  EXPECT_EQ(frame.blendFunc.src, 1u);
  EXPECT_EQ(frame.blendFunc.dst, 0x303u);
  EXPECT_EQ(frame.easingParams, nullptr);
  EXPECT_EQ(frame.easingParamCount, 0);
}

TEST(ArmatureDatas, FrameCopyOwnsItsEasingParametersAndKeepsItsIdentity) {
  CCFrameData source;
  source.easingParamCount = 3;
  source.easingParams = new float[3]{0.1f, 0.2f, 0.3f};
  source.frameID = 7;
  source.eventName = "hit";
  source.duration = 4;
  CCFrameData copy;
  copy.copy(&source);
  ASSERT_EQ(copy.easingParamCount, 3);
  // Equal pointers would leave two records holding one array.
  ASSERT_NE(copy.easingParams, source.easingParams);
  EXPECT_FLOAT_EQ(copy.easingParams[2], 0.3f);
  EXPECT_EQ(copy.duration, 4);
  EXPECT_EQ(copy.frameID, 0) << "the start and the texts are not copied";
  EXPECT_TRUE(copy.eventName.empty());

  // The source still has its array here, and the copy still has three values from the first call,
  // which must go too.
  source.easingParamCount = 0;
  copy.copy(&source);
  EXPECT_EQ(copy.easingParams, nullptr) << "a count of 0 leaves no parameters, whatever the array";
}

TEST(ArmatureDatas, SubtractLimitsSkewsByOneStepOnly) {
  struct Case {
    float difference;
    float expected;
  };
  // 4 is more than half a turn, so it becomes about -2.28. 10 becomes about 3.72, still over half
  // a turn, which shows that no second step follows.
  for (auto [difference, expected] : {Case{4, 4 - 6.2831855f}, {10, 10 - 6.2831855f}, {-4, -4 + 6.2831855f}, {3, 3}}) {
    CCBaseData from;
    CCBaseData to;
    to.skewX = difference;
    to.skewY = difference;
    CCBaseData result;
    result.subtract(&from, &to, true);
    EXPECT_FLOAT_EQ(result.skewX, expected) << difference;
    EXPECT_FLOAT_EQ(result.skewY, expected) << difference;
  }
}

TEST(ArmatureDatas, SubtractAddsWholeTurnsOfTheTargetInOppositeSenses) {
  CCBaseData from;
  CCBaseData to;
  to.tweenRotate = 1;
  CCBaseData result;
  result.zOrder = 5;
  // One whole turn goes onto skewX as +2π and onto skewY as -2π. The preset zOrder shows that the
  // field is left alone.
  result.subtract(&from, &to, false);
  EXPECT_FLOAT_EQ(result.skewX, 6.2831855f);
  EXPECT_FLOAT_EQ(result.skewY, -6.2831855f);
  EXPECT_EQ(result.zOrder, 5);
}

TEST(ArmatureDatas, SubtractTakesColourDifferencesWhenAnyRecordHasColour) {
  CCBaseData from;
  CCBaseData to;
  to.r = 100;
  CCBaseData result;
  result.subtract(&from, &to, false);
  EXPECT_FALSE(result.hasColor);
  EXPECT_EQ(result.r, 0);
  EXPECT_EQ(result.a, 0);

  from.hasColor = true;
  result.subtract(&from, &to, false);
  EXPECT_TRUE(result.hasColor);
  // Channels start at 255, so 100 - 255 gives -155; the green channels are equal and give 0.
  EXPECT_EQ(result.r, -155);
  EXPECT_EQ(result.g, 0);
}

TEST(ArmatureDatas, ColourKeepsTheLowEightBits) {
  CCBaseData data;
  data.r = 300;
  // 300 is 256 + 44, so the low byte is 44.
  EXPECT_EQ(data.getColor().r, 44);
  data.setColor(cocos2d::ccc4(1, 2, 3, 4));
  EXPECT_EQ(data.a, 4);
  EXPECT_FALSE(data.hasColor);
}

TEST(ArmatureDatas, MovementsKeepOneEntryPerNameButEveryAddedName) {
  CCAnimationData animation;
  for (int i = 0; i < 2; ++i) {
    auto* movement = new CCMovementData();
    movement->name = "walk";
    movement->duration = i;
    animation.addMovement(movement);
    // The animation keeps its own reference, so the test gives up the one from new. The second
    // "walk" then replaces the first, leaving duration 1.
    movement->release();
  }
  EXPECT_EQ(animation.getMovementCount(), 1);
  EXPECT_EQ(animation.movementNames.size(), 2u);
  EXPECT_EQ(animation.getMovement("walk")->duration, 1);
  EXPECT_EQ(animation.getMovement("run"), nullptr);
}

TEST(ArmatureDatas, SpriteDisplayCopyTakesTheSkin) {
  CCSpriteDisplayData source;
  source.displayName = "arm.png";
  source.skinData.x = 3;
  CCSpriteDisplayData copy;
  copy.copy(&source);
  EXPECT_EQ(copy.displayName, "arm.png");
  EXPECT_FLOAT_EQ(copy.skinData.x, 3);
  EXPECT_EQ(copy.displayType, CS_DISPLAY_SPRITE);
}

}  // namespace
}  // namespace cocostudio
