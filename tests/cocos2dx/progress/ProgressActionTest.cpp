/*
 * Drives progress actions by hand against one timer sprite and checks the percentage they leave on
 * it. The fixture builds a fresh timer for each test, and its helper starts an action on that
 * timer, applies one update and reads the result back. Updates take a fraction of the action, so
 * no clock or scheduler is involved.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/progress/CCActionProgressTimer.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {
namespace {

class ProgressActions : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    // Opaque white pixels, 4 by 4 with 4 bytes each, matching the RGBA8888 format passed below.
    std::vector<std::uint8_t> white(4 * 4 * 4, 255);
    auto* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    texture->autorelease();
    timer_ = CCProgressTimer::create(CCSprite::createWithTexture(texture));
    ASSERT_NE(timer_, nullptr);
  }

  // Starting comes before updating because an action may take its start value from the timer at
  // that moment.
  float run(CCActionInterval* action, float t) {
    action->startWithTarget(timer_);
    action->update(t);
    return timer_->getPercentage();
  }

  CCProgressTimer* timer_ = nullptr;
};

TEST_F(ProgressActions, ProgressToStartsAFullTimerFromZero) {
  struct Case {
    float start;
    float to;
    float t;
    float want;
  };
  // A start of 100 counts as 0, so 100 to 50 gives 25 halfway, whereas 40 to 80 gives 40 + 40 *
  // 0.5 = 60.
  for (auto [start, to, t, want] :
       {Case{100, 100, 0.5f, 50}, {100, 50, 0.5f, 25}, {40, 80, 0.5f, 60}, {40, 0, 1, 0}, {0, 30, 0, 0}}) {
    timer_->setPercentage(start);
    EXPECT_FLOAT_EQ(run(CCProgressTo::create(1, to), t), want) << start << " -> " << to << " at " << t;
  }
  EXPECT_EQ(CCProgressTo::create(1, 50)->reverse(), nullptr);
}

TEST_F(ProgressActions, ProgressFromToAndItsReverse) {
  CCProgressFromTo* action = CCProgressFromTo::create(2, 20, 80);
  EXPECT_FLOAT_EQ(run(action, 0.5f), 50);
  auto* reversed = dynamic_cast<CCProgressFromTo*>(action->reverse());
  ASSERT_NE(reversed, nullptr);
  // Reversed, it runs from 80 to 20, so a quarter of the way is 80 - 60 * 0.25 = 65.
  EXPECT_FLOAT_EQ(run(reversed, 0.25f), 65);
  EXPECT_EQ(reversed->getDuration(), 2);
}

TEST_F(ProgressActions, CopiesKeepClassAndParameters) {
  CCObject* copyTo = CCProgressTo::create(3, 70)->copy();
  CCObject* copyFromTo = CCProgressFromTo::create(3, 10, 30)->copy();
  auto* to = dynamic_cast<CCProgressTo*>(copyTo);
  auto* fromTo = dynamic_cast<CCProgressFromTo*>(copyFromTo);
  ASSERT_NE(to, nullptr);
  ASSERT_NE(fromTo, nullptr);
  EXPECT_EQ(to->getDuration(), 3);
  timer_->setPercentage(20);
  EXPECT_FLOAT_EQ(run(to, 1), 70);
  // The timer stands at 70 by now, yet the result is the midpoint of 10 and 30.
  EXPECT_FLOAT_EQ(run(fromTo, 0.5f), 20);
  // The caller owns what copy() returns, hence the explicit releases.
  copyTo->release();
  copyFromTo->release();
}

TEST_F(ProgressActions, OtherTargetsAreLeftAlone) {
  CCNode* node = CCNode::create();
  CCProgressTo* to = CCProgressTo::create(1, 50);
  to->startWithTarget(node);
  to->update(0.5f);
  CCProgressFromTo* fromTo = CCProgressFromTo::create(1, 0, 50);
  fromTo->startWithTarget(node);
  fromTo->update(0.5f);
  // A plain node has no percentage to compare; getting here without a crash is the check.
  SUCCEED();
}

}  // namespace
}  // namespace cocos2d::testing
