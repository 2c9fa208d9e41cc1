// The physics classes as scripts reach them, through the real host.

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "cocos2dx/base/CCArray.h"
#include "extensions/physics/CCPhysicsBody.h"
#include "extensions/physics/CCPhysicsShape.h"
#include "extensions/physics/ChipmunkAdapter.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

class PhysicsBinding : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    run("w = CCPhysicsWorld:create(0, -100) w:retain()");
  }
  void TearDown() override {
    run("w:release()");
    BindingTest::TearDown();
  }

  template <typename T>
  T* global(const char* name) {
    lua_getglobal(L, name);
    auto* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return object;
  }

  // The vertexes of the body's first shape, a polygon.
  std::set<std::pair<double, double>> polygonOf(const char* body) {
    std::set<std::pair<double, double>> vertexes;
    CCPhysicsBody* b = global<CCPhysicsBody>(body);
    if (b == nullptr || b->getShapes()->count() == 0) return vertexes;
    cpShape* shape = static_cast<CCPhysicsShape*>(b->getShapes()->objectAtIndex(0))->getShape();
    if (chipmunk::shapeKind(shape) != chipmunk::kPolygonShape) return vertexes;
    for (int i = 0; i < chipmunk::polygonCount(shape); ++i) {
      const cpVect v = chipmunk::polygonVertex(shape, i);
      vertexes.emplace(v.x, v.y);
    }
    return vertexes;
  }

  // Drops every autoreleased object, as the end of a frame does.
  void endFrame() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }
};

using Vertexes = std::set<std::pair<double, double>>;

// The guide's words with its lines run together.
std::string guide() { return inOneLine(readText(fromEnvironment("VARNOWE_GUIDE"))); }

TEST_F(PhysicsBinding, WorldsAndTheirErrors) {
  EXPECT_EQ(eval("tolua.type(CCPhysicsWorld:create())"), "CCPhysicsWorld");
  EXPECT_EQ(eval("tolua.type(CCPhysicsWorld:create(0, -100))"), "CCPhysicsWorld");
  EXPECT_EQ(errorOf("CCPhysicsWorld:create(0)"), positioned(argumentError("create", 3, "[no object]", "number")));
  EXPECT_EQ(eval("select('#', w:getGravity())"), "2");
  EXPECT_EQ(eval("table.concat({w:getGravity()}, ',')"), "0,-100");
  EXPECT_EQ(errorOf("w:createPolygonBody(1, 'x')"),
            positioned(argumentError("createPolygonBody", 3, "string", "CCPointArray")));
  EXPECT_EQ(errorOf("CCPhysicsVector.create(1, 2)"),
            positioned(argumentError("create", 1, "number", "CCPhysicsVector")));
}

TEST_F(PhysicsBinding, PolygonsFromTablesAndPointArrays) {
  run("b = w:createPolygonBody(1, {0, 0, 0, 10, 10, 10, 10, 0}, 5, 5)");
  EXPECT_EQ(polygonOf("b"), (Vertexes{{5, 5}, {5, 15}, {15, 15}, {15, 5}}));

  run("t = w:createBoxBody(1, 4, 4) t:removeAllShape() t:addPolygonShape({0, 0, 0, 10, 10, 0})");
  EXPECT_EQ(polygonOf("t"), (Vertexes{{0, 0}, {0, 10}, {10, 0}}));

  run("a = CCPointArray:create(3) a:add(ccp(0, 0)) a:add(ccp(0, 4)) a:add(ccp(4, 0)) "
      "p = w:createPolygonBody(1, a) "
      "q = w:createBoxBody(1, 4, 4) q:removeAllShape() q:addPolygonShape(a, 1, 1)");
  EXPECT_EQ(polygonOf("p"), (Vertexes{{0, 0}, {0, 4}, {4, 0}}));
  EXPECT_EQ(polygonOf("q"), (Vertexes{{1, 1}, {1, 5}, {5, 1}}));

  // A coroutine's own stack holds the table.
  run("coroutine.wrap(function() c = w:createPolygonBody(1, {0, 0, 0, 2, 2, 0}) end)()");
  EXPECT_EQ(polygonOf("c"), (Vertexes{{0, 0}, {0, 2}, {2, 0}}));
}

