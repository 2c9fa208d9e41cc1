/*
 * Checks the ease wrappers, which bend the progress of an inner action and keep its duration. With
 * a Recorder as the inner action, the tests see just the value an ease passes on, either over a
 * whole run in frames or from single updates at chosen points. The reverse and copy tests wrap
 * real moves instead and compare the exact class, the parameters and the inner action. Most
 * classes are covered by rows of creator lambdas, so a new ease needs a row in each table that
 * concerns it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;

namespace {

using EaseAction = ActionFixture;

// An inner action that keeps every progress its ease hands it.
class Recorder : public CCActionInterval {
 public:
  // Only the address of the vector is stored, so the caller must keep the vector alive for as long
  // as the action can still be updated.
  static Recorder* make(std::vector<float>* seen) {
    auto* recorder = new Recorder();
    recorder->seen = seen;
    // With a duration of 1 s, elapsed time and progress are the same number.
    recorder->initWithDuration(1.0f);
    recorder->autorelease();
    return recorder;
  }
  // Receives the value after easing, not the share of time passed. Values are kept in call order,
  // so seen[i] belongs to update number i, counted from 0.
  void update(float t) override { seen->push_back(t); }
  // The copy writes to the same vector as its source. It is returned with the reference from new,
  // which the caller of copy() has to give up.
  CCObject* copyWithZone(CCCopyZone*) override {
    Recorder* copy = new Recorder();
    copy->seen = seen;
    copy->initWithDuration(m_fDuration);
    return copy;
  }
  CCActionInterval* reverse() override { return make(seen); }

  std::vector<float>* seen = nullptr;
};

struct CurveCase {
  const char* name;
  std::function<CCActionInterval*(CCActionInterval*)> ease;
  float expected[5];
};

// Each ease wraps a one-second recorder and runs on a node with 0.25 s
// frames, so the recorder receives f(0), f(0.25), f(0.5), f(0.75), f(1).
// The expected values are the curves' formulas worked out by hand.
TEST_F(EaseAction, EveryCurveAtQuarterSteps) {
  // In with rate 2 is t^2, so 0.25 gives 0.0625; out is t^(1/2) and gives 0.5. Sine, bounce, back
  // and elastic keep out(t) = 1 - in(1 - t): back in is -0.06413656 at 0.25, back out 1.064137 at
  // 0.75. Exponential in subtracts 0.001, so it gives 2^-5 - 0.001 = 0.03025 at 0.5 and ends at
  // 0.999. Elastic and back leave the range from 0 to 1, so an inner action has to cope with such
  // values.
  const CurveCase cases[] = {
      {"plain ease", [](CCActionInterval* a) { return CCActionEase::create(a); }, {0, 0.25f, 0.5f, 0.75f, 1}},
      {"rate action", [](CCActionInterval* a) { return CCEaseRateAction::create(a, 3); }, {0, 0.25f, 0.5f, 0.75f, 1}},
      {"in, rate 2", [](CCActionInterval* a) { return CCEaseIn::create(a, 2); }, {0, 0.0625f, 0.25f, 0.5625f, 1}},
      {"out, rate 2",
       [](CCActionInterval* a) { return CCEaseOut::create(a, 2); },
       {0, 0.5f, 0.7071068f, 0.8660254f, 1}},
      {"in-out, rate 2", [](CCActionInterval* a) { return CCEaseInOut::create(a, 2); }, {0, 0.125f, 0.5f, 0.875f, 1}},
      {"in-out, rate 3", [](CCActionInterval* a) { return CCEaseInOut::create(a, 3); }, {0, 0.0625f, 0.5f, 0.9375f, 1}},
      {"exponential in",
       [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
       {0, 0.004524272f, 0.03025f, 0.1757767f, 0.999f}},
      {"exponential out",
       [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
       {0, 0.8232233f, 0.96875f, 0.9944757f, 1}},
      {"exponential in-out",
       [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
       {0.00048828125f, 0.015625f, 0.5f, 0.984375f, 0.99951172f}},
      {"sine in",
       [](CCActionInterval* a) { return CCEaseSineIn::create(a); },
       {0, 0.07612047f, 0.2928932f, 0.6173166f, 1}},
      {"sine out",
       [](CCActionInterval* a) { return CCEaseSineOut::create(a); },
       {0, 0.3826834f, 0.7071068f, 0.9238795f, 1}},
      {"sine in-out",
       [](CCActionInterval* a) { return CCEaseSineInOut::create(a); },
       {0, 0.1464466f, 0.5f, 0.8535534f, 1}},
      {"elastic", [](CCActionInterval* a) { return CCEaseElastic::create(a); }, {0, 0.25f, 0.5f, 0.75f, 1}},
      {"elastic in",
       [](CCActionInterval* a) { return CCEaseElasticIn::create(a); },
       {0, -0.005524272f, -0.015625f, 0.08838835f, 1}},
      {"elastic in, period 0.45",
       [](CCActionInterval* a) { return CCEaseElasticIn::create(a, 0.45f); },
       {0, -0.002762136f, 0.02393889f, -0.1661158f, 1}},
      {"elastic out",
       [](CCActionInterval* a) { return CCEaseElasticOut::create(a); },
       {0, 0.9116117f, 1.015625f, 1.005524f, 1}},
      // A zero period would hand the inner action NaN: in and out take 0.3.
      {"elastic in, period 0 becomes 0.3",
       [](CCActionInterval* a) { return CCEaseElasticIn::create(a, 0); },
       {0, -0.005524272f, -0.015625f, 0.08838835f, 1}},
      {"elastic out, period 0 becomes 0.3",
       [](CCActionInterval* a) { return CCEaseElasticOut::create(a, 0); },
       {0, 0.9116117f, 1.015625f, 1.005524f, 1}},
      {"elastic in-out",
       [](CCActionInterval* a) { return CCEaseElasticInOut::create(a); },
       {0, -0.0078125f, 0.5f, 1.0078125f, 1}},
      {"elastic in-out, period 0 becomes 0.45",
       [](CCActionInterval* a) { return CCEaseElasticInOut::create(a, 0); },
       {0, 0.01196944f, 0.5f, 0.9880306f, 1}},
      {"bounce", [](CCActionInterval* a) { return CCEaseBounce::create(a); }, {0, 0.25f, 0.5f, 0.75f, 1}},
      {"bounce in",
       [](CCActionInterval* a) { return CCEaseBounceIn::create(a); },
       {0, 0.02734375f, 0.234375f, 0.5273438f, 1}},
      {"bounce out",
       [](CCActionInterval* a) { return CCEaseBounceOut::create(a); },
       {0, 0.4726562f, 0.765625f, 0.9726562f, 1}},
      {"bounce in-out",
       [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); },
       {0, 0.1171875f, 0.5f, 0.8828125f, 1}},
      {"back in",
       [](CCActionInterval* a) { return CCEaseBackIn::create(a); },
       {0, -0.06413656f, -0.0876975f, 0.1825903f, 1}},
      {"back out",
       [](CCActionInterval* a) { return CCEaseBackOut::create(a); },
       {0, 0.8174097f, 1.087697f, 1.064137f, 1}},
      {"back in-out",
       [](CCActionInterval* a) { return CCEaseBackInOut::create(a); },
       {0, -0.09968184f, 0.5f, 1.099682f, 1}},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so the size check counts one run only. The ease must have ended before
    // this vector goes out of scope.
    std::vector<float> seen;
    CCActionInterval* ease = c.ease(Recorder::make(&seen));
    ASSERT_NE(ease, nullptr);
    // An ease takes its duration from the inner action.
    EXPECT_FLOAT_EQ(ease->getDuration(), 1.0f);
    runningNode()->runAction(ease);
    // The first frame delivers f(0) and the next four the quarter steps. The sixth must add
    // nothing, as the action has ended by then.
    frames(6, 0.25f);
    // Ends the test before the loop below could index past the recorded values.
    ASSERT_EQ(seen.size(), 5u);
    // Wider than EXPECT_FLOAT_EQ, because the literals hold about seven digits and the curves are
    // worked out in single precision.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(seen[size_t(i)], c.expected[i], 2e-6f) << "t = " << i * 0.25f;
  }
}

TEST_F(EaseAction, EndPointsThatAreExactInSinglePrecision) {
  struct Case {
    const char* name;
    std::function<CCActionInterval*(CCActionInterval*)> ease;
    float t;
    float expected;
  };
  // The exponential in-out starts at half of 2^-10, which is 2^-11 or 0.00048828125, and ends as
  // far below 1. An ease-in with rate 0 gives 0.1^0 = 1, so it jumps to its end as soon as
  // progress leaves 0.
  const Case cases[] = {
      {"bounce out at 1", [](CCActionInterval* a) { return CCEaseBounceOut::create(a); }, 1, 1.0f},
      {"bounce in at 0", [](CCActionInterval* a) { return CCEaseBounceIn::create(a); }, 0, 0.0f},
      {"exponential in at 1", [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); }, 1, 0.999f},
      {"exponential in-out at 0", [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); }, 0,
       std::ldexp(1.0f, -11)},
      {"exponential in-out at 1", [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); }, 1,
       1.0f - std::ldexp(1.0f, -11)},

      {"in with rate 0 after the start", [](CCActionInterval* a) { return CCEaseIn::create(a, 0); }, 0.1f, 1.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> seen;
    CCActionInterval* ease = c.ease(Recorder::make(&seen));
    // Driven by hand, so the curve gets t exactly as written and not as a sum of frame times.
    ease->startWithTarget(node());
    ease->update(c.t);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(seen[0], c.expected) << c.name;
  }

  // 2^-5 × sin(-π/6), up to the rounding of sinf's argument.
  std::vector<float> elastic;
  CCActionInterval* in = CCEaseElasticIn::create(Recorder::make(&elastic));
  in->startWithTarget(node());
  in->update(0.5f);
  ASSERT_EQ(elastic.size(), 1u);
  // The product is 1/32 × -1/2 = -1/64. Four units in the last place are less than 1e-8 here, so
  // EXPECT_FLOAT_EQ would be much stricter.
  EXPECT_NEAR(elastic[0], -0.015625f, 1e-7f);

  // Back-in dips to about -0.1 near 0.42 before it rises.
  std::vector<float> seen;
  CCActionInterval* back = CCEaseBackIn::create(Recorder::make(&seen));
  back->startWithTarget(node());
  // One value is recorded for each hundredth, so an index into seen is the progress times 100.
  for (int i = 0; i <= 100; ++i) back->update(float(i) / 100.0f);
  size_t lowest = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] < seen[lowest]) lowest = i;
  }
  // The quarter steps get no lower than -0.0877, at 0.5, so the real depth of the dip shows only
  // with this finer scan.
  EXPECT_NEAR(seen[lowest], -0.1f, 0.001f);
  EXPECT_EQ(lowest, 42u);
}

TEST_F(EaseAction, EasedMoveReachesItsEndAndStopsItsInnerAction) {
  CCNode* target = runningNode();
  CCMoveBy* move = CCMoveBy::create(2, CCPoint(80, 0));
  CCEaseIn* ease = CCEaseIn::create(move, 2);
  target->runAction(ease);
  // Rate 2 squares the progress: x = 80 × (t / 2)^2, so 0.5 s gives 80 × 0.0625 = 5 and 1.5 s
  // gives 80 × 0.5625 = 45. The first frame leaves the node at 0.
  const float expected[] = {0, 5, 20, 45, 80};
  for (float x : expected) {
    frames(1, 0.5f);
    EXPECT_NEAR(target->getPositionX(), x, 1e-4f);
  }
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
  // The null target shows that the ease passed its own stop on to the move.
  EXPECT_EQ(move->getTarget(), nullptr);
  EXPECT_EQ(ease->getInnerAction(), move);
}

TEST_F(EaseAction, ReversesPairInWithOutAroundTheReversedInnerAction) {
  using Make = std::function<CCActionInterval*(CCActionInterval*)>;
  struct Case {
    const char* name;
    Make ease;
    // A reference is enough, since type_info objects live until the program ends.
    const std::type_info& reversed;
  };
  // In and out with a rate keep their class and change the rate instead. The other in and out
  // curves swap classes. The in-out curves and the plain ones listed here keep theirs.
  const Case cases[] = {
      {"ease", [](CCActionInterval* a) { return CCActionEase::create(a); }, typeid(CCActionEase)},
      {"rate", [](CCActionInterval* a) { return CCEaseRateAction::create(a, 2); }, typeid(CCEaseRateAction)},
      {"in", [](CCActionInterval* a) { return CCEaseIn::create(a, 2); }, typeid(CCEaseIn)},
      {"out", [](CCActionInterval* a) { return CCEaseOut::create(a, 2); }, typeid(CCEaseOut)},
      {"in-out", [](CCActionInterval* a) { return CCEaseInOut::create(a, 2); }, typeid(CCEaseInOut)},
      {"exponential in", [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
       typeid(CCEaseExponentialOut)},
      {"exponential out", [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
       typeid(CCEaseExponentialIn)},
      {"exponential in-out", [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
       typeid(CCEaseExponentialInOut)},
      {"sine in", [](CCActionInterval* a) { return CCEaseSineIn::create(a); }, typeid(CCEaseSineOut)},
      {"sine out", [](CCActionInterval* a) { return CCEaseSineOut::create(a); }, typeid(CCEaseSineIn)},
      {"sine in-out", [](CCActionInterval* a) { return CCEaseSineInOut::create(a); }, typeid(CCEaseSineInOut)},
      {"elastic in", [](CCActionInterval* a) { return CCEaseElasticIn::create(a, 0.4f); }, typeid(CCEaseElasticOut)},
      {"elastic out", [](CCActionInterval* a) { return CCEaseElasticOut::create(a, 0.4f); }, typeid(CCEaseElasticIn)},
      {"elastic in-out", [](CCActionInterval* a) { return CCEaseElasticInOut::create(a, 0.4f); },
       typeid(CCEaseElasticInOut)},
      {"bounce", [](CCActionInterval* a) { return CCEaseBounce::create(a); }, typeid(CCEaseBounce)},
      {"bounce in", [](CCActionInterval* a) { return CCEaseBounceIn::create(a); }, typeid(CCEaseBounceOut)},
      {"bounce out", [](CCActionInterval* a) { return CCEaseBounceOut::create(a); }, typeid(CCEaseBounceIn)},
      {"bounce in-out", [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); }, typeid(CCEaseBounceInOut)},
      {"back in", [](CCActionInterval* a) { return CCEaseBackIn::create(a); }, typeid(CCEaseBackOut)},
      {"back out", [](CCActionInterval* a) { return CCEaseBackOut::create(a); }, typeid(CCEaseBackIn)},
      {"back in-out", [](CCActionInterval* a) { return CCEaseBackInOut::create(a); }, typeid(CCEaseBackInOut)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCActionInterval* reversed = c.ease(CCMoveBy::create(1.5f, CCPoint(10, -4)))->reverse();
    ASSERT_NE(reversed, nullptr);
    // Dereferencing yields the dynamic class, and the match is exact, where a dynamic_cast would
    // also let a subclass pass.
    EXPECT_EQ(typeid(*reversed), c.reversed);
    EXPECT_FLOAT_EQ(reversed->getDuration(), 1.5f);
    // The reversed inner move ends where the original started.
    CCNode* target = runningNode();
    target->runAction(reversed);
    // The frames stand at 0, 1 and 2 s; the last lies past 1.5 s, so the move gets the curve's end
    // value.
    frames(3, 1.0f);
    // Exponential in ends at 0.999 and leaves the move at -9.99, so the tolerance has to be wider
    // than 0.01.
    EXPECT_NEAR(target->getPositionX(), -10, 0.02f);
    EXPECT_NEAR(target->getPositionY(), 4, 0.02f);
  }

  auto* in = static_cast<CCEaseIn*>(CCEaseIn::create(CCMoveBy::create(1, CCPoint(1, 0)), 3)->reverse());
  // Rate 3 becomes 1/3, which turns t^3 into its inverse function, the cube root.
  EXPECT_FLOAT_EQ(in->getRate(), 1.0f / 3.0f);
  EXPECT_EQ(typeid(*in->getInnerAction()), typeid(CCMoveBy));
  EXPECT_FLOAT_EQ(
      static_cast<CCEaseRateAction*>(CCEaseRateAction::create(CCMoveBy::create(1, CCPoint()), 4)->reverse())->getRate(),
      0.25f);
  // The in-out curve is symmetric about its middle, so the reverse keeps the rate.
  EXPECT_FLOAT_EQ(
      static_cast<CCEaseInOut*>(CCEaseInOut::create(CCMoveBy::create(1, CCPoint()), 4)->reverse())->getRate(), 4.0f);
  // The period has to survive the change of class from in to out.
  EXPECT_FLOAT_EQ(
      static_cast<CCEaseElasticOut*>(CCEaseElasticIn::create(CCMoveBy::create(1, CCPoint()), 0.4f)->reverse())
          ->getPeriod(),
      0.4f);

  EXPECT_EQ(CCEaseElastic::create(CCMoveBy::create(1, CCPoint()))->reverse(), nullptr);
  // An inner action without a reverse gives an ease without one.
  EXPECT_EQ(CCEaseSineIn::create(CCRotateTo::create(1, 90))->reverse(), nullptr);
}

TEST_F(EaseAction, CopiesKeepParametersAndOnlyThePlainEaseKeepsTheTag) {
  CCActionEase* plain = CCActionEase::create(CCMoveBy::create(2, CCPoint(1, 0)));
  plain->setTag(9);
  CCActionEase* plainCopy = static_cast<CCActionEase*>(plain->copy());
  plainCopy->autorelease();
  EXPECT_EQ(plainCopy->getTag(), 9);
  // The copy gets a move of its own; with a shared one, running both eases would overwrite its
  // target and start position.
  EXPECT_NE(plainCopy->getInnerAction(), plain->getInnerAction());
  EXPECT_EQ(typeid(*plainCopy->getInnerAction()), typeid(CCMoveBy));

  CCEaseIn* in = CCEaseIn::create(CCMoveBy::create(2, CCPoint(1, 0)), 2.5f);
  in->setTag(9);
  CCEaseIn* inCopy = static_cast<CCEaseIn*>(in->copy());
  inCopy->autorelease();
  EXPECT_EQ(typeid(*inCopy), typeid(CCEaseIn));
  // An action holds -1 until setTag is called, so a lookup by tag 9 would not find this copy.
  EXPECT_EQ(inCopy->getTag(), -1);
  EXPECT_FLOAT_EQ(inCopy->getRate(), 2.5f);
  EXPECT_FLOAT_EQ(inCopy->getDuration(), 2.0f);

  // 0.6 is neither 0.3 nor 0.45, the values that replace a zero period, so a copy that fell back
  // to one of them would fail.
  CCEaseElasticInOut* elastic = CCEaseElasticInOut::create(CCMoveBy::create(1, CCPoint(1, 0)), 0.6f);
  CCEaseElasticInOut* elasticCopy = static_cast<CCEaseElasticInOut*>(elastic->copy());
  elasticCopy->autorelease();
  EXPECT_FLOAT_EQ(elasticCopy->getPeriod(), 0.6f);

  // Only the class is compared for these. A class that merely inherited the copying of its base
  // would come back as that base, which the exact typeid check catches.
  const std::function<CCActionInterval*(CCActionInterval*)> all[] = {
      [](CCActionInterval* a) { return CCEaseOut::create(a, 2); },
      [](CCActionInterval* a) { return CCEaseInOut::create(a, 2); },
      [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
      [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
      [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
      [](CCActionInterval* a) { return CCEaseSineIn::create(a); },
      [](CCActionInterval* a) { return CCEaseSineOut::create(a); },
      [](CCActionInterval* a) { return CCEaseSineInOut::create(a); },
      [](CCActionInterval* a) { return CCEaseElastic::create(a); },
      [](CCActionInterval* a) { return CCEaseElasticIn::create(a); },
      [](CCActionInterval* a) { return CCEaseElasticOut::create(a); },
      [](CCActionInterval* a) { return CCEaseBounce::create(a); },
      [](CCActionInterval* a) { return CCEaseBounceIn::create(a); },
      [](CCActionInterval* a) { return CCEaseBounceOut::create(a); },
      [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); },
      [](CCActionInterval* a) { return CCEaseBackIn::create(a); },
      [](CCActionInterval* a) { return CCEaseBackOut::create(a); },
      [](CCActionInterval* a) { return CCEaseBackInOut::create(a); },
  };
  for (const auto& make : all) {
    CCActionInterval* ease = make(CCMoveBy::create(1, CCPoint(1, 0)));
    CCObject* copy = ease->copy();
    EXPECT_EQ(typeid(*copy), typeid(*ease));
    // Drops the reference that copy() handed over, after its last use; the copies above leave this
    // to the pool.
    copy->release();
  }
}

// The four calls cover creators with no parameter, with a rate and with a default period. A
// refused creator returns null rather than an ease with nothing to drive.
TEST_F(EaseAction, WithoutAnInnerActionNothingIsMade) {
  EXPECT_EQ(CCActionEase::create(nullptr), nullptr);
  EXPECT_EQ(CCEaseIn::create(nullptr, 2), nullptr);
  EXPECT_EQ(CCEaseElasticOut::create(nullptr), nullptr);
  EXPECT_EQ(CCEaseBounceInOut::create(nullptr), nullptr);
}

}  // namespace
