/*
 * Checks the ease actions on their own and then the action frames that choose and wrap them. For
 * the curves, a Recorder stands in as the inner action and keeps the progress that the ease passes
 * on, so no target is needed. The frame tests compare the dynamic type of what getAction returns,
 * or run the action on a widget and read the result. Actions from create are autoreleased into a
 * pool that the fixture opens for each test, whereas frames and copies made here are released by
 * hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "extensions/studio/actions/ActionFrame.h"
#include "extensions/studio/actions/StudioEases.h"
#include "extensions/studio/gui/Widget.h"
#include "support/CapturedStdout.h"

namespace cocostudio {
namespace {

using namespace cocos2d;

// An inner action that keeps every progress its ease hands it.
class Recorder : public CCActionInterval {
 public:
  // Returns an autoreleased object, so a pool must be open. The vector is borrowed and has to live
  // for as long as the recorder is updated.
  static Recorder* make(std::vector<float>* seen) {
    auto* recorder = new Recorder();
    recorder->seen = seen;
    recorder->initWithDuration(1.0f);
    recorder->autorelease();
    return recorder;
  }
  void update(float t) override { seen->push_back(t); }
  // The caller owns the copy, as usual for copyWithZone. An ease copies its inner action along
  // with itself, so the copy must be a full Recorder; it writes into the same vector.
  CCObject* copyWithZone(CCCopyZone*) override {
    auto* copy = new Recorder();
    copy->seen = seen;
    copy->initWithDuration(m_fDuration);
    return copy;
  }
  CCActionInterval* reverse() override { return make(seen); }

  std::vector<float>* seen = nullptr;
};

class StudioEase : public ::testing::Test {
 protected:
  // Actions created in a test stay alive until TearDown pops this pool and releases them.
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }

  // Feeds one time to a fresh ease and returns what reached the inner action. A result of -1 means
  // nothing did; no curve here expects that value. The recorder lives on in the pool after the
  // vector is gone, so the ease must not be updated once this returns.
  float curve(const std::function<CCActionInterval*(CCActionInterval*)>& make, float t) {
    std::vector<float> seen;
    CCActionInterval* ease = make(Recorder::make(&seen));
    ease->update(t);
    return seen.empty() ? -1.0f : seen.back();
  }
};

// The create functions return different types, so this wrapper gives them one signature that fits
// the function pointer in the table.
template <typename Ease>
CCActionInterval* makeEase(CCActionInterval* inner) {
  return Ease::create(inner);
}

TEST_F(StudioEase, CurvesStartAtZeroEndAtOneAndShapeTheMiddle) {
  struct Case {
    const char* name;
    CCActionInterval* (*make)(CCActionInterval*);
    float t;
    float middle;
  };
  // The middle values come from the formulas: quadratic in gives 0.5 squared = 0.25, circle in
  // gives 1 - sqrt(0.75). The quadratic, quartic and quintic in-out curves are sampled off centre,
  // because at 0.5 they give 0.5 whatever the power. Quartic in-out at 0.75 is 1 - 0.5^4 / 2 =
  // 0.96875.
  const Case cases[] = {
      {"quadratic in", &makeEase<CCEaseQuadraticActionIn>, 0.5f, 0.25f},
      {"quadratic out", &makeEase<CCEaseQuadraticActionOut>, 0.5f, 0.75f},
      {"quadratic in-out", &makeEase<CCEaseQuadraticActionInOut>, 0.25f, 0.125f},
      {"quartic in", &makeEase<CCEaseQuarticActionIn>, 0.5f, 0.0625f},
      {"quartic in-out", &makeEase<CCEaseQuarticActionInOut>, 0.75f, 0.96875f},
      {"quintic in", &makeEase<CCEaseQuinticActionIn>, 0.5f, 0.03125f},
      {"quintic out", &makeEase<CCEaseQuinticActionOut>, 0.5f, 0.96875f},
      {"quintic in-out", &makeEase<CCEaseQuinticActionInOut>, 0.25f, 0.015625f},
      {"circle in", &makeEase<CCEaseCircleActionIn>, 0.5f, 0.13397461f},
      {"circle out", &makeEase<CCEaseCircleActionOut>, 0.5f, 0.8660254f},
      {"circle in-out", &makeEase<CCEaseCircleActionInOut>, 0.25f, 0.25f},
      {"cubic in", &makeEase<CCEaseCubicActionIn>, 0.5f, 0.125f},
      {"cubic out", &makeEase<CCEaseCubicActionOut>, 0.5f, 0.875f},
      {"cubic in-out", &makeEase<CCEaseCubicActionInOut>, 0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(curve(c.make, 0.0f), 0.0f) << c.name;
    EXPECT_FLOAT_EQ(curve(c.make, 1.0f), 1.0f) << c.name;
    EXPECT_NEAR(curve(c.make, c.t), c.middle, 1e-6f) << c.name;
  }
}

TEST_F(StudioEase, BezierControlValuesReverseAndCopy) {
  // Returns a factory in the form that curve expects, with the four control values captured by
  // copy.
  auto bezier = [](float p0, float p1, float p2, float p3) {
    return [=](CCActionInterval* inner) -> CCActionInterval* {
      CCEaseBezierAction* ease = CCEaseBezierAction::create(inner);
      ease->setControlPoints(p0, p1, p2, p3);
      return ease;
    };
  };
  // With 0, 0, 1, 1 the last two terms give 0.375 + 0.125 = 0.5 at half time. The next two checks
  // show that this ease starts at its first value and ends at its last, not necessarily at 0 and
  // 1.
  EXPECT_FLOAT_EQ(curve(bezier(0, 0, 1, 1), 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(curve(bezier(0.2f, 0, 1, 0.7f), 0.0f), 0.2f);
  EXPECT_FLOAT_EQ(curve(bezier(0.2f, 0, 1, 0.7f), 1.0f), 0.7f);

  std::vector<float> seen;
  CCEaseBezierAction* ease = CCEaseBezierAction::create(Recorder::make(&seen));
  ease->setControlPoints(0, 0, 1, 1);
  auto* reversed = dynamic_cast<CCEaseBezierAction*>(ease->reverse());
  ASSERT_NE(reversed, nullptr);
  // Reversing turns the order of the control values around, so 0, 0, 1, 1 reads 1, 1, 0, 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reversed->getControlPoint(i), i < 2 ? 1.0f : 0.0f) << i;
  auto* copy = static_cast<CCEaseBezierAction*>(ease->copy());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->getControlPoint(i), ease->getControlPoint(i)) << i;
  // A copy belongs to the caller and is not in the pool, unlike the reversed action.
  copy->release();
  EXPECT_EQ(CCEaseBezierAction::create(nullptr), nullptr);
}

TEST_F(StudioEase, EasingTypesPickTheirWrapper) {
  struct Case {
    int type;
    // A reference, because type_info cannot be copied; the object behind a typeid lives until the
    // program ends.
    const std::type_info& ease;
  };
  // Type 0 and numbers outside the known range, here 31 and -2, leave the move unwrapped. The
  // negative -1 is no error value but selects the Bezier ease.
  const Case cases[] = {
      {0, typeid(CCMoveTo)},
      {31, typeid(CCMoveTo)},
      {-2, typeid(CCMoveTo)},
      {-1, typeid(CCEaseBezierAction)},
      {1, typeid(CCEaseSineIn)},
      {5, typeid(CCEaseQuadraticActionOut)},
      {9, typeid(CCEaseCubicActionInOut)},
      {10, typeid(CCEaseQuarticActionIn)},
      {11, typeid(CCEaseQuadraticActionOut)},
      {12, typeid(CCEaseQuarticActionInOut)},
      {15, typeid(CCEaseQuinticActionInOut)},
      {18, typeid(CCEaseExponentialInOut)},
      {20, typeid(CCEaseCircleActionOut)},
      {22, typeid(CCEaseElasticIn)},
      {27, typeid(CCEaseBackInOut)},
      {30, typeid(CCEaseBounceInOut)},
  };
  for (const Case& c : cases) {
    auto* frame = new ActionMoveFrame();
    frame->setEasingType(c.type);
    CCActionInterval* action = frame->getAction(1.0f);
    ASSERT_NE(action, nullptr) << c.type;
    // Applied to the dereferenced pointer, typeid gives the dynamic type. It must match exactly,
    // so a base or derived class of the expected ease would fail.
    EXPECT_EQ(typeid(*action), c.ease) << c.type;
    frame->release();
  }
}

TEST_F(StudioEase, BezierWithFewParametersReadsTheMissingOnesAsZero) {
  auto* frame = new ActionMoveFrame();
  frame->setEasingType(-1);
  // Only two of the four control values are given; the wrapper must check the length before it
  // reads the third and fourth.
  frame->setEasingParameters({0.5f, 0.25f});
  auto* ease = dynamic_cast<CCEaseBezierAction*>(frame->getAction(1.0f));
  ASSERT_NE(ease, nullptr);
  EXPECT_EQ(ease->getControlPoint(0), 0.5f);
  EXPECT_EQ(ease->getControlPoint(1), 0.25f);
  EXPECT_EQ(ease->getControlPoint(2), 0.0f);
  EXPECT_EQ(ease->getControlPoint(3), 0.0f);
  frame->setEasingParameters({});
  EXPECT_TRUE(frame->getEasingParameters().empty());
  frame->release();
}

TEST_F(StudioEase, FramesTweenTheirValues) {
  ui::Widget* widget = ui::Widget::create();
  // A failed ASSERT leaves only this lambda, not the test around it. Updating to 1 jumps straight
  // to the end value.
  auto finish = [&](CCActionInterval* action) {
    ASSERT_NE(action, nullptr);
    action->startWithTarget(widget);
    action->update(1.0f);
  };

  auto* from = new ActionRotationFrame();
  from->setRotation(350);
  auto* to = new ActionRotationFrame();
  to->setRotation(30);
  widget->setRotation(350);
  // With a source frame the turn is relative: 30 - 350 = -320 degrees. It goes the long way back
  // and does not take the short 40 degrees forward.
  CCActionInterval* turn = to->getAction(1.0f, from);
  EXPECT_EQ(typeid(*turn), typeid(CCRotateBy));
  turn->startWithTarget(widget);
  turn->update(0.5f);
  EXPECT_FLOAT_EQ(widget->getRotation(), 190.0f);  // 350 - 320 / 2
  // Without a source, whether left out or null, the frame falls back to an absolute turn.
  EXPECT_EQ(typeid(*to->getAction(1.0f)), typeid(CCRotateTo));
  EXPECT_EQ(typeid(*to->getAction(1.0f, nullptr)), typeid(CCRotateTo));
  from->release();
  to->release();

  struct Opacity {
    int stored;
    GLubyte faded;
  };
  // The stored int is cut to a byte when the fade runs: 300 - 256 = 44, and -1 becomes 255.
  for (auto [stored, faded] : {Opacity{300, 44}, {127, 127}, {-1, 255}}) {
    auto* fade = new ActionFadeFrame();
    fade->setOpacity(stored);
    // A value that none of the cases expects, so a fade that does nothing cannot pass.
    widget->setOpacity(9);
    finish(fade->getAction(1.0f));
    EXPECT_EQ(widget->getOpacity(), faded) << stored;
    fade->release();
  }

  auto* tint = new ActionTintFrame();
  auto* scale = new ActionScaleFrame();
  auto* fade = new ActionFadeFrame();
  // Moves the widget away from white, scale 1 and full opacity, the defaults of untouched frames,
  // so that the actions have to restore them.
  widget->setColor(ccc3(1, 2, 3));
  widget->setScale(3);
  widget->setOpacity(1);
  finish(tint->getAction(1.0f));
  finish(scale->getAction(1.0f));
  finish(fade->getAction(1.0f));
  EXPECT_EQ(widget->getColor().r, 255);
  EXPECT_EQ(widget->getColor().b, 255);
  EXPECT_FLOAT_EQ(widget->getScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(widget->getScaleY(), 1.0f);
  EXPECT_EQ(widget->getOpacity(), 255);
  tint->release();
  scale->release();
  fade->release();

  auto* base = new ActionFrame();
  CapturedStdout log;
  // The base frame has no action of its own: it logs a line and returns null, so callers have to
  // expect null from a frame type that does not override getAction.
  EXPECT_EQ(base->getAction(1.0f), nullptr);
  EXPECT_NE(log.text().find("Need a definition of <getAction> for ActionFrame"), std::string::npos);
  // With no action to wrap there is no ease either, and null comes back.
  EXPECT_EQ(base->getEasingAction(nullptr), nullptr);
  base->release();
}

}  // namespace
}  // namespace cocostudio