TEST_F(PhysicsBinding, BodyValuesInEveryForm) {
  run("b = w:createCircleBody(1, 5)");
  for (const char* call :
       {"b:setVelocity(CCPhysicsVector:create(1, 2))", "b:setVelocity(ccp(1, 2))", "b:setVelocity(1, 2)"}) {
    run("b:setVelocity(0, 0) " + std::string(call));
    EXPECT_EQ(eval("table.concat({b:getVelocity()}, ',')"), "1,2") << call;
  }
  run("b:setVelocity(nil)");
  EXPECT_EQ(eval("table.concat({b:getVelocity()}, ',')"), "1,2") << "a null vector changes nothing";
  EXPECT_EQ(errorOf("b:setVelocity('x', 1)"),
            positioned(argumentError("setVelocity", 2, "string", "number' or 'const CCPoint' or 'CCPhysicsVector")));

  run("b:applyForce(10, 0)");
  EXPECT_EQ(eval("table.concat({b:getForce()}, ',')"), "10,0");
  EXPECT_EQ(eval("b:getTorque()"), "0");
  run("b:resetForces() b:applyForce(ccp(10, 0), 0, 1)");
  EXPECT_NE(eval("b:getTorque()"), "0") << "an offset force turns the body";

  run("b:setPosition(ccp(3, 4))");
  EXPECT_EQ(eval("table.concat({b:getPosition()}, ',')"), "3,4");
  run("b:setName(nil)");
  EXPECT_EQ(eval("b:getName()"), "");
  EXPECT_EQ(eval("b:isSleeping()"), "false");
}

TEST_F(PhysicsBinding, RemovedBodiesUnbindTheirNodeUnlessAsked) {
  run("n = CCNode:create() b = w:createCircleBody(1, 5) b:bind(n) "
      "m = CCNode:create() c = w:createCircleBody(1, 5) c:bind(m) "
      "w:removeBody(b) w:removeBody(c, false)");
  EXPECT_EQ(eval("b:getNode()"), "nil");
  EXPECT_EQ(eval("c:getNode() == m"), "true");
}

// A removed body leaves the list at once and its node, left in its parent,
// stops following it; the body still moves in the next step, after which the
// world lets go of it: gone unless kept, and a body kept and added again moves
// its node again only if it was not unbound.
TEST_F(PhysicsBinding, ARemovedBodyLeavesAtTheNextStepAndItsNodeStays) {
  struct Case {
    const char* removal;
    bool unbinds;
  };
  const Case cases[] = {
      {"w:removeBody(b)", true},           {"w:removeBody(b, true)", true},        {"w:removeBody(b, false)", false},
      {"w:removeBodyByTag(7)", true},      {"w:removeBodyByTag(7, false)", false}, {"w:removeAllBodies()", true},
      {"w:removeAllBodies(false)", false},
  };
  for (const Case& c : cases) {
    for (const bool kept : {false, true}) {
      const std::string what = std::string(c.removal) + (kept ? ", kept" : "");
      run("parent = CCNode:create() parent:retain() n = CCNode:create() parent:addChild(n)\n"
          "b = w:createCircleBody(1, 5) b:setTag(7) b:bind(n) b:setPosition(0, 100) w:step(1 / 60)\n"
          "if " +
          std::string(kept ? "true" : "false") + " then b:retain() end\n" + c.removal +
          "\ny, nodeY = b:getPositionY(), n:getPositionY()");
      EXPECT_EQ(eval("w:getAllBodies():count() .. ' ' .. tostring(n:getParent() == parent) .. ' ' .. "
                     "tostring(b:getNode() == n)"),
                std::string("0 true ") + (c.unbinds ? "false" : "true"))
          << what;
      run("w:step(1 / 60)");
      EXPECT_EQ(eval("b:getPositionY() < y"), "true") << what << ": the body moves in the next step";
      EXPECT_EQ(eval("n:getPositionY() == nodeY"), "true") << what << ": the node stays";
      endFrame();
      if (!kept) {
        EXPECT_EQ(errorOf("b:getPositionY()"), positioned("invalid 'self' in function 'getPositionY'")) << what;
      } else {
        run("w:addBody(b) b:release() w:step(1 / 60)");
        EXPECT_EQ(eval("n:getPositionY() == b:getPositionY()"), c.unbinds ? "false" : "true") << what;
        run("w:removeAllBodies() w:step(1 / 60)");
      }
      run("parent:release() parent, n, b = nil, nil, nil");
      endFrame();
    }
  }
  // Of two bodies with the tag, the first added goes.
  run("first = w:createCircleBody(1, 5) first:setTag(7) second = w:createCircleBody(1, 5) second:setTag(7)\n"
      "w:removeBodyByTag(7)");
  EXPECT_EQ(eval("w:getAllBodies():count() .. ' ' .. tostring(w:getBodyByTag(7) == second)"), "1 true");
  run("w:removeAllBodies() w:step(1 / 60) first, second = nil, nil");
  endFrame();
}

