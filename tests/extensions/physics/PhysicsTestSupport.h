#pragma once

// A world per test on its own scheduler and autorelease pool, with a floor and
// falling balls: stepping is always by hand or through the scheduler with
// chosen frame lengths, never by the clock.

#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsShape.h"
#include "extensions/physics/CCPhysicsWorld.h"

namespace cocos2d::testing {

const float kFrame = 1.0f / 60;

class PhysicsWorldScope {
 public:
  void setUp() {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    CCDirector* director = CCDirector::sharedDirector();
    previousScheduler = director->getScheduler();
    if (previousScheduler != nullptr) previousScheduler->retain();
    scheduler = new CCScheduler();
    director->setScheduler(scheduler);
    world = CCPhysicsWorld::create(0, -100);
    world->retain();
  }

  void tearDown() {
    if (world != nullptr) world->release();
    world = nullptr;
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCDirector::sharedDirector()->setScheduler(previousScheduler);
    if (previousScheduler != nullptr) previousScheduler->release();
    scheduler->release();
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

  void drainPool() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  CCPhysicsWorld* world = nullptr;
  CCScheduler* scheduler = nullptr;
  CCScheduler* previousScheduler = nullptr;
};

class PhysicsFixture : public ::testing::Test, public PhysicsWorldScope {
 protected:
  void SetUp() override { setUp(); }
  void TearDown() override { tearDown(); }
};

}  // namespace cocos2d::testing
