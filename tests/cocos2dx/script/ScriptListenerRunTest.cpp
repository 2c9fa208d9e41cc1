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
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;
using cocos2d::testing::occurrences;

namespace {

constexpr int kLoopDepth = ScriptListenerRun::kLoopDepth;

// An object id no other test uses: the log names each object once per process.
uint64_t freshObjectId() {
  auto* object = new CCObject();
  const uint64_t id = object->objectId;
  object->release();
  return id;
}

// A value that raises an event each time it is set, to a listener that may set
// it again, as a script's view or slider does.
struct Source {
  uint64_t id = freshObjectId();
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
    ScriptListenerRun run(listener, {id, "value changed"}, [this] { return name; });
    if (!run.delivers()) return;
    told.push_back(value);
    onEvent(*this);
  }
};

// The line of a cut by a loop's depth, naming the object, the event and the depth.
std::string loopCut(const std::string& object, const std::string& event, int depth) {
  return object + ": the " + event + " call of its function is held back, " + std::to_string(depth) +
         " listener calls deep in calls that re-enter; nothing raised inside the outermost of them reaches a "
         "listener until it returns";
}

const char* const kHeldBack = "is held back";

std::string toldText(const std::vector<double>& told) {
  std::string text;
  char number[32];
  for (double value : told) {
    std::snprintf(number, sizeof(number), "%g", value);
    text += (text.empty() ? "" : " ") + std::string(number);
  }
  return text;
}

// A script engine whose nested calls are near their limit while near() says
// so, and which names every listener's function "game.lua:7".
class NestingEngine : public RecordingScriptEngine {
 public:
  std::function<bool()> near;
  bool limitChecked = false;

  std::string whereListenerIs(const void* listener) override { return listener != nullptr ? "game.lua:7" : ""; }
  bool nestedCallsNearTheLimit() override {
    limitChecked = true;
    return near && near();
  }
};

// Installs a NestingEngine for the test's scope.
class ScopedNestingEngine {
 public:
  ScopedNestingEngine() : engine_(new NestingEngine()) {
    CCScriptEngineHolder::sharedManager()->setScriptEngine(engine_);
  }
  ~ScopedNestingEngine() { CCScriptEngineHolder::sharedManager()->setScriptEngine(nullptr); }
  NestingEngine* operator->() const { return engine_; }

 private:
  NestingEngine* engine_;
};

}  // namespace

// One listener that sets its own source again: it is called as plain code
// calls it. Where plain code ends by itself, every set is told and nothing
// is said; where it would not, the listener is told the loop's depth of sets
// and the cut is said once. A new run is told it all again.
TEST(ScriptListenerRun, AListenerThatSetsItsOwnSourceIsCalledAsPlainCodeCallsItUntilTheLoopDepth) {
  struct Case {
    const char* what;
    double start;
    std::function<void(Source&)> listener;
    // What plain code tells; null where plain code never ends.
    const char* plainTold;
  };
  const Case cases[] = {
      {"clamps when out of bounds", -400,
       [](Source& s) {
         if (s.value < -150) s.set(-150);
       },
       "-400 -150"},
      {"steps toward a bound and stops there", -200,
       [](Source& s) {
         if (s.value < 0) s.set(std::min(0.0, s.value + 50));
       },
       "-200 -150 -100 -50 0"},
      {"sets itself twice when new", 7,
       [](Source& s) {
         if (s.value == 7) {
           s.set(0);
           s.set(30);
         }
       },
       "7 0 30"},
      {"leaves it alone", 5, [](Source&) {}, "5"},
      {"clamps on every call", -400, [](Source& s) { s.set(std::max(s.value, -150.0)); }, nullptr},
      {"steps toward a bound on every call", -200, [](Source& s) { s.set(std::min(0.0, s.value + 50)); }, nullptr},
      {"rounds on every call", 3.4, [](Source& s) { s.set(std::floor(s.value + 0.5)); }, nullptr},
      {"flips between two values", 1, [](Source& s) { s.set(s.value == 1 ? 2 : 1); }, nullptr},
      {"sets itself twice on every call", 7,
       [](Source& s) {
         s.set(s.value + 1);
         s.set(s.value + 1);
       },
       nullptr},
      {"sets not a number", std::numeric_limits<double>::quiet_NaN(),
       [](Source& s) { s.set(std::numeric_limits<double>::quiet_NaN()); }, nullptr},
  };
  for (const Case& c : cases) {
    Source source;
    source.listenAs(c.what, c.listener);
    CapturedStdout log;
    source.set(c.start);
    const std::string firstRun = toldText(source.told);
    const size_t firstCalls = source.told.size();
    source.set(c.start);
    const std::string text = log.text();
    if (c.plainTold != nullptr) {
      EXPECT_EQ(firstRun, c.plainTold) << c.what;
      EXPECT_EQ(occurrences(text, kHeldBack), 0) << c.what << "\n" << text;
    } else {
      EXPECT_EQ(firstCalls, static_cast<size_t>(kLoopDepth)) << c.what << ": " << firstRun;
      EXPECT_EQ(occurrences(text, kHeldBack), 1) << c.what << "\n" << text;
      EXPECT_EQ(occurrences(text, loopCut(c.what, "value changed", kLoopDepth)), 1) << c.what << "\n" << text;
    }
    EXPECT_EQ(source.told.size(), 2 * firstCalls) << c.what << ": a new run is told it all again";
  }
}