// The world reads its body list back as bodies: the array getAllBodies hands
// out refuses a script's changes, which go through addBody and removeBody.
TEST_F(PhysicsBinding, TheBodyListChangesOnlyThroughTheWorld) {
  run("b = w:createCircleBody(1, 5) b:setTag(3) bodies = w:getAllBodies()");
  for (const char* change : {"addObject(CCNode:create())", "insertObject(CCString:create('stranger'), 0)",
                             "replaceObjectAtIndex(0, CCNode:create())", "removeObject(b)", "removeAllObjects()"}) {
    run(std::string("bodies:") + change);
    EXPECT_EQ(eval("bodies:count() .. ' ' .. tostring(w:getBodyByTag(3) == b) .. ' ' .. tostring(w:getBodyByTag(4))"),
              "1 true nil")
        << change;
  }
  run("w:step(0.1) w:removeBody(b)");
  EXPECT_EQ(eval("bodies:count() .. ' ' .. tostring(w:getBodyByTag(3))"), "0 nil");
}

// A body collides only once it is in the world: the world's create functions
// put theirs there, a body made on the class waits for addBody, and the
// world's own static body needs none. A ball dropped from y = 20 onto a floor
// whose top is at y = 5, one second of steps later.
TEST_F(PhysicsBinding, OnlyAFloorInTheWorldHoldsTheBall) {
  struct Case {
    const char* floor;
    bool holds;
  };
  const Case cases[] = {
      {"floor = world:createBoxBody(0, 200, 10)", true},
      {"floor = CCPhysicsBody:createStaticBody(world) floor:addBoxShape(200, 10)", false},
      {"floor = CCPhysicsBody:createStaticBody(world) floor:addBoxShape(200, 10) world:addBody(floor)", true},
      {"floor = CCPhysicsBody:defaultStaticBody(world) floor:addSegmentShape(ccp(-100, 5), ccp(100, 5), 0)", true},
  };
  for (const Case& c : cases) {
    run(std::string("local world = CCPhysicsWorld:create(0, -100) ") + c.floor +
        " local ball = world:createCircleBody(1, 5) ball:setPosition(0, 20) "
        "for i = 1, 60 do world:step(1 / 60) end "
        "y = ball:getPositionY() listed = world:getAllBodies():count()");
    EXPECT_EQ(eval("y > 5"), c.holds ? "true" : "false") << c.floor << ": y = " << eval("y");
  }
  EXPECT_EQ(eval("listed"), "1") << "the world's own static body is not listed";
  endFrame();
}

// A body moved by hand, in three scenes of its own world: a crate resting on
// it as it moves right at 60 points a second ("carried" or "left"), a ball on
// the ground in its way as it moves right at 120 ("pushed" or "passed"), and a
// ball dropped onto it after it was put somewhere else ("lands" or "falls").
// A static body is moved with setPosition; a dynamic one by its velocity,
// held up against gravity by a force, both set before every step.
const char* const kByHand = R"(
local function world(mass, x, y, width, height)
  local w = CCPhysicsWorld:create(0, -600)
  local ground = w:createBoxBody(0, 1000, 20)
  local mover = w:createBoxBody(mass, width, height)
  mover:setPosition(x, y)
  mover:setFriction(1)
  local function step(speed)
    if mass == 0 then
      mover:setPosition(mover:getPositionX() + speed / 60, y)
    else
      mover:setVelocity(speed, 0)
      mover:setAngleVelocity(0)
      mover:setForce(0, 600 * mover:getMass())
    end
    w:step(1 / 60)
  end
  return w, mover, step
end

