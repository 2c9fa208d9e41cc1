/*
 * Checks composite actions through what their members record rather than through their internals.
 * Probe members append to a shared journal when they start, are updated and stop; runTimeline
 * drives an action frame by frame and turns that journal into one list to compare with a table.
 * The timeline, reverse and copy tests share this path, each with a table of its own. The other
 * tests use creators, durations and single updates directly, for what a frame table cannot show,
 * such as null input or NaN progress.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/base/CCArray.h"
#include "tests/cocos2dx/actions/ActionTestSupport.h"

using namespace cocos2d;
using action_test::ActionFixture;
using action_test::Journal;
using action_test::ProbeAction;
using action_test::ProbeInstant;

namespace {

using CompositeAction = ActionFixture;

// A composite built from probes, run on a running node with a fixed step;
// the journal of each frame (the start in runAction counts to the first),
// frames separated by "|".
struct TimelineCase {
  const char* name;
  std::function<CCAction*(Journal*)> build;
  float dt;
  // The first frame moves an interval by 0 s, so n frames cover (n - 1) × dt: 5 frames of 1 s just
  // bring a 4 s sequence to its end.
  int frames;
  std::vector<std::string> expected;
};

// The result holds exactly c.frames bars, and an entry in the wrong frame fails the comparison
// even when the order of entries is right.
std::vector<std::string> runTimeline(CompositeAction& test, CCNode* target, const TimelineCase& c) {
  test.journal.clear();
  target->runAction(c.build(&test.journal));
  std::vector<std::string> seen;
  for (int i = 0; i < c.frames; ++i) {
    test.frames(1, c.dt);
    seen.insert(seen.end(), test.journal.begin(), test.journal.end());
    // Pushed for silent frames too: two bars in a row mean that nothing was recorded in between,
    // as while a delay runs.
    seen.push_back("|");
    test.journal.clear();
  }
  return seen;
}

ProbeAction* probe(Journal* j, const char* name, float duration) { return ProbeAction::make(j, name, duration); }

ProbeInstant* instant(Journal* j, const char* name) { return ProbeInstant::make(j, name); }

// The order of entries matters as much as the values. A member that a long step jumps over must
// still start, reach 1 and stop before the next one starts. Repeat-forever differs from repeat in
// that it restarts its member without a stop.
TEST_F(CompositeAction, TimelinesMatchTheirMembersFrameByFrame) {
  // Progress is the share of a member's own time. With 1 s and 3 s the sequence splits at 1/4:
  // after 2 s it is at 0.5, so b gets (0.5 - 0.25) / 0.75 = 0.3333. Spawn pads the 2 s member to 3
  // s, so after 0.75 s a stands at 0.375 and b at 0.25. Repeat carries the overrun: at 1.125 s the
  // first run gets 1 and stops, and the second starts and gets 0.125. Its last run is stopped
  // twice, at the run's end and when the repeat stops.
  const TimelineCase cases[] = {
      {"instant then interval runs the instant in the first frame",
       [](Journal* j) { return CCSequence::createWithTwoActions(instant(j, "i"), probe(j, "p", 1)); },
       0.5f,
       2,
       {"i start", "i 1", "i stop", "p start", "p 0", "|", "p 0.5", "|"}},
      {"interval then instant runs the instant when the interval ends",
       [](Journal* j) { return CCSequence::createWithTwoActions(probe(j, "p", 1), instant(j, "i")); },
       0.5f,
       3,
       {"p start", "p 0", "|", "p 0.5", "|", "p 1", "p stop", "i start", "i 1", "i stop", "|"}},
      {"two instants run once each, both in the first frame",
       [](Journal* j) { return CCSequence::createWithTwoActions(instant(j, "a"), instant(j, "b")); },
       0.5f,
       3,
       {"a start", "a 1", "a stop", "b start", "b 0", "|", "b stop", "|", "|"}},
      {"two intervals hand over at the split",
       [](Journal* j) { return CCSequence::createWithTwoActions(probe(j, "a", 1), probe(j, "b", 3)); },
       1.0f,
       5,
       {"a start", "a 0", "|", "a 1", "a stop", "b start", "b 0", "|", "b 0.3333", "|", "b 0.6667", "|", "b 1",
        "b stop", "|"}},
      {"a first member skipped in one step still runs whole",
       [](Journal* j) { return CCSequence::createWithTwoActions(probe(j, "a", 0.5f), probe(j, "b", 1.5f)); },
       1.0f,
       2,
       {"a start", "a 0", "|", "a 1", "a stop", "b start", "b 0.3333", "|"}},
      {"reverse-time steps a sequence back into its first member",
       [](Journal* j) {
         // The sequence begins at 1, so a is run whole before b gets 1. Each later frame takes 0.5
         // / 2 = 0.25 off: 0.75 gives b 0.5, and 0.5 gives b 0. Then 0.25 falls before the split
         // at 0.5, so b gets 0 once more and stops, and a starts again at 0.25 / 0.5 = 0.5.
         return CCReverseTime::create(CCSequence::createWithTwoActions(probe(j, "a", 1), probe(j, "b", 1)));
       },
       0.5f,
       5,
       {"a start", "a 1", "a stop", "b start", "b 1", "|", "b 0.5", "|", "b 0", "|", "b 0", "b stop", "a start",
        "a 0.5", "|", "a 0", "a stop", "|"}},
      {"spawn pads the shorter member with a delay",
       [](Journal* j) { return CCSpawn::createWithTwoActions(probe(j, "a", 2), probe(j, "b", 3)); },
       0.75f,
       5,
       {"b start", "a start", "a 0", "b 0", "|", "a 0.375", "b 0.25", "|", "a 0.75", "b 0.5", "|", "a 1", "a stop",
        "b 0.75", "|", "b 1", "b stop", "|"}},
      {"repeat restarts its member at each run's end",
       [](Journal* j) { return CCRepeat::create(probe(j, "p", 1), 3); },
       0.375f,
       9,
       {"p start", "p 0",     "|", "p 0.375", "|", "p 0.75",  "|",      "p 1",    "p stop",
        "p start", "p 0.125", "|", "p 0.5",   "|", "p 0.875", "|",      "p 1",    "p stop",
        "p start", "p 0.25",  "|", "p 0.625", "|", "p 1",     "p stop", "p stop", "|"}},
      {"repeat of an instant acts as often as its count",
       [](Journal* j) { return CCRepeat::create(instant(j, "i"), 3); },
       0.1f,
       2,
       {"i start", "|", "i 1", "i stop", "i start", "i 1", "i stop", "i start", "i 1", "i stop", "i stop", "|"}},
      {"repeat of an instant once acts once",
       [](Journal* j) { return CCRepeat::create(instant(j, "i"), 1); },
       0.1f,
       2,
       {"i start", "|", "i 1", "i stop", "i stop", "|"}},
      {"repeat with count 0 ends after its first frame",
       [](Journal* j) { return CCRepeat::create(probe(j, "p", 1), 0); },
       0.1f,
       2,
       {"p start", "p 0", "p stop", "|", "|"}},
      {"repeat-forever carries the time past the end into the next run",
       [](Journal* j) { return CCRepeatForever::create(probe(j, "p", 1)); },
       0.6f,
       4,
       {"p start", "p 0", "|", "p 0.6", "|", "p 1", "p start", "p 0", "p 0.2", "|", "p 0.8", "|"}},
      {"delay holds a sequence back",
       [](Journal* j) { return CCSequence::createWithTwoActions(CCDelayTime::create(1), instant(j, "i")); },
       0.5f,
       3,
       {"|", "|", "i start", "i 1", "i stop", "|"}},
      {"reverse-time drives its member from 1 down to 0",
       [](Journal* j) { return CCReverseTime::create(probe(j, "p", 1)); },
       0.5f,
       3,
       {"p start", "p 1", "|", "p 0.5", "|", "p 0", "p stop", "|"}},
      {"speed scales the time step of its action",
       [](Journal* j) { return CCSpeed::create(probe(j, "p", 1), 2); },
       0.25f,
       4,
       {"p start", "p 0", "|", "p 0.5", "|", "p 1", "p stop", "|", "|"}},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runTimeline(*this, runningNode(), c), c.expected);
    // Repeat-forever does not end by itself and would go on writing into the next case's journal.
    manager->removeAllActions();
  }
}

// A speed of 0 turns each time step into 0 s, so the probe stays at its start until setSpeed
// changes the rate.
TEST_F(CompositeAction, SpeedZeroNeverFinishes) {
  CCNode* target = runningNode();
  CCSpeed* speed = CCSpeed::create(probe(&journal, "p", 1), 0);
  target->runAction(speed);
  frames(100, 1.0f);
  EXPECT_FALSE(speed->isDone());
  EXPECT_EQ(target->numberOfRunningActions(), 1u);
  // The new speed takes effect in the middle of the run: one frame of 0.25 s now counts as 1 s,
  // the probe's whole duration. The second frame is slack.
  speed->setSpeed(4);
  frames(2, 0.25f);
  EXPECT_EQ(target->numberOfRunningActions(), 0u);
}

TEST_F(CompositeAction, RepeatWhoseBoundariesAddUpPastOneStillEnds) {
  // Run shares that do not sum to exactly 1 in floats must not keep the
  // repeat short of its last run forever.
  for (unsigned int times : {3u, 5u, 7u, 10u, 11u, 13u, 49u, 100u}) {
    CCNode* target = runningNode();
    CCRepeat* repeat = CCRepeat::create(CCDelayTime::create(0.1f), times);
    target->runAction(repeat);
    // Ten frames cover one run of 0.1 s. The 20 extra frames absorb the zero first step and
    // rounding: 3 runs get 50 frames.
    frames(static_cast<int>(times) * 10 + 20, 0.01f);
    EXPECT_EQ(target->numberOfRunningActions(), 0u) << times;
  }
}

// Every ordered comparison with NaN is false, so choosing a member by comparing progress needs a
// defined way out. Here the members get 1 instead of NaN.
TEST_F(CompositeAction, ProgressThatIsNotANumberFinishesTheirMembers) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CCNode* target = node();
  CCSequence* sequence = CCSequence::createWithTwoActions(probe(&journal, "a", 1), probe(&journal, "b", 1));
  sequence->startWithTarget(target);
  sequence->update(nan);
  // There is no "b stop", because nothing here stops the sequence; in the timelines that entry
  // comes when the whole action ends.
  EXPECT_EQ(journal, (Journal{"a start", "a 1", "a stop", "b start", "b 1"}));

  journal.clear();
  CCRepeat* repeat = CCRepeat::create(probe(&journal, "r", 1), 2);
  repeat->startWithTarget(target);
  repeat->update(nan);
  EXPECT_TRUE(repeat->isDone());
  // One update catches up both runs, and the repeat stops its member after each of them, the last
  // one included.
  EXPECT_EQ(journal, (Journal{"r start", "r 1", "r stop", "r start", "r 1", "r stop"}));
}

TEST_F(CompositeAction, DurationsFollowTheirMembers) {
  struct Case {
    const char* name;
    std::function<CCFiniteTimeAction*(Journal*)> build;
    float duration;
  };
  // Two instants add up to 0 s, and the sequence takes FLT_EPSILON instead, which keeps a division
  // by the duration defined. The targeted action may have a null target because nothing in this
  // table is run.
  const Case cases[] = {
      {"sequence adds", [](Journal* j) { return CCSequence::createWithTwoActions(probe(j, "a", 1), probe(j, "b", 2)); },
       3},
      {"one-action sequence keeps its duration",
       [](Journal* j) { return CCSequence::create(probe(j, "a", 1.5f), nullptr); }, 1.5f},
      {"spawn takes the longer",
       [](Journal* j) { return CCSpawn::createWithTwoActions(probe(j, "a", 2), probe(j, "b", 3)); }, 3},
      {"repeat multiplies", [](Journal* j) { return CCRepeat::create(probe(j, "a", 0.5f), 4); }, 2},
      {"instants make FLT_EPSILON",
       [](Journal* j) { return CCSequence::createWithTwoActions(instant(j, "a"), instant(j, "b")); }, FLT_EPSILON},
      {"reverse-time keeps it", [](Journal* j) { return CCReverseTime::create(probe(j, "a", 0.7f)); }, 0.7f},
      {"targeted keeps it", [](Journal* j) { return CCTargetedAction::create(nullptr, probe(j, "a", 0.7f)); }, 0.7f},
      {"delay", [](Journal*) { return CCDelayTime::create(0.25f); }, 0.25f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.build(&journal)->getDuration(), c.duration) << c.name;
}

TEST_F(CompositeAction, CreatorsChainLeftNestedAndRefuseEmptyInput) {
  CCNode* target = runningNode();
  CCSequence* sequence =
      CCSequence::create(instant(&journal, "a"), instant(&journal, "b"), instant(&journal, "c"), nullptr);
  ASSERT_NE(sequence, nullptr);
  target->runAction(sequence);
  frames(2, 0.1f);
  // The list nests as ((a, b), c). The inner pair lasts FLT_EPSILON and c lasts 0 s, so the outer
  // split is 1. The first frame updates only the pair, at 0, which runs a and brings b to 0. The
  // second reaches 1: the pair stops, hence "b stop", and then c runs whole.
  EXPECT_EQ(journal, (Journal{"a start", "a 1", "a stop", "b start", "b 0", "b stop", "c start", "c 1", "c stop"}));

  // Scripts can hand over nil: the creators log and make nothing.
  ProbeAction* some = probe(&journal, "s", 1);
  EXPECT_EQ(CCSequence::createWithTwoActions(some, nullptr), nullptr);
  EXPECT_EQ(CCSequence::createWithTwoActions(nullptr, some), nullptr);
  EXPECT_EQ(CCSpawn::createWithTwoActions(nullptr, some), nullptr);
  EXPECT_EQ(CCRepeat::create(nullptr, 2), nullptr);
  EXPECT_EQ(CCRepeatForever::create(nullptr), nullptr);
  EXPECT_EQ(CCReverseTime::create(nullptr), nullptr);
  EXPECT_EQ(CCTargetedAction::create(target, nullptr), nullptr);
  EXPECT_EQ(CCSpeed::create(nullptr, 2), nullptr);
  EXPECT_EQ(CCFollow::create(nullptr), nullptr);
  EXPECT_EQ(CCSequence::create(static_cast<CCFiniteTimeAction*>(nullptr), nullptr), nullptr);
  EXPECT_EQ(CCSequence::create(CCArray::create()), nullptr);
  EXPECT_EQ(CCSpawn::create(CCArray::create()), nullptr);

  CCArray* notActions = CCArray::create();
  notActions->addObject(probe(&journal, "x", 1));
  // The array takes any CCObject, so the creator has to notice the node. It refuses the whole
  // list, valid first entry included.
  notActions->addObject(CCNode::create());
  EXPECT_EQ(CCSequence::create(notActions), nullptr);

  CCArray* actions = CCArray::create();
  actions->addObject(probe(&journal, "x", 1));
  actions->addObject(probe(&journal, "y", 2));
  actions->addObject(probe(&journal, "z", 0.5f));
  CCSpawn* spawn = CCSpawn::create(actions);
  ASSERT_NE(spawn, nullptr);
  EXPECT_FLOAT_EQ(spawn->getDuration(), 2);
  // Built from the same three actions: 1 + 2 + 0.5 = 3.5 also shows that the spawn's padding left
  // their own durations as they were.
  EXPECT_FLOAT_EQ(CCSequence::create(actions)->getDuration(), 3.5f);
}

TEST_F(CompositeAction, ReversesMirrorEachComposite) {
  // Names tell where a member comes from: p~ is the reverse of p, and p' is a copy. Reversing a
  // reverse-time thus gives a copy of its member, not the member itself. In the repeat-forever
  // case the second "p~ 0" is the overrun of 0 s carried into the new run.
  const TimelineCase cases[] = {
      {"sequence plays its members' reverses backwards",
       [](Journal* j) { return CCSequence::createWithTwoActions(probe(j, "a", 1), instant(j, "b"))->reverse(); },
       1.0f,
       2,
       {"b~ start", "b~ 1", "b~ stop", "a~ start", "a~ 0", "|", "a~ 1", "a~ stop", "|"}},
      {"spawn reverses both",
       [](Journal* j) { return CCSpawn::createWithTwoActions(probe(j, "a", 1), probe(j, "b", 1))->reverse(); },
       1.0f,
       2,
       {"a~ start", "b~ start", "a~ 0", "b~ 0", "|", "a~ 1", "b~ 1", "a~ stop", "b~ stop", "|"}},
      {"repeat of an instant keeps its count",
       [](Journal* j) { return CCRepeat::create(instant(j, "i"), 2)->reverse(); },
       0.1f,
       2,
       {"i~ start", "|", "i~ 1", "i~ stop", "i~ start", "i~ 1", "i~ stop", "i~ stop", "|"}},
      {"repeat-forever repeats the reverse",
       [](Journal* j) { return CCRepeatForever::create(probe(j, "p", 1))->reverse(); },
       1.0f,
       2,
       {"p~ start", "p~ 0", "|", "p~ 1", "p~ start", "p~ 0", "p~ 0", "|"}},
      {"delay reverses to the same delay",
       [](Journal* j) { return CCSequence::createWithTwoActions(CCDelayTime::create(1)->reverse(), instant(j, "i")); },
       1.0f,
       2,
       {"|", "i start", "i 1", "i stop", "|"}},
      {"reverse-time reverses to its member",
       [](Journal* j) { return CCReverseTime::create(probe(j, "p", 1))->reverse(); },
       1.0f,
       2,
       {"p' start", "p' 0", "|", "p' 1", "p' stop", "|"}},
      {"speed wraps the reverse at the same rate",
       [](Journal* j) { return CCSpeed::create(probe(j, "p", 1), 2)->reverse(); },
       0.5f,
       2,
       {"p~ start", "p~ 0", "|", "p~ 1", "p~ stop", "|"}},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runTimeline(*this, runningNode(), c), c.expected);
    manager->removeAllActions();
  }
  // A targeted action gives no reverse, so callers have to check for null before they use the
  // result.
  EXPECT_EQ(CCTargetedAction::create(node(), probe(&journal, "p", 1))->reverse(), nullptr);
  EXPECT_NE(dynamic_cast<ExtraAction*>(ExtraAction::create()->reverse()), nullptr);
}

TEST_F(CompositeAction, CopiesAreTheSameClassWithCopiedMembers) {
  // The members appear as a' or p', which shows that they were copied and not shared with the
  // source.
  const TimelineCase cases[] = {
      {"sequence",
       [](Journal* j) {
         // The reference from copy() belongs to the caller; autorelease leaves it to the pool, so
         // the lambda can return the copy like a created action.
         CCObject* copy = CCSequence::createWithTwoActions(instant(j, "a"), probe(j, "b", 1))->copy();
         EXPECT_NE(dynamic_cast<CCSequence*>(copy), nullptr);
         return static_cast<CCAction*>(copy->autorelease());
       },
       1.0f,
       2,
       {"a' start", "a' 1", "a' stop", "b' start", "b' 0", "|", "b' 1", "b' stop", "|"}},
      {"repeat of an instant runs as often as its source",
       [](Journal* j) {
         CCObject* copy = CCRepeat::create(instant(j, "i"), 2)->copy();
         EXPECT_NE(dynamic_cast<CCRepeat*>(copy), nullptr);
         return static_cast<CCAction*>(copy->autorelease());
       },
       0.1f,
       2,
       {"i' start", "|", "i' 1", "i' stop", "i' start", "i' 1", "i' stop", "i' stop", "|"}},
      {"spawn",
       [](Journal* j) {
         CCObject* copy = CCSpawn::createWithTwoActions(probe(j, "a", 1), probe(j, "b", 1))->copy();
         EXPECT_NE(dynamic_cast<CCSpawn*>(copy), nullptr);
         return static_cast<CCAction*>(copy->autorelease());
       },
       1.0f,
       1,
       {"a' start", "b' start", "a' 0", "b' 0", "|"}},
      {"repeat-forever",
       [](Journal* j) {
         CCObject* copy = CCRepeatForever::create(probe(j, "p", 1))->copy();
         EXPECT_NE(dynamic_cast<CCRepeatForever*>(copy), nullptr);
         return static_cast<CCAction*>(copy->autorelease());
       },
       1.0f,
       1,
       {"p' start", "p' 0", "|"}},
      {"reverse-time",
       [](Journal* j) {
         CCObject* copy = CCReverseTime::create(probe(j, "p", 1))->copy();
         EXPECT_NE(dynamic_cast<CCReverseTime*>(copy), nullptr);
         return static_cast<CCAction*>(copy->autorelease());
       },
       1.0f,
       1,
       {"p' start", "p' 1", "|"}},
      {"speed",
       [](Journal* j) {
         CCSpeed* source = CCSpeed::create(probe(j, "p", 1), 3);
         source->setTag(42);
         auto* copy = static_cast<CCSpeed*>(source->copy());
         EXPECT_FLOAT_EQ(copy->getSpeed(), 3);
         EXPECT_EQ(copy->getTag(), 42);
         return static_cast<CCAction*>(copy->autorelease());
       },
       0.25f,
       2,
       {"p' start", "p' 0", "|", "p' 0.75", "|"}},
  };
  for (const TimelineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runTimeline(*this, runningNode(), c), c.expected);
    manager->removeAllActions();
  }

  // A delay writes nothing to the journal, so its duration is checked directly.
  CCDelayTime* delayCopy = static_cast<CCDelayTime*>(CCDelayTime::create(0.3f)->copy()->autorelease());
  EXPECT_FLOAT_EQ(delayCopy->getDuration(), 0.3f);
}

TEST_F(CompositeAction, TargetedActionChangesItsForcedTarget) {
  CCNode* runner = runningNode();
  CCNode* forced = node();
  // Neither the origin nor the point used by the place action, so a change to the wrong node would
  // show.
  runner->setPosition(CCPoint(1, 1));
  CCTargetedAction* targeted = CCTargetedAction::create(forced, CCPlace::create(CCPoint(30, 40)));
  runner->runAction(targeted);
  frames(2, 0.1f);
  EXPECT_TRUE(forced->getPosition().equals(CCPoint(30, 40)));
  EXPECT_TRUE(runner->getPosition().equals(CCPoint(1, 1)));

  // The copy shares the forced target.
  auto* copy = static_cast<CCTargetedAction*>(targeted->copy()->autorelease());
  EXPECT_EQ(copy->getForcedTarget(), forced);
  CCNode* other = node();
  copy->setForcedTarget(other);
  EXPECT_EQ(copy->getForcedTarget(), other);
  runner->runAction(copy);
  frames(2, 0.1f);
  EXPECT_TRUE(other->getPosition().equals(CCPoint(30, 40)));

  // Without a forced target the inner action does not run anywhere.
  runner->runAction(CCTargetedAction::create(nullptr, probe(&journal, "p", 0.2f)));
  // The frames stand at 0, 0.1 and 0.2 s, so the wrapper reaches its full duration and ends
  // although its probe was not started.
  frames(3, 0.1f);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(runner->numberOfRunningActions(), 0u);
}

TEST_F(CompositeAction, RepeatForeverIsNeverDoneAndLeavesItsMemberRunningWhenStopped) {
  CCNode* target = runningNode();
  CCRepeatForever* forever = CCRepeatForever::create(probe(&journal, "p", 0.1f));
  target->runAction(forever);
  // After the zero first step, 49 steps of 0.03 s make 1.47 s: fourteen full runs of 0.1 s and
  // part of another.
  frames(50, 0.03f);
  EXPECT_FALSE(forever->isDone());
  EXPECT_EQ(target->numberOfRunningActions(), 1u);
  journal.clear();
  forever->stop();
  EXPECT_TRUE(journal.empty());
  // The stop is not passed on, so the member keeps its target. Code that needs the member stopped
  // as well has to stop it separately.
  EXPECT_EQ(forever->getInnerAction()->getTarget(), target);
}

}  // namespace
