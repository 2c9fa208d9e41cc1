#include "cocos2dx/script/ScriptListenerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

using namespace cocos2d;
using cocos2d::testing::occurrences;

namespace {

// An object id no other test uses: the log names each object once per process.
unsigned int freshObjectId() {
  auto* object = new CCObject();
  const unsigned int id = object->objectId;
  object->release();
  return id;
}

// A value that raises an event each time it is set, to a listener that may set
// it again, as a script's view or slider does.
struct Source {
  unsigned int id = freshObjectId();
  std::string name;
  double value = 0;
  const void* listener = nullptr;
  std::function<void(Source&)> onEvent;
  std::vector<double> told;

  // The source's listener is a function of its own, named as the source.
  void listenAs(const char* sourceName, std::function<void(Source&)> listenerBody) {
    name = sourceName;
    listener = this;
    onEvent = std::move(listenerBody);
  }

  void set(double to) {
    value = to;
    ScriptListenerRun run(listener, {id, 0, {value}}, [this] { return name; });
    if (!run.delivers()) return;
    told.push_back(value);
    onEvent(*this);
  }
};

// The lines of the three causes of holding an event back.
const char* const kReentry =
    ": an event its script function is still handling further up the stack is held back from it: given, the "
    "function would call itself with it again without end";
const char* const kGivenDeeper =
    ": an event is held back from its script function: the listener call raising it is in a loop of calls that "
    "re-enter, and a call nested in it that met that loop gave the function this event already";
const char* const kRepeatedCall =
    ": an event is held back from its script function: the listener call raising it repeats, from the same caller "
    "in a loop of calls that re-enter, an earlier call that met that loop and gave the function this event already";

std::string toldText(const std::vector<double>& told) {
  std::string text;
  char number[32];
  for (double value : told) {
    std::snprintf(number, sizeof(number), "%g", value);
    text += (text.empty() ? "" : " ") + std::string(number);
  }
  return text;
}

}  // namespace

// One listener that sets its own source again: what it is still handling is
// held back, once found the calls it touched stop repeating, and the first
// hold is said once.
TEST(ScriptListenerRun, AListenerSeesEachNewValueOfItsOwnCallsOnceAndThenStops) {
  struct Case {
    const char* what;
    double start;
    std::function<void(Source&)> listener;
    const char* told;
    int lines;
  };
  const Case cases[] = {
      {"clamps when out of bounds", -400,
       [](Source& s) {
         if (s.value < -150) s.set(-150);
       },
       "-400 -150", 0},
      {"clamps on every call", -400, [](Source& s) { s.set(std::max(s.value, -150.0)); }, "-400 -150", 1},
      {"steps toward a bound", -200, [](Source& s) { s.set(std::min(0.0, s.value + 50)); }, "-200 -150 -100 -50 0", 1},
      {"rounds", 3.4, [](Source& s) { s.set(std::floor(s.value + 0.5)); }, "3.4 3", 1},
      {"flips between two values", 1, [](Source& s) { s.set(s.value == 1 ? 2 : 1); }, "1 2", 1},
      {"sets itself twice", 7,
       [](Source& s) {
         s.set(0);
         s.set(30);
       },
       "7 0 30 30 0", 1},
      {"leaves it alone", 5, [](Source&) {}, "5", 0},
  };
  for (const Case& c : cases) {
    Source source;
    source.listenAs(c.what, c.listener);
    CapturedStdout log;
    source.set(c.start);
    const std::string text = log.text();
    EXPECT_EQ(toldText(source.told), c.told) << c.what;
    EXPECT_EQ(occurrences(text, std::string(c.what) + kReentry), c.lines) << c.what << "\n" << text;
    const size_t firstRun = source.told.size();
    source.set(c.start);
    EXPECT_EQ(source.told.size(), 2 * firstRun) << c.what << ": a new run is told it all again";
  }
}