function byHand(mass)
  local w, platform, step = world(mass, 0, 100, 100, 10)
  local crate = w:createBoxBody(1, 10, 10)
  crate:setPosition(0, 110)
  crate:setFriction(1)
  for i = 1, 30 do step(0) end
  for i = 1, 45 do step(60) end
  local carried = crate:getPositionX() > 40 and 'carried' or crate:getPositionX() < 5 and 'left' or 'slid'

  local w, wall, step = world(mass, -40, 30, 10, 40)
  local ball = w:createCircleBody(1, 10)
  ball:setPosition(0, 20)
  for i = 1, 30 do step(0) end
  for i = 1, 30 do step(120) end
  local pushed = ball:getPositionX() > wall:getPositionX() and 'pushed' or 'passed'

  local w, floor, step = world(mass, 0, 100, 100, 10)
  floor:setPosition(200, 100)
  local dropped = w:createCircleBody(1, 5)
  dropped:setPosition(200, 150)
  for i = 1, 60 do step(0) end
  local lands = dropped:getPositionY() > 100 and 'lands' or 'falls'
  return carried .. ' ' .. pushed .. ' ' .. lands
end
)";

// A static body moved by hand collides where it is put but pushes nothing; a
// heavy dynamic one moved by its velocity carries and pushes.
TEST_F(PhysicsBinding, OnlyADynamicBodyMovedByHandCarriesAndPushes) {
  run(kByHand);
  EXPECT_EQ(eval("byHand(0)"), "left passed lands");
  EXPECT_EQ(eval("byHand(1000)"), "carried pushed lands");
  // Why the force and the friction are set: a step uses a body's force up,
  // and shapes have no friction of their own.
  run("local w = CCPhysicsWorld:create(0, -600) local b = w:createBoxBody(1, 10, 10)\n"
      "friction = b:getFriction() b:setForce(0, 600) w:step(1 / 60) force = table.concat({b:getForce()}, ',')");
  EXPECT_EQ(eval("friction .. ' ' .. force"), "0 0,0");
  endFrame();
}

// A collision type lives on shapes: a body's setCollisionType sets the shapes
// it has then, a shape's its own; the one set last holds. The listener hears
// the ball only when its shape ends up with type 1.
TEST_F(PhysicsBinding, ACollisionTypeIsOnTheShapesABodyHasThen) {
  struct Case {
    const char* what;
    const char* ball;
    bool heard;
  };
  const Case cases[] = {
      {"the body's, after its shape", "ball = world:createCircleBody(1, 5) ball:setCollisionType(1)", true},
      {"the body's, before its shape",
       "ball = CCPhysicsBody:create(world, 1, 100) ball:setCollisionType(1) ball:addCircleShape(5) "
       "world:addBody(ball)",
       false},
      {"the shape's, after the body's",
       "ball = CCPhysicsBody:create(world, 1, 100) local shape = ball:addCircleShape(5) ball:setCollisionType(3) "
       "shape:setCollisionType(1) world:addBody(ball)",
       true},
      {"the body's, after the shape's",
       "ball = CCPhysicsBody:create(world, 1, 100) local shape = ball:addCircleShape(5) shape:setCollisionType(1) "
       "ball:setCollisionType(3) world:addBody(ball)",
       false},
  };
  for (const Case& c : cases) {
    run(std::string("local world = CCPhysicsWorld:create(0, -100) "
                    "world:createBoxBody(0, 200, 10):setCollisionType(2) heard = 0 "
                    "world:addCollisionScriptListener(function(phase) "
                    "  if phase == 'begin' then heard = heard + 1 end return true end, 1, 2) ") +
        c.ball + " ball:setPosition(0, 20) for i = 1, 60 do world:step(1 / 60) end");
    EXPECT_EQ(eval("heard"), c.heard ? "1" : "0") << c.what;
    EXPECT_EQ(eval("ball:getPositionY() > 5"), "true") << c.what << ": every type collides by default";
  }
  endFrame();
}

