// Sequences and spawns made from lists are chains of two-action composites;
// these tests pin what every member of such a chain receives, and when.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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

using ActionChain = ActionFixture;

ProbeAction* probe(Journal* j, const std::string& name, float duration) { return ProbeAction::make(j, name, duration); }

ProbeInstant* instant(Journal* j, const std::string& name) { return ProbeInstant::make(j, name); }

CCArray* listOf(std::initializer_list<CCObject*> objects) {
  CCArray* list = CCArray::create();
  for (CCObject* object : objects) list->addObject(object);
  return list;
}

// Every way a member joins a chain: instants first, last and alone together,
// zero-length members, sequences nested on either side, a spawn of unequal
// members, repeats of an interval, an instant and a sequence, a reversed
// sequence, delays. About 5.5 seconds long.
CCSequence* mixedTimeline(Journal* j, const std::string& p) {
  CCArray* spawned =
      listOf({probe(j, p + "s1", 0.6f), instant(j, p + "s2"),
              CCSequence::create(probe(j, p + "s3", 0.2f), instant(j, p + "s4"), probe(j, p + "s5", 0.3f), nullptr),
              probe(j, p + "s6", 0.9f)});
  CCFiniteTimeAction* reversed =
      CCSequence::create(probe(j, p + "d", 0.4f), instant(j, p + "i6"), probe(j, p + "e", 0.2f), nullptr)->reverse();
  CCFiniteTimeAction* rightNested = CCSequence::createWithTwoActions(
      probe(j, p + "h", 0.3f), CCSequence::createWithTwoActions(instant(j, p + "i8"), probe(j, p + "k", 0.2f)));
  return CCSequence::create(listOf({
      instant(j, p + "i1"),
      probe(j, p + "z1", 0),
      probe(j, p + "a", 1),
      CCSequence::create(instant(j, p + "i2"), instant(j, p + "i3"), nullptr),
      CCDelayTime::create(0),
      CCSequence::create(probe(j, p + "b", 0.5f), instant(j, p + "i4"), probe(j, p + "c", 0.25f), probe(j, p + "z2", 0),
                         nullptr),
      CCRepeat::create(probe(j, p + "r", 0.3f), 3),
      CCSpawn::create(spawned),
      CCRepeat::create(instant(j, p + "i5"), 2),
      reversed,
      CCRepeat::create(
          CCSequence::create(probe(j, p + "f", 0.15f), instant(j, p + "i7"), probe(j, p + "g", 0.1f), nullptr), 2),
      rightNested,
      CCDelayTime::create(0.05f),
      probe(j, p + "m", 0.35f),
      instant(j, p + "i9"),
  }));
}

// Uneven steps, one of which skips several members at once.
const float kSteps[] = {0.1f, 0.23f, 0.05f, 0.4f, 0.7f, 0.01f, 1.3f, 0.17f};

// One line per frame: the clock after the frame, then what the members noted.
class TimelineRecord {
 public:
  explicit TimelineRecord(Journal& journal) : journal_(journal) {}

  void frame(const std::string& clock) {
    text_ += clock + ":";
    for (const std::string& entry : journal_) text_ += " " + entry + ",";
    text_ += "\n";
    journal_.clear();
  }
  void heading(const std::string& name) {
    journal_.clear();
    text_ += "# " + name + "\n";
  }
  const std::string& text() const { return text_; }

 private:
  Journal& journal_;
  std::string text_;
};