TEST(ScriptListenerRun, NotANumberRepeatsNotANumber) {
  Source source;
  source.listenAs("nan", [](Source& s) { s.set(std::numeric_limits<double>::quiet_NaN()); });
  source.set(std::numeric_limits<double>::quiet_NaN());
  ASSERT_EQ(source.told.size(), 1u);
}

// Eight sources whose listeners each set all eight, one function shared or
// one of their own each: each source is heard once per run, not once per
// chain of calls, which would grow as the factorial (one function) or the
// power of two (one each) of the count.
TEST(ScriptListenerRun, ListenersOfManySourcesThatSetThemAllHearEachSourceOncePerRun) {
  for (bool shared : {true, false}) {
    std::vector<Source> sources(8);
    int calls = 0;
    const int sharedListener = 0;
    for (Source& source : sources) {
      source.name = "eight";
      source.listener = shared ? static_cast<const void*>(&sharedListener) : &source;
      source.onEvent = [&sources, &calls](Source&) {
        ++calls;
        for (Source& each : sources) each.set(each.value);
      };
    }
    sources[0].set(0);
    EXPECT_EQ(calls, 8) << shared;
    sources[3].set(0);
    EXPECT_EQ(calls, 16) << shared << ": a new run hears them all again";
  }
}

// Nothing re-enters: a source set to 0, 50, 0 and 0 by another listener is
// heard four times, as plain code tells it, and nothing is said.
TEST(ScriptListenerRun, AValueThatComesBackAfterAnotherIsHeardAgain) {
  Source slider;
  Source button;
  slider.listenAs("slider", [](Source&) {});
  button.listenAs("button", [&slider](Source&) {
    slider.set(0);
    slider.set(50);
    slider.set(0);
    slider.set(0);
  });
  CapturedStdout log;
  button.set(1);
  EXPECT_EQ(toldText(slider.told), "0 50 0 0");
  EXPECT_EQ(occurrences(log.text(), "held back"), 0) << log.text();
}

// The script engine's word that nested calls reached its limit: the listener
// of the innermost call hears nothing more in the run, so a listener that
// sets its own source twice a call to new values ends once its chain is cut,
// where each cut level going on to its second set doubled the calls a level.
// It hears again once its outermost running call returned, as it would from
// plain code: a listener that sets it twice gets two cut chains.
TEST(ScriptListenerRun, AListenerWhoseNestedCallsReachTheLimitHearsNothingMoreInTheRun) {
  Source source;
  int depth = 0;
  int calls = 0;
  source.listenAs("twice", [&](Source& s) {
    ++calls;
    if (++depth == 40) {
      ScriptListenerRun::nestedCallsReachedTheLimit();
    } else {
      s.set(s.value + 1);
      s.set(s.value + 1);
    }
    --depth;
  });
  CapturedStdout log;
  source.set(0);
  EXPECT_EQ(calls, 40);
  EXPECT_EQ(occurrences(log.text(),
                        "twice: its script function's calls nested in each other until Lua's C stack ran out; nothing "
                        "more reaches that function until its outermost running call returns"),
            1)
      << log.text();
  source.set(0);
  EXPECT_EQ(calls, 80) << "a new run hears it again";
  ScriptListenerRun::nestedCallsReachedTheLimit();
  source.set(0);
  EXPECT_EQ(calls, 120) << "outside a run nothing is closed";
  Source button;
  button.listenAs("button", [&source](Source&) {
    source.set(0);
    source.set(0);
  });
  button.set(1);
  EXPECT_EQ(calls, 200) << "each set from another listener is a chain of its own";
}

