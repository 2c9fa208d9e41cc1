/*
 * Drops type-1 balls onto type-2 floors and checks how collision listeners steer the contact,
 * first with Lua functions, then with a recording script engine whose reply callback inspects each
 * event from C++. The listener gets a phase and an event, and its answer decides whether the
 * bodies collide. The space is locked while it runs, so what it adds to the world reaches chipmunk
 * only after the step. The recording engine must be installed before the world exists and outlive
 * it, because the tests count the handlers a dying world releases. Recorded tests start the ball
 * at y = 9, already overlapping the floor, so one step calls the listener.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "extensions/physics/CCJoint.h"
#include "extensions/physics/CCPhysicsCollisionEvent.h"
#include "extensions/physics/ChipmunkAdapter.h"
#include "scripting/lua/LuaTestSupport.h"
#include "support/CapturedStdout.h"
#include "support/RecordingScriptEngine.h"

namespace cocos2d::testing {
namespace {

// Listeners written in Lua, called through the real host.
class LuaCollisionTest : public LuaHostTest, public PhysicsWorldScope {
 protected:
  // The Lua host comes up before the world and goes down after it, because the world's listeners
  // are functions held by that Lua state.
  void SetUp() override {
    LuaHostTest::SetUp();
    setUp();
  }
  void TearDown() override {
    tearDown();
    LuaHostTest::TearDown();
  }

  // A type-1 ball dropped from y = 20 onto a type-2 floor, one second later.
  float restingHeight(const std::string& listener) {
    // The listener is registered before any body exists, so it hears the first touch. A ball the
    // floor holds rests near y = 10, its radius of 5 above the floor's surface at y = 5; a ball
    // let through is far below that after a second.
    world->addCollisionScriptListener(handler(listener), 1, 2);
    floor(2);
    CCPhysicsBody* body = ball(0, 20, 1);
    steps(60);
    return body->getPositionY();
  }
};

TEST_F(LuaCollisionTest, ListenerAnswersDecideTheContact) {
  struct Case {
    const char* listener;
    bool collide;
  };
  // Numbers count as if cut to their whole part: 0.5 acts like 0 and refuses the contact, 2.5 acts
  // like 2 and accepts it. No answer and a Lua error refuse too. The two listeners that accept
  // "begin" show that the answers of later phases matter as well.
  for (const Case& c : {
           Case{"function(phase, event) return true end", true},
           Case{"function(phase, event) return 1 end", true},
           Case{"function(phase, event) end", false},
           Case{"function(phase, event) if phase == 'begin' then return true end return 0.5 end", false},
           Case{"function(phase, event) if phase == 'begin' then return true end return 2.5 end", true},
           Case{"function(phase, event) error('listener failed') end", false},
       }) {
    // A fresh world for each case, so that no ball, floor or listener of the case before can touch
    // this one. The first pass discards the world that SetUp built.
    tearDown();
    setUp();
    EXPECT_EQ(restingHeight(c.listener) > 5, c.collide) << c.listener;
  }
}

TEST_F(LuaCollisionTest, PhasesArriveInOrderWithTheEvent) {
  run("phases = {}");
  // The Lua code appends a phase only when it differs from the last one, and keeps the event in a
  // global so that its type can be read after the run.
  world->addCollisionScriptListener(handler("function(phase, event) "
                                            "  lastEvent = event "
                                            "  if phases[#phases] ~= phase then phases[#phases + 1] = phase end "
                                            "  return true end"),
                                    1, 2);
  floor(2);
  // At y = 7 the ball's lowest point is at 2, already 3 below the floor's surface, so the first
  // step begins the contact.
  CCPhysicsBody* body = ball(0, 7, 1);
  steps(5);
  body->removeSelf(true);
  steps(1);
  const std::string seen = eval("table.concat(phases, ',')");
  // Searching backwards from position 0 makes this a prefix test. Later steps may add more
  // preSolve and postSolve entries, so only the start of the text is fixed.
  EXPECT_EQ(seen.rfind("begin,preSolve,postSolve,", 0), 0u) << seen;
  // The search skips the leading "begin", so a hit would mean that the contact had ended and
  // started again.
  EXPECT_EQ(seen.find("begin", 1), std::string::npos) << seen;
  // The comma and "separate" make 9 characters. Removing the body is what ends the contact here,
  // since the ball never leaves the floor by itself.
  EXPECT_EQ(seen.substr(seen.size() - 9), ",separate") << seen;
  EXPECT_EQ(eval("tolua.type(lastEvent)"), "CCPhysicsCollisionEvent");
}

TEST_F(LuaCollisionTest, ReplacedAndRemovedListenersReleaseTheirFunctions) {
  const int first = handler("function() return true end");
  const int second = handler("function() return true end");
  world->addCollisionScriptListener(first, 1, 2);
  world->addCollisionScriptListener(second, 1, 2);
  // A second listener for the same pair replaces the first, whose function can then no longer be
  // found by its handler.
  EXPECT_FALSE(stack->pushHandlerFunction(first));
  EXPECT_TRUE(stack->pushHandlerFunction(second));
  // A successful push leaves the function on the Lua stack, so the stack is emptied before going
  // on.
  lua_settop(L, 0);
  world->removeCollisionScriptListener(2, 1);  // either order names the pair
  EXPECT_FALSE(stack->pushHandlerFunction(second));
}

// Listeners recorded by a script engine of the test, which looks at each
// event from C++ while its listener runs.
class RecordedCollisionTest : public PhysicsFixture {
 protected:
  // The order matters: the engine is in place when the world is built, and TearDown deletes it
  // only after the world is gone, so that handlers released at the end still reach it.
  void SetUp() override {
    scope = new ScopedRecordingScriptEngine();
    PhysicsFixture::SetUp();
  }
  void TearDown() override {
    PhysicsFixture::TearDown();
    delete scope;
  }
  // The cast holds only while scope is alive, since the installed engine is then the recording
  // one.
  RecordingScriptEngine* engine() {
    return static_cast<RecordingScriptEngine*>(CCScriptEngineHolder::installedEngine());
  }
  // Use this only on "dispatchEvent" calls: the argument is an untyped pointer, and the cast
  // checks nothing.
  static CCPhysicsCollisionEvent* eventOf(const RecordedScriptCall& call) {
    return static_cast<CCPhysicsCollisionEvent*>(const_cast<void*>(call.argument));
  }

  ScopedRecordingScriptEngine* scope = nullptr;
};

TEST_F(RecordedCollisionTest, BodyOneIsTheTypeABodyWhicheverOrderChipmunkKeeps) {
  // chipmunk freezes the order of the pair's first handler: (2, 1).
  world->addCollisionScriptListener(11, 2, 1);
  // The listener goes but the frozen order stays, so the next one, registered as (1, 2), has to
  // see the bodies swapped back: the ball of type 1 first, the floor of type 2 second.
  world->removeCollisionScriptListener(2, 1);
  world->addCollisionScriptListener(12, 1, 2);
  CCPhysicsBody* ground = floor(2);
  CCPhysicsBody* body = ball(0, 9, 1);
  std::vector<std::pair<CCPhysicsBody*, CCPhysicsBody*>> seen;
  std::vector<CCPoint> normals;
  engine()->reply = [&](const RecordedScriptCall& call) {
    if (call.operation != "dispatchEvent") return 0;
    CCPhysicsCollisionEvent* event = eventOf(call);
    seen.emplace_back(event->getBody1(), event->getBody2());
    // An event may come without contacts, and index 0 exists only when the count is above zero.
    if (event->getCount() > 0) normals.push_back(event->getNormal(0));
    return 1;
  };
  steps(3);
  ASSERT_FALSE(seen.empty());
  for (const auto& pair : seen) {
    EXPECT_EQ(pair.first, body);
    EXPECT_EQ(pair.second, ground);
  }
  ASSERT_FALSE(normals.empty());
  EXPECT_NEAR(normals[0].y, -1, 1e-6);  // from the ball down into the floor
  EXPECT_EQ(engine()->callsOf("dispatchEvent")[0].className, "CCPhysicsCollisionEvent");
}

TEST_F(RecordedCollisionTest, ContactQueriesAndTheirRefusals) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  ball(0, 9, 1);
  // Holds the event beyond its listener, to show that the object survives but refuses to answer.
  CCPhysicsCollisionEvent* kept = nullptr;
  int checked = 0;
  std::string log;
  engine()->reply = [&](const RecordedScriptCall& call) {
    if (call.operation != "dispatchEvent" || call.text != "preSolve") return 1;
    CCPhysicsCollisionEvent* event = eventOf(call);
    const int count = event->getCount();
    EXPECT_GE(count, 1);
    EXPECT_NEAR(event->getPoint(0).y, 5, 0.5);  // midway between the surfaces
    EXPECT_LE(event->getDepth(0), 0.5f);
    int marker = 0;
    event->setUserData(&marker);
    EXPECT_EQ(event->getUserData(), &marker);
    event->setElasticity(0.25f);
    EXPECT_FLOAT_EQ(event->getElasticity(), 0.25f);
    {
      // Valid indexes run from 0 to count - 1. The index just past the end, a negative one and one
      // far outside each give zeros and a log line. The block ends the capture before the listener
      // returns.
      CapturedStdout out;
      EXPECT_FLOAT_EQ(event->getNormal(count).x, 0);
      EXPECT_FLOAT_EQ(event->getPoint(-1).y, 0);
      EXPECT_FLOAT_EQ(event->getDepth(count + 5), 0);
      log = out.text();
    }
    kept = event;
    // Without this reference the event might be gone by the time it is queried after the step.
    kept->retain();
    ++checked;
    return 1;
  };
  world->step(kFrame);
  engine()->reply = nullptr;
  ASSERT_EQ(checked, 1);
  EXPECT_NE(log.find("contact index"), std::string::npos);
  CapturedStdout out;
  // Once the listener has returned, the contact data behind the event is no longer valid, so
  // queries give null or 0 and say so in the log.
  EXPECT_EQ(kept->getBody1(), nullptr);
  EXPECT_EQ(kept->getCount(), 0);
  EXPECT_NE(out.text().find("used after its listener returned"), std::string::npos);
  kept->release();
}

TEST_F(RecordedCollisionTest, BodyAddedInAListenerIsListedLastAfterTheStep) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  ball(0, 9, 1);
  CCPhysicsBody* added = nullptr;
  size_t countInside = 0;
  engine()->reply = [&](const RecordedScriptCall& call) {
    // The guard on added lets only the first event create a body, however many phases follow in
    // the step.
    if (call.operation == "dispatchEvent" && added == nullptr) {
      added = world->createCircleBody(1, 2, 0, 0);
      added->setTag(99);
      countInside = world->getAllBodies()->count();
      EXPECT_EQ(world->getBodyByTag(99), nullptr);
    }
    return 1;
  };
  world->step(kFrame);
  ASSERT_NE(added, nullptr);
  // Only the floor and the ball are listed while the listener runs; the new body makes the count 3
  // once the step is over.
  EXPECT_EQ(countInside, 2u);
  EXPECT_EQ(world->getAllBodies()->count(), 3u);
  EXPECT_EQ(world->getAllBodies()->lastObject(), added);
  EXPECT_EQ(world->getBodyByTag(99), added);
  EXPECT_TRUE(chipmunk::contains(world->getSpace(), added->getBody()));
}

TEST_F(RecordedCollisionTest, BodyRemovedInAListenerIsStillNamedBySeparate) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  CCPhysicsBody* body = ball(0, 9, 1);
  CCPhysicsBody* partner = ball(30, 50);
  body->pinJoint(partner);  // removeSelf breaks it inside the listener
  std::vector<std::string> phases;
  CCPhysicsBody* namedInSeparate = nullptr;
  engine()->reply = [&](const RecordedScriptCall& call) {
    if (call.operation != "dispatchEvent") return 0;
    phases.push_back(call.text);
    CCPhysicsCollisionEvent* event = eventOf(call);
    if (call.text == "begin") {
      EXPECT_TRUE(world->isLocked());
      // The world's list drops the body at once, yet the later "separate" must still be able to
      // name it, so the body has to stay valid until the step ends.
      event->getBody1()->removeSelf(true);
      EXPECT_FALSE(world->getAllBodies()->containsObject(body));
    }
    if (call.text == "separate") namedInSeparate = event->getBody1();
    return 1;
  };
  world->step(kFrame);
  ASSERT_FALSE(phases.empty());
  EXPECT_EQ(phases.back(), "separate");
  // Only addresses are compared here, so the check does not depend on the body still being alive.
  EXPECT_EQ(namedInSeparate, body);
  EXPECT_EQ(partner->getJoints()->count(), 0u);
  steps(3);
}

TEST_F(RecordedCollisionTest, ChangesInsideAListenerWaitForTheEndOfTheStep) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  CCPhysicsBody* body = ball(0, 9, 1);
  CCPhysicsBody* other = ball(30, 50);
  CCJoint* made = nullptr;
  CCPhysicsShape* transient = nullptr;
  engine()->reply = [&](const RecordedScriptCall& call) {
    // made doubles as a flag: the changes below happen on the first event only, and later events
    // just accept the contact.
    if (call.operation != "dispatchEvent" || made != nullptr) return 1;
    made = body->slideJoint(other, 0, 100);
    EXPECT_FALSE(chipmunk::contains(world->getSpace(), made->getConstraint()));
    transient = other->addCircleShape(1, 0, 0);
    // Keeps the shape readable after the step, although its body has already given it up.
    transient->retain();
    other->removeShape(transient);  // added and removed in one step: nothing to do
    world->addCollisionScriptListener(6, 3, 4);
    world->removeCollisionScriptListener(1, 2);  // its own listener
    return 1;
  };
  world->step(kFrame);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(chipmunk::contains(world->getSpace(), made->getConstraint()));
  EXPECT_FALSE(chipmunk::contains(world->getSpace(), transient->getShape()));
  transient->release();
  // Handler 5 is released exactly once, after its own call has finished; handler 6, added for
  // another pair, stays.
  EXPECT_EQ(engine()->releasedHandlers(), std::vector<int>{5});
  const size_t calls = engine()->countOf("dispatchEvent");
  steps(3);
  EXPECT_EQ(engine()->countOf("dispatchEvent"), calls);  // the pair passes through quietly now
}

TEST_F(RecordedCollisionTest, ListenerReplacingItselfFinishesItsCallFirst) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  ball(0, 9, 1);
  std::vector<int> callers;
  engine()->reply = [&](const RecordedScriptCall& call) {
    if (call.operation != "dispatchEvent") return 0;
    callers.push_back(call.handler);
    // The pair is named as (2, 1), which still means the pair of handler 5, so this replaces the
    // running listener instead of adding a second one.
    if (call.handler == 5 && call.text == "begin") world->addCollisionScriptListener(7, 2, 1);
    return 1;
  };
  world->step(kFrame);
  EXPECT_EQ(engine()->releasedHandlers(), std::vector<int>{5});
  callers.clear();
  world->step(kFrame);
  // In the next step the first call must already go to the new handler.
  ASSERT_FALSE(callers.empty());
  EXPECT_EQ(callers.front(), 7);
}

TEST_F(RecordedCollisionTest, BodyRemovedAndAddedBackInOneStepStays) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  CCPhysicsBody* body = ball(0, 9, 1);
  bool done = false;
  engine()->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "dispatchEvent" && !done) {
      done = true;
      // The removal and the addition both fall within one locked step, and the later one has to
      // win: the body stays both in the list and in chipmunk's space.
      world->removeBody(body, false);
      world->addBody(body);
    }
    return 1;
  };
  world->step(kFrame);
  EXPECT_TRUE(world->getAllBodies()->containsObject(body));
  EXPECT_TRUE(chipmunk::contains(world->getSpace(), body->getBody()));
  steps(60);
  EXPECT_NEAR(body->getPositionY(), 10, 0.5);  // still standing on the floor
}

TEST_F(RecordedCollisionTest, ChangesQueuedOutsideAStepDieWithTheWorld) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  CCPhysicsBody* body = ball(0, 9, 1);
  steps(2);
  CCPhysicsBody* late = nullptr;
  engine()->reply = [&](const RecordedScriptCall& call) {
    // The separate call of a removal outside any step runs with the space locked.
    if (call.operation == "dispatchEvent" && call.text == "separate" && late == nullptr) {
      late = world->createCircleBody(1, 2, 0, 0);
      world->addCollisionScriptListener(8, 3, 4);
    }
    return 1;
  };
  // The ball is touching the floor after two steps, so removing it calls "separate" at once. The
  // body and listener made there are queued, and no later step comes to carry them out.
  body->removeSelf(true);
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(world->getAllBodies()->containsObject(late));
  world->release();
  world = nullptr;
  // The world lives until the pool is drained. Handler 8 was still waiting in the queue, yet it
  // must be released along with 5; sorting makes the check independent of their order.
  drainPool();
  std::vector<int> released = engine()->releasedHandlers();
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<int>{5, 8}));
}

TEST_F(RecordedCollisionTest, ListenerDroppingTheWorldOutsideAStepLeavesItAliveTillTheFrameEnds) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  CCPhysicsBody* body = ball(0, 9, 1);
  steps(2);
  body->retain();
  engine()->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "dispatchEvent" && call.text == "separate" && world != nullptr) {
      world->release();  // the last reference but the frame's
      world = nullptr;
    }
    return 1;
  };
  // Clears references left in the pool by the set-up, so that the release inside the listener
  // drops the last one apart from what the removal itself holds.
  drainPool();
  body->removeSelf(true);  // chipmunk calls "separate" from inside the world's space
  EXPECT_EQ(world, nullptr);
  // Now the world really dies, and the body, kept by the test's own reference, must no longer
  // point at it.
  drainPool();
  EXPECT_EQ(body->getWorld(), nullptr);
  body->release();
}

TEST_F(RecordedCollisionTest, StepFromInsideAListenerIsRefused) {
  world->addCollisionScriptListener(5, 1, 2);
  floor(2);
  ball(0, 9, 1);
  std::string log;
  engine()->reply = [&](const RecordedScriptCall& call) {
    // The nested step is tried until something has been logged, so one refusal is enough to stop
    // further attempts.
    if (call.operation == "dispatchEvent" && log.empty()) {
      CapturedStdout out;
      world->step(kFrame);
      log = out.text();
    }
    return 1;
  };
  world->step(kFrame);
  EXPECT_NE(log.find("refused inside a collision listener"), std::string::npos);
}

TEST_F(RecordedCollisionTest, RemovingThePairInReverseOrderDropsTheListener) {
  world->addCollisionScriptListener(5, 1, 2);
  world->removeCollisionScriptListener(2, 1);
  // No step is running, so the handler is released immediately rather than at the end of a step.
  EXPECT_EQ(engine()->releasedHandlers(), std::vector<int>{5});
  floor(2);
  ball(0, 9, 1);
  steps(3);
  EXPECT_EQ(engine()->countOf("dispatchEvent"), 0u);
}

TEST_F(RecordedCollisionTest, DestroyedWorldReleasesEveryHandler) {
  world->addCollisionScriptListener(5, 1, 2);
  world->addCollisionScriptListener(6, 3, 4);
  floor(2);
  ball(0, 9, 1);
  steps(2);
  world->release();
  world = nullptr;
  // Giving up the test's reference is not enough to destroy the world; the handlers go when the
  // pool is drained.
  EXPECT_TRUE(engine()->releasedHandlers().empty());
  drainPool();
  std::vector<int> released = engine()->releasedHandlers();
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<int>{5, 6}));
}

}  // namespace
}  // namespace cocos2d::testing
