/*
 * Checks what a physics body promises on top of chipmunk: angles and spin with the sign turned
 * round, a bound node that follows, sleeping, speed limits, forces, shapes, filtering and removal.
 * Tests set a body up through its own methods, usually advance the world, and then read the body,
 * its node or chipmunk's own values through the adapter. The world is shared within a test, so
 * loops over cases take their bodies out before the next case. Some sequences would make chipmunk
 * end the whole process, and there reaching the end is part of the check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/ChipmunkAdapter.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

class PhysicsBodyTest : public PhysicsFixture {};

TEST_F(PhysicsBodyTest, AngularVelocityIsNegatedOnTheWayToChipmunk) {
  CCPhysicsBody* body = ball(0, 0);
  body->setAngleVelocity(2);
  // The wrapper's 2 is stored as -2 and negated again on reading, so a caller sees its own sign.
  EXPECT_DOUBLE_EQ(chipmunk::angularVelocity(body->getBody()), -2);
  EXPECT_FLOAT_EQ(body->getAngleVelocity(), 2);
}

TEST_F(PhysicsBodyTest, RotationAndAngleTurnTheBoundNodeClockwise) {
  CCPhysicsBody* body = ball(0, 0);
  // Without gravity the step below has nothing to change, so a different rotation could come only
  // from copying the angle to the node.
  world->setGravity(0, 0);
  CCNode* node = CCNode::create();
  body->bind(node);
  body->setRotation(90);
  EXPECT_NEAR(body->getRotation(), 90, 1e-4);
  EXPECT_FLOAT_EQ(node->getRotation(), 90);
  // The node had its 90 degrees before this step. Copying the body's angle back must give 90 again
  // and not the negated -90.
  world->step(kFrame);
  EXPECT_NEAR(node->getRotation(), 90, 1e-4);

  body->setAngle(0.5f);
  EXPECT_FLOAT_EQ(body->getAngle(), 0.5f);
  // The angle is in radians and the rotation in degrees: 0.5 x 57.29578 is about 28.65.
  EXPECT_NEAR(body->getRotation(), 0.5 * 57.29578, 1e-4);
  EXPECT_NEAR(chipmunk::angle(body->getBody()), -0.5, 1e-7);
}

TEST_F(PhysicsBodyTest, PositionMovesTheShapesAtOnceAndTheNode) {
  floor();
  CCPhysicsBody* body = ball(0, 200);
  CCNode* node = CCNode::create();
  body->bind(node);
  // Moves the ball from 200 down to just above the floor. Shapes left behind at the old place
  // would miss the floor in the steps below.
  body->setPosition(0, 10);
  EXPECT_FLOAT_EQ(node->getPositionY(), 10);
  // Setting one coordinate must keep the other, here y at 10.
  body->setPositionX(3);
  EXPECT_FLOAT_EQ(body->getPositionX(), 3);
  EXPECT_FLOAT_EQ(body->getPositionY(), 10);
  // Gravity pulls during these steps, so staying near 10 means that the ball's shapes rest on the
  // floor.
  steps(60);
  EXPECT_NEAR(body->getPositionY(), 10, 0.5);
}

TEST_F(PhysicsBodyTest, ElasticityAndFrictionAreTheLargestOfTheShapes) {
  CCPhysicsBody* body = CCPhysicsBody::create(world, 1, 1);
  // With no shapes there is nothing to take the largest of, and the getters answer -99999 instead
  // of 0.
  EXPECT_FLOAT_EQ(body->getElasticity(), -99999);
  EXPECT_FLOAT_EQ(body->getFriction(), -99999);
  EXPECT_FALSE(body->isSensor());
  EXPECT_EQ(body->getCollisionType(), 0);
  CCPhysicsShape* first = body->addCircleShape(1, 0, 0);
  CCPhysicsShape* second = body->addCircleShape(1, 2, 0);
  first->setElasticity(0.3f);
  second->setElasticity(0.7f);
  EXPECT_FLOAT_EQ(body->getElasticity(), 0.7f);
  // The setter writes to every shape, lowering the second from 0.7 to 0.5 as well as raising the
  // first from 0.3.
  body->setElasticity(0.5f);
  EXPECT_FLOAT_EQ(first->getElasticity(), 0.5f);
  EXPECT_FLOAT_EQ(second->getElasticity(), 0.5f);
  // One sensor among the shapes is enough for the whole body to count as one.
  second->setIsSensor(true);
  EXPECT_TRUE(body->isSensor());
  body->setCollisionType(3);
  EXPECT_EQ(first->getCollisionType(), 3);
  EXPECT_EQ(body->getCollisionType(), 3);
  body->setCollisionGroup(-4);
  EXPECT_EQ(second->getCollisionGroup(), -4);
  // The highest bit is set, so the same bits come back as a negative int, -2147483647.
  body->setCollisionLayers(0x80000001);
  EXPECT_EQ(body->getCollisionLayers(), static_cast<int>(0x80000001));
}

TEST_F(PhysicsBodyTest, ElasticityLeavesASleepingBodyAsleepAndFrictionWakesIt) {
  struct Case {
    void (*change)(CCPhysicsShape*);
    bool staysAsleep;
  };
  // Of these four setters only the one for elasticity leaves the body asleep; the others wake it.
  const Case cases[] = {
      {[](CCPhysicsShape* s) { s->setElasticity(0.9f); }, true},
      {[](CCPhysicsShape* s) { s->setFriction(0.9f); }, false},
      {[](CCPhysicsShape* s) { s->setCollisionType(5); }, false},
      {[](CCPhysicsShape* s) { s->setCollisionLayers(2); }, false},
  };
  for (const Case& c : cases) {
    CCPhysicsBody* body = ball(0, 100);
    body->sleep();
    ASSERT_TRUE(body->isSleeping());
    c.change(static_cast<CCPhysicsShape*>(body->getShapes()->objectAtIndex(0)));
    EXPECT_EQ(body->isSleeping(), c.staysAsleep);
    // Each case needs a fresh ball at the same place, so the old one must not stay there.
    body->removeSelf(true);
  }
}

TEST_F(PhysicsBodyTest, SleepingBodyHangsInTheAirUntilWoken) {
  CCPhysicsBody* body = ball(0, 100);
  body->sleep();
  steps(30);
  // An exact match: gravity does not move a sleeping body at all.
  EXPECT_FLOAT_EQ(body->getPositionY(), 100);
  body->activate();
  steps(30);
  EXPECT_LT(body->getPositionY(), 100);
}

TEST_F(PhysicsBodyTest, BoundBodyIsPutBackToSleepAfterEveryStepUntilActivated) {
  CCPhysicsBody* body = ball(0, 100);
  // The binding matters here: the world's step puts a bound body back to sleep if it was sent to
  // sleep and not yet activated.
  body->bind(CCNode::create());
  body->sleep();
  for (int i = 0; i < 3; ++i) {
    body->setVelocity(0, 10);  // chipmunk's setter wakes it
    ASSERT_FALSE(body->isSleeping());
    world->step(kFrame);
    EXPECT_TRUE(body->isSleeping()) << i;
  }
  // Ends the request to sleep, so the next step leaves the body awake.
  body->activate();
  world->step(kFrame);
  EXPECT_FALSE(body->isSleeping());
}

TEST_F(PhysicsBodyTest, TouchingBodiesPutToSleepOneByOneWakeTogether) {
  floor();
  CCPhysicsBody* lower = ball(0, 10);
  CCPhysicsBody* upper = ball(0, 20);
  // Lets the two settle against each other first, so that they are in contact when put to sleep.
  steps(60);
  // Two separate calls: the second must neither wake the first body nor leave the two in sleeping
  // groups of their own, as the checks and the later impact show.
  upper->sleep();
  lower->sleep();
  ASSERT_TRUE(upper->isSleeping());
  ASSERT_TRUE(lower->isSleeping());
  steps(30);
  // Falls onto the sleeping pair, and the impact must wake both.
  CCPhysicsBody* dropped = ball(0, 60);
  steps(120);  // chipmunk ends the process if the two slept apart
  EXPECT_FALSE(lower->isSleeping());
  EXPECT_FALSE(upper->isSleeping());
  EXPECT_GT(dropped->getPositionY(), upper->getPositionY());
}

TEST_F(PhysicsBodyTest, BodyJointedToAnAwakeBodyStaysAwake) {
  CCPhysicsBody* a = ball(0, 100);
  CCPhysicsBody* b = ball(30, 100);
  CCPhysicsBody* hook = ball(-30, 100);
  a->pinJoint(b);
  hook->pinJoint(CCPhysicsBody::defaultStaticBody(world));
  // The refusal to sleep is told only by a log line and the unchanged state, so output is captured
  // before the call.
  CapturedStdout out;
  a->sleep();
  EXPECT_NE(out.text().find("jointed to an awake body"), std::string::npos);
  EXPECT_FALSE(a->isSleeping());
  hook->sleep();  // a joint to a static body is no obstacle
  EXPECT_TRUE(hook->isSleeping());
  steps(30);  // chipmunk ends the process on a joint from an awake body to a sleeping one
  // Being awake, the body falls together with the one it is jointed to.
  EXPECT_LT(a->getPositionY(), 100);
}

TEST_F(PhysicsBodyTest, NoBodyFallsAsleepOnItsOwn) {
  floor();
  CCPhysicsBody* body = ball(0, 10);
  // A ball resting on the floor is far slower than this, so idling alone would not keep it awake;
  // still only sleep() may put it to sleep.
  world->setIdleSpeedThreshold(1000);
  steps(600);
  EXPECT_FALSE(body->isSleeping());
}

TEST_F(PhysicsBodyTest, VelocityLimitsClampBothWays) {
  world->setGravity(0, 0);
  CCPhysicsBody* body = ball(0, 0);
  body->setVelocityLimit(5);
  body->setAngleVelocityLimit(3);
  EXPECT_FLOAT_EQ(body->getVelocityLimit(), 5);
  EXPECT_FLOAT_EQ(body->getAngleVelocityLimit(), 3);
  struct Case {
    float vx, vy, w;
  };
  // The first velocity has length 50 and is cut to 5, keeping its direction, so (30, 40) becomes
  // (3, 4). The spin of 10 becomes 3 and that of -10 becomes -3.
  for (const Case& c : {Case{30, 40, 10}, Case{-30, 0, -10}}) {
    body->setVelocity(c.vx, c.vy);
    body->setAngleVelocity(c.w);
    // The limits take hold during a step, so the values are read only after one.
    world->step(kFrame);
    float vx = 0, vy = 0;
    body->getVelocity(&vx, &vy);
    EXPECT_NEAR(std::hypot(vx, vy), 5, 1e-4);
    EXPECT_NEAR(std::fabs(body->getAngleVelocity()), 3, 1e-4);
    EXPECT_GT(body->getAngleVelocity() * c.w, 0);  // the direction is kept
  }
}

TEST_F(PhysicsBodyTest, ForceAtAnOffsetTurnsAndResetClearsBoth) {
  CCPhysicsBody* body = ball(10, 20);
  // The first two arguments are the force and the last two the offset from the body at which it
  // acts.
  body->applyForce(0, 4, 2, 0);
  float fx = 0, fy = 0;
  body->getForce(&fx, &fy);
  EXPECT_FLOAT_EQ(fy, 4);
  EXPECT_FLOAT_EQ(body->getTorque(), 8);  // r (2, 0) x f (0, 4)
  body->resetForces();
  body->getForce(&fx, &fy);
  EXPECT_FLOAT_EQ(fx, 0);
  EXPECT_FLOAT_EQ(fy, 0);
  EXPECT_FLOAT_EQ(body->getTorque(), 0);

  world->setGravity(0, 0);
  // An impulse changes the velocity at once, without a step: 3 divided by the mass of 1.
  body->applyImpulse(CCPhysicsVector::create(3, 0));
  float vx = 0, vy = 0;
  body->getVelocity(&vx, &vy);
  EXPECT_FLOAT_EQ(vx, 3);  // mass 1
}

// An infinite moment, given at creation or later, makes a body that an
// off-centre push or a landing on its corner never turns; the same box with a
// finite moment turns in both.
TEST_F(PhysicsBodyTest, AnInfiniteMomentMakesABodyThatNeverTurns) {
  const float infinite = std::numeric_limits<float>::infinity();
  floor();
  struct Case {
    const char* what;
    bool turns;
    CCPhysicsBody* (*make)(CCPhysicsWorld* world);
  };
  const Case cases[] = {
      {"a finite moment", true, [](CCPhysicsWorld* w) { return w->createBoxBody(1, 10, 10); }},
      {"infinite at creation", false,
       [](CCPhysicsWorld* w) {
         CCPhysicsBody* body = CCPhysicsBody::create(w, 1, std::numeric_limits<float>::infinity());
         // A refused creation is passed on as null for the check after both calls to report.
         if (body == nullptr) return body;
         body->addBoxShape(10, 10, 0, 0);
         w->addBody(body);
         return body;
       }},
      {"infinite by setInertia", false,
       [](CCPhysicsWorld* w) {
         CCPhysicsBody* body = w->createBoxBody(1, 10, 10);
         body->setInertia(std::numeric_limits<float>::infinity());
         return body;
       }},
  };
  for (const Case& c : cases) {
    // Accepting an infinite moment must not log anything, and neither must the steps that follow.
    CapturedStdout out;
    CCPhysicsBody* pushed = c.make(world);
    CCPhysicsBody* tilted = c.make(world);
    ASSERT_NE(pushed, nullptr) << c.what;
    pushed->setPosition(-60, 100);
    tilted->setPosition(60, 30);
    // At 30 degrees the box lands on a corner, which would turn it if its moment were finite.
    tilted->setRotation(30);
    // The push upwards acts 5 to the side of the centre, giving a turning impulse of 5 x 20 = 100.
    pushed->applyImpulse(0, 20, 5, 0);
    steps(60);
    EXPECT_EQ(out.text(), "") << c.what;
    EXPECT_EQ(pushed->getInertia() == infinite, !c.turns) << c.what;
    // More than one degree counts as having turned, which leaves room for rounding; the tilted box
    // is measured from its starting 30.
    EXPECT_EQ(std::fabs(pushed->getRotation()) > 1, c.turns) << c.what << ": " << pushed->getRotation();
    EXPECT_EQ(std::fabs(tilted->getRotation() - 30) > 1, c.turns) << c.what << ": " << tilted->getRotation();
    EXPECT_LT(tilted->getPositionY(), 30) << c.what << ": it fell";
    EXPECT_GT(tilted->getPositionY(), 5) << c.what << ": onto the floor";
    world->removeBody(pushed, true);
    world->removeBody(tilted, true);
    steps(1);
  }
}

TEST_F(PhysicsBodyTest, ShapesAreRemovedByIndexByHandleOrAll) {
  CCPhysicsBody* body = CCPhysicsBody::create(world, 1, 1);
  world->addBody(body);
  CCPhysicsShape* a = body->addCircleShape(1, 0, 0);
  CCPhysicsShape* b = body->addBoxShape(2, 2, 0, 0);
  CCPhysicsShape* c = body->addSegmentShape(CCPoint(0, 0), CCPoint(1, 0), 0.5f);
  // Removal from the body could free the shape, and the test still uses it afterwards.
  a->retain();
  EXPECT_TRUE(chipmunk::contains(world->getSpace(), a->getShape()));
  body->removeShapeAtIndex(0);
  EXPECT_FALSE(chipmunk::contains(world->getSpace(), a->getShape()));
  a->setFriction(2);  // the shape outlives its place in the body harmlessly
  a->release();
  // Index 0 was the first circle, so after this removal by handle only the box is left.
  body->removeShape(c);
  ASSERT_EQ(body->getShapes()->count(), 1u);
  EXPECT_EQ(body->getShapes()->objectAtIndex(0), b);
  body->removeAllShape();
  EXPECT_EQ(body->getShapes()->count(), 0u);
}

TEST_F(PhysicsBodyTest, ConcavePolygonBecomesItsHull) {
  cpVect arrow[] = {{0, 0}, {10, 0}, {5, 2}, {10, 10}, {0, 10}};
  CCPhysicsBody* body = world->createPolygonBody(1, 5, arrow, 0, 0);
  ASSERT_NE(body, nullptr);
  // The point (5, 2) dents the outline and lies inside the hull of the other four.
  EXPECT_EQ(chipmunk::convexHullSize(5, arrow), 4);
}

TEST_F(PhysicsBodyTest, BodiesOnTheSameNonZeroGroupOrOnDisjointLayersPassThrough) {
  struct Case {
    int groupA, groupB, layersA, layersB;
    bool collide;
  };
  // Equal groups stop a collision only when they are not 0. Layers are bit masks that must share a
  // bit: 1 and 2 share none, while 3 and 2 share the second.
  for (const Case& c : {Case{0, 0, 1, 1, true}, Case{2, 2, 1, 1, false}, Case{2, 3, 1, 1, true},
                        Case{0, 0, 1, 2, false}, Case{0, 0, 3, 2, true}}) {
    CCPhysicsBody* ground = floor();
    ground->setCollisionGroup(c.groupA);
    ground->setCollisionLayers(c.layersA);
    CCPhysicsBody* body = ball(0, 20);
    body->setCollisionGroup(c.groupB);
    body->setCollisionLayers(c.layersB);
    steps(60);
    // A ball held up by the ground stays above 5, and one that passes through is far below it
    // after these steps.
    EXPECT_EQ(body->getPositionY() > 5, c.collide)
        << c.groupA << " " << c.groupB << " " << c.layersA << " " << c.layersB;
    // A floor left over would catch the ball of the next case, whatever its groups and layers.
    ground->removeSelf(true);
    body->removeSelf(true);
    world->step(kFrame);
  }
}

TEST_F(PhysicsBodyTest, RemoveSelfUnbindsAndTakesEverythingOut) {
  CCPhysicsBody* body = ball(0, 0);
  CCPhysicsBody* other = ball(20, 0);
  body->pinJoint(other);
  body->bind(CCNode::create());
  // Keeps the body alive for the checks below once the world has let go of it.
  body->retain();
  body->removeSelf(false);
  EXPECT_EQ(body->getNode(), nullptr);
  EXPECT_EQ(body->getShapes()->count(), 0u);
  EXPECT_EQ(body->getJoints()->count(), 0u);
  // The joint must go from the other body's list too, although only one of the two was removed.
  EXPECT_EQ(other->getJoints()->count(), 0u);
  EXPECT_FALSE(world->getAllBodies()->containsObject(body));
  // Steps once more with the other ball still there, so that leftovers of the removed body or
  // joint would show.
  world->step(kFrame);
  body->release();
}

TEST_F(PhysicsBodyTest, DistanceBetweenPositions) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(3, 4);
  // The offsets 3 and 4 give the square root of 9 + 16, which is 5.
  EXPECT_FLOAT_EQ(a->dist(b), 5);
}

}  // namespace
}  // namespace cocos2d::testing