// A body the world never took is freed at the end of its frame, which is said
// once for the line that made it, naming its shapes; a body the world took,
// or one a create function let go as it refused the shape, goes unsaid.
TEST_F(PhysicsBinding, ABodyNeverAddedIsSaidWhenFreed) {
  CapturedStdout out;
  ASSERT_EQ(runAsHost(L,
                      "for i = 1, 2 do\n"
                      "  local b = CCPhysicsBody:create(w, 1, 100) b:addCircleShape(5) b:addBoxShape(4, 4)\n"
                      "end\n"
                      "ground = CCPhysicsBody:createStaticBody(w)\n"
                      "added = CCPhysicsBody:create(w, 1, 100) added:addCircleShape(5) w:addBody(added)\n"
                      "refused = w:createCircleBody(0, 5, 0 / 0, 0)\n"
                      "kept = CCPhysicsBody:create(w, 1, 100) kept:retain()\n",
                      "=level.lua"),
            0);
  endFrame();
  EXPECT_EQ(errorOf("ground:getPosition()"), positioned("invalid 'self' in function 'getPosition'"));
  EXPECT_EQ(eval("added:getMass() .. ' ' .. tostring(refused)"), "1 nil");
  run("kept:release()");
  const std::string log = out.text();
  EXPECT_EQ(occurrences(log,
                        "CCPhysicsBody: a dynamic body with shapes circle, polygon of 4 vertexes made at "
                        "level.lua:2 was never added to its world and is freed; world:addBody(body) keeps a body"),
            1)
      << log;
  EXPECT_EQ(occurrences(log, "a static body with no shape made at level.lua:4 was never added"), 1) << log;
  EXPECT_EQ(occurrences(log, "a dynamic body with no shape made at level.lua:7 was never added"), 1) << log;
  EXPECT_EQ(occurrences(log, "was never added"), 3) << log;
}

