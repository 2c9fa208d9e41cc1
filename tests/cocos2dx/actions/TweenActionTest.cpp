/*
 * Feeds chosen fractions of the duration to a CCActionTween and checks the numbers it reports. The
 * action does not change the node itself: it calls updateTweenValue on a target that implements
 * the delegate, passing the value and its key. TweenTarget records those calls, so the tests can
 * compare them in order. The fixture keeps an autorelease pool open around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/actions/CCActionTween.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {
namespace {

// Notes every value it is handed, with its key.
class TweenTarget : public CCNode, public CCActionTweenDelegate {
 public:
  std::vector<std::pair<std::string, float>> heard;
  // The key is stored as a std::string, so the record does not depend on how long the passed
  // pointer stays valid.
  void updateTweenValue(float value, const char* key) override { heard.emplace_back(key, value); }
};

class TweenAction : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }
};

TEST_F(TweenAction, PassesValuesCountedBackFromTheEndUnderItsKey) {
  TweenTarget target;
  CCActionTween* tween = CCActionTween::create(2, "zoomScale", 0, 10);
  ASSERT_NE(tween, nullptr);
  tween->startWithTarget(&target);
  // Counted back from the end, the value at 0.25 is 10 − 10 × 0.75 = 2.5. At 1 nothing is
  // subtracted, so the end value arrives exact and the plain comparison below holds.
  for (float t : {0.0f, 0.25f, 1.0f}) tween->update(t);
  const std::vector<std::pair<std::string, float>> want = {{"zoomScale", 0}, {"zoomScale", 2.5f}, {"zoomScale", 10}};
  EXPECT_EQ(target.heard, want);
}

TEST_F(TweenAction, CopyAndReverseKeepTheKey) {
  CCActionTween* tween = CCActionTween::create(2, "sliderXPosition", 4, -6);
  ASSERT_NE(tween, nullptr);
  // copy returns a reference the caller owns. The deleter releases it even when an ASSERT leaves
  // the test early.
  std::unique_ptr<CCActionTween, void (*)(CCActionTween*)> copy(dynamic_cast<CCActionTween*>(tween->copy()),
                                                                [](CCActionTween* a) { a->release(); });
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getKey(), "sliderXPosition");
  EXPECT_EQ(copy->getFrom(), 4);
  EXPECT_EQ(copy->getTo(), -6);
  EXPECT_EQ(copy->getDuration(), 2);

  auto* reversed = dynamic_cast<CCActionTween*>(tween->reverse());
  ASSERT_NE(reversed, nullptr);
  EXPECT_EQ(reversed->getKey(), "sliderXPosition");
  EXPECT_EQ(reversed->getFrom(), -6);
  EXPECT_EQ(reversed->getTo(), 4);

  TweenTarget target;
  copy->startWithTarget(&target);
  copy->update(0.5f);
  ASSERT_EQ(target.heard.size(), 1u);
  // The range runs downwards: −6 − (−10) × 0.5 = −1.
  EXPECT_FLOAT_EQ(target.heard[0].second, -1);
}

TEST_F(TweenAction, TargetsWithoutTheDelegateAreLeftAloneAndANullKeyIsRefused) {
  CCNode plain;
  CCActionTween* tween = CCActionTween::create(1, "x", 0, 1);
  tween->startWithTarget(&plain);
  tween->update(0.5f);  // nothing to call: must not crash
  // Without a key the delegate could not tell which value is meant, so create returns null.
  EXPECT_EQ(CCActionTween::create(1, nullptr, 0, 1), nullptr);
}

}  // namespace
}  // namespace cocos2d
