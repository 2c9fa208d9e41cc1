// Collision listeners written in Lua, reading their events through the bindings.

#include <string>

#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "support/TestEnvironment.h"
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
  // y = 5, one second of steps later; `more` runs before the steps, and a
  // global function afterStep after each.
  void drop(const std::string& listener, const std::string& more = "") {
    run("w = CCPhysicsWorld:create(0, -100) w:retain() "
        "floor = w:createBoxBody(0, 200, 10) floor:setCollisionType(2) "
        "ball = w:createCircleBody(1, 5) ball:setPosition(0, 20) ball:setCollisionType(1) "
        "w:addCollisionScriptListener(" +
        listener + ", 1, 2) " + more + " for i = 1, 60 do w:step(1 / 60) if afterStep then afterStep() end end");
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

// A sensor meets nothing, yet its pairs call the listener: begin, preSolve
// while they overlap and separate, never postSolve.
TEST_F(PhysicsEventBinding, ASensorsPairsCallTheListenerButPostSolve) {
  EXPECT_NE(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))
                .find("A sensor shape (`setIsSensor(true)`) meets nothing, but its pairs call the listener: "
                      "\"begin\", \"preSolve\" at each step while they overlap, and \"separate\"; never "
                      "\"postSolve\"."),
            std::string::npos);
  const std::string guide = inOneLine(readText(fromEnvironment("VARNOWE_GUIDE")));
  EXPECT_NE(guide.find("A sensor shape (`setIsSensor(true)`) meets nothing, but calls the listener all the same "
                       "(`\"begin\"`, `\"preSolve\"` while they overlap, `\"separate\"`)"),
            std::string::npos);
  run("seen = {}");
  drop("function(phase, event) seen[phase] = (seen[phase] or 0) + 1 return true end", "ball:setIsSensor(true)");
  EXPECT_EQ(eval("seen.begin"), "1");
  EXPECT_EQ(eval("seen.preSolve > 1"), "true");
  EXPECT_EQ(eval("seen.postSolve"), "nil");
  EXPECT_EQ(eval("seen.separate"), "1");
  EXPECT_EQ(eval("ball:getPositionY() < 0"), "true") << "it fell through";
}

// A velocity set or an impulse applied in the listener counts at once: in
// begin or preSolve the step then solves the contact from it, in postSolve it
// replaces what the step solved.
TEST_F(PhysicsEventBinding, AVelocitySetInTheListenerCountsWithinTheStep) {
  EXPECT_NE(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))
                .find("A velocity set or an impulse applied in the listener counts at once, within the step: in "
                      "\"begin\" or \"preSolve\" the step then solves the contact from it, so a push away from the "
                      "other shape carries the body off in that step and one into it is stopped as a fall is; in "
                      "\"postSolve\" it replaces the velocity the step worked out, and the body moves by it from the "
                      "next step on."),
            std::string::npos);
  const std::string guide = inOneLine(readText(fromEnvironment("VARNOWE_GUIDE")));
  EXPECT_NE(guide.find("a velocity it sets or an impulse it applies counts at once, in that step: a bumper's kick "
                       "given in `\"begin\"` (`ball:applyImpulse(0, 300)`) sends the ball off from the step that "
                       "found the touch."),
            std::string::npos);
  struct Case {
    const char* phase;
    const char* call;
    double low, high;  // the ball's upward velocity as the step ends, less its velocity at the call for an impulse
  };
  // Gravity takes 100/60 from the velocity within the step.
  for (const auto& [phase, call, low, high] : {Case{"begin", "ball:setVelocity(0, 300)", 297, 300},
                                               {"preSolve", "ball:setVelocity(0, 300)", 297, 300},
                                               {"begin", "ball:applyImpulse(0, 300)", 297, 300},
                                               {"postSolve", "ball:setVelocity(0, 300)", 300, 300},
                                               {"begin", "ball:setVelocity(0, -300)", -1, 1}}) {
    const std::string impulse = std::string(call).find("Impulse") != std::string::npos ? "true" : "false";
    drop("function(phase, event) if phase == '" + std::string(phase) + "' and not at then at = " + impulse +
             " and select(2, ball:getVelocity()) or 0 " + call + " end return true end",
         "at, after = nil, nil afterStep = function() if at and not after then after = select(2, ball:getVelocity()) "
         "- at end end");
    EXPECT_GE(number("after"), low) << phase << " " << call;
    EXPECT_LE(number("after"), high) << phase << " " << call;
    run("w:release() afterStep = nil");
  }
  run("w = CCPhysicsWorld:create() w:retain()");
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