// Sources whose listeners each set every source, one function shared or one
// of their own each, setting the source they start from first, never end in
// plain code: each run is cut at the loop's depth, whatever the number of
// sources.
TEST(ScriptListenerRun, SourcesWhoseListenersSetThemAllAreCutAtTheLoopDepthWhateverTheirNumber) {
  for (int count : {2, 8, 32}) {
    for (bool shared : {true, false}) {
      std::vector<Source> sources(count);
      int calls = 0;
      const int sharedListener = 0;
      for (Source& source : sources) {
        source.name = "all of " + std::to_string(count);
        source.listener = shared ? static_cast<const void*>(&sharedListener) : &source;
        source.onEvent = [&sources, &calls](Source& self) {
          ++calls;
          self.set(self.value + 1);
          for (Source& each : sources) each.set(each.value + 1);
        };
      }
      CapturedStdout log;
      sources[0].set(0);
      EXPECT_EQ(calls, kLoopDepth) << count << (shared ? " sharing one listener" : "");
      sources[count - 1].set(0);
      EXPECT_EQ(calls, 2 * kLoopDepth) << count << ": a new run is cut alike";
      EXPECT_EQ(occurrences(log.text(), kHeldBack), 2) << log.text() << ": one a listener and object";
    }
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
  EXPECT_EQ(occurrences(log.text(), kHeldBack), 0) << log.text();
}

// A loop is counted from its own start: a runaway started by a set from a
// button's listener, under a chain of other listeners, is cut at the same
// step as one started alone, and what the calls around it do after it
// returned is delivered as plain code delivers it.
TEST(ScriptListenerRun, ALoopIsCountedFromItsOwnStartAndDeliveryIsPlainAgainOnceItReturns) {
  for (int outer : {0, 1, 5}) {
    Source stepper;
    stepper.listenAs("stepper", [](Source& s) { s.set(s.value + 1); });
    Source toggle;
    toggle.listenAs("toggle", [](Source&) {});
    std::vector<Source> chain(outer);
    for (int i = 0; i < outer; ++i) {
      chain[i].listenAs("chain", [&, i](Source&) {
        if (i + 1 < outer) {
          chain[i + 1].set(1);
        } else {
          stepper.set(0);
          toggle.set(1);
        }
      });
    }
    if (outer == 0) {
      stepper.set(0);
      toggle.set(1);
    } else {
      chain[0].set(1);
    }
    EXPECT_EQ(stepper.told.size(), static_cast<size_t>(kLoopDepth)) << outer << " listeners around it";
    EXPECT_EQ(stepper.told.back(), kLoopDepth - 1.0) << outer;
    EXPECT_EQ(toldText(toggle.told), "1") << outer << ": the set after the loop is told";
  }
}

// The script engine's word that nested calls near their limit closes the
// outermost running call of a listener running more than once, or else the
// outermost running call: a chain of distinct listeners, each setting the
// next twice (calls doubling a level in plain code), ends with nothing more
// told; a chain that ends in a listener setting itself goes on above that
// listener's outermost call.
TEST(ScriptListenerRun, NearTheLimitTheOutermostCallOfALoopOrElseTheOutermostCallCloses) {
  ScopedNestingEngine engine;
  int depth = 0;
  engine->near = [&depth] { return depth >= 30; };
  struct Case {
    const char* what;
    bool loopAtTheEnd;
    size_t witnessTold;
    const char* line;
  };
  for (const Case& c :
       {Case{"chain of distinct listeners", false, 0,
             "chain of distinct listeners: the value changed call of the function at game.lua:7 is held back, 30 "
             "listener calls deep, near Lua's limit of nested C calls; nothing raised inside the outermost running "
             "listener call reaches a listener until it returns"},
        Case{"chain ending in a loop", true, 24,
             "chain ending in a loop: the value changed call of the function at game.lua:7 is held back, 30 listener "
             "calls deep, near Lua's limit of nested C calls; nothing raised inside the outermost of the calls that "
             "re-enter reaches a listener until it returns"}}) {
    std::vector<Source> chain(200);
    Source witness;
    witness.listenAs("witness", [](Source&) {});
    int calls = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
      chain[i].listenAs(c.what, [&, i](Source& self) {
        ++calls;
        ++depth;
        if (c.loopAtTheEnd && i == 24) {
          self.set(self.value + 1);
        } else if (i + 1 < chain.size()) {
          chain[i + 1].set(1);
          if (!c.loopAtTheEnd) chain[i + 1].set(2);
          witness.set(static_cast<double>(i));
        }
        --depth;
      });
    }
    CapturedStdout log;
    chain[0].set(0);
    const std::string text = log.text();
    // 30 running when the limit nears: the chain's, or 24 of the chain's and
    // 6 of the loop's.
    EXPECT_EQ(calls, 30) << c.what;
    EXPECT_EQ(witness.told.size(), c.witnessTold) << c.what;
    EXPECT_EQ(occurrences(text, c.line), 1) << text;
    EXPECT_EQ(occurrences(text, kHeldBack), 1) << text;
  }
}