std::string fixture(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

std::string clockText(float clock) { return action_test::number(clock); }

TEST_F(ActionChain, EveryMemberOfAMixedTimelineGetsTheSameCallsAtTheSameTimes) {
  const int savedDigits = action_test::journalDigits;
  action_test::journalDigits = 9;
  TimelineRecord record(journal);
  CCNode* target = runningNode();

  // Runs action to its end and one frame past it, or stops it (stopping
  // stoppedPart, the action itself by default) after stopAfter frames.
  auto run = [&](const std::string& name, CCAction* action, int stopAfter, CCAction* stoppedPart = nullptr) {
    record.heading(name);
    target->runAction(action);
    record.frame("start");
    float clock = 0;
    for (int frame = 0; frame < 60 && target->numberOfRunningActions() > 0; ++frame) {
      if (frame == stopAfter) {
        (stoppedPart != nullptr ? stoppedPart : action)->stop();
        record.frame("stopped");
        break;
      }
      const float dt = kSteps[frame % (sizeof kSteps / sizeof kSteps[0])];
      manager->update(dt);
      clock += dt;
      record.frame(clockText(clock));
    }
    manager->removeAllActions();
    manager->update(0.1f);
    record.frame("after");
  };

  run("forward", mixedTimeline(&journal, ""), -1);
  run("copy, stopped", static_cast<CCAction*>(mixedTimeline(&journal, "")->copy()->autorelease()), 9);
  run("reverse", mixedTimeline(&journal, "")->reverse(), -1);
  run("reverse-time", CCReverseTime::create(mixedTimeline(&journal, "")), -1);
  run("spawn of two, stopped",
      CCSpawn::create(listOf({mixedTimeline(&journal, "x."), instant(&journal, "y"),
                              CCSequence::create(probe(&journal, "w", 2), mixedTimeline(&journal, "v."), nullptr)})),
      14);
  CCRepeatForever* forever = CCRepeatForever::create(mixedTimeline(&journal, ""));
  run("repeat-forever, stopped", forever, 40, forever->getInnerAction());

  // Progress as an ease may drive it: back and forth, below 0 and past 1.
  record.heading("driven back and forth");
  CCSequence* driven = mixedTimeline(&journal, "");
  driven->startWithTarget(target);
  record.frame("start");
  for (float t : {0.0f, 0.3f, 0.1f, -0.2f, 0.8f, 0.45f, -1.0f, 0.47f, 1.2f, 0.6f, 0.97f, 0.05f, 1.0f}) {
    if (t == -1.0f) {
      driven->stop();
      driven->startWithTarget(target);
      record.frame("stopped and started");
      continue;
    }
    driven->update(t);
    record.frame("t=" + clockText(t));
  }
  driven->stop();
  record.frame("stop");

  action_test::journalDigits = savedDigits;
  std::ifstream expected(fixture("mixed_timeline.txt"));
  ASSERT_TRUE(expected.is_open());
  EXPECT_EQ(record.text(), std::string(std::istreambuf_iterator<char>(expected), {}));
}

// What the members of a long chain received, counted instead of noted.
struct Tally {
  unsigned int starts = 0;
  unsigned int updates = 0;
  unsigned int stops = 0;
};

class TallyAction : public CCActionInterval {
 public:
  static TallyAction* make(Tally* tally, float duration) {
    auto* action = new TallyAction(tally);
    action->initWithDuration(duration);
    action->autorelease();
    return action;
  }
  void startWithTarget(CCNode* target) override {
    ++tally->starts;
    CCActionInterval::startWithTarget(target);
  }
  void update(float t) override {
    (void)t;
    ++tally->updates;
  }
  void stop() override {
    ++tally->stops;
    CCActionInterval::stop();
  }
  CCObject* copyWithZone(CCCopyZone* zone) override {
    (void)zone;
    TallyAction* copy = new TallyAction(tally);
    copy->initWithDuration(m_fDuration);
    return copy;
  }
  CCActionInterval* reverse() override { return make(tally, m_fDuration); }

  Tally* tally;

 private:
  explicit TallyAction(Tally* tally) : tally(tally) {}
};

// A game plays a long recorded path as one sequence: a chain of any length
// runs, stops, copies and reverses without a nested call per member.
TEST_F(ActionChain, AHundredThousandMembersRunStopCopyAndReverse) {
  constexpr unsigned int kLength = 100000;
  Tally tally;
  CCArray* members = CCArray::create();
  for (unsigned int i = 0; i < kLength; ++i) members->addObject(TallyAction::make(&tally, 0.01f));
  CCSequence* sequence = CCSequence::create(members);
  CCSpawn* spawn = CCSpawn::create(members);
  ASSERT_NE(sequence, nullptr);
  ASSERT_NE(spawn, nullptr);
  EXPECT_NEAR(sequence->getDuration(), kLength * 0.01f, 1);
  EXPECT_FLOAT_EQ(spawn->getDuration(), 0.01f);

  // Members started by the middle: some (a sequence is half through), all (a
  // spawn), or more than all (a reverse-time ran every member once already).
  enum class StartedAtHalf { Some, All, MoreThanAll };
  struct Case {
    const char* name;
    CCFiniteTimeAction* action;
    StartedAtHalf started;
  };
  const Case cases[] = {
      {"sequence", sequence, StartedAtHalf::Some},
      {"copy", static_cast<CCFiniteTimeAction*>(sequence->copy()->autorelease()), StartedAtHalf::Some},
      {"reverse", sequence->reverse(), StartedAtHalf::Some},
      {"reverse-time", CCReverseTime::create(sequence), StartedAtHalf::MoreThanAll},
      {"spawn", spawn, StartedAtHalf::All},
      {"spawn copy", static_cast<CCFiniteTimeAction*>(spawn->copy()->autorelease()), StartedAtHalf::All},
      {"spawn reverse", spawn->reverse(), StartedAtHalf::All},
  };
  CCNode* target = runningNode();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.action, nullptr);
    const float duration = c.action->getDuration();
    // To the middle, stopped there; then again, to the end.
    tally = Tally();
    target->runAction(c.action);
    manager->update(0);
    manager->update(duration * 0.5f);
    switch (c.started) {
      case StartedAtHalf::Some:
        EXPECT_GT(tally.starts, kLength / 4);
        EXPECT_LT(tally.starts, kLength * 3 / 4);
        EXPECT_EQ(tally.stops + 1, tally.starts) << "one member runs";
        break;
      case StartedAtHalf::All:
        EXPECT_EQ(tally.starts, kLength);
        EXPECT_EQ(tally.stops, 0u);
        break;
      case StartedAtHalf::MoreThanAll:
        EXPECT_GT(tally.starts, kLength);
        break;
    }
    c.action->stop();
    EXPECT_EQ(tally.stops, tally.starts);
    manager->removeAllActions();

    tally = Tally();
    target->runAction(c.action);
    manager->update(0);
    manager->update(duration * 0.5f);
    manager->update(duration);
    EXPECT_EQ(target->numberOfRunningActions(), 0u);
    EXPECT_EQ(tally.stops, tally.starts);
    if (c.started == StartedAtHalf::MoreThanAll)
      EXPECT_GT(tally.starts, kLength);
    else
      EXPECT_EQ(tally.starts, kLength);
  }
}

}  // namespace
