/*
 * Checks the actions that change position, rotation, skew and scale over time by comparing the
 * node with hand-computed values after fixed time steps. A table covers the path of single actions
 * and their reverses; the other tests cover stacking, repeats, reverses taken before and after a
 * start, copies, zero duration and updates without a target. Time moves only through frames(), and
 * the first frame of an action advances nothing, so an action of n steps needs n + 1 frames.
 * To-actions take their start from the node when they begin, which is why the tests set the node
 * up before running them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;

namespace {

using MotionAction = ActionFixture;

// A quarter is exact in binary, so four steps add up to exactly 1 and the fifth frame lands on the
// end of a one-second action with no rounding remainder.
constexpr float kStep = 0.25f;
constexpr float kTolerance = 1e-3f;

enum class Property { Position, Rotation, Skew, Scale };

// Packs the x and y parts of a property into a point, so that one comparison serves all four. The
// return after the switch is reached only by a value outside the enum.
CCPoint read(CCNode* node, Property property) {
  switch (property) {
    case Property::Position:
      return node->getPosition();
    case Property::Rotation:
      return CCPoint(node->getRotationX(), node->getRotationY());
    case Property::Skew:
      return CCPoint(node->getSkewX(), node->getSkewY());
    case Property::Scale:
      return CCPoint(node->getScaleX(), node->getScaleY());
  }
  return CCPoint();
}

// The end point comes first, then the control points. CCBezierBy takes all three relative to the
// start, CCBezierTo as absolute positions: from (10, 10), an end of (100, 0) for the first and
// (110, 10) for the second meet at the same place.
ccBezierConfig bezier(CCPoint end, CCPoint control1, CCPoint control2) {
  ccBezierConfig config;
  config.endPosition = end;
  config.controlPoint_1 = control1;
  config.controlPoint_2 = control2;
  return config;
}

// A one-second action sampled after each 0.25 s frame: progress 0, 0.25,
// 0.5, 0.75 and 1 (the first frame after the start always updates with 0).
struct MotionCase {
  const char* name;
  std::function<void(CCNode*)> prepare;
  std::function<CCFiniteTimeAction*()> action;
  Property property;
  // One entry per frame. The first is the node after the update with 0, which can differ from what
  // prepare set, because some actions reduce the starting angle.
  std::vector<CCPoint> expected;
};

void expectNear(const CCPoint& actual, const CCPoint& expected, const char* what, size_t frame) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what << ", frame " << frame;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what << ", frame " << frame;
}

TEST_F(MotionAction, EachActionAndItsReverseAtFixedSteps) {
  auto at = [](float x, float y) { return [x, y](CCNode* n) { n->setPosition(CCPoint(x, y)); }; };
  // Sets both axes. Rotate-to turns by the difference brought within half a turn: from 350 to 10
  // it is -340, plus 360 gives 20, so the node ends at 370 and not at 10. From -190 to 170 it is
  // 360, minus 360 gives 0, so nothing turns. A start of 720 is first reduced to 0.
  auto rotated = [](float angle) { return [angle](CCNode* n) { n->setRotation(angle); }; };
  // Skew starts are reduced too, x by 180 and y by 360, keeping the sign: (200, 200) becomes (20,
  // 200) and (-200, -400) becomes (-20, -40). The node jumps to the reduced start in the first
  // frame.
  auto skewed = [](float x, float y) {
    return [x, y](CCNode* n) {
      n->setSkewX(x);
      n->setSkewY(y);
    };
  };
  // Scale-by ends at start times factor and moves there linearly: 1.5 by 2 ends at 3, and its
  // reverse at 1.5 / 2 = 0.75. A factor of -1 takes a scale of 1 through 0 at the halfway point.
  auto scaled = [](float s) { return [s](CCNode* n) { n->setScale(s); }; };
  // At progress 0.25 the cubic weights of the two control points and the end are 0.421875,
  // 0.140625 and 0.015625. That gives x = 14.0625 + 1.5625 = 15.625 and y = 42.1875 + 14.0625 =
  // 56.25, each plus the start of 10 in the bezier-by case.
  const ccBezierConfig arch = bezier(CCPoint(100, 0), CCPoint(0, 100), CCPoint(100, 100));

  // A jump adds height * 4 * f * (1 - f) to the straight path, where f is the progress within the
  // current jump. With two jumps of height 50 and a rise of 20, progress 0.25 is the middle of the
  // first jump: 50 + 5 = 55. At 0.5 the node is down again, at 10. The reverse negates the
  // displacement but still jumps upwards, so the same moment gives 50 - 5 = 45.
  const MotionCase cases[] = {
      {"move-by",
       at(10, 10),
       [] { return CCMoveBy::create(1, CCPoint(100, -40)); },
       Property::Position,
       {{10, 10}, {35, 0}, {60, -10}, {85, -20}, {110, -30}}},
      {"move-by reversed",
       at(10, 10),
       [] { return CCMoveBy::create(1, CCPoint(100, -40))->reverse(); },
       Property::Position,
       {{10, 10}, {-15, 20}, {-40, 30}, {-65, 40}, {-90, 50}}},
      {"move-to",
       at(10, 10),
       [] { return CCMoveTo::create(1, CCPoint(110, 50)); },
       Property::Position,
       {{10, 10}, {35, 20}, {60, 30}, {85, 40}, {110, 50}}},
      {"rotate-to takes the short way over 360",
       rotated(350),
       [] { return CCRotateTo::create(1, 10); },
       Property::Rotation,
       {{350, 350}, {355, 355}, {360, 360}, {365, 365}, {370, 370}}},
      {"rotate-to a full turn away does not turn",
       rotated(-190),
       [] { return CCRotateTo::create(1, 170); },
       Property::Rotation,
       {{-190, -190}, {-190, -190}, {-190, -190}, {-190, -190}, {-190, -190}}},
      {"rotate-to starts from the angle reduced by 360",
       rotated(720),
       [] { return CCRotateTo::create(1, 90); },
       Property::Rotation,
       {{0, 0}, {22.5f, 22.5f}, {45, 45}, {67.5f, 67.5f}, {90, 90}}},
      {"rotate-to with two axes",
       rotated(0),
       [] { return CCRotateTo::create(1, 90, -90); },
       Property::Rotation,
       {{0, 0}, {22.5f, -22.5f}, {45, -45}, {67.5f, -67.5f}, {90, -90}}},
      {"rotate-by",
       rotated(30),
       [] { return CCRotateBy::create(1, 90); },
       Property::Rotation,
       {{30, 30}, {52.5f, 52.5f}, {75, 75}, {97.5f, 97.5f}, {120, 120}}},
      {"rotate-by reversed",
       rotated(30),
       [] { return CCRotateBy::create(1, 40, -80)->reverse(); },
       Property::Rotation,
       {{30, 30}, {20, 50}, {10, 70}, {0, 90}, {-10, 110}}},
      {"skew-to reduces x by 180 and y by 360",
       skewed(200, 200),
       [] { return CCSkewTo::create(1, 40, 40); },
       Property::Skew,
       {{20, 200}, {25, 160}, {30, 120}, {35, 80}, {40, 40}}},
      {"skew-to from negative skews",
       skewed(-200, -400),
       [] { return CCSkewTo::create(1, 40, 40); },
       Property::Skew,
       {{-20, -40}, {-5, -20}, {10, 0}, {25, 20}, {40, 40}}},
      {"skew-by",
       skewed(10, 5),
       [] { return CCSkewBy::create(1, 30, -20); },
       Property::Skew,
       {{10, 5}, {17.5f, 0}, {25, -5}, {32.5f, -10}, {40, -15}}},
      {"skew-by moves from the reduced start",
       skewed(200, 0),
       [] { return CCSkewBy::create(1, 30, 0); },
       Property::Skew,
       {{20, 0}, {27.5f, 0}, {35, 0}, {42.5f, 0}, {50, 0}}},
      {"skew-by reversed",
       skewed(10, 5),
       [] { return CCSkewBy::create(1, 30, -20)->reverse(); },
       Property::Skew,
       {{10, 5}, {2.5f, 10}, {-5, 15}, {-12.5f, 20}, {-20, 25}}},
      {"jump-by tops its arcs at a quarter and three quarters",
       at(0, 0),
       [] { return CCJumpBy::create(1, CCPoint(100, 20), 50, 2); },
       Property::Position,
       {{0, 0}, {25, 55}, {50, 10}, {75, 65}, {100, 20}}},
      {"jump-by reversed",
       at(0, 0),
       [] { return CCJumpBy::create(1, CCPoint(100, 20), 50, 2)->reverse(); },
       Property::Position,
       {{0, 0}, {-25, 45}, {-50, -10}, {-75, 35}, {-100, -20}}},
      {"jump-by with no jumps moves straight",
       at(0, 0),
       [] { return CCJumpBy::create(1, CCPoint(40, 0), 50, 0); },
       Property::Position,
       {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}},
      {"jump-to",
       at(20, 20),
       [] { return CCJumpTo::create(1, CCPoint(100, 0), 30, 1); },
       Property::Position,
       {{20, 20}, {40, 37.5f}, {60, 40}, {80, 27.5f}, {100, 0}}},
      {"bezier-by",
       at(10, 10),
       [arch] { return CCBezierBy::create(1, arch); },
       Property::Position,
       {{10, 10}, {25.625f, 66.25f}, {60, 85}, {94.375f, 66.25f}, {110, 10}}},
      {"bezier-by reversed retraces the curve",
       at(110, 10),
       [arch] { return CCBezierBy::create(1, arch)->reverse(); },
       Property::Position,
       {{110, 10}, {94.375f, 66.25f}, {60, 85}, {25.625f, 66.25f}, {10, 10}}},
      {"bezier-to",
       at(10, 10),
       [] { return CCBezierTo::create(1, bezier(CCPoint(110, 10), CCPoint(10, 110), CCPoint(110, 110))); },
       Property::Position,
       {{10, 10}, {25.625f, 66.25f}, {60, 85}, {94.375f, 66.25f}, {110, 10}}},
      {"scale-to",
       scaled(1),
       [] { return CCScaleTo::create(1, 2, 3); },
       Property::Scale,
       {{1, 1}, {1.25f, 1.5f}, {1.5f, 2}, {1.75f, 2.5f}, {2, 3}}},
      {"scale-by multiplies the start",
       scaled(1.5f),
       [] { return CCScaleBy::create(1, 2); },
       Property::Scale,
       {{1.5f, 1.5f}, {1.875f, 1.875f}, {2.25f, 2.25f}, {2.625f, 2.625f}, {3, 3}}},
      {"scale-by reversed divides",
       scaled(1.5f),
       [] { return CCScaleBy::create(1, 2)->reverse(); },
       Property::Scale,
       {{1.5f, 1.5f}, {1.3125f, 1.3125f}, {1.125f, 1.125f}, {0.9375f, 0.9375f}, {0.75f, 0.75f}}},
      {"scale-by with two factors",
       scaled(1),
       [] { return CCScaleBy::create(1, 2, -1); },
       Property::Scale,
       {{1, 1}, {1.25f, 0.5f}, {1.5f, 0}, {1.75f, -0.5f}, {2, -1}}},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new node for each case, so no angle, scale or running action carries over.
    CCNode* target = runningNode();
    c.prepare(target);
    CCFiniteTimeAction* action = c.action();
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->getDuration(), 1.0f);
    target->runAction(action);
    for (size_t frame = 0; frame < c.expected.size(); ++frame) {
      frames(1, kStep);
      expectNear(read(target, c.property), c.expected[frame], c.name, frame);
    }
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
  }
}

TEST_F(MotionAction, PositionActionsStackWithEachOtherAndOutsideMoves) {
  CCNode* target = runningNode();
  target->setPosition(CCPoint(5, 5));
  // Each move must add its own change to where the node is now. If it wrote start plus progress
  // instead, the later one would wipe out the other's axis. After three frames both are at 0.5, so
  // 5 + 50 = 55 on each axis.
  target->runAction(CCMoveBy::create(1, CCPoint(100, 0)));
  target->runAction(CCMoveBy::create(1, CCPoint(0, 100)));
  frames(3, 0.25f);
  expectNear(target->getPosition(), CCPoint(55, 55), "halfway", 2);
  frames(2, 0.25f);
  expectNear(target->getPosition(), CCPoint(105, 105), "end", 4);

  // Code that moves the node while a jump runs keeps its displacement.
  target->setPosition(CCPoint(0, 0));
  target->runAction(CCJumpBy::create(1, CCPoint(40, 0), 10, 1));
  frames(3, 0.25f);
  // The jump is halfway here. It has to carry the 7 along to its end, so it lands at (40, 7) and
  // not at (40, 0).
  target->setPosition(target->getPosition() + CCPoint(0, 7));
  frames(2, 0.25f);
  expectNear(target->getPosition(), CCPoint(40, 7), "jump end", 4);

  target->setPosition(CCPoint(0, 0));
  target->runAction(CCBezierBy::create(1, bezier(CCPoint(10, 0), CCPoint(0, 10), CCPoint(10, 10))));
  frames(2, 0.25f);
  target->setPosition(target->getPosition() + CCPoint(-3, 0));
  frames(3, 0.25f);
  expectNear(target->getPosition(), CCPoint(7, 0), "bezier end", 4);
}

TEST_F(MotionAction, ToActionsRestartedInARepeatStartFromWhereTheyAre) {
  CCNode* target = runningNode();
  target->setPosition(CCPoint(10, 10));
  // The second run begins in the frame that ends the first, so it takes four more frames, not
  // five. It starts at (110, 10), its own destination, and has no distance left to cover.
  target->runAction(CCRepeat::create(CCMoveTo::create(1, CCPoint(110, 10)), 2));
  frames(5, 0.25f);
  expectNear(target->getPosition(), CCPoint(110, 10), "first run", 4);
  for (int frame = 0; frame < 4; ++frame) {
    frames(1, 0.25f);
    expectNear(target->getPosition(), CCPoint(110, 10), "second run goes nowhere", size_t(frame));
  }

  target->setPosition(CCPoint(0, 0));
  target->runAction(CCRepeat::create(CCJumpTo::create(1, CCPoint(50, 20), 30, 3), 2));
  // The second run jumps in place, so its height is visible between the landings; the check waits
  // for the frame where it is down again.
  frames(5, 0.25f);
  expectNear(target->getPosition(), CCPoint(50, 20), "first landing", 4);
  frames(4, 0.25f);
  expectNear(target->getPosition(), CCPoint(50, 20), "second landing", 8);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
}

TEST_F(MotionAction, ReversesOfToActionsUseTheChangeOfTheLastStart) {
  CCNode* target = runningNode();
  target->setPosition(CCPoint(10, 20));

  CCMoveTo* move = CCMoveTo::create(2, CCPoint(110, 70));
  // A reverse is built from the change worked out at the last start. This move has not started
  // yet, so the change is zero and the node stays put for the whole two seconds.
  CCMoveBy* before = dynamic_cast<CCMoveBy*>(move->reverse());
  ASSERT_NE(before, nullptr);
  target->runAction(before);
  frames(3, 1.0f);
  expectNear(target->getPosition(), CCPoint(10, 20), "zero change before a start", 2);

  // This start fixes the change at (100, 50), and the reverse taken afterwards moves by (-100,
  // -50), back to (10, 20).
  target->runAction(move);
  frames(3, 1.0f);
  CCActionInterval* back = move->reverse();
  // Compares the exact class; a dynamic_cast would also accept a class derived from CCMoveBy.
  EXPECT_EQ(typeid(*back), typeid(CCMoveBy));
  EXPECT_FLOAT_EQ(back->getDuration(), 2.0f);
  target->runAction(back);
  frames(3, 1.0f);
  expectNear(target->getPosition(), CCPoint(10, 20), "move-to undone", 2);

  CCJumpTo* jump = CCJumpTo::create(1, CCPoint(40, 60), 5, 2);
  target->runAction(jump);
  // With a duration of 1 and frames of 1.0 s, two frames suffice: progress 0, then 1.
  frames(2, 1.0f);
  target->runAction(jump->reverse());
  frames(2, 1.0f);
  expectNear(target->getPosition(), CCPoint(10, 20), "jump-to undone", 1);

  CCBezierTo* curve = CCBezierTo::create(1, bezier(CCPoint(60, 20), CCPoint(10, 80), CCPoint(60, 80)));
  target->runAction(curve);
  frames(2, 1.0f);
  expectNear(target->getPosition(), CCPoint(60, 20), "bezier-to end", 1);
  target->runAction(curve->reverse());
  frames(2, 1.0f);
  expectNear(target->getPosition(), CCPoint(10, 20), "bezier-to undone", 1);

  // These three have no reverse and return null, so a caller must check before running or
  // composing the result.
  EXPECT_EQ(CCRotateTo::create(1, 90)->reverse(), nullptr);
  EXPECT_EQ(CCSkewTo::create(1, 10, 10)->reverse(), nullptr);
  EXPECT_EQ(CCScaleTo::create(1, 2)->reverse(), nullptr);
}

TEST_F(MotionAction, CopiesAreOfTheSameClassAndMoveTheSameWay) {
  struct Case {
    const char* name;
    std::function<CCActionInterval*()> make;
    Property property;
  };
  const Case cases[] = {
      {"rotate-to", [] { return CCRotateTo::create(1, 80, 20); }, Property::Rotation},
      {"rotate-by", [] { return CCRotateBy::create(1, 80, 20); }, Property::Rotation},
      {"move-by", [] { return CCMoveBy::create(1, CCPoint(3, 4)); }, Property::Position},
      {"move-to", [] { return CCMoveTo::create(1, CCPoint(3, 4)); }, Property::Position},
      {"skew-to", [] { return CCSkewTo::create(1, 30, 60); }, Property::Skew},
      {"skew-by", [] { return CCSkewBy::create(1, 30, 60); }, Property::Skew},
      {"jump-by", [] { return CCJumpBy::create(1, CCPoint(3, 4), 10, 3); }, Property::Position},
      {"jump-to", [] { return CCJumpTo::create(1, CCPoint(3, 4), 10, 3); }, Property::Position},
      {"bezier-by", [] { return CCBezierBy::create(1, bezier(CCPoint(3, 4), CCPoint(0, 9), CCPoint(9, 9))); },
       Property::Position},
      {"bezier-to", [] { return CCBezierTo::create(1, bezier(CCPoint(3, 4), CCPoint(0, 9), CCPoint(9, 9))); },
       Property::Position},
      {"scale-to", [] { return CCScaleTo::create(1, 3, 0.5f); }, Property::Scale},
      {"scale-by", [] { return CCScaleBy::create(1, 3, 0.5f); }, Property::Scale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts that differ from the defaults make a start value left over from an earlier run show
    // up in the result. Both nodes compared below need the same start.
    auto prepared = [this] {
      CCNode* n = runningNode();
      n->setPosition(CCPoint(10, 10));
      n->setRotation(10);
      n->setSkewX(10);
      n->setSkewY(10);
      n->setScale(2);
      return n;
    };
    CCActionInterval* source = c.make();
    source->setTag(7);
    // The source has run once, so copies must not pick up state of its start.
    CCNode* first = prepared();
    first->runAction(source);
    frames(3, 0.25f);
    // Stops the source halfway and frees it to run again on another node below.
    first->stopAllActions();

    CCActionInterval* copy = static_cast<CCActionInterval*>(source->copy());
    copy->autorelease();
    EXPECT_EQ(typeid(*copy), typeid(*source));
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);

    CCNode* viaSource = prepared();
    CCNode* viaCopy = prepared();
    viaSource->runAction(source);
    viaCopy->runAction(copy);
    frames(5, 0.25f);
    expectNear(read(viaCopy, c.property), read(viaSource, c.property), c.name, 4);
  }
}

TEST_F(MotionAction, CopyOfAStartedSkewBySkewsByTheSameDelta) {
  CCNode* target = runningNode();
  target->setSkewX(10);
  target->setSkewY(10);
  CCSkewBy* skew = CCSkewBy::create(1, 25, -5);
  target->runAction(skew);
  frames(5, 0.25f);
  EXPECT_FLOAT_EQ(target->getSkewX(), 35);

  CCNode* other = runningNode();
  other->setSkewX(10);
  other->setSkewY(10);
  // The copy must carry the delta of 25, not the end value of 35 that the first run reached: from
  // 10 it then ends at 35, where adding 35 would give 45.
  CCAction* copy = static_cast<CCAction*>(skew->copy());
  copy->autorelease();
  other->runAction(copy);
  frames(5, 0.25f);
  EXPECT_FLOAT_EQ(other->getSkewX(), 35);
  EXPECT_FLOAT_EQ(other->getSkewY(), 5);
}

TEST_F(MotionAction, ZeroDurationEndsInTheSecondFrameAndUpdatesWithoutATargetDoNothing) {
  CCNode* target = runningNode();
  // Even with no duration the first frame updates with 0, so the node moves in the second one.
  target->runAction(CCMoveBy::create(0, CCPoint(8, 0)));
  frames(1, 0.25f);
  EXPECT_FLOAT_EQ(target->getPositionX(), 0);
  frames(1, 0.25f);
  EXPECT_FLOAT_EQ(target->getPositionX(), 8);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);

  const std::function<CCActionInterval*()> unstarted[] = {
      [] { return CCRotateTo::create(1, 1); },
      [] { return CCRotateBy::create(1, 1); },
      [] { return CCMoveBy::create(1, CCPoint(1, 1)); },
      [] { return CCMoveTo::create(1, CCPoint(1, 1)); },
      [] { return CCSkewTo::create(1, 1, 1); },
      [] { return CCSkewBy::create(1, 1, 1); },
      [] { return CCJumpBy::create(1, CCPoint(1, 1), 1, 1); },
      [] { return CCJumpTo::create(1, CCPoint(1, 1), 1, 1); },
      [] { return CCBezierBy::create(1, ccBezierConfig()); },
      [] { return CCBezierTo::create(1, ccBezierConfig()); },
      [] { return CCScaleTo::create(1, 2); },
      [] { return CCScaleBy::create(1, 2); },
  };
  for (const auto& make : unstarted) {
    CCActionInterval* action = make();
    // Called directly, without runAction(), so there is no node to change; both calls must return
    // without touching one.
    action->update(0.5f);
    action->step(0.5f);
    EXPECT_EQ(action->getTarget(), nullptr);
  }
}

}  // namespace