// What the reference's rows say of the creators: nil, said once in the log, for
// each value they list; and a moment of math.huge taken at creation or later,
// as the physics page shows.
TEST_F(PhysicsBinding, CreatorsAnswerWhatTheirRowsSay) {
  const std::string page = readText(fromEnvironment("VARNOWE_PHYSICS_PAGE"));
  for (const char* shown : {"`CCPhysicsBody:create(world, 1, math.huge)`", "`body:setInertia(math.huge)`"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  for (const auto& [className, function] :
       {std::pair{"CCPhysicsWorld", "createCircleBody"}, std::pair{"CCPhysicsWorld", "createBoxBody"},
        std::pair{"CCPhysicsWorld", "createPolygonBody"}, std::pair{"CCPhysicsBody", "create"}})
    EXPECT_NE(referenceRow(reference, className, function).find("nil, said once in the log, for"), std::string::npos)
        << function;
  const char* const refused[] = {
      "w:createCircleBody(1, -1)",
      "w:createCircleBody(1, 0 / 0)",
      "w:createCircleBody(1, 5, math.huge)",
      "w:createCircleBody(0, 5, 0 / 0)",
      "w:createCircleBody(0 / 0, 5)",
      "w:createCircleBody(math.huge, 5)",
      "w:createCircleBody(1, 0)",
      "w:createBoxBody(1, 0, 5)",
      "w:createBoxBody(1, 5, math.huge)",
      "w:createBoxBody(math.huge, 5, 5)",
      "w:createBoxBody(1, 1e20, 1)",
      "w:createPolygonBody(1, {0, 0, 10, 10})",
      "w:createPolygonBody(1, {0, 0, 0, 10, 10, 0}, 0 / 0)",
      "w:createPolygonBody(math.huge, {0, 0, 0, 10, 10, 0})",
      "CCPhysicsBody:create(w, 0, 1)",
      "CCPhysicsBody:create(w, math.huge, 1)",
      "CCPhysicsBody:create(w, 1, 0)",
      "CCPhysicsBody:create(w, 1, 0 / 0)",
  };
  // Each in a world of its own: a world says a refusal once.
  for (const char* call : refused) {
    run("w:release() w = CCPhysicsWorld:create(0, -100) w:retain()");
    CapturedStdout out;
    EXPECT_EQ(eval(call), "nil") << call;
    EXPECT_NE(out.text(), "") << call << " says nothing";
  }
  run("local world = w stiff = CCPhysicsBody:create(world, 1, math.huge) world:addBody(stiff)\n"
      "local body = world:createBoxBody(1, 20, 40) body:setInertia(math.huge) body:setInertia(0 / 0) "
      "body:setInertia(-1) box = body");
  EXPECT_EQ(eval("stiff:getInertia() == math.huge and box:getInertia() == math.huge"), "true");
  endFrame();
}

TEST_F(PhysicsBinding, JointsAreTypedAndDieCleanly) {
  EXPECT_EQ(eval("PIN_JOINT"), "1");
  EXPECT_EQ(eval("SIMPLE_MOTOR"), "10");
  EXPECT_EQ(eval("UNKNOWN .. GROOVE_JOINT .. DAMPED_SPRING .. GEAR_JOINT"), "0459");
  run("a = w:createCircleBody(1, 5) o = w:createCircleBody(1, 5) o:setPosition(10, 0)");
  EXPECT_EQ(eval("a:slideJoint(o, 1, 2):getJointType() == SLIDE_JOINT"), "true");
  EXPECT_EQ(eval("tolua.type(a:slideJoint(o, 1, 2))"), "CCSlideJoint");
  EXPECT_EQ(eval("tolua.type(a:dampedSpringJoint(o, 10))"), "CCDampedSpringJoint");
  EXPECT_EQ(eval("tolua.type(a:pinJoint(o):getConstraint())"), "cpConstraint");

  run("v = CCPhysicsVector:create(5, 0) j1 = a:pivotJoint(o, v) "
      "j2 = a:pivotJoint(o, v, CCPhysicsVector:create(5, 0))");
  EXPECT_EQ(eval("table.concat({j1:getAnchrB():getValue()}, ',')"), "-5,0") << "one world point";
  EXPECT_EQ(eval("table.concat({j2:getAnchrB():getValue()}, ',')"), "5,0") << "two anchors";
  EXPECT_EQ(eval("j1:getBodyA() == a and j1:getBodyB() == o"), "true");
  // A point where the forms take a vector names the vector, though the
  // one-body form, which takes nothing there, reports.
  EXPECT_EQ(errorOf("a:pivotJoint(o, ccp(5, 0))"),
            positioned(argumentError("pivotJoint", 3, "CCPoint", "CCPhysicsVector")));
  EXPECT_EQ(errorOf("a:pivotJoint(o, v, 5)"), positioned(argumentError("pivotJoint", 4, "number", "CCPhysicsVector")));

  run("j = a:pinJoint(o) j:breakJoint()");
  endFrame();
  EXPECT_EQ(errorOf("j:getJointType()"), positioned("invalid 'self' in function 'getJointType'"));
}

// The units and the turn the reference gives: a flipper set turning at a
// quarter turn a second has turned a quarter turn clockwise after 60 steps of
// 1/60 s, and so has its node.
TEST_F(PhysicsBinding, AnAngleVelocityIsRadiansASecondClockwise) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  EXPECT_NE(referenceRow(reference, "CCPhysicsBody", "setAngleVelocity")
                .find("radians a second, clockwise as `getRotation` counts (a negative velocity turns "
                      "counter-clockwise), and the bound node turns with the body: `setAngleVelocity(math.pi / 2)` "
                      "turns it a quarter turn clockwise in a second"),
            std::string::npos);
  EXPECT_NE(guide().find("`setAngleVelocity(v)` turns a body `v` radians a second clockwise (a negative `v` "
                         "counter-clockwise): a flipper set going at `math.pi / 2` has made a quarter turn clockwise "
                         "a second later, and its bound node with it."),
            std::string::npos);
  for (const auto& [function, unit] :
       {std::pair{"getAngleVelocity", "radians a second, clockwise"}, std::pair{"getAngle", "radians, clockwise"},
        std::pair{"getRotation", "degrees, clockwise, as a node's rotation"}})
    EXPECT_NE(referenceRow(reference, "CCPhysicsBody", function).find(unit), std::string::npos) << function;

  struct Case {
    const char* velocity;
    double degrees;
    double tipY;  // the node's point (20, 0), from its position, after the turn
  };
  for (const auto& [velocity, degrees, tipY] : {Case{"math.pi / 2", 90, -20}, {"-math.pi / 2", -90, 20}}) {
    run("v = CCPhysicsWorld:create(0, 0) v:retain() flipper = v:createBoxBody(1, 40, 8) flipper:setPosition(100, 50) "
        "node = CCNode:create() flipper:bind(node) flipper:setAngleVelocity(" +
        std::string(velocity) + ") for i = 1, 60 do v:step(1 / 60) end");
    EXPECT_NEAR(number("flipper:getAngleVelocity()"), degrees / 90 * M_PI / 2, 1e-4) << velocity;
    EXPECT_NEAR(number("flipper:getAngle()"), degrees / 90 * M_PI / 2, 1e-3) << velocity;
    EXPECT_NEAR(number("flipper:getRotation()"), degrees, 0.05) << velocity;
    EXPECT_NEAR(number("node:getRotation()"), degrees, 0.05) << velocity;
    EXPECT_NEAR(number("node:convertToWorldSpace(ccp(20, 0)).x - node:getPositionX()"), 0, 0.05) << velocity;
    EXPECT_NEAR(number("node:convertToWorldSpace(ccp(20, 0)).y - node:getPositionY()"), tipY, 0.05) << velocity;
    run("v:release()");
  }
}

// Anchors are body points, from each body's position and turning with it; the
// pivot form's one point is a point of the world; the forms without anchors
// join the positions.
TEST_F(PhysicsBinding, JointAnchorsArePointsOfTheirBodies) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string bodyPoints =
      "`anchorA` is a point of this body and `anchorB` one of `other`, each from its body's position and turning "
      "with the body: body points, not points of the world";
  for (const char* function : {"pinJoint", "dampedSpringJoint", "slideJoint", "pivotJoint"}) {
    int said = 0;
    std::istringstream lines(reference.substr(reference.find("### CCPhysicsBody\n")));
    for (std::string row; std::getline(lines, row) && row.rfind("### CCPhysicsShape", 0) != 0;)
      if (row.rfind("| `" + std::string(function) + "` |", 0) == 0 && row.find("anchorA") != std::string::npos)
        said += row.find(bodyPoints) != std::string::npos;
    EXPECT_EQ(said, 1) << function;
  }
  EXPECT_NE(reference.find("`pivot` is a point of the world, where the two bodies are joined now; the joint keeps "
                           "it as a point of each body (`getAnchrA`, `getAnchrB`)"),
            std::string::npos);
  EXPECT_NE(guide().find("`a:pivotJoint(b, pivot)` joins two bodies at `pivot`, a point of the world, and they "
                         "turn about it"),
            std::string::npos);
  EXPECT_NE(guide().find("take body points instead, `anchorA` from `a`'s position and `anchorB` from `b`'s, each "
                         "turning with its body."),
            std::string::npos);
  EXPECT_NE(reference.find("A joint's anchors (`getAnchrA`, `setAnchrA`, `getAnchrB`, `setAnchrB`) are body points"),
            std::string::npos);

  run("v = CCPhysicsWorld:create(0, 0) v:retain() "
      "a = v:createBoxBody(1, 20, 20) a:setPosition(100, 100) b = v:createBoxBody(1, 20, 20) b:setPosition(200, 100) "
      "function vector(x, y) return CCPhysicsVector:create(x, y) end");
  struct Case {
    const char* joint;
    const char* read;
    double value;
  };
  for (const auto& [joint, read, value] :
       {Case{"a:pinJoint(b, vector(10, 0), vector(-10, 0))", "j:getDist()", 80},
        {"a:pinJoint(b)", "j:getDist()", 100},
        {"a:pivotJoint(b, vector(150, 100))", "(j:getAnchrA():getValue())", 50},
        {"a:pivotJoint(b, vector(150, 100))", "(j:getAnchrB():getValue())", -50},
        {"a:pivotJoint(b, vector(10, 0), vector(-10, 0))", "(j:getAnchrA():getValue())", 10}}) {
    run(std::string("j = ") + joint);
    EXPECT_NEAR(number(read), value, 1e-3) << joint;
    run("j:breakJoint()");
  }
  // A quarter turn clockwise takes a's point (10, 0) to (100, 90) in the world.
  run("a:setRotation(90) j = a:pinJoint(b, vector(10, 0), vector(-10, 0))");
  EXPECT_NEAR(number("j:getDist()"), std::sqrt(90.0 * 90 + 10 * 10), 1e-3);
  // One group: the two boxes do not collide on their way together.
  run("j:breakJoint() a:setRotation(0) a:setCollisionGroup(1) b:setCollisionGroup(1) j = a:pivotJoint(b) "
      "for i = 1, 120 do v:step(1 / 60) end");
  EXPECT_NEAR(number("b:getPositionX() - a:getPositionX()"), 0, 0.5) << "pulled onto one point";
  run("v:release()");
}