// A question is held back only while its function is still answering a
// question of the same object further up the stack; asked after that
// asking returned, for any index, it is asked again.
TEST(ScriptListenerRun, AQuestionIsHeldBackOnlyWhileItsFunctionIsAnsweringOneOfTheSameObject) {
  const unsigned int table = freshObjectId();
  const unsigned int other = freshObjectId();
  const int sizeFunction = 0;
  int asked = 0;
  std::function<void(unsigned int, unsigned int, int)> ask = [&](unsigned int object, unsigned int index, int nested) {
    ScriptListenerRun run(
        &sizeFunction, {object, 6, {static_cast<double>(index)}}, [] { return std::string("sized table"); },
        "its kTableCellSizeForIndex function", [] { return std::string("its last answer, 60 x 40"); });
    if (!run.delivers()) return;
    ++asked;
    if (nested > 0) {
      ask(object, index + 1, 0);
      ask(other, index, nested - 1);
    }
  };
  CapturedStdout log;
  for (unsigned int index = 0; index < 3; ++index) ask(table, index, 0);
  ask(table, 0, 0);
  EXPECT_EQ(asked, 4) << "each index, and the first again";
  ask(table, 0, 1);
  EXPECT_EQ(asked, 6) << "inside: the same object's question held back, another object's asked";
  EXPECT_EQ(occurrences(log.text(),
                        "sized table: its kTableCellSizeForIndex function is not asked again while it is still "
                        "answering a question of this object; it takes its last answer, 60 x 40"),
            1)
      << log.text();
}

// Two listeners that set each other's source: each hears what is new to it,
// and what one was told holds back nothing from the other.
TEST(ScriptListenerRun, ListenersThatCallBackIntoEachOtherEnd) {
  Source a;
  Source b;
  a.listenAs("a", [&b](Source& self) { b.set(self.value); });
  b.listenAs("b", [&a](Source& self) { a.set(std::min(self.value + 1, 3.0)); });
  a.set(1);
  EXPECT_EQ(toldText(a.told), "1 2 3");
  EXPECT_EQ(toldText(b.told), "1 2 3");

  Source c;
  Source d;
  c.listenAs("c", [&d](Source&) { d.set(5); });
  d.listenAs("d", [&c](Source&) { c.set(1); });
  c.set(1);
  EXPECT_EQ(toldText(c.told), "1") << "c's own repeat is held within the run";
  EXPECT_EQ(toldText(d.told), "5");
  d.set(5);
  EXPECT_EQ(toldText(d.told), "5 5");
  EXPECT_EQ(toldText(c.told), "1 1") << "a new run: c is told it again";
}

TEST(ScriptListenerRun, WithoutAListenerEveryEventPassesAndNothingIsKept) {
  Source source;
  source.name = "none";
  int depth = 0;
  source.onEvent = [&depth](Source& s) {
    if (++depth < 5) s.set(s.value);
  };
  source.set(2);
  EXPECT_EQ(source.told.size(), 5u);
}

TEST(ScriptListenerRun, AnObjectIsNamedOnceWhateverHowOftenItsEventsAreHeldBack) {
  Source source;
  source.listenAs("CCScrollView (tag 4)", [](Source& s) { s.set(s.value); });
  CapturedStdout log;
  for (int run = 0; run < 3; ++run) source.set(run);
  const std::string text = log.text();
  EXPECT_EQ(source.told.size(), 3u);
  EXPECT_EQ(occurrences(text, std::string("Cocos2d: CCScrollView (tag 4)") + kReentry), 1) << text;
}

namespace {

// Objects whose listeners set other objects, each by what it does for each
// value it is told: a seeded wiring of a game's screens. Some objects share
// one listener, as one function given to several objects does.
class Wiring {
 public:
  struct Set {
    int object;
    double value;
  };

  Wiring(unsigned int seed, int objects, bool forwardOnly) {
    std::mt19937 random(seed);
    objects_.resize(objects);
    for (int i = 0; i < objects; ++i) {
      Object& object = objects_[i];
      object.listener = i % 3 == 0 ? static_cast<const void*>(&shared_) : &object;
      for (auto& sets : object.sets) {
        const int count = static_cast<int>(random() % 4);
        for (int n = 0; n < count; ++n) {
          const int first = forwardOnly ? i + 1 : 0;
          if (first >= objects) break;
          sets.push_back({first + static_cast<int>(random() % (objects - first)), static_cast<double>(random() % 2)});
        }
      }
    }
  }

