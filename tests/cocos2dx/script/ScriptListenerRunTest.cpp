#include "cocos2dx/script/ScriptListenerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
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

const char* const kHeldBack = ": an event that repeats one its script function was already given in the same run";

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

// One listener that sets its own source again: every new value reaches it, a
// repeat does not, and the first repeat is said once.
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
       "7 0 30", 1},
      {"leaves it alone", 5, [](Source&) {}, "5", 0},
  };
  for (const Case& c : cases) {
    Source source;
    source.listenAs(c.what, c.listener);
    CapturedStdout log;
    source.set(c.start);
    const std::string text = log.text();
    EXPECT_EQ(toldText(source.told), c.told) << c.what;
    EXPECT_EQ(occurrences(text, std::string(c.what) + kHeldBack), c.lines) << c.what << "\n" << text;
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

// A listener is one function whichever source calls it: eight sources whose
// one listener sets all eight are each heard once per run, not once per
// chain of calls, which would grow as the factorial of the count.
TEST(ScriptListenerRun, OneListenerOfManySourcesHearsEachSourceOncePerRun) {
  std::vector<Source> sources(8);
  int calls = 0;
  const int listener = 0;
  for (Source& source : sources) {
    source.name = "shared";
    source.listener = &listener;
    source.onEvent = [&sources, &calls](Source&) {
      ++calls;
      for (Source& each : sources) each.set(each.value);
    };
  }
  sources[0].set(0);
  EXPECT_EQ(calls, 8);
  sources[3].set(0);
  EXPECT_EQ(calls, 16) << "a new run hears them all again";
}

// Two listeners that set each other's source: each hears what is new to it,
// and a listener's repeats are its own: the other's run does not hold them.
TEST(ScriptListenerRun, ListenersThatCallBackIntoEachOtherEndAndKeepTheirOwnRuns) {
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
  EXPECT_EQ(toldText(c.told), "1") << "c's own repeat is held within its run";
  EXPECT_EQ(toldText(d.told), "5");
  d.set(5);
  EXPECT_EQ(toldText(d.told), "5 5");
  EXPECT_EQ(toldText(c.told), "1 1") << "inside d's run, c starts a run of its own";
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
  EXPECT_EQ(occurrences(text, std::string("Cocos2d: CCScrollView (tag 4)") + kHeldBack), 1) << text;
}