// A polygon's points go round either way, as a point array or a flat table,
// and make their hull.
TEST_F(PhysicsBinding, PolygonPointsInEitherOrderMakeTheirHull) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const std::string said =
      "`vertexes` may also be a flat table `{x1, y1, x2, y2, ...}`, and may go round clockwise or counter-clockwise: "
      "they are points of the body, from its position, and the shape is their convex hull (a point inside it is "
      "left out, said in the log)";
  EXPECT_NE(referenceRow(reference, "CCPhysicsWorld", "createPolygonBody").find(said), std::string::npos);
  EXPECT_NE(referenceRow(reference, "CCPhysicsBody", "addPolygonShape").find(said), std::string::npos);
  EXPECT_NE(guide().find("Polygon vertexes are a `CCPointArray` or a flat table `{x1, y1, x2, y2, ...}`, points of "
                         "the body from its position, going round either way: the shape is their convex hull."),
            std::string::npos);

  const Vertexes square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  run("counterClockwise = w:createPolygonBody(1, {0, 0, 10, 0, 10, 10, 0, 10})");
  CapturedStdout out;
  for (const char* points : {"{0, 0, 10, 0, 10, 10, 0, 10}", "{0, 0, 0, 10, 10, 10, 10, 0}",
                             "{0, 0, 10, 0, 5, 2, 10, 10, 0, 10}", "{10, 10, 0, 0, 10, 0, 0, 10}"}) {
    run(std::string("local t = ") + points +
        " local a = CCPointArray:create(0) for i = 1, #t, 2 do a:add(ccp(t[i], t[i + 1])) end "
        "b = w:createPolygonBody(1, t) c = w:createPolygonBody(1, a) "
        "d = w:createCircleBody(1, 1) d:removeAllShape() d:addPolygonShape(t)");
    EXPECT_EQ(polygonOf("b"), square) << points;
    EXPECT_EQ(polygonOf("c"), square) << points;
    EXPECT_EQ(polygonOf("d"), square) << points;
    EXPECT_NEAR(number("b:getInertia() - counterClockwise:getInertia()"), 0, 1e-3) << points;
  }
  EXPECT_NE(out.text().find("the polygon is not convex; its convex hull of 4 vertexes is used"), std::string::npos)
      << "the dent (5, 2) is said";
  // A ball rests on a floor whose points go clockwise.
  run("floor = w:createPolygonBody(0, {-50, 0, -50, 10, 50, 10, 50, 0}) "
      "ball = w:createCircleBody(1, 5) ball:setPosition(0, 40) for i = 1, 120 do w:step(1 / 60) end");
  EXPECT_NEAR(number("ball:getPositionY()"), 15, 0.5);
}

