// Collision listeners written in Lua, reading their events through the bindings.

#include <string>

#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

class PhysicsEventBinding : public BindingTest {
 protected:
  void TearDown() override {
    run("w:release()");
    BindingTest::TearDown();
  }

  // A type-1 ball dropped from y = 20 onto a type-2 floor whose top is at
  // y = 5, one second of steps later.
  void drop(const std::string& listener) {
    run("w = CCPhysicsWorld:create(0, -100) w:retain() "
        "floor = w:createBoxBody(0, 200, 10) floor:setCollisionType(2) "
        "ball = w:createCircleBody(1, 5) ball:setPosition(0, 20) ball:setCollisionType(1) "
        "w:addCollisionScriptListener(" +
        listener +
        ", 1, 2) "
        "for i = 1, 60 do w:step(1 / 60) end");
  }
};

TEST_F(PhysicsEventBinding, BeginListenerReadsTheContact) {
  drop(
      "function(phase, event) "
      "  if phase ~= 'begin' then return true end "
      "  seen = {tolua.type(event), event:getBody1() == ball, event:getBody2() == floor, event:getCount(), "
      "          tolua.type(event:getWorld()), tostring(event:isFirstContact())} "
      "  local x, y = event:getPoint(0, 0, 0) "
      "  point = {x = x, y = y, count = select('#', event:getPoint(0, 0, 0))} "
      "  normal = event:getNormal(0) "
      "  event:setUserData(nil) "
      "  data = event:getUserData() "
      "  return true "
      "end");
  EXPECT_EQ(eval("table.concat({seen[1], tostring(seen[2]), tostring(seen[3]), seen[5], seen[6]}, ',')"),
            "CCPhysicsCollisionEvent,true,true,CCPhysicsWorld,true");
  EXPECT_EQ(eval("seen[4] >= 1"), "true");
  EXPECT_EQ(eval("point.count"), "2");
  EXPECT_EQ(eval("math.abs(point.y - 5) < 1"), "true") << eval("point.y");
  EXPECT_EQ(eval("tolua.type(normal)"), "CCPoint");
  EXPECT_EQ(eval("data"), "nil");
  EXPECT_EQ(eval("ball:getPositionY() > 5"), "true") << "the contact held";
}

TEST_F(PhysicsEventBinding, ListenerReturningNothingLetsTheShapesPass) {
  drop("function(phase, event) end");
  EXPECT_EQ(eval("ball:getPositionY() < 0"), "true") << eval("ball:getPositionY()");
}

TEST_F(PhysicsEventBinding, SurfaceVelocitiesInBothForms) {
  drop(
      "function(phase, event) "
      "  if phase == 'preSolve' and not sv then "
      "    event:setSurfaceVelocities(ccp(3, 0)) "
      "    sv = event:getSurfaceVelocities() "
      "    svCount = select('#', event:getSurfaceVelocities(0, 0)) "
      "  end "
      "  return true "
      "end");
  EXPECT_EQ(eval("tolua.type(sv)"), "CCPoint");
  EXPECT_EQ(eval("svCount"), "2");
}

}  // namespace
}  // namespace cocos2d::testing
