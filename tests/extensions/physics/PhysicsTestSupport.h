#pragma once

// A world per test on its own scheduler and autorelease pool, with a floor and
// falling balls: stepping is always by hand or through the scheduler with
// chosen frame lengths, never by the clock.

#include <gtest/gtest.h>

#include <string>

#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsShape.h"
#include "extensions/physics/CCPhysicsWorld.h"
#include "support/SchedulerScope.h"

namespace cocos2d::testing {

const float kFrame = 1.0f / 60;

class PhysicsWorldScope : public SchedulerScope {
 public:
  void setUp() {
    install();
    world = CCPhysicsWorld::create(0, -100);
    world->retain();
  }

  void tearDown() {
    if (world != nullptr) world->release();
    world = nullptr;
    uninstall();
  }

  // A static box 200 wide whose top is at y = 5.
  CCPhysicsBody* floor(int collisionType = 0) {
    CCPhysicsBody* body = world->createBoxBody(0, 200, 10);
    body->setCollisionType(collisionType);
    return body;
  }

  // A dynamic circle of radius 5 and mass 1.
  CCPhysicsBody* ball(float x, float y, int collisionType = 0) {
    CCPhysicsBody* body = world->createCircleBody(1, 5, 0, 0);
    body->setPosition(x, y);
    body->setCollisionType(collisionType);
    return body;
  }

  void steps(int count, float dt = kFrame) {
    for (int i = 0; i < count; ++i) world->step(dt);
  }

  CCPhysicsWorld* world = nullptr;
};

class PhysicsFixture : public ::testing::Test, public PhysicsWorldScope {
 protected:
  void SetUp() override { setUp(); }
  void TearDown() override { tearDown(); }
};

}  // namespace cocos2d::testing