TEST_F(PhysicsBinding, VectorsChangeInPlaceOrAnswerNewOnes) {
  run("v = CCPhysicsVector:create(ccp(1, 2)) w2 = CCPhysicsVector:create(1, 2)");
  EXPECT_EQ(eval("v:equal(w2)"), "true");
  EXPECT_EQ(eval("select('#', v:add(w2))"), "0");
  EXPECT_EQ(eval("table.concat({v:getValue()}, ',')"), "2,4");
  EXPECT_EQ(eval("table.concat({v:perp():getValue()}, ',')"), "-4,2");
  EXPECT_EQ(eval("table.concat({v:getValue()}, ',')"), "2,4");
  EXPECT_EQ(eval("v:dot(1, 1)"), "6");
  run("v:sub(2, 4)");
  EXPECT_EQ(eval("v:equal(0, 0)"), "true");
}

TEST_F(PhysicsBinding, DebugNodeIsANodeOnly) {
  run("d = w:createDebugNode()");
  EXPECT_EQ(eval("tolua.type(d)"), "CCPhysicsDebugNode");
  run("d:setPosition(1, 2) d:addChild(CCNode:create())");
  EXPECT_EQ(eval("d:getChildrenCount()"), "1");
  EXPECT_EQ(eval("d.drawDot == nil and d.clear == nil"), "true");
}

}  // namespace
}  // namespace cocos2d::testing
