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

const char* const kHeldBack =
    ": an event that repeats the last one its script function was given for this object, or one that function is "
    "still handling, is held back from it";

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

// Within a run only what tells a listener nothing new is held back: a source
// set to 0, 50 and 0 again by another listener is heard three times, and a
// listener told a value its source then leaves and comes back to hears it
// again, once the first call returned.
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
  EXPECT_EQ(toldText(slider.told), "0 50 0") << "the last repeat tells nothing new";
  EXPECT_EQ(occurrences(log.text(), std::string("slider") + kHeldBack), 1) << log.text();
}

// The script engine's word that nested calls reached its limit: the listener
// of the innermost call hears nothing more in the run, so a listener that
// sets its own source twice a call to new values ends once its chain is cut,
// where each cut level going on to its second set doubled the calls a level.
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
                        "more reaches that function until the outermost listener call returns"),
            1)
      << log.text();
  source.set(0);
  EXPECT_EQ(calls, 80) << "a new run hears it again";
  ScriptListenerRun::nestedCallsReachedTheLimit();
  source.set(0);
  EXPECT_EQ(calls, 120) << "outside a run nothing is closed";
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
  EXPECT_EQ(occurrences(text, std::string("Cocos2d: CCScrollView (tag 4)") + kHeldBack), 1) << text;
}
