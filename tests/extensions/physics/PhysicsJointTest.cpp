/*
 * Creates joints between bodies and follows them through the three places that must agree: the
 * joint lists of both bodies and chipmunk's space. Other tests let the simulation run to see that
 * a pin keeps its distance and that extreme springs and time steps leave finite states. A joint
 * enters the space only once both its bodies are in it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/ChipmunkAdapter.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

class PhysicsJointTest : public PhysicsFixture {};

TEST_F(PhysicsJointTest, EachKindHasItsTypeAndIsListedByBothBodies) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(30, 0);
  CCPhysicsVector* zero = CCPhysicsVector::create(0, 0);
  struct Case {
    CCJoint* joint;
    int type;
  };
  // All six joints are made before the loop begins, between the same two bodies, which is why the
  // lists hold 6 afterwards.
  for (const Case& c : {Case{a->pinJoint(b), PIN_JOINT}, Case{a->pinJoint(b, zero, zero), PIN_JOINT},
                        Case{a->slideJoint(b, 1, 40), SLIDE_JOINT}, Case{a->pivotJoint(b), PIVOT_JOINT},
                        Case{a->pivotJoint(b, CCPhysicsVector::create(15, 0)), PIVOT_JOINT},
                        Case{a->dampedSpringJoint(b, 30, 10, 1), DAMPED_SPRING}}) {
    ASSERT_NE(c.joint, nullptr);
    EXPECT_EQ(c.joint->getJointType(), c.type);
    EXPECT_EQ(c.joint->getBodyA(), a);
    EXPECT_EQ(c.joint->getBodyB(), b);
    EXPECT_TRUE(chipmunk::contains(world->getSpace(), c.joint->getConstraint()));
  }
  EXPECT_EQ(a->getJointsWith(b)->count(), 6u);
  EXPECT_EQ(b->getJointsWith(a)->count(), 6u);
  // A body is never its own partner, and a null partner gives an empty list rather than a null
  // one.
  EXPECT_EQ(a->getJointsWith(a)->count(), 0u);
  EXPECT_EQ(a->getJointsWith(nullptr)->count(), 0u);
}

TEST_F(PhysicsJointTest, BrokenJointLeavesBothListsAndTheSpace) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(30, 0);
  CCJoint* joint = a->pinJoint(b);
  // Breaking the joint takes it out of both lists, so the test needs its own reference to go on
  // asking it.
  joint->retain();
  joint->breakJoint();
  EXPECT_TRUE(joint->isBroken());
  EXPECT_EQ(a->getJointsWith(b)->count(), 0u);
  EXPECT_EQ(b->getJoints()->count(), 0u);
  EXPECT_FALSE(chipmunk::contains(world->getSpace(), joint->getConstraint()));
  CapturedStdout out;
  // Both calls come after the break; they must do nothing but log.
  joint->setAnchrA(CCPhysicsVector::create(1, 1));
  joint->breakJoint();
  EXPECT_NE(out.text().find("the joint is broken"), std::string::npos);
  joint->release();
}

TEST_F(PhysicsJointTest, BreakingByTypeKeepsTheOthers) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(30, 0);
  a->pinJoint(b);
  // The slide joint sits between two pins, so breaking by type has to remove entries on both sides
  // of it without skipping any.
  CCJoint* slide = a->slideJoint(b, 0, 50);
  a->pinJoint(b);
  a->breakJointByType(PIN_JOINT);
  ASSERT_EQ(a->getJoints()->count(), 1u);
  EXPECT_EQ(a->getJoints()->objectAtIndex(0), slide);
  EXPECT_EQ(b->getJoints()->count(), 1u);
}

TEST_F(PhysicsJointTest, BreakAllStopsAtTheJointLimitAndTheLimitIsALogLine) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(30, 0);
  CapturedStdout out;
  // One more than the limit of 1024: the extra joint is still made, and the limit shows only as a
  // log line.
  for (unsigned int i = 0; i < CCPhysicsBody::MAX_JOINT + 1; ++i) ASSERT_NE(a->pinJoint(b), nullptr);
  EXPECT_NE(out.text().find("body's joints count reach the MAX_JOINT:1024"), std::string::npos);
  EXPECT_EQ(a->getJoints()->count(), 1025u);
  a->breakAllJoints();
  // Breaking all stops after 1024 of the 1025 joints, so one is left, and both bodies must agree
  // on that.
  EXPECT_EQ(a->getJoints()->count(), 1u);
  EXPECT_EQ(b->getJoints()->count(), 1u);
}

TEST_F(PhysicsJointTest, AnchorsAreCopiesAndSettingOneWakesBothBodies) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(30, 0);
  CCJoint* joint = a->pinJoint(b, CCPhysicsVector::create(1, 2), CCPhysicsVector::create(3, 4));
  CCPhysicsVector* anchor = joint->getAnchrA();
  // Turns the returned vector from (1, 2) into (11, 12). The joint must still report (1, 2), since
  // the vector is a copy.
  anchor->add(10, 10);
  float x = 0, y = 0;
  joint->getAnchrA()->getValue(&x, &y);
  EXPECT_FLOAT_EQ(x, 1);
  EXPECT_FLOAT_EQ(y, 2);
  a->sleep();
  b->sleep();
  // A sleeping body would not react to the moved anchor, so setting it has to wake both ends.
  joint->setAnchrA(anchor);
  EXPECT_FALSE(a->isSleeping());
  EXPECT_FALSE(b->isSleeping());
  joint->getAnchrA()->getValue(&x, &y);
  EXPECT_FLOAT_EQ(x, 11);
}

TEST_F(PhysicsJointTest, PinJointHoldsTheDistance) {
  CCPhysicsBody* anchor = CCPhysicsBody::defaultStaticBody(world);
  CCPhysicsBody* bob = ball(30, 0);
  auto* pin = static_cast<CCPinJoint*>(bob->pinJoint(anchor));
  ASSERT_NE(pin, nullptr);
  // The pin takes its length from the distance at creation, here 30 from the static body at the
  // origin.
  EXPECT_NEAR(pin->getDist(), 30, 1e-4);
  steps(120);
  EXPECT_NEAR(bob->dist(anchor), 30, 0.5);
  pin->setDist(20);
  steps(120);
  EXPECT_NEAR(bob->dist(anchor), 20, 0.5);
}

TEST_F(PhysicsJointTest, StiffSpringsAndHugeStepsKeepEveryBodyFinite) {
  struct Case {
    float stiffness;
    float dt;
  };
  // The cases are a stiff spring, one close to the largest float, a negative one that pushes
  // instead of pulling, and an ordinary one with an enormous time step.
  for (const Case& c : {Case{1e6f, kFrame}, Case{3e38f, kFrame}, Case{-1e6f, kFrame}, Case{100, 1e30f}}) {
    CCPhysicsBody* body = ball(0, 50);
    ASSERT_NE(body->dampedSpringJoint(CCPhysicsBody::defaultStaticBody(world), 10, c.stiffness, 0), nullptr);
    steps(600, c.dt);  // chipmunk ends the process once a body's state is not finite
    EXPECT_TRUE(std::isfinite(body->getPositionX()) && std::isfinite(body->getPositionY())) << c.stiffness;
    // Starting from NaN makes the check fail if getVelocity does not write both values.
    float vx = NAN, vy = NAN;
    body->getVelocity(&vx, &vy);
    EXPECT_TRUE(std::isfinite(vx) && std::isfinite(vy)) << c.stiffness;
    // Takes the body and its spring away before the next case adds its own.
    body->removeSelf(true);
  }
}

TEST_F(PhysicsJointTest, JointToABodyOutsideTheWorldWaitsForIt) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = CCPhysicsBody::create(world, 1, 1);
  b->addCircleShape(5, 0, 0);
  // The second body belongs to the world but was never added, so the joint exists while its
  // constraint stays out of the space.
  CCJoint* joint = a->pinJoint(b);
  EXPECT_FALSE(chipmunk::contains(world->getSpace(), joint->getConstraint()));
  steps(2);  // a simulated body never reaches one that is not simulated
  world->addBody(b);
  // Adding the missing body brings the waiting joint into the space too, without another call.
  EXPECT_TRUE(chipmunk::contains(world->getSpace(), joint->getConstraint()));
  steps(2);
}

}  // namespace
}  // namespace cocos2d::testing
