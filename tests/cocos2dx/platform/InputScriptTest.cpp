#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cocos2dx/platform/host/InputScript.h"
#include "support/CapturedStdout.h"

using namespace cocos2d;

namespace {

struct RecordingSink : HostEventSink {
  struct Event {
    std::uint64_t refresh;
    HostTouchPhase phase;
    std::vector<HostTouch> touches;
  };
  RunLoop* loop = nullptr;
  std::vector<Event> events;
  void hostTouches(HostTouchPhase phase, const HostTouch* touches, int count) override {
    events.push_back({loop->refreshCount(), phase, std::vector<HostTouch>(touches, touches + count)});
  }
  void hostResized(int, int) override {}
};

std::string fixture(const char* name) { return std::string(std::getenv("VARNOWE_TEST_FIXTURES")) + "/" + name; }

}  // namespace

TEST(InputScript, ReadsGroupsAndOrdersEventsByFrame) {
  InputScript script;
  ASSERT_TRUE(script.loadFile(fixture("input/two-finger-tap.txt")));
  const std::vector<InputScriptEvent>& events = script.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 2u);
  EXPECT_EQ(events[0].phase, HostTouchPhase::Began);
  ASSERT_EQ(events[0].touches.size(), 2u);
  EXPECT_EQ(events[0].touches[1].id, 2);
  EXPECT_FLOAT_EQ(events[0].touches[1].x, 30.5f);
  EXPECT_EQ(events[1].phase, HostTouchPhase::Moved);
  EXPECT_EQ(events[2].phase, HostTouchPhase::Ended);
  EXPECT_EQ(events[3].frame, 9u);
  EXPECT_EQ(events[3].phase, HostTouchPhase::Cancelled);
}

// The line names the field that is wrong, and says that the whole script is
// refused.
TEST(InputScript, MalformedLinesRefuseTheWholeScriptNamingTheLineAndItsField) {
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"0 began 1 10", "touch line: it has 4 fields where the line has 5"},
      {"0 began 1 10 20 30", "touch line: it has 6 fields where the line has 5"},
      {"0 tapped 1 10 20", "line: the kind \"tapped\" is not began, moved, ended or cancelled"},
      {"-1 began 1 10 20", "touch line: the frame \"-1\" is not a whole number from 0 to 5184000"},
      {"x began 1 10 20", "touch line: the frame \"x\" is not a whole number"},
      {"0 began 99999999999 1 2", "touch line: the touch id \"99999999999\" is not a whole number of 32 bits"},
      {"0 began 1 nan 2", "touch line: the x \"nan\" is not a number from -1000000 to 1000000"},
      {"0 began 1 1 1e30", "touch line: the y \"1e30\" is not a number"},
      {"999999999 began 1 1 2", "touch line: the frame \"999999999\" is not"},
      {"x lifecycle active", "line: the frame \"x\" is not a whole number"},
      {"0 lifecycle", "\"lifecycle\" line: it has 2 fields where the line has 3"},
      {"0 lifecycle asleep",
       "\"lifecycle\" line: the message \"asleep\" is not resign, active, background or "
       "foreground"},
      {"0 lifecycle active now", "\"lifecycle\" line: it has 4 fields where the line has 3"},
      {"0 text", "\"text\" line: it has no text after \"text\""},
      {"0 keyboard did-show 0 0 1 1 0 0 1 1 -1", "\"keyboard\" line: the seconds \"-1\" is not a number from 0"},
      {"0 keyboard shown 0 0 1 1 0 0 1 1 0", "\"keyboard\" line: the phase \"shown\" is not will-show"},
  };
  for (const Case& c : cases) {
    InputScript script;
    CapturedStdout out;
    EXPECT_FALSE(script.loadText(std::string("0 began 5 1 1\n") + c.line + "\n", "taps.txt")) << c.line;
    EXPECT_NE(out.text().find(std::string("taps.txt:2: malformed ") + c.said), std::string::npos) << c.line << "\n"
                                                                                                  << out.text();
    EXPECT_NE(out.text().find("; the whole script is refused, and the player does not start\n"), std::string::npos)
        << out.text();
    EXPECT_TRUE(script.events().empty());
  }
}