// The script engine's word that a call failed on its limit all the same:
// the call that nearing the limit would close closes, the next event held
// back says so, and outside a run nothing is closed.
TEST(ScriptListenerRun, ACallThatReachedTheLimitClosesWhatNearingItWouldClose) {
  ScopedNestingEngine engine;
  Source source;
  int depth = 0;
  int calls = 0;
  source.listenAs("twice", [&](Source& s) {
    ++calls;
    if (++depth == 20) {
      ScriptListenerRun::nestedCallsReachedTheLimit();
    } else {
      Source other;
      other.listenAs("other", [&s](Source&) {
        s.set(s.value + 1);
        s.set(s.value + 1);
      });
      other.set(1);
    }
    --depth;
  });
  CapturedStdout log;
  source.set(0);
  EXPECT_EQ(calls, 20);
  const std::string text = log.text();
  EXPECT_EQ(occurrences(text,
                        "where a call reached Lua's limit of nested C calls; nothing raised inside the outermost "
                        "of the calls that re-enter reaches a listener until it returns"),
            1)
      << text;
  ScriptListenerRun::nestedCallsReachedTheLimit();
  source.set(0);
  EXPECT_EQ(calls, 40) << "outside a run nothing is closed";
}

// A table's questions follow the same rule: a function asked again while it
// answers (one that reloads its own table) is asked as plain code asks it,
// until the loop's depth; the question cut takes what the table takes
// instead, and the line says so. Asked after that asking returned, it is
// asked again.
TEST(ScriptListenerRun, AQuestionFollowsTheSameRule) {
  const uint64_t table = freshObjectId();
  const int countFunction = 0;
  int asked = 0;
  std::function<void(int)> ask = [&](int reloads) {
    ScriptListenerRun run(
        &countFunction, {table, "kNumberOfCellsInTableView"}, [] { return std::string("counted table"); },
        [] { return std::string("its last answer, 3 cells"); });
    if (!run.delivers()) return;
    ++asked;
    if (reloads > 0) ask(reloads - 1);
  };
  CapturedStdout log;
  ask(3);
  EXPECT_EQ(asked, 4) << "a reload three deep asks four times";
  ask(1000);
  EXPECT_EQ(asked, 4 + kLoopDepth);
  ask(0);
  EXPECT_EQ(asked, 5 + kLoopDepth) << "asked again after the asking returned";
  EXPECT_EQ(occurrences(log.text(), "counted table: the kNumberOfCellsInTableView call of its function is held back, " +
                                        std::to_string(kLoopDepth) +
                                        " listener calls deep in calls that re-enter; nothing raised inside the "
                                        "outermost of them reaches a listener until it returns; it takes its last "
                                        "answer, 3 cells"),
            1)
      << log.text();
}

