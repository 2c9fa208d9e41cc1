/*
 * Runs a physics world through its stepping, its list of bodies and its destruction. Time moves
 * either by direct steps or by scheduler updates, and the tests set which of the two may move a
 * body. Removal works in two stages, with the list changing at once and the space only at the next
 * step, so several tests step before looking again. The last tests release the world first and
 * then keep using bodies, shapes and joints they retained.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/ChipmunkAdapter.h"

namespace cocos2d::testing {
namespace {

class PhysicsWorldTest : public PhysicsFixture {};

TEST_F(PhysicsWorldTest, NeverStartedWorldStandsStillButStepsByHand) {
  world->setGravity(0, 0);
  CCPhysicsBody* body = ball(0, 0);
  body->setVelocity(60, 0);
  // The world was never started, so a scheduler update leaves the ball at 0, while half a second
  // by hand moves it 60 * 0.5 = 30.
  scheduler->update(kFrame);
  EXPECT_FLOAT_EQ(body->getPositionX(), 0);
  world->step(0.5f);
  EXPECT_NEAR(body->getPositionX(), 30, 1e-4);
}

TEST_F(PhysicsWorldTest, FramesOfAnyLengthAdvanceByTheIntervalAtCreation) {
  CCDirector* director = CCDirector::sharedDirector();
  const double interval = director->getAnimationInterval();
  world->setGravity(0, 0);
  CCPhysicsBody* body = ball(0, 0);
  body->setVelocity(60, 0);
  world->onEnter();
  world->start();
  scheduler->update(0.5f);
  scheduler->update(0.001f);
  // Each update counts as one director interval whatever length it was given: with an interval of
  // 1/60, the frames of 0.5 and 0.001 would move the ball 1 each, 2 in all.
  EXPECT_NEAR(body->getPositionX(), 2 * 60 * static_cast<float>(interval), 1e-3);
  world->stop();
  scheduler->update(kFrame);
  EXPECT_NEAR(body->getPositionX(), 2 * 60 * static_cast<float>(interval), 1e-3);
  world->onExit();
}

// start() schedules the world, but the scheduler runs it only while the world
// is on the stage; leaving the stage stops it until start() comes again.
TEST_F(PhysicsWorldTest, StartedWorldStepsOnlyWhileOnTheStage) {
  world->setGravity(0, 0);
  CCPhysicsBody* body = ball(0, 0);
  body->setVelocity(60, 0);
  float x = 0;
  // Compares with the position kept from the previous call and then stores the new one, so the
  // calls depend on their order and each one uses up a frame.
  auto movesInAFrame = [&] {
    scheduler->update(kFrame);
    const bool moved = body->getPositionX() != x;
    x = body->getPositionX();
    return moved;
  };
  world->start();
  EXPECT_FALSE(movesInAFrame()) << "started off the stage";
  world->onEnter();
  EXPECT_TRUE(movesInAFrame()) << "on the stage";
  world->onExit();
  EXPECT_FALSE(movesInAFrame()) << "off the stage again";
  world->onEnter();
  EXPECT_FALSE(movesInAFrame()) << "back on the stage, not started again";
  world->start();
  EXPECT_TRUE(movesInAFrame()) << "started again";
  world->onExit();
}

TEST_F(PhysicsWorldTest, BallFallsOntoTheFloorAndItsNodeFollows) {
  floor();
  CCPhysicsBody* body = ball(0, 50);
  CCNode* node = CCNode::create();
  body->bind(node);
  steps(180);
  // The floor's top at 5 plus the radius of 5 puts the centre at 10. The fall of 40 under gravity
  // 100 takes about 0.9 seconds, and 180 frames give three, leaving time to settle.
  EXPECT_NEAR(body->getPositionY(), 10, 0.5);
  EXPECT_FLOAT_EQ(node->getPositionY(), body->getPositionY());
  EXPECT_FLOAT_EQ(node->getPositionX(), body->getPositionX());
}

TEST_F(PhysicsWorldTest, MasslessBodyIsListedButStatic) {
  CCPhysicsBody* body = world->createCircleBody(0, 5, 0, 0);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(world->getAllBodies()->containsObject(body));
  body->setPosition(0, 40);
  // Half a second of gravity would drop a moving body by about 12, so an unchanged height shows
  // that it is static.
  steps(30);
  EXPECT_FLOAT_EQ(body->getPositionY(), 40);
}

TEST_F(PhysicsWorldTest, BodiesAreListedInOrderOfEntryAndFoundByTag) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(20, 0);
  CCPhysicsBody* c = ball(40, 0);
  b->setTag(7);
  CCArray* all = world->getAllBodies();
  ASSERT_EQ(all->count(), 3u);
  EXPECT_EQ(all->objectAtIndex(0), a);
  EXPECT_EQ(all->objectAtIndex(1), b);
  EXPECT_EQ(all->objectAtIndex(2), c);
  EXPECT_EQ(world->getBodyByTag(7), b);
  EXPECT_EQ(world->getBodyByTag(8), nullptr);
  EXPECT_EQ(world->getBodyByCpBody(c->getBody()), c);
}

TEST_F(PhysicsWorldTest, RemovedBodyLeavesTheSpaceAtTheEndOfTheNextStep) {
  CCPhysicsBody* body = ball(0, 50);
  // The test's own reference keeps the body usable after the world lets go, and it is the single
  // one counted at the end.
  body->retain();
  CCNode* node = CCNode::create();
  body->bind(node);
  world->removeBody(body, false);
  // The list drops the body at once, but the space and the lookup by cpBody keep it until a step
  // has run. Passing false also leaves its node bound.
  EXPECT_FALSE(world->getAllBodies()->containsObject(body));
  EXPECT_EQ(body->getNode(), node);
  EXPECT_EQ(world->getBodyByCpBody(body->getBody()), body);
  EXPECT_TRUE(chipmunk::contains(world->getSpace(), body->getBody()));
  world->step(kFrame);
  EXPECT_FALSE(chipmunk::contains(world->getSpace(), body->getBody()));
  EXPECT_EQ(world->getBodyByCpBody(body->getBody()), nullptr);
  drainPool();
  EXPECT_EQ(body->retainCount(), 1u);  // the world holds it no longer
  body->release();
}

TEST_F(PhysicsWorldTest, RemovedBodyCanComeBackAndFallsAgain) {
  floor();
  CCPhysicsBody* body = ball(0, 50);
  body->retain();
  world->removeBody(body, true);
  // The body leaves the space at the end of the next step and may still move during it, so the
  // resting height is read only afterwards.
  steps(2);
  const float stopped = body->getPositionY();
  steps(10);
  EXPECT_FLOAT_EQ(body->getPositionY(), stopped);
  world->addBody(body);
  steps(180);
  EXPECT_NEAR(body->getPositionY(), 10, 0.5);  // its shape is back in the space too
  body->release();
}

TEST_F(PhysicsWorldTest, RemovingEveryBodyUnbindsWhenAsked) {
  CCPhysicsBody* a = ball(0, 0);
  CCPhysicsBody* b = ball(20, 0);
  CCNode* node = CCNode::create();
  a->retain();
  b->retain();
  a->bind(node);
  b->bind(node);
  world->removeBodyByTag(0, false);  // the first of the two tagged 0
  world->removeAllBodies(true);
  EXPECT_EQ(world->getAllBodies()->count(), 0u);
  EXPECT_EQ(b->getNode(), nullptr);
  // Carries out the pending removals while the test's references still keep both bodies alive.
  world->step(kFrame);
  a->release();
  b->release();
}

TEST_F(PhysicsWorldTest, DestroyedWorldDetachesTheBodiesScriptsStillHold) {
  CCPhysicsBody* body = ball(0, 50);
  CCPhysicsBody* spare = CCPhysicsBody::create(world, 1, 1);
  CCPhysicsBody* wall = CCPhysicsBody::defaultStaticBody(world);
  wall->addSegmentShape(CCPoint(-100, 0), CCPoint(100, 0), 1);
  spare->addCircleShape(3, 0, 0);
  CCPhysicsBody* other = ball(20, 50);
  body->pinJoint(other);
  for (CCPhysicsBody* b : {body, spare, wall}) b->retain();
  world->release();
  // Clearing the pointer keeps tearDown from releasing the world a second time.
  world = nullptr;
  // Emptying the pool drops the autoreleased references, so what is left of the bodies is held by
  // the test alone.
  drainPool();
  for (CCPhysicsBody* b : {body, spare, wall}) {
    EXPECT_EQ(b->getWorld(), nullptr);
    // With no world behind them these calls must still return, and adding a shape gives null.
    b->setPosition(1, 2);
    b->applyImpulse(1, 0);
    EXPECT_EQ(b->addCircleShape(1, 0, 0), nullptr);
    b->removeSelf(true);
    b->release();
  }
}

TEST_F(PhysicsWorldTest, ShapesAndJointsOutliveTheirBodiesAndWorldHarmlessly) {
  CCPhysicsBody* body = ball(0, 50);
  CCPhysicsBody* other = ball(20, 50);
  auto* shape = static_cast<CCPhysicsShape*>(body->getShapes()->objectAtIndex(0));
  CCJoint* joint = body->slideJoint(other, 0, 30);
  shape->retain();
  joint->retain();
  world->release();
  world = nullptr;
  drainPool();
  shape->setFriction(0.5f);
  shape->setCollisionType(4);
  EXPECT_EQ(shape->getCollisionType(), 4);
  joint->setAnchrB(CCPhysicsVector::create(1, 1));
  // NAN shows whether getAnchrA really wrote x, since 0 is the value expected.
  float x = NAN;
  joint->getAnchrA()->getValue(&x, nullptr);
  EXPECT_FLOAT_EQ(x, 0);
  shape->release();
  joint->release();
}

}  // namespace
}  // namespace cocos2d::testing