// A touch line that reaches no touch is played as written and logged, once
// per cause with the first line in play order and the others, naming the
// script: a move, end or cancel of a touch that is not down, and a position
// outside the view's pixels.
TEST(InputScript, TouchLinesThatReachNoTouchAreNamedOncePerCause) {
  struct Case {
    const char* what;
    const char* script;
    int width, height;
    std::vector<std::string> lines;  // what the log holds, exactly
  };
  const std::string notDown =
      "\" while it is not down (no \"began\" of it before, or it ended already): nothing receives it";
  const Case cases[] = {
      {"a tap", "0 began 1 5 6\n3 moved 1 6 6\n4 ended 1 6 6\n", 64, 64, {}},
      {"lines out of frame order", "4 ended 1 6 6\n0 began 1 5 6\n", 64, 64, {}},
      {"an end with no began",
       "0 began 1 5 6\n2 ended 2 5 6\n3 ended 1 5 6\n",
       64,
       64,
       {"taps.txt:2: touch 2 \"ended" + notDown}},
      {"a move after the end, a cancel twice",
       "0 began 1 5 6\n2 ended 1 5 6\n3 moved 1 5 6\n4 cancelled 7 1 1\n"
       "5 began 7 1 1\n6 cancelled 7 1 1\n7 cancelled 7 1 1\n",
       64,
       64,
       {"taps.txt:3: touch 1 \"moved" + notDown + " (also lines 4 and 7)"}},
      {"the first in play order",
       "9 moved 3 1 1\n1 ended 4 1 1\n",
       64,
       64,
       {"taps.txt:2: touch 4 \"ended" + notDown + " (also line 1)"}},
      {"the view's edges",
       "0 began 1 0 0\n1 moved 1 63.5 63.9\n2 moved 1 64 10\n3 moved 1 10 -0.5\n4 ended 1 1 64\n",
       64,
       64,
       {"taps.txt:3: touch 1 at 64 10 is outside the view of 64x64 pixels: no node on screen is under it "
        "(also lines 4 and 5)"}},
      {"a view of unknown size", "0 began 1 900 900\n1 ended 1 900 900\n", 0, 0, {}},
      {"both causes",
       "0 ended 1 -5 6\n",
       640,
       1136,
       {"taps.txt:1: touch 1 \"ended" + notDown,
        "taps.txt:1: touch 1 at -5 6 is outside the view of 640x1136 pixels: no node on screen is under it"}},
  };
  for (const Case& c : cases) {
    InputScript script;
    script.setViewPixels(c.width, c.height);
    CapturedStdout out;
    ASSERT_TRUE(script.loadText(c.script, "taps.txt")) << c.what;
    std::string expected;
    for (const std::string& line : c.lines) expected += "Cocos2d: " + line + "\n";
    EXPECT_EQ(out.text(), expected) << c.what;
    size_t touches = 0;
    for (const InputScriptEvent& event : script.events()) touches += event.touches.size();
    EXPECT_EQ(touches, size_t(std::count(c.script, c.script + std::strlen(c.script), '\n')))
        << "all played: " << c.what;
  }
}

TEST(InputScript, MissingAndOversizedFilesAreRefused) {
  InputScript script;
  CapturedStdout out;
  EXPECT_FALSE(script.loadFile(fixture("input/absent.txt")));
  EXPECT_FALSE(script.loadText(std::string(InputScript::kMaxBytes + 1, '#')));
  EXPECT_NE(out.text().find("cannot be read"), std::string::npos);
}

TEST(InputScript, PlayerDeliversEachEventBeforeTheRefreshItNames) {
  InputScript script;
  ASSERT_TRUE(script.loadText("0 began 1 5 6\n3 ended 1 5 6\n3 began 2 7 8\n"));
  RunLoop loop;
  loop.runFrames(5);  // the script counts from when it starts
  RecordingSink sink;
  sink.loop = &loop;
  InputScriptPlayer player(script, &sink);
  player.start(loop);
  loop.runFrames(3);
  EXPECT_FALSE(player.finished());
  loop.runFrames(2);
  EXPECT_TRUE(player.finished());
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].refresh, 5u);
  EXPECT_EQ(sink.events[1].refresh, 8u);
  EXPECT_EQ(sink.events[1].phase, HostTouchPhase::Ended);
  EXPECT_EQ(sink.events[2].phase, HostTouchPhase::Began);
}

TEST(InputScript, LifecycleLinesGoToTheLifecycleHandlerInOrder) {
  InputScript script;
  ASSERT_TRUE(
      script.loadText("2 lifecycle resign\n2 lifecycle background\n4 lifecycle foreground  # back\n"
                      "4 lifecycle active\n"));
  std::vector<std::pair<std::uint64_t, HostLifecycleEvent>> posted;
  RunLoop loop;
  HostLifecycle::setHandler([&](HostLifecycleEvent event) { posted.emplace_back(loop.refreshCount(), event); });
  InputScriptPlayer player(script, nullptr);
  player.start(loop);
  loop.runFrames(5);
  HostLifecycle::setHandler(nullptr);
  const std::vector<std::pair<std::uint64_t, HostLifecycleEvent>> expected = {
      {2, HostLifecycleEvent::WillResignActive},
      {2, HostLifecycleEvent::DidEnterBackground},
      {4, HostLifecycleEvent::WillEnterForeground},
      {4, HostLifecycleEvent::DidBecomeActive}};
  EXPECT_EQ(posted, expected);
}

TEST(HostLifecycle, WindowReportsKeepThePlatformOrderAndNeverRepeat) {
  using E = HostLifecycleEvent;
  struct Case {
    const char* steps;  // h hidden, s shown, l focus lost, g focus gained
    std::vector<E> expected;
  };
  const Case cases[] = {
      {"hs", {E::WillResignActive, E::DidEnterBackground, E::WillEnterForeground, E::DidBecomeActive}},
      {"lhhs", {E::WillResignActive, E::DidEnterBackground, E::WillEnterForeground, E::DidBecomeActive}},
      {"lglg", {E::WillResignActive, E::DidBecomeActive, E::WillResignActive, E::DidBecomeActive}},
      {"sgg", {}},
      {"hgs", {E::WillResignActive, E::DidEnterBackground, E::WillEnterForeground, E::DidBecomeActive}},
  };
  for (const Case& c : cases) {
    std::vector<E> posted;
    HostLifecycle::setHandler([&](E event) { posted.push_back(event); });
    for (const char* step = c.steps; *step; ++step) {
      switch (*step) {
        case 'h':
          HostLifecycle::windowHidden();
          break;
        case 's':
          HostLifecycle::windowShown();
          break;
        case 'l':
          HostLifecycle::focusLost();
          break;
        case 'g':
          HostLifecycle::focusGained();
          break;
      }
    }
    HostLifecycle::setHandler(nullptr);
    EXPECT_EQ(posted, c.expected) << c.steps;
  }
}