// Two listeners that set each other's source: where plain code ends, each is
// told what plain code tells it; where it never ends, they are told the
// loop's depth of calls between them.
TEST(ScriptListenerRun, ListenersThatCallBackIntoEachOtherAreToldWhatPlainCodeTellsThem) {
  Source a;
  Source b;
  a.listenAs("a", [&b](Source& self) { b.set(self.value); });
  b.listenAs("b", [&a](Source& self) {
    if (self.value < 3) a.set(self.value + 1);
  });
  a.set(1);
  EXPECT_EQ(toldText(a.told), "1 2 3");
  EXPECT_EQ(toldText(b.told), "1 2 3");

  Source c;
  Source d;
  c.listenAs("c", [&d](Source&) { d.set(5); });
  d.listenAs("d", [&c](Source&) { c.set(1); });
  c.set(1);
  EXPECT_EQ(c.told.size() + d.told.size(), static_cast<size_t>(kLoopDepth));
  EXPECT_EQ(c.told.size(), d.told.size());
  d.set(5);
  EXPECT_EQ(c.told.size() + d.told.size(), 2u * kLoopDepth) << "a new run is cut alike";
}

TEST(ScriptListenerRun, WithoutAListenerEveryEventPassesAndNothingIsKept) {
  Source source;
  source.name = "none";
  int depth = 0;
  source.onEvent = [&depth](Source& s) {
    if (++depth < 5 * kLoopDepth) s.set(s.value);
  };
  source.set(2);
  EXPECT_EQ(source.told.size(), 5u * kLoopDepth);
}

// A cut is said once per listener and object: again for the same listener
// on another object and for another listener on the same object, with the
// function's place when the engine knows it.
TEST(ScriptListenerRun, ACutIsSaidOncePerListenerAndObject) {
  ScopedNestingEngine engine;
  Source source;
  source.listenAs("CCScrollView (tag 4)", [](Source& s) { s.set(s.value + 1); });
  Source other;
  other.listenAs("CCScrollView (tag 5)", [](Source& s) { s.set(s.value + 1); });
  CapturedStdout log;
  for (int run = 0; run < 3; ++run) source.set(run);
  other.listener = source.listener;
  other.set(0);
  source.listener = &other;
  source.set(0);
  const std::string text = log.text();
  EXPECT_EQ(source.told.size(), 4u * kLoopDepth);
  const std::string line =
      "Cocos2d: CCScrollView (tag 4): the value changed call of the function at game.lua:7 is "
      "held back, " +
      std::to_string(kLoopDepth) + " listener calls deep";
  EXPECT_EQ(occurrences(text, line), 2) << text;
  EXPECT_EQ(occurrences(text, "CCScrollView (tag 5): the value changed call"), 1) << text;
  EXPECT_EQ(occurrences(text, kHeldBack), 3) << text;
}