  // Plain code gives every event; a re-entry there would never end, so it is
  // only noted.
  void set(int object, double value) {
    // A guard for the test itself: a rule that let calls grow stops here.
    if (heard.size() > 100000) return;
    objects_[object].value = value;
    const Object& told = objects_[object];
    const ScriptListenerEvent event{told.id, 0, {value}};
    if (plain) {
      for (const auto& running : plainStack_)
        if (running.first == told.listener && running.second == event.values[0] + 2 * object) {
          reentered = true;
          return;
        }
      plainStack_.emplace_back(told.listener, event.values[0] + 2 * object);
      hear(object, value);
      plainStack_.pop_back();
      return;
    }
    ScriptListenerRun run(told.listener, event, [object] { return "wired " + std::to_string(object); });
    if (run.delivers()) hear(object, value);
  }

  // The sets made from inside a listener of an object of the test's own.
  void setFromAListener(const std::vector<Set>& sets) {
    const int button = 0;
    ScriptListenerRun run(&button, {outside_, 0, {}}, [] { return std::string("button"); });
    ASSERT_TRUE(run.delivers());
    for (const Set& each : sets) set(each.object, each.value);
  }

  bool plain = false;
  bool reentered = false;
  std::string heard;

 private:
  struct Object {
    unsigned int id = freshObjectId();
    double value = 0;
    const void* listener = nullptr;
    std::array<std::vector<Set>, 2> sets;
  };

  void hear(int object, double value) {
    char text[32];
    std::snprintf(text, sizeof text, " %d:%g", object, value);
    heard += text;
    for (const Set& each : objects_[object].sets[static_cast<int>(value)]) set(each.object, each.value);
  }

  std::vector<Object> objects_;
  const int shared_ = 0;
  unsigned int outside_ = freshObjectId();
  std::vector<std::pair<const void*, double>> plainStack_;
};

std::vector<Wiring::Set> setsOf(unsigned int seed, int objects) {
  std::mt19937 random(seed * 7919u);
  std::vector<Wiring::Set> sets;
  for (int n = 0; n < 3; ++n) sets.push_back({static_cast<int>(random() % objects), static_cast<double>(random() % 2)});
  return sets;
}

}  // namespace

// Until a listener is called with an event it is still handling, nothing is
// held back: seeded wirings, repeats of every kind among them (one function
// for several objects, an object set to the same value twice, from one call
// or from calls nested in each other), give what plain code gives, from a
// run's outermost call and from inside another listener.
TEST(ScriptListenerRun, WithoutReEntryEveryListenerGetsWhatPlainCodeGives) {
  int compared = 0;
  CapturedStdout log;
  for (unsigned int seed = 1; seed <= 300; ++seed) {
    const bool forwardOnly = seed % 2 == 0;
    Wiring wiring(seed, 7, forwardOnly);
    const std::vector<Wiring::Set> sets = setsOf(seed, 7);
    wiring.plain = true;
    for (const Wiring::Set& each : sets) wiring.set(each.object, each.value);
    if (wiring.reentered) {
      EXPECT_FALSE(forwardOnly) << seed;
      continue;
    }
    const std::string plain = wiring.heard;
    wiring.plain = false;
    wiring.heard.clear();
    for (const Wiring::Set& each : sets) wiring.set(each.object, each.value);
    EXPECT_EQ(wiring.heard, plain) << "seed " << seed << ", each set a run of its own";
    wiring.heard.clear();
    wiring.setFromAListener(sets);
    EXPECT_EQ(wiring.heard, plain) << "seed " << seed << ", from inside a listener";
    ++compared;
  }
  EXPECT_GT(compared, 150);
  EXPECT_EQ(occurrences(log.text(), "held back"), 0) << log.text();
}

