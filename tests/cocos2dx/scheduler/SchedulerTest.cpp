/*
 * Drives CCScheduler tick by tick and checks which callbacks run, in what order, with what elapsed
 * time, and who still holds a reference afterwards. Probes write their calls to one shared event
 * list, which run() cuts into a list per tick; script functions are watched through a recording
 * script engine. A probe's retain count is 1 for the fixture's own reference and higher while the
 * scheduler holds it. Timers spend their first tick starting their clock, which is why many tests
 * look at the second tick or later.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;

namespace {

// Shared by the probes and by script replies, so that one list can show the order between them.
// SetUp empties it for the next test.
std::vector<std::string> events;

// A target whose update and three selectors log their calls and then run a hook.
class Probe : public CCObject {
 public:
  explicit Probe(std::string name) : name(std::move(name)) {}
  // Runs at the last release, which lets a test call back into the scheduler at the moment it lets
  // a target go.
  ~Probe() override {
    if (onDestroy) onDestroy();
  }

  // Here dt is the scaled step of the tick, while the selectors below receive the time gathered
  // since their timer last fired. Both end up in steps.
  void update(float dt) override { call("update", dt, onUpdate); }
  void tickA(float dt) { call("A", dt, onA); }
  void tickB(float dt) { call("B", dt, onB); }
  void tickC(float dt) { call("C", dt, onC); }

  std::string name;
  std::vector<float> steps;  // every dt or elapsed value received
  // Empty unless a test sets them; an empty hook is skipped.
  std::function<void()> onUpdate, onA, onB, onC, onDestroy;

 private:
  void call(const char* what, float dt, const std::function<void()>& hook) {
    // Logged before the hook runs, so whatever the hook sets off comes later in the list.
    events.push_back(name + "." + what);
    steps.push_back(dt);
    // A copy, so a hook may replace itself.
    std::function<void()> running = hook;
    if (running) running();
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    // This pool catches the script handles autoreleased during the test. It is opened before the
    // scheduler is made and closed after the scheduler is released.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    scheduler = new CCScheduler();
  }
  void TearDown() override {
    // The scheduler goes first and gives back its references, then the probes lose the fixture's
    // own. A test that has already released the scheduler sets the pointer to null.
    if (scheduler != nullptr) scheduler->release();
    for (Probe* probe : probes) probe->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // What the director does each frame: drops the autoreleased script handles.
  static void drainPool() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    // A fresh pool is needed at once, both for later handles and for the pop in TearDown.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  // The fixture keeps the reference from new until TearDown. A probe therefore starts at a retain
  // count of 1 and outlives whatever the scheduler does with it.
  Probe* probe(const char* name) {
    probes.push_back(new Probe(name));
    return probes.back();
  }

  // Runs n ticks of dt and answers the events of each.
  std::vector<std::vector<std::string>> run(int n, float dt) {
    std::vector<std::vector<std::string>> perTick;
    for (int i = 0; i < n; ++i) {
      // Emptied before each tick, so an entry belongs to exactly one element of the result.
      events.clear();
      scheduler->update(dt);
      perTick.push_back(events);
    }
    events.clear();
    return perTick;
  }

  CCScheduler* scheduler = nullptr;
  std::vector<Probe*> probes;
};

using Events = std::vector<std::string>;

TEST_F(SchedulerTest, FrameRunsSystemThenPrioritiesThenTimersThenScriptsNewestFirst) {
  ScopedRecordingScriptEngine engine;
  Probe* five = probe("p5");
  Probe* zeroA = probe("z1");
  Probe* minusOne = probe("m1");
  Probe* zeroB = probe("z2");
  Probe* actions = probe("sys");
  Probe* timed = probe("timer");
  // Scheduled out of order on purpose: the lists sort by priority, ties by arrival.
  scheduler->scheduleUpdateForTarget(five, 5, false);
  scheduler->scheduleUpdateForTarget(zeroA, 0, false);
  scheduler->scheduleUpdateForTarget(minusOne, -1, false);
  scheduler->scheduleUpdateForTarget(zeroB, 0, false);
  // Scheduled last of the updates yet expected first, ahead of the one with priority -1.
  scheduler->scheduleUpdateForTarget(actions, kCCPrioritySystem, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), timed, 0.0f, false);
  const int older = scheduler->scheduleScriptFunc(7, 0.0f, false);
  const int newer = scheduler->scheduleScriptFunc(8, 0.0f, false);
  // Script entries get consecutive ids, but they run newest first: handler 8 comes before handler
  // 7 in the expected order.
  EXPECT_EQ(newer, older + 1);

  // Script calls go into the same list as the probes' calls, so one comparison covers the order of
  // both kinds.
  engine->reply = [](const RecordedScriptCall& call) {
    if (call.operation == "dispatchSchedule") events.push_back("script" + std::to_string(call.handler));
    return 0;
  };
  for (int tick = 0; tick < 2; ++tick) {
    // Only the second tick is left in the list after the loop; in the first one the timer and the
    // script functions do not fire yet.
    events.clear();
    scheduler->update(0.1f);
  }
  // Timers and script functions only start their clocks on the first tick.
  EXPECT_EQ(events, (Events{"sys.update", "m1.update", "z1.update", "z2.update", "p5.update", "timer.A", "script8",
                            "script7"}));
  // A script function has no target object, hence the null subject. Its clock started on the first
  // tick, so the second passes one step of 0.1.
  for (const RecordedScriptCall& call : engine->callsOf("dispatchSchedule")) {
    EXPECT_EQ(call.subject, nullptr);
    EXPECT_FLOAT_EQ(call.dt, 0.1f);
  }
}

TEST_F(SchedulerTest, PriorityInsertionKeepsArrivalOrderAmongEquals) {
  // Sorted, these give -7 (t3), -2 (t1, t5), 1 (t4, t7) and 3 (t0, t2, t6), where the number after
  // t is the position in this array. Equal priorities keep their order of arrival.
  const int priorities[] = {3, -2, 3, -7, 1, -2, 3, 1};
  std::vector<Probe*> targets;
  for (size_t i = 0; i < sizeof(priorities) / sizeof(priorities[0]); ++i) {
    targets.push_back(probe(("t" + std::to_string(i)).c_str()));
    scheduler->scheduleUpdateForTarget(targets.back(), priorities[i], false);
  }
  // Updates are called even for a step of zero length.
  EXPECT_EQ(run(1, 0.0f)[0], (Events{"t3.update", "t1.update", "t5.update", "t4.update", "t7.update", "t0.update",
                                     "t2.update", "t6.update"}));
}

// One timer setting with the ticks it should fire on and the elapsed times it should pass.
struct TimerCase {
  const char* what;
  float interval;
  // Counts the firings after the first, so 2 gives three firings and 0 gives one.
  unsigned int repeat;
  float delay;
  std::vector<int> firingTicks;  // 1-based, over 16 ticks of 0.25 s
  // May be shorter than the list of firings; the test compares just as many values as are given
  // here.
  std::vector<float> elapsedPassed;
};

// Tick 1 starts the clock. With interval 0.6 the sum reaches 0.75 on tick 4, is passed on and
// starts again from 0, so the next firing is tick 7. With delay 0.3 and interval 0.5 the sum is
// 0.5 on tick 3, which fires and carries 0.2 over; tick 5 then reaches 0.7 and fires, and from
// there the count starts at 0 again, giving 0.5 on tick 7.
TEST_F(SchedulerTest, TimersFireOnTheExpectedTicks) {
  // Steps of 0.25 s add up exactly in binary, so tick numbers are exact.
  const TimerCase cases[] = {
      {"interval 0 fires every tick but the first",
       0.0f,
       kCCRepeatForever,
       0.0f,
       {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {0.25f}},
      {"interval 1 counts from the second tick", 1.0f, kCCRepeatForever, 0.0f, {5, 9, 13}, {1.0f, 1.0f, 1.0f}},
      {"excess over the interval is dropped", 0.6f, kCCRepeatForever, 0.0f, {4, 7, 10, 13, 16}, {0.75f, 0.75f}},
      {"repeat 2 delay 0.5 fires three times", 1.0f, 2, 0.5f, {3, 7, 11}, {0.5f, 1.0f, 1.0f}},
      {"repeat 0 fires once", 0.5f, 0, 0.0f, {3}, {0.5f}},
      {"delay excess carries into the first interval",
       0.5f,
       kCCRepeatForever,
       0.3f,
       {3, 5, 7, 9, 11, 13, 15},
       {0.5f, 0.7f, 0.5f}},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.what);
    Probe* target = probe("t");
    scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, c.interval, c.repeat, c.delay, false);
    std::vector<int> fired;
    const auto ticks = run(16, 0.25f);
    for (size_t i = 0; i < ticks.size(); ++i) {
      // The index counts from 0 and the expected ticks from 1.
      if (!ticks[i].empty()) fired.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(fired, c.firingTicks);
    // Stops here if there were too few firings, since the loop below indexes steps.
    ASSERT_GE(target->steps.size(), c.elapsedPassed.size());
    for (size_t i = 0; i < c.elapsedPassed.size(); ++i) EXPECT_FLOAT_EQ(target->steps[i], c.elapsedPassed[i]) << i;
    // Without this a timer that repeats forever would keep logging into the ticks of the next row.
    scheduler->unscheduleAllForTarget(target);
  }
}

TEST_F(SchedulerTest, OneSecondTimerAtSixtyTicksPassesTheAccumulatedTime) {
  Probe* target = probe("t");
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 1.0f, false);
  int firstFiring = 0;
  // Ends at the first firing; the limit of 70 ends the loop even if the timer stays silent.
  for (int tick = 1; tick <= 70 && firstFiring == 0; ++tick) {
    scheduler->update(1.0f / 60.0f);
    if (!target->steps.empty()) firstFiring = tick;
  }
  // 60 steps counted from the second tick; rounding may need one more.
  EXPECT_GE(firstFiring, 61);
  EXPECT_LE(firstFiring, 62);
  // The timer passes the sum it has gathered and not the nominal interval, so the value may exceed
  // 1, but by less than one step.
  EXPECT_GE(target->steps[0], 1.0f);
  EXPECT_LT(target->steps[0], 1.0f + 1.0f / 60.0f);
}

TEST_F(SchedulerTest, UsedUpTimerReleasesItsTarget) {
  Probe* target = probe("t");
  // Repeat 1 means two firings, here on ticks 2 and 3. The remaining ticks of the run show that no
  // third one follows.
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, 1, 0.0f, false);
  // One reference is the fixture's and one the scheduler's.
  EXPECT_EQ(target->retainCount(), 2u);
  run(5, 0.1f);
  EXPECT_EQ(target->steps.size(), 2u);
  // Nobody unscheduled the timer: finishing its last repeat is enough to let the target go.
  EXPECT_EQ(target->retainCount(), 1u);
}

TEST_F(SchedulerTest, SchedulingTheSameSelectorAgainOnlyChangesItsInterval) {
  Probe* target = probe("t");
  // Repeat 0 allows one firing, and this setting outlasts the second call.
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, 0, 0.0f, false);
  // Repeat and delay of the second call are ignored: the timer still fires once.
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.5f, kCCRepeatForever, 0.0f, false);
  const auto ticks = run(8, 0.25f);
  std::vector<int> fired;
  for (size_t i = 0; i < ticks.size(); ++i) {
    for (const std::string& e : ticks[i]) {
      if (e == "t.A") fired.push_back(static_cast<int>(i) + 1);
    }
  }
  // The clock starts on tick 1 and reaches 0.5 on tick 3. The first interval of 0 would have fired
  // on tick 2, and the second call's endless repeat would have added ticks 5 and 7.
  EXPECT_EQ(fired, (std::vector<int>{3}));
}

TEST_F(SchedulerTest, UpdateThatUnschedulesItselfIsNotCalledAgainAndReleasedAtTickEnd) {
  Probe* first = probe("a");
  Probe* second = probe("b");
  // Letting the target go at once could destroy it in the middle of its own callback. The walk
  // through the list must also still reach b, which comes after it.
  first->onUpdate = [&] {
    scheduler->unscheduleUpdateForTarget(first);
    // Still held until the tick ends.
    EXPECT_EQ(first->retainCount(), 2u);
  };
  scheduler->scheduleUpdateForTarget(first, 0, false);
  scheduler->scheduleUpdateForTarget(second, 0, false);
  const auto ticks = run(2, 0.1f);
  EXPECT_EQ(ticks[0], (Events{"a.update", "b.update"}));
  EXPECT_EQ(ticks[1], (Events{"b.update"}));
  EXPECT_EQ(first->retainCount(), 1u);
}

TEST_F(SchedulerTest, UnschedulingAnotherTargetDuringTheTickSkipsItAtOnce) {
  Probe* first = probe("a");
  Probe* second = probe("b");
  first->onUpdate = [&] { scheduler->unscheduleUpdateForTarget(second); };
  // The priorities -1 and 1 put a before b, so b is unscheduled before its turn in the same tick
  // and must not run at all.
  scheduler->scheduleUpdateForTarget(first, -1, false);
  scheduler->scheduleUpdateForTarget(second, 1, false);
  EXPECT_EQ(run(1, 0.1f)[0], (Events{"a.update"}));
  EXPECT_EQ(second->retainCount(), 1u);
}

TEST_F(SchedulerTest, ReschedulingInTheSameTickKeepsTheEntry) {
  Probe* target = probe("a");
  // The entry is given up and asked for again within one callback, so the clean-up at the end of
  // the tick must not remove it.
  target->onUpdate = [&] {
    scheduler->unscheduleUpdateForTarget(target);
    scheduler->scheduleUpdateForTarget(target, 0, false);
    // The second tick should be a plain call. Clearing the hook from inside is possible because
    // call() runs a copy of it.
    target->onUpdate = nullptr;
  };
  scheduler->scheduleUpdateForTarget(target, 0, false);
  const auto ticks = run(2, 0.1f);
  EXPECT_EQ(ticks[1], (Events{"a.update"}));
  // Exactly one extra reference: the scheduler neither dropped the target nor holds it twice.
  EXPECT_EQ(target->retainCount(), 2u);
}

TEST_F(SchedulerTest, UpdatesScheduledDuringATickIntoAnEmptyListRunInThatTick) {
  Probe* first = probe("a");
  Probe* later = probe("b");
  // Priority 3 lies behind the running priority -3, so b still gets its turn in the tick that
  // scheduled it.
  first->onUpdate = [&] {
    scheduler->scheduleUpdateForTarget(later, 3, false);
    first->onUpdate = nullptr;
  };
  scheduler->scheduleUpdateForTarget(first, -3, false);
  EXPECT_EQ(run(1, 0.1f)[0], (Events{"a.update", "b.update"}));
}

TEST_F(SchedulerTest, TimersRemovedDuringATickDoNotDisturbTheOthers) {
  struct Case {
    const char* what;
    int remover;  // 0 A, 1 B, 2 C: which timer's first call removes
    SEL_SCHEDULE removed;
    // The first tick just starts the clocks; this is the one in which the removal happens.
    Events secondTick;
    // Shows that the removed timer stays away and the other timers keep their order.
    Events thirdTick;
  };
  const Case cases[] = {
      {"a timer unschedules itself", 0, schedule_selector(Probe::tickA), {"t.A", "t.B", "t.C"}, {"t.B", "t.C"}},
      {"a later timer unschedules an earlier one",
       1,
       schedule_selector(Probe::tickA),
       {"t.A", "t.B", "t.C"},
       {"t.B", "t.C"}},
      {"an earlier timer unschedules a later one", 0, schedule_selector(Probe::tickB), {"t.A", "t.C"}, {"t.A", "t.C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Probe* target = probe("t");
    std::function<void()> remove = [this, target, &c] { scheduler->unscheduleSelector(c.removed, target); };
    (c.remover == 0 ? target->onA : target->onB) = [&remove, target, &c] {
      // The removal happens once, then the hook clears itself. What runs here is the copy made by
      // call(), so clearing the stored hook does not destroy the running one.
      remove();
      (c.remover == 0 ? target->onA : target->onB) = nullptr;
    };
    scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tickB), target, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tickC), target, 0.0f, false);
    const auto ticks = run(3, 0.1f);
    EXPECT_EQ(ticks[1], c.secondTick);
    EXPECT_EQ(ticks[2], c.thirdTick);
    // The timers left over from this row must go before the next row schedules its own.
    scheduler->unscheduleAllForTarget(target);
    EXPECT_EQ(target->retainCount(), 1u);
  }
}

TEST_F(SchedulerTest, TargetThatLosesAllTimersInItsTickIsDroppedAfterIt) {
  Probe* first = probe("a");
  Probe* second = probe("b");
  // Both timers of a go in the callback of the first, so a.B must not appear in that same tick,
  // while b, the next target, is still served.
  first->onA = [&] { scheduler->unscheduleAllForTarget(first); };
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), first, 0.0f, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickB), first, 0.0f, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), second, 0.0f, false);
  const auto ticks = run(3, 0.1f);
  EXPECT_EQ(ticks[1], (Events{"a.A", "b.A"}));
  EXPECT_EQ(ticks[2], (Events{"b.A"}));
  EXPECT_EQ(first->retainCount(), 1u);
  // A target the scheduler no longer knows counts as not paused.
  EXPECT_FALSE(scheduler->isTargetPaused(first));
}

TEST_F(SchedulerTest, TimerThatReschedulesAfterLosingAllKeepsItsTarget) {
  Probe* target = probe("a");
  // For a moment the target has no timers left, inside its own callback. The timer added right
  // after must keep it from being dropped when the tick is over.
  target->onA = [&] {
    scheduler->unscheduleAllForTarget(target);
    scheduler->scheduleSelector(schedule_selector(Probe::tickB), target, 0.0f, false);
  };
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, false);
  const auto ticks = run(4, 0.1f);
  EXPECT_EQ(ticks[1], (Events{"a.A"}));
  // The new timer starts its clock on the next tick and fires on the one after.
  EXPECT_TRUE(ticks[2].empty());
  EXPECT_EQ(ticks[3], (Events{"a.B"}));
  // The scheduler still holds the target through the new timer.
  EXPECT_EQ(target->retainCount(), 2u);
}

TEST_F(SchedulerTest, UnscheduleAllFromInsideEveryKindOfCallbackIsSafe) {
  ScopedRecordingScriptEngine engine;
  // The passes clear everything from an update (0), a timer (1) and a script function (2), with
  // new probes each time.
  for (int where = 0; where < 3; ++where) {
    SCOPED_TRACE(where);
    Probe* updated = probe("u");
    Probe* timed = probe("t");
    Probe* other = probe("o");
    scheduler->scheduleUpdateForTarget(updated, 0, false);
    scheduler->scheduleUpdateForTarget(other, 1, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tickA), timed, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tickB), timed, 0.0f, false);
    scheduler->scheduleSelector(schedule_selector(Probe::tickA), other, 0.0f, false);
    scheduler->scheduleScriptFunc(1, 0.0f, false);
    scheduler->scheduleScriptFunc(2, 0.0f, false);
    auto clear = [this] { scheduler->unscheduleAll(); };
    if (where == 0) updated->onUpdate = clear;
    if (where == 1) timed->onA = clear;
    engine->reply = nullptr;
    if (where == 2) {
      // The reply refers to a local of this pass, which is why it is reset before the pass ends.
      engine->reply = [&clear](const RecordedScriptCall& call) {
        if (call.operation == "dispatchSchedule") clear();
        return 0;
      };
    }
    // Two ticks are needed because timers and script functions first fire on the second.
    run(2, 0.1f);
    // Forgets the calls made up to the clearing, so the count below covers just the ticks after
    // it.
    engine->calls.clear();
    const auto after = run(2, 0.1f);
    EXPECT_TRUE(after[0].empty() && after[1].empty());
    EXPECT_EQ(engine->countOf("dispatchSchedule"), 0u);
    // Every reference the scheduler took has been given back, whichever callback did the clearing.
    for (Probe* p : {updated, timed, other}) EXPECT_EQ(p->retainCount(), 1u);
    engine->reply = nullptr;
  }
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerUpdatesButNoTimers) {
  Probe* actions = probe("sys");
  Probe* low = probe("low");
  Probe* zero = probe("zero");
  Probe* high = probe("high");
  Probe* timed = probe("timed");
  scheduler->scheduleUpdateForTarget(actions, kCCPrioritySystem, false);
  scheduler->scheduleUpdateForTarget(low, -5, false);
  scheduler->scheduleUpdateForTarget(zero, 0, false);
  scheduler->scheduleUpdateForTarget(high, 5, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), timed, 0.0f, false);
  // The limit is inclusive: priorities 0 and 5 go, -5 and the system priority stay. The timer goes
  // too, whatever the limit.
  scheduler->unscheduleAllWithMinPriority(0);
  // The second tick is the telling one, since a timer that had survived would first fire there.
  EXPECT_EQ(run(2, 0.1f)[1], (Events{"sys.update", "low.update"}));

  // Without a limit the system priority goes as well.
  scheduler->unscheduleAll();
  EXPECT_TRUE(run(1, 0.1f)[0].empty());
}

TEST_F(SchedulerTest, TargetDestroyedMidUnscheduleAllMayUnscheduleOthers) {
  Probe* survivor = probe("s");
  // Not made through probe(), because the fixture would release it once more in TearDown after it
  // has been destroyed.
  Probe* doomed = new Probe("d");
  // Destroying this target calls back into the scheduler while unscheduleAll is still at work, and
  // for a target that is itself about to be removed.
  doomed->onDestroy = [this, survivor] { scheduler->unscheduleAllForTarget(survivor); };
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), doomed, 0.0f, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), survivor, 0.0f, false);
  scheduler->scheduleUpdateForTarget(doomed, 0, false);
  scheduler->scheduleUpdateForTarget(survivor, 0, false);
  doomed->release();  // the scheduler now holds the last references
  scheduler->unscheduleAll();
  EXPECT_EQ(survivor->retainCount(), 1u);
}

TEST_F(SchedulerTest, PauseAffectsTimersAndUpdatesButNotScripts) {
  ScopedRecordingScriptEngine engine;
  Probe* target = probe("a");
  Probe* onlyUpdate = probe("b");
  scheduler->scheduleUpdateForTarget(target, 0, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, false);
  scheduler->scheduleUpdateForTarget(onlyUpdate, 0, false);
  scheduler->scheduleScriptFunc(3, 0.0f, false);
  // Starts the clocks, so that from the next tick on just the pause can keep the timer silent.
  run(1, 0.1f);

  scheduler->pauseTarget(target);
  scheduler->pauseTarget(onlyUpdate);
  // Pausing null has no effect.
  scheduler->pauseTarget(nullptr);
  EXPECT_TRUE(scheduler->isTargetPaused(target));
  EXPECT_TRUE(scheduler->isTargetPaused(onlyUpdate));
  EXPECT_TRUE(run(2, 0.1f)[1].empty());
  // The script function started its clock in the first run and fired in both ticks of the second,
  // so the pauses did not touch it.
  EXPECT_EQ(engine->countOf("dispatchSchedule"), 2u);

  scheduler->resumeTarget(target);
  EXPECT_FALSE(scheduler->isTargetPaused(target));
  // The timer fires on the first tick after resuming, so its clock did not have to start anew. The
  // other probe stays paused and is missing from the list.
  EXPECT_EQ(run(1, 0.1f)[0], (Events{"a.update", "a.A"}));
}

TEST_F(SchedulerTest, NewEntriesTakeThePausedFlagButExistingTimerEntriesKeepTheirs) {
  Probe* target = probe("a");
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, true);
  // The target already has a paused entry from the line above, so this false does not wake it and
  // neither timer runs.
  scheduler->scheduleSelector(schedule_selector(Probe::tickB), target, 0.0f, false);
  EXPECT_TRUE(scheduler->isTargetPaused(target));
  EXPECT_TRUE(run(3, 0.1f)[2].empty());
  // Asking about a target that was not scheduled gives false.
  EXPECT_FALSE(scheduler->isTargetPaused(probe("unknown")));
}

TEST_F(SchedulerTest, TimeScaleReachesUpdatesTimersAndScripts) {
  ScopedRecordingScriptEngine engine;
  Probe* target = probe("a");
  scheduler->setTimeScale(0.5f);
  EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 0.5f);
  scheduler->scheduleUpdateForTarget(target, 0, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), target, 0.0f, false);
  scheduler->scheduleScriptFunc(4, 0.0f, false);
  // A step of 0.2 at scale 0.5 arrives as 0.1, in the updates as well as in the elapsed time of
  // the timer and of the script function.
  run(2, 0.2f);
  // update, update, then the timer's elapsed on the second tick.
  EXPECT_EQ(target->steps, (std::vector<float>{0.1f, 0.1f, 0.1f}));
  ASSERT_EQ(engine->countOf("dispatchSchedule"), 1u);
  EXPECT_FLOAT_EQ(engine->callsOf("dispatchSchedule")[0].dt, 0.1f);
}

TEST_F(SchedulerTest, ScriptEntryUnscheduledFromItsCallbackIsDroppedNextTick) {
  ScopedRecordingScriptEngine engine;
  const int keep = scheduler->scheduleScriptFunc(10, 0.0f, false);
  const int drop = scheduler->scheduleScriptFunc(11, 0.0f, false);
  scheduler->scheduleScriptFunc(12, 0.0f, true);
  (void)keep;
  // With the pool emptied, the scheduler is the one left holding the script handles, so dropping
  // an entry shows up as a released handler.
  drainPool();
  // The entry is unscheduled while its own function is being called.
  engine->reply = [this, drop](const RecordedScriptCall& call) {
    if (call.operation == "dispatchSchedule" && call.handler == 11) scheduler->unscheduleScriptEntry(drop);
    return 0;
  };
  run(2, 0.1f);
  std::vector<int> handlers;
  for (const RecordedScriptCall& call : engine->callsOf("dispatchSchedule")) handlers.push_back(call.handler);
  // Newest first, and just from the second tick, since the first one starts the clocks.
  EXPECT_EQ(handlers, (std::vector<int>{11, 10}));
  // The tick that ran the callback does not release the handler yet; that happens in the next one.
  EXPECT_TRUE(engine->releasedHandlers().empty());

  engine->calls.clear();
  run(1, 0.1f);
  handlers.clear();
  for (const RecordedScriptCall& call : engine->callsOf("dispatchSchedule")) handlers.push_back(call.handler);
  EXPECT_EQ(handlers, (std::vector<int>{10}));
  // Dropping the entry hands its function back to the script host; the
  // paused entry (12) is never called.
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{11}));

  // An unknown id is ignored.
  scheduler->unscheduleScriptEntry(9999);
  scheduler->unscheduleAll();
  std::vector<int> released = engine->releasedHandlers();
  // Sorted because the order of release does not matter here. That 11 appears once shows it was
  // not released a second time.
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (std::vector<int>{10, 11, 12}));
}

TEST_F(SchedulerTest, ScriptTimersKeepFiringAtTheirInterval) {
  ScopedRecordingScriptEngine engine;
  scheduler->scheduleScriptFunc(5, 0.5f, false);
  // The first of the eight ticks starts the clock, then each second one completes 0.5.
  run(8, 0.25f);
  const auto calls = engine->callsOf("dispatchSchedule");
  ASSERT_EQ(calls.size(), 3u);  // ticks 3, 5, 7
  for (const RecordedScriptCall& call : calls) EXPECT_FLOAT_EQ(call.dt, 0.5f);
}

TEST_F(SchedulerTest, NullAndUnknownRequestsAreIgnored) {
  Probe* target = probe("a");
  // A request without a selector or without a target must leave no entry behind, and removing what
  // was not scheduled must change nothing.
  scheduler->scheduleSelector(nullptr, target, 0.0f, false);
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), nullptr, 0.0f, false);
  scheduler->scheduleUpdateForTarget(nullptr, 0, false);
  scheduler->unscheduleSelector(schedule_selector(Probe::tickA), target);
  scheduler->unscheduleSelector(nullptr, nullptr);
  scheduler->unscheduleUpdateForTarget(target);
  scheduler->unscheduleAllForTarget(nullptr);
  scheduler->unscheduleAllForTarget(target);
  scheduler->resumeTarget(target);
  EXPECT_FALSE(scheduler->isTargetPaused(nullptr));
  // The second tick is checked because a timer scheduled by mistake would first show itself there.
  EXPECT_TRUE(run(2, 0.1f)[1].empty());
  EXPECT_EQ(target->retainCount(), 1u);
}

TEST_F(SchedulerTest, DestroyingTheSchedulerReleasesEveryTarget) {
  ScopedRecordingScriptEngine engine;
  Probe* updated = probe("u");
  Probe* timed = probe("t");
  scheduler->scheduleUpdateForTarget(updated, kCCPrioritySystem, false);
  // With an interval of 1 the timer has not fired when the scheduler goes, so a pending timer must
  // give its target back too.
  scheduler->scheduleSelector(schedule_selector(Probe::tickA), timed, 1.0f, false);
  scheduler->scheduleScriptFunc(6, 0.0f, false);
  // Takes away the pool's hold on the script handle, so the scheduler's release decides when
  // handler 6 is given back.
  drainPool();
  run(1, 0.1f);
  scheduler->release();
  // Keeps TearDown from releasing the scheduler a second time.
  scheduler = nullptr;
  EXPECT_EQ(updated->retainCount(), 1u);
  EXPECT_EQ(timed->retainCount(), 1u);
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{6}));
}

TEST(SchedulerScriptHandle, CarriesATimerForItsHandlerAndInterval) {
  // This test has no fixture, so it opens and closes its own pool around the autoreleased handle.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCSchedulerScriptHandle* handle = CCSchedulerScriptHandle::create(42, 0.75f, true);
  ASSERT_NE(handle->getTimer(), nullptr);
  EXPECT_EQ(handle->getTimer()->getScriptHandler(), 42);
  EXPECT_FLOAT_EQ(handle->getTimer()->getInterval(), 0.75f);
  // A script timer has a handler in place of a target, which matches the null subject in the
  // recorded script calls.
  EXPECT_EQ(handle->getTimer()->getTarget(), nullptr);
  EXPECT_TRUE(handle->isPaused());
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
}

}  // namespace