// A run whose calls stay shallow asks the engine how deep they nest, and
// nothing more: the engine alone knows what else is on its stack.
TEST(ScriptListenerRun, EachDeliveredCallAsksTheEngineWhetherItsCallsNearTheLimit) {
  ScopedNestingEngine engine;
  Source source;
  source.listenAs("asked", [](Source&) {});
  source.set(1);
  EXPECT_TRUE(engine->limitChecked);
  EXPECT_EQ(source.told.size(), 1u);
  engine->near = [] { return true; };
  CapturedStdout log;
  source.set(2);
  EXPECT_EQ(source.told.size(), 1u) << "a call began near the limit is held back itself";
  EXPECT_EQ(occurrences(log.text(),
                        "asked: the value changed call of the function at game.lua:7 is held back, 0 listener calls "
                        "deep, near Lua's limit of nested C calls\n"),
            1)
      << log.text();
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

  // Plain code gives every event; an object set to a value it is still
  // handling would repeat what it does without end, so that is only noted.
  void set(int object, double value) {
    // A guard for the test itself: a rule that let calls grow stops here.
    if (heard.size() > 100000) return;
    objects_[object].value = value;
    const Object& told = objects_[object];
    if (plain) {
      for (const auto& running : plainStack_)
        if (running.first == object && running.second == value) {
          reentered = true;
          return;
        }
      plainStack_.emplace_back(object, value);
      hear(object, value);
      plainStack_.pop_back();
      return;
    }
    ScriptListenerRun run(told.listener, {told.id, "set"}, [object] { return "wired " + std::to_string(object); });
    if (run.delivers()) hear(object, value);
  }

  // The sets made from inside a listener of an object of the test's own.
  void setFromAListener(const std::vector<Set>& sets) {
    const int button = 0;
    ScriptListenerRun run(&button, {outside_, "press"}, [] { return std::string("button"); });
    ASSERT_TRUE(run.delivers());
    for (const Set& each : sets) set(each.object, each.value);
  }

  bool plain = false;
  bool reentered = false;
  std::string heard;

 private:
  struct Object {
    uint64_t id = freshObjectId();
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
  uint64_t outside_ = freshObjectId();
  std::vector<std::pair<int, double>> plainStack_;
};

std::vector<Wiring::Set> setsOf(unsigned int seed, int objects) {
  std::mt19937 random(seed * 7919u);
  std::vector<Wiring::Set> sets;
  for (int n = 0; n < 3; ++n) sets.push_back({static_cast<int>(random() % objects), static_cast<double>(random() % 2)});
  return sets;
}

}  // namespace

// Seeded wirings whose plain code ends, repeats of every kind among them (one
// function for several objects running inside itself, an object set to the
// same value twice, from one call or from calls nested in each other), give
// what plain code gives, from a run's outermost call and from inside another
// listener, and say nothing.
TEST(ScriptListenerRun, WiringsThatEndInPlainCodeGiveEveryListenerWhatPlainCodeGives) {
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
  EXPECT_EQ(occurrences(log.text(), kHeldBack), 0) << log.text();
}

// Wirings that never end in plain code are cut where their loop reaches its
// depth, counted from its own start: the same sets give the same events as
// runs of their own in a frame (a scheduled function's) and from inside
// another listener, and end.
TEST(ScriptListenerRun, TheSameRunawayIsCutAtTheSameStepFromPlainCodeAndFromInsideAListener) {
  int reentering = 0;
  for (unsigned int seed = 1; seed <= 300; ++seed) {
    Wiring wiring(seed, 7, false);
    const std::vector<Wiring::Set> sets = setsOf(seed, 7);
    wiring.plain = true;
    for (const Wiring::Set& each : sets) wiring.set(each.object, each.value);
    if (!wiring.reentered) continue;
    ++reentering;
    wiring.plain = false;
    wiring.heard.clear();
    std::string ownRuns;
    std::string fromAListener;
    {
      CapturedStdout log;
      {
        ScriptListenerRun::Frame frame;
        for (const Wiring::Set& each : sets) wiring.set(each.object, each.value);
      }
      ownRuns = wiring.heard;
      wiring.heard.clear();
      {
        ScriptListenerRun::Frame frame;
        wiring.setFromAListener(sets);
      }
      fromAListener = wiring.heard;
    }
    ASSERT_LT(ownRuns.size(), 100000u) << seed;
    EXPECT_EQ(fromAListener, ownRuns) << "seed " << seed;
  }
  EXPECT_GT(reentering, 50);
}

