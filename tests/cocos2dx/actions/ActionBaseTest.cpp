/*
 * Drives single actions by hand and through a scheduler, and checks the progress values they pass
 * on and the node positions that result. Probe actions write their calls into a shared journal, so
 * a test clears it after starting an action when only the steps matter. The follow tests run whole
 * frames against a design size of 480 by 320, which their fixture sets on the shared director and
 * later puts back. The last test uses the director's own scheduler and action manager instead of a
 * fixture's, so it manages its own autorelease pool and cleans up after itself.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;
using action_test::Journal;
using action_test::ProbeAction;
using action_test::ProbeInstant;
using cocos2d::testing::occurrences;

namespace {

using ActionBase = ActionFixture;

// The first step after a start only sets the clock to 0, whatever time it is given. With duration
// 1 and three steps of 0.5, the clock therefore reads 0, 0.5 and 1. Progress outside 0 to 1 is
// clamped, and a NaN step must end the action, since one that stayed NaN would never compare as
// done.
TEST_F(ActionBase, IntervalStepTurnsElapsedTimeIntoClampedProgress) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float duration;
    std::vector<float> steps;
    Journal expected;
  };
  const Case cases[] = {
      {"the first step ignores its time", 1, {0.5f, 0.5f, 0.5f}, {"p 0", "p 0.5", "p 1"}},
      {"zero duration finishes on the second step", 0, {0.1f, 0.1f}, {"p 0", "p 1"}},
      {"negative elapsed time gives 0", 1, {0.5f, -2.0f}, {"p 0", "p 0"}},
      {"time past the end gives 1", 1, {0, 7}, {"p 0", "p 1"}},
      {"a step that is not a number finishes", 1, {0, nan}, {"p 0", "p 1"}},
  };
  for (const Case& c : cases) {
    ProbeAction* action = ProbeAction::make(&journal, "p", c.duration);
    action->startWithTarget(node());
    // Starting notes an entry of its own, which would otherwise come before the step entries
    // compared below.
    journal.clear();
    for (float dt : c.steps) action->step(dt);
    EXPECT_EQ(journal, c.expected) << c.name;
  }
  // A duration of 0 is stored as FLT_EPSILON, which keeps elapsed time divided by duration
  // defined; a negative duration is kept as given.
  EXPECT_FLOAT_EQ(ProbeAction::make(&journal, "p", 0)->getDuration(), FLT_EPSILON);
  EXPECT_FLOAT_EQ(ProbeAction::make(&journal, "p", -1)->getDuration(), -1);
}

TEST_F(ActionBase, StartingAgainBeginsAFreshRun) {
  ProbeAction* action = ProbeAction::make(&journal, "p", 1);
  CCNode* first = node();
  CCNode* second = node();
  action->startWithTarget(first);
  action->step(0);
  action->step(1);
  EXPECT_TRUE(action->isDone());
  action->stop();
  // Stopping clears the target but keeps the start target, through which a manager can still find
  // the record that holds a stopped action.
  EXPECT_EQ(action->getTarget(), nullptr);
  EXPECT_EQ(action->getStartTarget(), first);
  action->startWithTarget(second);
  EXPECT_FALSE(action->isDone());
  EXPECT_EQ(action->getTarget(), second);
  journal.clear();
  // A step of 5 would finish this one-second action at once if any state of the first run
  // survived; progress 0 shows it counts as a first step again.
  action->step(5);
  EXPECT_EQ(journal, (Journal{"p 0"}));
}

TEST_F(ActionBase, InstantStepUpdatesWithOneAndIsDone) {
  ProbeInstant* action = ProbeInstant::make(&journal, "i");
  action->startWithTarget(node());
  journal.clear();
  // The step's time has no influence: an instant passes 1 to its update on the first step and is
  // then done.
  action->step(0.25f);
  EXPECT_EQ(journal, (Journal{"i 1"}));
  EXPECT_TRUE(action->isDone());
  EXPECT_FLOAT_EQ(action->getDuration(), 0);
  EXPECT_NE(dynamic_cast<ProbeInstant*>(action->reverse()), nullptr);
}

TEST_F(ActionBase, CopyKeepsTheTagButNotTheTargets) {
  ProbeAction* action = ProbeAction::make(&journal, "p", 2);
  action->setTag(9);
  action->startWithTarget(node());
  // The caller owns what copy() returns, so autorelease hands that reference to the pool.
  auto* copy = static_cast<ProbeAction*>(action->copy()->autorelease());
  EXPECT_EQ(copy->getTag(), 9);
  EXPECT_FLOAT_EQ(copy->getDuration(), 2);
  EXPECT_EQ(copy->getTarget(), nullptr);
  EXPECT_EQ(copy->getStartTarget(), nullptr);
}

// CCFollow reads the window size from the director; these tests set it.
class FollowAction : public ActionFixture {
 protected:
  // The director is shared by all tests in the process, so its old size is saved before being
  // replaced.
  void SetUp() override {
    ActionFixture::SetUp();
    previousWinSize = CCDirector::sharedDirector()->getWinSize();
    CCDirector::sharedDirector()->designResolutionChanged(CCSize(480, 320));
  }
  void TearDown() override {
    CCDirector::sharedDirector()->designResolutionChanged(previousWinSize);
    ActionFixture::TearDown();
  }
  CCSize previousWinSize;
};

// The unbounded position is half the window minus the followed point: (240 - 100, 160 - 50) gives
// (140, 110). A boundary limits x to between 480 minus its width and 0, so for width 2000 and a
// node at 1990, -1750 is held at -1520. With width 400 those limits cross, at 80 and 0, and x
// takes their middle, 40.
TEST_F(FollowAction, KeepsTheFollowedNodeInTheMiddleWithinItsBoundary) {
  struct Case {
    const char* name;
    CCRect boundary;
    CCPoint followed;
    CCPoint expected;
  };
  // No case computes this position, so finding it afterwards means the follow wrote nothing, not
  // that it wrote zeros.
  const CCPoint untouched(-7, -7);
  const Case cases[] = {
      {"no boundary centres", CCRect(), CCPoint(100, 50), CCPoint(140, 110)},
      {"inside a large world", CCRect(0, 0, 2000, 1000), CCPoint(1000, 500), CCPoint(-760, -340)},
      {"held at the world's left and bottom edges", CCRect(0, 0, 2000, 1000), CCPoint(10, 10), CCPoint(0, 0)},
      {"held at the world's right and top edges", CCRect(0, 0, 2000, 1000), CCPoint(1990, 990), CCPoint(-1520, -680)},
      {"a world narrower than the window pins x to the middle", CCRect(0, 0, 400, 1000), CCPoint(300, 500),
       CCPoint(40, -340)},
      {"a world no larger than the window never moves the target", CCRect(0, 0, 300, 200), CCPoint(300, 500),
       untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCNode* followed = runningNode();
    CCNode* layer = runningNode();
    layer->setPosition(untouched);
    followed->setPosition(c.followed);
    CCFollow* follow = CCFollow::create(followed, c.boundary);
    // An all-zero rectangle counts as having no boundary.
    EXPECT_EQ(follow->isBoundarySet(), !c.boundary.equals(CCRect()));
    layer->runAction(follow);
    frames(1, 0.1f);
    EXPECT_NEAR(layer->getPosition().x, c.expected.x, 1e-3);
    EXPECT_NEAR(layer->getPosition().y, c.expected.y, 1e-3);
    manager->removeAllActions();
  }
}

TEST_F(FollowAction, EndsWhenTheFollowedNodeLeavesTheSceneAndCopiesFollowTheSameNode) {
  CCNode* followed = runningNode();
  CCNode* layer = runningNode();
  CCFollow* follow = CCFollow::create(followed, CCRect());
  auto* copy = static_cast<CCFollow*>(follow->copy()->autorelease());
  EXPECT_EQ(copy->getFollowedNode(), followed);
  layer->runAction(follow);
  CCNode* other = runningNode();
  other->runAction(copy);
  followed->setPosition(CCPoint(40, 60));
  frames(1, 0.1f);
  // The copy centres the same node on its own target: 240 - 40 and 160 - 60.
  EXPECT_TRUE(other->getPosition().equals(CCPoint(200, 100)));
  EXPECT_EQ(layer->numberOfRunningActions() + other->numberOfRunningActions(), 2u);

  // Leaving the scene ends both follows, but their records drop them only in the next frame.
  followed->onExit();
  frames(1, 0.1f);
  EXPECT_EQ(layer->numberOfRunningActions(), 0u);
  EXPECT_EQ(other->numberOfRunningActions(), 0u);
}

TEST_F(FollowAction, StepBeforeRunningMovesNothing) {
  CCNode* followed = runningNode();
  followed->setPosition(CCPoint(40, 60));
  // Following with and without a boundary computes the position differently, so both are stepped
  // without a target.
  for (CCRect boundary : {CCRect(), CCRect(0, 0, 2000, 1000)}) {
    CCFollow* follow = CCFollow::create(followed, boundary);
    follow->step(0.1f);
    EXPECT_EQ(follow->getTarget(), nullptr);
    EXPECT_FALSE(follow->isDone());
  }
}

// A follow of a node outside the running scene ends at its first step, which
// is said once for that node, naming it; a node that enters before the first
// step is followed, and one that leaves later ends its follow as asked, unsaid.
TEST_F(FollowAction, AFollowEndedAtOnceIsSaidOnce) {
  CCNode* layer = runningNode();
  CCNode* hero = node();
  hero->setTag(41);
  // These two nodes produce identical text, so two lines in the log show that repeats are
  // suppressed per node and not per message.
  CCNode* untagged[] = {node(), node()};
  CapturedStdout out;
  // The second round repeats the same three nodes and must add no lines.
  for (int run = 0; run < 2; ++run) {
    for (CCNode* followed : {hero, untagged[0], untagged[1]}) {
      layer->runAction(CCFollow::create(followed));
      frames(1, 0.1f);
      EXPECT_EQ(layer->numberOfRunningActions(), 0u) << run;
    }
  }
  CCNode* late = node();
  late->setTag(42);
  layer->runAction(CCFollow::create(late));
  // The node enters after runAction but before any frame; what counts is whether it is running at
  // the first step.
  late->onEnter();
  frames(2, 0.1f);
  EXPECT_EQ(layer->numberOfRunningActions(), 1u) << "a node that entered before the first step is followed";
  late->onExit();
  frames(1, 0.1f);
  EXPECT_EQ(layer->numberOfRunningActions(), 0u);
  const std::string log = out.text();
  EXPECT_EQ(occurrences(log,
                        "CCFollow: the node it follows, CCNode (tag 41), is not in the running scene, so the follow "
                        "ends at its first step"),
            1)
      << log;
  EXPECT_EQ(occurrences(log, "CCFollow: the node it follows, CCNode, is not"), 2)
      << "each untagged node is a node of its own\n"
      << log;
  // Six follows ended at once, yet only three lines appear, one per node; the late node adds none,
  // although its follow ends too.
  EXPECT_EQ(occurrences(log, "CCFollow:"), 3) << log;
}

TEST(ActionManagerInTheDirector, RunsFirstInTheSchedulersUpdate) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCDirector* director = CCDirector::sharedDirector();
  ASSERT_NE(director->getActionManager(), nullptr);
  CCNode* target = CCNode::create();
  EXPECT_EQ(target->getActionManager(), director->getActionManager());
  // A node that is not running would get its action paused, and the updates below would not step
  // it.
  target->onEnter();
  Journal journal;
  target->runAction(ProbeAction::make(&journal, "p", 1));
  director->getScheduler()->update(0.5f);
  director->getScheduler()->update(0.5f);
  EXPECT_EQ(journal, (Journal{"p start", "p 0", "p 0.5"}));
  target->onExit();
  // The director's manager outlives this test, while the probe points at the local journal, so the
  // action must be removed before the journal goes out of scope.
  target->cleanup();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

}  // namespace
