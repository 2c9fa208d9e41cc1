/*
 * Feeds bad values and misused objects to the physics classes and checks that each call is refused
 * with a log line. A table of cases drives the main test: each entry holds a call, a piece of the
 * expected message and the number of bodies that should remain. For every entry the world is
 * rebuilt, the call is made with standard output captured, and two steps then show that the
 * simulation still runs. A last test checks that a refused value leaves the previous one in place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "extensions/physics/ChipmunkAdapter.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

// NaN fails every ordered comparison, so a check such as "less than zero" alone would let it
// through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Every case would reach one of chipmunk's assertions, which end the process;
// each must leave a log line instead and change nothing.
class PhysicsRefusalTest : public PhysicsFixture {
 public:
  // The call receives the test object instead of capturing bodies, because the table is built once
  // while the bodies are replaced before each case.
  struct Case {
    const char* name;
    std::function<void(PhysicsRefusalTest*)> call;
    // Only a part of the message, so wording around it may change without breaking the case.
    const char* logged;
    unsigned int bodiesAfter = 3;  // ground, body and other stay in the world
  };

  // The capture covers the call alone, so messages from building the world cannot satisfy the
  // search.
  void expectRefused(const Case& c) {
    CapturedStdout out;
    c.call(this);
    const std::string text = out.text();
    EXPECT_NE(text.find(c.logged), std::string::npos) << c.name << " logged: " << text;
  }

  // The state every case starts from: a ball over a floor, a second ball.
  void SetUp() override {
    PhysicsFixture::SetUp();
    ground = floor();
    body = ball(0, 50);
    other = ball(30, 50);
  }

  // Public because the case lambdas reach them through a PhysicsRefusalTest pointer, and a test
  // body is a derived class that could not use protected members that way.
  CCPhysicsBody* ground = nullptr;
  CCPhysicsBody* body = nullptr;
  CCPhysicsBody* other = nullptr;
};

TEST_F(PhysicsRefusalTest, BadValuesAreLoggedAndChangeNothing) {
  // Some refusals follow from a computed value rather than the argument itself. A circle of radius
  // 0 at its own centre has moment 0. A box 1e20 wide with mass 1 has a moment of about 1e40 / 12,
  // or 8e38, above the largest float of about 3.4e38. Static bodies refuse a mass or moment that
  // would be fine on a moving one, and damping is refused both below zero and at 2, where it would
  // speed bodies up.
  const Case cases[] = {
      {"zero mass body", [](PhysicsRefusalTest* t) { EXPECT_EQ(CCPhysicsBody::create(t->world, 0, 1), nullptr); },
       "refused"},
      {"NaN moment body", [](PhysicsRefusalTest* t) { EXPECT_EQ(CCPhysicsBody::create(t->world, 1, kNaN), nullptr); },
       "refused"},
      {"point circle has no moment",
       [](PhysicsRefusalTest* t) { EXPECT_EQ(t->world->createCircleBody(1, 0, 0, 0), nullptr); }, "refused"},
      {"NaN radius", [](PhysicsRefusalTest* t) { EXPECT_EQ(t->world->createCircleBody(1, kNaN, 0, 0), nullptr); },
       "radius"},
      {"flat box", [](PhysicsRefusalTest* t) { EXPECT_EQ(t->world->createBoxBody(1, 0, 10), nullptr); }, "no area"},
      {"zero mass", [](PhysicsRefusalTest* t) { t->body->setMass(0); }, "setMass"},
      {"negative mass", [](PhysicsRefusalTest* t) { t->body->setMass(-1); }, "setMass"},
      {"infinite mass", [](PhysicsRefusalTest* t) { t->body->setMass(kInf); }, "setMass"},
      {"mass of a static body", [](PhysicsRefusalTest* t) { t->ground->setMass(2); }, "setMass"},
      {"zero moment", [](PhysicsRefusalTest* t) { t->body->setInertia(0); }, "setInertia"},
      {"NaN moment", [](PhysicsRefusalTest* t) { t->body->setInertia(kNaN); }, "setInertia"},
      {"negative moment", [](PhysicsRefusalTest* t) { t->body->setInertia(-1); }, "setInertia"},
      {"negative infinite moment", [](PhysicsRefusalTest* t) { t->body->setInertia(-kInf); }, "setInertia"},
      {"moment of a static body", [](PhysicsRefusalTest* t) { t->ground->setInertia(kInf); }, "setInertia"},
      {"infinite mass body",
       [](PhysicsRefusalTest* t) { EXPECT_EQ(CCPhysicsBody::create(t->world, kInf, kInf), nullptr); }, "refused"},
      {"box whose moment passes a float",
       [](PhysicsRefusalTest* t) { EXPECT_EQ(t->world->createBoxBody(1, 1e20f, 1), nullptr); },
       "gives the shape a moment of"},
      {"NaN position", [](PhysicsRefusalTest* t) { t->body->setPosition(kNaN, 0); }, "not finite"},
      {"infinite velocity", [](PhysicsRefusalTest* t) { t->body->setVelocity(kInf, 0); }, "not finite"},
      {"NaN force", [](PhysicsRefusalTest* t) { t->body->applyForce(0.0f, kNaN); }, "not finite"},
      {"NaN impulse offset", [](PhysicsRefusalTest* t) { t->body->applyImpulse(1, 0, kNaN, 0); }, "not finite"},
      {"NaN angle", [](PhysicsRefusalTest* t) { t->body->setAngle(kNaN); }, "not finite"},
      {"NaN rotation", [](PhysicsRefusalTest* t) { t->body->setRotation(kNaN); }, "not finite"},
      {"NaN torque", [](PhysicsRefusalTest* t) { t->body->setTorque(kNaN); }, "not finite"},
      {"negative velocity limit", [](PhysicsRefusalTest* t) { t->body->setVelocityLimit(-1); }, "setVelocityLimit"},
      {"negative elasticity", [](PhysicsRefusalTest* t) { t->body->setElasticity(-0.5f); }, "setElasticity"},
      {"NaN friction", [](PhysicsRefusalTest* t) { t->body->setFriction(kNaN); }, "setFriction"},
      {"negative shape friction",
       [](PhysicsRefusalTest* t) {
         // The same rule on a single shape, reached directly instead of through the body's own
         // setter.
         static_cast<CCPhysicsShape*>(t->body->getShapes()->objectAtIndex(0))->setFriction(-1);
       },
       "setFriction"},
      {"negative damping", [](PhysicsRefusalTest* t) { t->world->setDamping(-1); }, "setDamping"},
      {"growing damping", [](PhysicsRefusalTest* t) { t->world->setDamping(2); }, "setDamping"},
      {"NaN gravity", [](PhysicsRefusalTest* t) { t->world->setGravity(kNaN, 0); }, "setGravity"},
      {"NaN step", [](PhysicsRefusalTest* t) { t->world->step(kNaN); }, "not a time step"},
      {"negative step", [](PhysicsRefusalTest* t) { t->world->step(-kFrame); }, "not a time step"},
      {"sleep of a static body", [](PhysicsRefusalTest* t) { t->ground->sleep(); }, "sleep: refused"},
      {"sleep outside the space",
       [](PhysicsRefusalTest* t) {
         // Created for this world but never added to it, so chipmunk has no space in which to put
         // it to sleep.
         CCPhysicsBody* loose = CCPhysicsBody::create(t->world, 1, 1);
         loose->sleep();
         EXPECT_FALSE(loose->isSleeping());
       },
       "sleep: refused"},
      {"sleep twice",
       [](PhysicsRefusalTest* t) {
         // The first call succeeds; only the second, on a body already asleep, is refused.
         t->other->sleep();
         t->other->sleep();
       },
       "sleep: refused"},
      {"polygon of two vertexes",
       [](PhysicsRefusalTest* t) {
         // Two points enclose no area. Both ways to make a polygon, a new body and an extra shape
         // on an existing one, must refuse them.
         cpVect two[] = {{0, 0}, {10, 0}};
         EXPECT_EQ(t->world->createPolygonBody(1, 2, two, 0, 0), nullptr);
         EXPECT_EQ(t->body->addPolygonShape(2, two, 0, 0), nullptr);
       },
       "refused"},
      {"polygon on a line",
       [](PhysicsRefusalTest* t) {
         // Three vertexes are enough by count, but these lie on one line and enclose nothing.
         cpVect line[] = {{0, 0}, {5, 0}, {10, 0}};
         EXPECT_EQ(t->world->createPolygonBody(1, 3, line, 0, 0), nullptr);
       },
       "refused"},
      {"polygon with a NaN vertex",
       [](PhysicsRefusalTest* t) {
         // Only one coordinate of the last vertex is bad, so every vertex has to be looked at.
         cpVect bad[] = {{0, 0}, {10, 0}, {kNaN, 10}};
         EXPECT_EQ(t->body->addPolygonShape(3, bad, 0, 0), nullptr);
       },
       "refused"},
      {"empty polygon",
       [](PhysicsRefusalTest* t) { EXPECT_EQ(t->world->createPolygonBody(1, 0, nullptr, 0, 0), nullptr); }, "refused"},
      {"body added twice", [](PhysicsRefusalTest* t) { t->world->addBody(t->body); }, "in the world already"},
      {"body of another world",
       [](PhysicsRefusalTest* t) {
         // The body stays with its first world: the other one remains empty, and the usual 3
         // bodies are still counted afterwards.
         CCPhysicsWorld* elsewhere = CCPhysicsWorld::create();
         elsewhere->addBody(t->body);
         EXPECT_EQ(elsewhere->getAllBodies()->count(), 0u);
       },
       "another world"},
      {"body removed twice",
       [](PhysicsRefusalTest* t) {
         // The first removal is valid and takes the count from 3 to 2, which is why this entry
         // overrides bodiesAfter. The second is the one refused.
         t->world->removeBody(t->other, true);
         t->world->removeBody(t->other, true);
       },
       "not in this world", 2},
      {"shape index out of range", [](PhysicsRefusalTest* t) { t->body->removeShapeAtIndex(1); },
       "outside the 1 shapes"},
      {"negative shape index", [](PhysicsRefusalTest* t) { t->body->removeShapeAtIndex(-1); }, "outside the 1 shapes"},
      {"shape of another body",
       [](PhysicsRefusalTest* t) {
         // The body asked is not the owner, so the owner must keep its only shape.
         t->body->removeShape(static_cast<CCPhysicsShape*>(t->other->getShapes()->objectAtIndex(0)));
         EXPECT_EQ(t->other->getShapes()->count(), 1u);
       },
       "does not belong"},
      {"joint between worlds",
       [](PhysicsRefusalTest* t) {
         // Tried from both sides, since either body may be the one on which the joint is
         // requested.
         CCPhysicsWorld* elsewhere = CCPhysicsWorld::create();
         CCPhysicsBody* stranger = elsewhere->createCircleBody(1, 5, 0, 0);
         EXPECT_EQ(t->body->pinJoint(stranger), nullptr);
         EXPECT_EQ(stranger->slideJoint(t->body, 0, 1), nullptr);
       },
       "different worlds"},
      {"joint with itself", [](PhysicsRefusalTest* t) { EXPECT_EQ(t->body->pivotJoint(t->body), nullptr); }, "itself"},
      {"joint with nothing", [](PhysicsRefusalTest* t) { EXPECT_EQ(t->body->pinJoint(nullptr), nullptr); }, "null"},
      {"joint of two static bodies",
       [](PhysicsRefusalTest* t) {
         // Neither end could move, so such a joint would have nothing to act on; at least one body
         // must be dynamic.
         EXPECT_EQ(t->ground->pinJoint(CCPhysicsBody::defaultStaticBody(t->world)), nullptr);
       },
       "dynamic"},
      {"NaN spring",
       [](PhysicsRefusalTest* t) { EXPECT_EQ(t->body->dampedSpringJoint(t->other, kNaN, 1, 1), nullptr); },
       "not finite"},
      {"null anchor", [](PhysicsRefusalTest* t) { EXPECT_EQ(t->body->pinJoint(t->other, nullptr, nullptr), nullptr); },
       "anchor is null"},
      {"null vector", [](PhysicsRefusalTest* t) { t->body->setVelocity(static_cast<CCPhysicsVector*>(nullptr)); },
       "null"},
      {"bind nothing", [](PhysicsRefusalTest* t) { t->body->bind(nullptr); }, "node is null"},
  };
  // Each case in a world of its own: a body says each cause once.
  for (const Case& c : cases) {
    // Drops the world of the previous case, or on the first pass the one made for the test, and
    // then SetUp builds the ground and both balls again as well.
    tearDown();
    SetUp();
    expectRefused(c);
    steps(2);  // chipmunk still accepts the space after each refusal
    // Catches a refusal that logs properly but still adds or loses a body.
    EXPECT_EQ(world->getAllBodies()->count(), c.bodiesAfter) << c.name;
  }
}

TEST_F(PhysicsRefusalTest, RefusedValuesLeaveTheOldOnes) {
  body->setMass(3);
  // Must leave the mass at 3 from the accepted call before it.
  body->setMass(-1);
  body->setVelocity(1, 2);
  // Both components are bad here, so neither may overwrite the stored (1, 2).
  body->setVelocity(kNaN, kNaN);
  // The start values differ from the expected 1 and 2, so the checks pass only if getVelocity
  // reports the old velocity.
  float vx = 0, vy = 0;
  body->getVelocity(&vx, &vy);
  EXPECT_FLOAT_EQ(body->getMass(), 3);
  EXPECT_FLOAT_EQ(vx, 1);
  EXPECT_FLOAT_EQ(vy, 2);
}

}  // namespace
}  // namespace cocos2d::testing