namespace {

// Lists whose refresh tells each list's listener of it one to three times,
// the same scroll or three different ones, and whose listeners refresh every
// list, or the next list in a ring.
struct Lists {
  std::vector<uint64_t> ids;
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
    for (size_t tell = 0; tell < told.size(); ++tell) {
      const void* listener = shared ? static_cast<const void*>(&sharedListener) : &ids[list];
      ScriptListenerRun run(listener, {ids[list], "scroll"}, [list] { return "list " + std::to_string(list); });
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

// Listeners that refresh every list, or the next in a ring, never end in
// plain code: each runaway is cut at the loop's depth, a ring longer than
// that when it first comes round, however many lists there are.
TEST(ScriptListenerRun, ListsRefreshedByTheirListenersAreCutAtTheLoopDepth) {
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
  for (const Case& c : cases) {
    for (int count : {2, 8, 32, 64}) {
      Lists lists(count, c.tells, c.shared, c.ring);
      lists.refresh(0);
      // Each tell of the first refresh starts a runaway of its own.
      const int tells = static_cast<int>(c.tells.size());
      EXPECT_EQ(lists.calls, tells * (c.ring ? std::max(kLoopDepth, count) : kLoopDepth)) << c.what << ", " << count;
    }
  }
}

// One function for a stepper that steps itself to a target, a switch, and a
// button that sets the stepper to 1 and then the switch: a listener for each
// object, so the button's call is no part of the stepper's loop. From a
// scheduled function and from the button alike, the stepper takes 40 steps,
// to a target plain code reaches there and to one it does not, and the
// switch is told after.
TEST(ScriptListenerRun, OneFunctionForSeveralObjectsIsAListenerOfEach) {
  for (double target : {40.0, 200.0}) {
    for (bool fromTheButton : {false, true}) {
      const int handler = 0;
      Source button;
      Source stepper;
      Source toggle;
      int steps = 0;
      std::vector<double> toggled;
      auto onWidget = [&](Source& sender) {
        if (&sender == &stepper) {
          ++steps;
          if (stepper.value < target) stepper.set(stepper.value + 1);
        } else if (&sender == &toggle) {
          toggled.push_back(toggle.value);
        } else {
          stepper.set(1);
          toggle.set(1);
        }
      };
      for (Source* each : {&button, &stepper, &toggle}) {
        each->listenAs("widget", onWidget);
        each->listener = &handler;
      }
      ScriptListenerRun::Frame frame;
      if (fromTheButton) {
        button.set(1);
      } else {
        stepper.set(1);
        toggle.set(1);
      }
      const std::string what = std::to_string(target) + (fromTheButton ? " from the button" : " scheduled");
      EXPECT_EQ(steps, kLoopDepth) << what;
      EXPECT_EQ(toldText(toggled), "1") << what;
    }
  }
}

// The listeners of a cut loop stay closed until the frame ends: set again in
// that frame, the source is not told, while a listener outside the loop is;
// once the outermost frame ended, the loop runs and is cut again. Outside a
// frame they open when the outermost running listener call returns, so no
// listener stays closed for good.
TEST(ScriptListenerRun, TheListenersOfACutLoopStayClosedUntilTheFrameEnds) {
  Source stepper;
  stepper.listenAs("stepper", [](Source& s) { s.set(s.value + 1); });
  Source toggle;
  toggle.listenAs("toggle", [](Source&) {});
  {
    ScriptListenerRun::Frame frame;
    {
      ScriptListenerRun::Frame drawing;
      stepper.set(0);
    }
    EXPECT_EQ(stepper.told.size(), static_cast<size_t>(kLoopDepth));
    stepper.set(0);
    toggle.set(1);
    EXPECT_EQ(stepper.told.size(), static_cast<size_t>(kLoopDepth)) << "closed until the outermost frame ends";
    EXPECT_EQ(toldText(toggle.told), "1");
  }
  stepper.set(0);
  EXPECT_EQ(stepper.told.size(), 2u * kLoopDepth) << "open in the next frame";

  Source button;
  button.listenAs("button", [&](Source&) {
    stepper.set(0);
    stepper.set(0);
  });
  button.set(1);
  EXPECT_EQ(stepper.told.size(), 3u * kLoopDepth) << "outside a frame, closed while the button's call runs";
  stepper.set(0);
  EXPECT_EQ(stepper.told.size(), 4u * kLoopDepth) << "and open once it returned";
}

namespace {

// Objects of a game whose listeners are closures of their own, each poking
// objects again: a list refreshed, a table reloaded (which tells its
// listener twice) or a slider set. Every call is counted; no listener stops
// by itself.
struct FanOut {
  enum Shape {
    listsRefreshingAll,
    tablesReloadingAll,
    listsThroughRelaySliders,
    slidersSettingAll,
    slidersSettingAllToValuePlusOne,
    ringSettingTheNextTwo
  };

  FanOut(Shape shape, int count) : shape(shape), objects(count), relays(count) {}

  void poke(int object, double value) {
    Source& each = objects[object];
    each.value = value;
    for (int tell = 0; tell < (shape == tablesReloadingAll ? 2 : 1); ++tell) {
      ScriptListenerRun run(&each, {each.id, "poked"}, [] { return std::string("fanned"); });
      if (!run.delivers()) continue;
      ++calls;
      heard(object);
    }
  }

  void heard(int object) {
    const int count = static_cast<int>(objects.size());
    const double value = objects[object].value;
    switch (shape) {
      case listsRefreshingAll:
      case tablesReloadingAll:
      case slidersSettingAll:
        for (int each = 0; each < count; ++each) poke(each, value);
        break;
      case slidersSettingAllToValuePlusOne:
        for (int each = 0; each < count; ++each) poke(each, value + 1);
        break;
      case ringSettingTheNextTwo:
        poke((object + 1) % count, value + 1);
        poke((object + 2) % count, value + 1);
        break;
      case listsThroughRelaySliders: {
        Source& relay = relays[object];
        ScriptListenerRun run(&relay, {relay.id, "relay"}, [] { return std::string("relay"); });
        if (!run.delivers()) break;
        ++calls;
        for (int each = 0; each < count; ++each) poke(each, value);
        break;
      }
    }
  }

  Shape shape;
  std::vector<Source> objects;
  std::vector<Source> relays;
  long calls = 0;
};

}  // namespace

// Listeners of their own that fan out to every object, or a ring where each
// sets the next two, never end in plain code. Over three frames, a start-up
// that tells each object once (a layout), a button's listener poking one
// object, and a scheduled function poking each, every runaway ends with
// calls linear in the number of objects, counted from the start.
TEST(ScriptListenerRun, FanOutsOfListenersOfTheirOwnEndWithCallsLinearInTheirNumber) {
  struct Case {
    const char* what;
    FanOut::Shape shape;
  };
  for (const Case& c :
       {Case{"lists each refreshing every list", FanOut::listsRefreshingAll},
        {"tables each reloading every table", FanOut::tablesReloadingAll},
        {"lists each setting a relay slider that refreshes every list", FanOut::listsThroughRelaySliders},
        {"sliders each setting every slider to its value", FanOut::slidersSettingAll},
        {"sliders each setting every slider to its value + 1", FanOut::slidersSettingAllToValuePlusOne},
        {"a ring of sliders each setting the next two", FanOut::ringSettingTheNextTwo}}) {
    long callsAt4 = 0;
    for (int count : {4, 8, 16, 32, 64}) {
      FanOut game(c.shape, count);
      CapturedStdout log;
      {
        ScriptListenerRun::Frame startUp;
        for (int each = 0; each < count; ++each) game.poke(each, 0);
      }
      {
        ScriptListenerRun::Frame frame;
        Source button;
        button.listenAs("button", [&game](Source&) { game.poke(0, 1); });
        button.set(1);
      }
      {
        ScriptListenerRun::Frame frame;
        for (int each = 0; each < count; ++each) game.poke(each, 2);
      }
      const std::string what = std::string(c.what) + ", " + std::to_string(count);
      EXPECT_LE(game.calls, 3L * (kLoopDepth + 1) * count) << what;
      if (count == 4) callsAt4 = game.calls;
      if (count == 32) EXPECT_LE(game.calls, 8 * callsAt4) << what;
    }
  }
}

// Every listener call nested from the outermost call of a listener that
// re-entered counts toward the loop's depth, other listeners' too: a slider
// that snaps itself to a whole value once, at the head of linked sliders each
// setting the next, is told what plain code tells it while the chain is
// short, and cut at the depth where it is not, although plain code ends (64
// sliders: 65 calls, cut at 40). In the frame of the cut, the sliders told in
// the cut loop hear nothing more, where plain code tells them; those below
// the cut hear what plain code tells them.
TEST(ScriptListenerRun, AChainBelowAListenerThatReEnteredCountsTowardTheLoopDepth) {
  for (int count : {8, kLoopDepth - 1, kLoopDepth, 64}) {
    for (bool plain : {true, false}) {
      std::vector<Source> linked(count);
      int calls = 0;
      for (int i = 0; i < count; ++i) {
        linked[i].listenAs("linked", [&, i](Source& self) {
          ++calls;
          const double snapped = std::floor(self.value + 0.5);
          if (i == 0 && self.value != snapped) {
            self.set(snapped);
          } else if (i + 1 < count) {
            linked[i + 1].set(self.value);
          }
        });
        // Without a listener each set is delivered and nothing is kept: plain code.
        if (plain) linked[i].listener = nullptr;
      }
      const std::string what = std::to_string(count) + (plain ? " sliders in plain code" : " sliders");
      CapturedStdout log;
      ScriptListenerRun::Frame frame;
      linked[0].set(3.4);
      const int chain = calls;
      if (plain) {
        EXPECT_EQ(chain, count + 1) << what;
      } else {
        EXPECT_EQ(chain, std::min(count + 1, kLoopDepth)) << what;
        EXPECT_EQ(occurrences(log.text(), kHeldBack), chain < count + 1 ? 1 : 0) << what << "\n" << log.text();
      }
      if (count < 64) continue;
      // The 10th slider was told in the cut loop, the 50th not.
      linked[9].set(20);
      EXPECT_EQ(calls - chain, plain ? count - 9 : 0) << what;
      linked[49].set(30);
      EXPECT_EQ(toldText(linked[63].told), plain ? "3 20 30" : "30") << what;
    }
  }
}

namespace {

// A slider whose listener reloads the first of a row of tables and then sets
// the slider again, rounded, on every call: a runaway. Each table's reload
// tells its scroll listener twice, before and after laying out its cells, and
// each table's listener reloads the next.
struct ReloadedTables {
  explicit ReloadedTables(int count) : tables(count) {}

  void setSlider(double value) {
    slider.value = value;
    ScriptListenerRun run(&slider, {slider.id, "value changed"}, [] { return std::string("rounding slider"); });
    if (!run.delivers()) return;
    ++calls;
    reload(0);
    setSlider(std::floor(value + 0.5));
  }

  void reload(int table) {
    if (table == static_cast<int>(tables.size())) return;
    Source& each = tables[table];
    for (int tell = 0; tell < 2; ++tell) {
      ScriptListenerRun run(plain ? nullptr : &each, {each.id, "scroll"}, [] { return std::string("table"); });
      if (!run.delivers()) continue;
      ++calls;
      reload(table + 1);
    }
  }

  Source slider;
  std::vector<Source> tables;
  bool plain = false;
  long calls = 0;
};

}  // namespace

// A runaway is cut where its nested calls reach the loop's depth, and every
// pass of its loop above that makes what plain code makes: its calls are
// bounded by the loop's depth of passes, not by its objects, and where plain
// code's own pass is exponential, so is the runaway's count. A slider that
// reloads the first of K tables, each reloading the next, makes 2^(K+1) - 1
// calls a pass: 16,360 calls at K = 8.
TEST(ScriptListenerRun, ARunawayMakesUpToTheLoopDepthOfPassesEachAsMuchAsPlainCodeMakes) {
  std::vector<long> callsAt;
  for (int count = 0; count <= 10; ++count) {
    ReloadedTables pass(count);
    pass.plain = true;
    pass.reload(0);
    const long passCalls = pass.calls + 1;
    EXPECT_EQ(passCalls, (2L << count) - 1) << count << " tables";
    ReloadedTables game(count);
    CapturedStdout log;
    {
      ScriptListenerRun::Frame frame;
      game.setSlider(3.4);
    }
    EXPECT_LE(game.calls, kLoopDepth * passCalls) << count << " tables";
    EXPECT_GE(game.calls, (kLoopDepth - count - 1) * passCalls) << count << " tables";
    EXPECT_EQ(occurrences(log.text(), kHeldBack), 1) << log.text();
    callsAt.push_back(game.calls);
  }
  EXPECT_EQ(callsAt[0], kLoopDepth);
  EXPECT_EQ(callsAt[6], 4324);
  EXPECT_EQ(callsAt[8], 16360);
}
