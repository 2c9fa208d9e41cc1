/*
 * Moves a node along cardinal and Catmull-Rom splines and compares where it lands with positions
 * worked out by hand. Some tests run the action on a running node and advance it by frames, which
 * also checks timing and removal at the end. Others call startWithTarget and then update with a
 * chosen fraction of the duration, to look at a single point of the curve. The points travel in a
 * CCPointArray that the action shares rather than copies. The To forms read them as positions, the
 * By forms as offsets from where the node stood at the start.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>
#include <vector>

#include "cocos2dx/actions/CCActionCatmullRom.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCPointArray.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;

namespace {

using SplineAction = ActionFixture;

constexpr float kTolerance = 1e-3f;

// An empty list gives an array with no points, which the refusal tests need. Callers use the
// result without releasing it.
CCPointArray* pointsOf(std::initializer_list<CCPoint> points) {
  CCPointArray* array = CCPointArray::create(static_cast<unsigned int>(points.size()));
  for (const CCPoint& point : points) array->add(point);
  return array;
}

// The corner order matters: the last corner lies straight above the first, so a first segment bent
// by the wrong neighbour shows up in y.
CCPointArray* square() { return pointsOf({{0, 0}, {100, 0}, {100, 100}, {0, 100}}); }

// A macro, so that a failure reports the line of the test. The position is read once, and each
// message adds the other coordinate.
#define EXPECT_AT(node, px, py)                                                        \
  do {                                                                                 \
    const CCPoint at_ = (node)->getPosition();                                         \
    EXPECT_NEAR(at_.x, (px), kTolerance) << "y " << at_.y << " (want " << (py) << ")"; \
    EXPECT_NEAR(at_.y, (py), kTolerance) << "x " << at_.x << " (want " << (px) << ")"; \
  } while (0)

// With 0.5 s frames the first frame updates with 0 and every second frame
// after it lands on a whole second.
TEST_F(SplineAction, CatmullRomPassesEachPointOnItsSecond) {
  CCNode* node = runningNode();
  node->setPosition(CCPoint(40, 40));
  // Three segments share three seconds. The start at (40, 40) is off the path and a To action
  // ignores it: the first frame already puts the node on (0, 0).
  node->runAction(CCCatmullRomTo::create(3, square()));
  frames(1, 0.5f);
  EXPECT_AT(node, 0, 0);
  frames(2, 0.5f);
  EXPECT_AT(node, 100, 0);
  frames(2, 0.5f);
  EXPECT_AT(node, 100, 100);
  frames(2, 0.5f);
  EXPECT_AT(node, 0, 100);
  // Seven frames give 0 + 6 × 0.5 = 3 s, the full duration, so the action is gone in the same
  // frame that reaches the last point.
  EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(SplineAction, EndsExactlyOnTheLastPoint) {
  CCNode* target = node();
  CCCardinalSplineTo* spline = CCCardinalSplineTo::create(2, pointsOf({{3, 7}, {-20, 11.5f}, {0.1f, 0.3f}}), 0.2f);
  spline->startWithTarget(target);
  spline->update(1);
  // Compared without tolerance: 0.1 and 0.3 have no exact float form, so blending points by
  // weights could leave a rounding error. The end has to be the stored point itself.
  EXPECT_EQ(target->getPosition().x, 0.1f);
  EXPECT_EQ(target->getPosition().y, 0.3f);

  // Times a script can pass to update directly read no point outside the array.
  for (float time : {-1.0f, NAN, 1e30f, -INFINITY}) spline->update(time);
}

// Tension 1 drops the neighbours: each segment is a straight, eased line.
TEST_F(SplineAction, TensionOneRunsStraightBetweenPoints) {
  struct Case {
    float t;
    CCPoint expected;
  };
  CCNode* target = node();
  CCCardinalSplineTo* spline = CCCardinalSplineTo::create(3, square(), 1);
  spline->startWithTarget(target);
  const float third = 1.0f / 3;
  // A quarter into a segment the eased share is 3·0.25² − 2·0.25³ = 0.15625, so x = 15.625. Three
  // quarters into the last segment, which runs from x = 100 back to 0, the share is 0.84375 and x
  // is 15.625 again.
  for (const Case& c : {Case{third * 0.5f, {50, 0}}, Case{third * 0.25f, {15.625f, 0}}, Case{third * 1.5f, {100, 50}},
                        Case{third * 2.75f, {15.625f, 100}}}) {
    spline->update(c.t);
    EXPECT_NEAR(target->getPosition().x, c.expected.x, 0.01f) << c.t;
    EXPECT_NEAR(target->getPosition().y, c.expected.y, 0.01f) << c.t;
  }
}

// The first segment takes the array's last point as its predecessor: halfway
// along it the curve dips to y = 100·b1 + 100·b4 = -6.25, where the first
// point in that place would give only -3.125. Paths tuned by games rely on it.
TEST_F(SplineAction, FirstSegmentBendsTowardsTheLastPoint) {
  CCNode* target = node();
  CCCatmullRomTo* spline = CCCatmullRomTo::create(3, square());
  spline->startWithTarget(target);
  spline->update(1.0f / 6);
  EXPECT_AT(target, 50, -6.25f);
  // Halfway along the second segment its two ends weigh 0.53125 each, so x = 106.25 and the curve
  // swings outside the square.
  spline->update(0.5f);
  EXPECT_AT(target, 106.25f, 50);
}

TEST_F(SplineAction, SplineByFollowsOffsetsFromTheStart) {
  CCNode* node = runningNode();
  node->setPosition(CCPoint(50, 50));
  // The first offset is (0, 0), so the node does not jump when the action begins. The offset (100,
  // 0) then means (150, 50).
  node->runAction(CCCatmullRomBy::create(3, square()));
  frames(1, 0.5f);
  EXPECT_AT(node, 50, 50);
  frames(2, 0.5f);
  EXPECT_AT(node, 150, 50);
  frames(2, 0.5f);
  EXPECT_AT(node, 150, 150);
  frames(2, 0.5f);
  EXPECT_AT(node, 50, 150);
}

TEST_F(SplineAction, ReverseOfSplineByReturnsToTheStart) {
  // Tension shapes the path between the points but not the points themselves, so the same
  // positions hold for these three values.
  for (float tension : {0.5f, 0.0f, 1.0f}) {
    CCNode* node = runningNode();
    node->setPosition(CCPoint(-7, 12));
    CCCardinalSplineBy* there =
        CCCardinalSplineBy::create(1, pointsOf({{0, 0}, {30, 5}, {-10, 40}, {25, 25}}), tension);
    CCActionInterval* back = there->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(typeid(*back), typeid(CCCardinalSplineBy));
    CCPointArray* reversed = static_cast<CCCardinalSplineBy*>(back)->getPoints();
    ASSERT_EQ(reversed->count(), 4u);
    // The points are taken from the back, less the last one: (-10, 40) − (25, 25) = (-35, 15).
    const CCPoint expected[] = {{0, 0}, {-35, 15}, {5, -20}, {-25, -25}};
    for (unsigned int i = 0; i < 4; ++i) {
      EXPECT_NEAR(reversed->get(i).x, expected[i].x, kTolerance) << i;
      EXPECT_NEAR(reversed->get(i).y, expected[i].y, kTolerance) << i;
    }
    // The way back counts from where the way out ended: (-7, 12) + (25, 25) = (18, 37), and the
    // final offset (-25, -25) leads to the start again.
    node->runAction(CCSequence::createWithTwoActions(there, back));
    frames(1, 0.125f);
    frames(8, 0.125f);
    EXPECT_AT(node, 18, 37);
    frames(9, 0.125f);
    EXPECT_AT(node, -7, 12);
    EXPECT_EQ(node->numberOfRunningActions(), 0u) << tension;
  }
}

TEST_F(SplineAction, ReverseOfSplineToRunsThePointsBackwards) {
  CCNode* target = node();
  CCActionInterval* back = CCCatmullRomTo::create(2, square())->reverse();
  ASSERT_NE(back, nullptr);
  // The reverse of the Catmull-Rom form is of the plain cardinal class; the tension of 0.5 carried
  // over keeps the shape of the curve.
  EXPECT_EQ(typeid(*back), typeid(CCCardinalSplineTo));
  EXPECT_EQ(back->getDuration(), 2.0f);
  EXPECT_EQ(static_cast<CCCardinalSplineTo*>(back)->getTension(), 0.5f);
  back->startWithTarget(target);
  back->update(0);
  EXPECT_AT(target, 0, 100);
  back->update(1);
  EXPECT_AT(target, 0, 0);
}

// Another action moving the node every frame adds up; one move is forgotten
// by the next frame.
TEST_F(SplineAction, StacksWithOtherMovements) {
  CCNode* node = runningNode();
  node->runAction(CCCardinalSplineTo::create(1, pointsOf({{0, 0}, {100, 0}}), 1));
  node->runAction(CCMoveBy::create(1, CCPoint(0, 20)));
  // The first frame counts 0 and the other eleven add up to 1.1 s, past the duration even with 0.1
  // rounded.
  frames(12, 0.1f);
  EXPECT_AT(node, 100, 20);

  CCNode* other = runningNode();
  other->runAction(CCCardinalSplineTo::create(1, pointsOf({{0, 0}, {100, 0}}), 1));
  frames(6, 0.1f);
  // Both points have y = 0, so a y other than 0 can come only from this move.
  other->setPosition(other->getPosition() + CCPoint(0, 30));
  frames(1, 0.1f);
  EXPECT_NEAR(other->getPosition().y, 30, kTolerance) << "the outside move is added in the frame that sees it";
  frames(1, 0.1f);
  EXPECT_NEAR(other->getPosition().y, 0, kTolerance) << "back on the curve the frame after";
}

TEST_F(SplineAction, FewerThanTwoPointsAreRefused) {
  // Refusal means a null result from create, so code that builds paths from data has to check
  // before running the action.
  EXPECT_EQ(CCCardinalSplineTo::create(1, nullptr, 0.5f), nullptr);
  EXPECT_EQ(CCCardinalSplineTo::create(1, pointsOf({}), 0.5f), nullptr);
  EXPECT_EQ(CCCardinalSplineBy::create(1, pointsOf({{1, 1}}), 0.5f), nullptr);
  EXPECT_EQ(CCCatmullRomTo::create(1, pointsOf({{1, 1}})), nullptr);
  EXPECT_EQ(CCCatmullRomBy::create(1, pointsOf({})), nullptr);

  CCPointArray* points = square();
  CCCardinalSplineTo* spline = CCCardinalSplineTo::create(1, points, 0.5f);
  ASSERT_NE(spline, nullptr);
  spline->setPoints(pointsOf({{5, 5}}));
  // A replacement with too few points is ignored and the old array stays in use.
  EXPECT_EQ(spline->getPoints(), points);

  // A shared array emptied while the action runs leaves the node where it is.
  CCNode* node = runningNode();
  node->setPosition(CCPoint(9, 9));
  node->runAction(spline);
  // The array is emptied after creation has accepted it, so update itself has to cope with finding
  // no points.
  points->removeAll();
  frames(3, 0.1f);
  EXPECT_AT(node, 9, 9);
}

TEST_F(SplineAction, CopiesKeepClassAndShareThePoints) {
  CCPointArray* points = square();
  const std::vector<std::function<CCCardinalSplineTo*()>> makers = {
      [&] { return CCCardinalSplineTo::create(2, points, 0.25f); },
      [&] { return CCCardinalSplineBy::create(2, points, 0.25f); },
      [&] { return CCCatmullRomTo::create(2, points); },
      [&] { return CCCatmullRomBy::create(2, points); },
  };
  for (const auto& make : makers) {
    CCCardinalSplineTo* original = make();
    ASSERT_NE(original, nullptr);
    auto* copy = static_cast<CCCardinalSplineTo*>(original->copy());
    // Compares the dynamic types: a copy made as the common base class would lose its By behaviour
    // and fail here.
    EXPECT_EQ(typeid(*copy), typeid(*original));
    // The same pointer, not just equal contents: a point changed through one action also changes
    // the path of its copies.
    EXPECT_EQ(copy->getPoints(), points);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getTension(), original->getTension());
    copy->release();
  }
  EXPECT_EQ(CCCatmullRomBy::create(2, points)->getTension(), 0.5f);
}

}  // namespace