// With re-entry, what is held back depends on the calls alone, not on where
// they are made: the same sets give the same events as runs of their own and
// from inside another listener, and end.
TEST(ScriptListenerRun, TheSameCallsGiveTheSameEventsFromPlainCodeAndFromInsideAListener) {
  int reentering = 0;
  CapturedStdout log;
  for (unsigned int seed = 1; seed <= 300; ++seed) {
    Wiring wiring(seed, 7, false);
    const std::vector<Wiring::Set> sets = setsOf(seed, 7);
    wiring.plain = true;
    for (const Wiring::Set& each : sets) wiring.set(each.object, each.value);
    if (!wiring.reentered) continue;
    ++reentering;
    wiring.plain = false;
    wiring.heard.clear();
    for (const Wiring::Set& each : sets) wiring.set(each.object, each.value);
    const std::string ownRuns = wiring.heard;
    ASSERT_LT(ownRuns.size(), 100000u) << seed;
    wiring.heard.clear();
    wiring.setFromAListener(sets);
    EXPECT_EQ(wiring.heard, ownRuns) << "seed " << seed;
  }
  EXPECT_GT(reentering, 50);
}

namespace {

// Lists whose refresh tells each list's listener of it one to three times,
// the same scroll or three different ones, and whose listeners refresh every
// list, or the next list in a ring.
struct Lists {
  std::vector<unsigned int> ids;
  std::vector<double> told;
  bool shared = false;
  bool ring = false;
  int calls = 0;
  const int sharedListener = 0;

  Lists(int count, std::vector<double> refreshTells, bool sharedListener, bool inRing)
      : told(std::move(refreshTells)), shared(sharedListener), ring(inRing) {
    for (int i = 0; i < count; ++i) ids.push_back(freshObjectId());
  }

  void refresh(int list) {
    // A guard for the test itself: a rule that let calls grow stops here.
    if (calls > 100000) return;
    for (double value : told) {
      const void* listener = shared ? static_cast<const void*>(&sharedListener) : &ids[list];
      ScriptListenerRun run(listener, {ids[list], 0, {value}}, [list] { return "list " + std::to_string(list); });
      if (!run.delivers()) continue;
      ++calls;
      if (ring) {
        refresh((list + 1) % static_cast<int>(ids.size()));
      } else {
        for (int each = 0; each < static_cast<int>(ids.size()); ++each) refresh(each);
      }
    }
  }
};

}  // namespace

// Listeners that refresh every list, or the next in a ring, re-enter: their
// calls grow with the number of lists and what a refresh tells, not with the
// orderings of the lists, and each cause of holding back is said.
TEST(ScriptListenerRun, ListsRefreshedByTheirListenersCostCallsLinearInTheirNumber) {
  struct Case {
    const char* what;
    std::vector<double> tells;
    bool shared;
    bool ring;
  };
  const Case cases[] = {
      {"one listener refreshing all, three scrolls", {1, 2, 3}, true, false},
      {"a listener each refreshing all, three scrolls", {1, 2, 3}, false, false},
      {"one listener refreshing all, one scroll three times", {1, 1, 1}, true, false},
      {"a listener each refreshing all, one scroll twice", {1, 1}, false, false},
      {"a listener each refreshing all, one scroll", {1}, false, false},
      {"a ring, three scrolls", {1, 2, 3}, false, true},
      {"a ring, one scroll three times", {1, 1, 1}, false, true},
      {"a ring, one scroll twice", {1, 1}, false, true},
  };
  CapturedStdout log;
  for (const Case& c : cases) {
    for (int count : {2, 8, 32, 64}) {
      Lists lists(count, c.tells, c.shared, c.ring);
      lists.refresh(0);
      EXPECT_LE(lists.calls, 3 * static_cast<int>(c.tells.size()) * count) << c.what << ", " << count << " lists";
      EXPECT_GE(lists.calls, count) << c.what << ": each list is heard";
    }
  }
  const std::string text = log.text();
  for (const char* line : {kReentry, kGivenDeeper, kRepeatedCall})
    EXPECT_GE(occurrences(text, line), 1) << line << "\n" << text;
}
