/*
 * Follows scripted input from text to receiver. InputScript parses a text into events ordered by
 * frame, or refuses it whole, and InputScriptPlayer, once started on a RunLoop, hands the events
 * out as the loop's refreshes go by. Touches go to a HostEventSink, lifecycle lines to the
 * HostLifecycle handler, tilts to the accelerometer's sample queue and keys to the installed
 * DirectorContext's dispatcher. The receivers here note refreshCount() with what they hear, so the
 * tests check timing as well as order. The lifecycle handler, the installed context and
 * RunLoop::main() are shared by the process, so handlers and contexts are taken out again before
 * the locals they use are gone. The last test drives HostLifecycle directly, without a script.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/platform/host/AccelerometerSimulation.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "support/CapturedStdout.h"
#include "support/SimulatedAccelerometerTest.h"

using namespace cocos2d;

namespace {

// Keeps the touches it is sent together with the refresh they came in. loop must be set before the
// first event, since hostTouches reads through it without a check.
struct RecordingSink : HostEventSink {
  struct Event {
    std::uint64_t refresh;
    HostTouchPhase phase;
    std::vector<HostTouch> touches;
  };
  RunLoop* loop = nullptr;
  std::vector<Event> events;
  void hostTouches(HostTouchPhase phase, const HostTouch* touches, int count) override {
    // The touches arrive as a pointer and a count, so they are copied into a vector that stays
    // valid after the call.
    events.push_back({loop->refreshCount(), phase, std::vector<HostTouch>(touches, touches + count)});
  }
  void hostResized(int, int) override {}
};

// VARNOWE_TEST_FIXTURES must be set in the environment, since a std::string cannot be made from
// the null that getenv gives otherwise.
std::string fixture(const char* name) { return std::string(std::getenv("VARNOWE_TEST_FIXTURES")) + "/" + name; }

}  // namespace

TEST(InputScript, ReadsGroupsAndOrdersEventsByFrame) {
  InputScript script;
  ASSERT_TRUE(script.loadFile(fixture("input/two-finger-tap.txt")));
  const std::vector<InputScriptEvent>& events = script.events();
  // An ASSERT, because the lines below index into events and would read past the end of a shorter
  // list.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 2u);
  EXPECT_EQ(events[0].phase, HostTouchPhase::Began);
  // Two fingers that go down together form one Began event with two touches, not two events.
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
  // The first group has touch lines with a wrong field count, kind, frame, id or position; the
  // rest cover the other kinds. Many expected texts are just the beginning of the message. Where
  // the frame itself is unreadable, the lifecycle and accelerometer rows expect a plain "line"
  // without the kind.
  const Case cases[] = {
      {"0 began 1 10", "touch line: it has 4 fields where a touch line has 5 (a touch line is"},
      {"0 began 1 10 20 30", "touch line: it has 6 fields where a touch line has 5"},
      {"0 tapped 1 10 20",
       "line: the kind \"tapped\" is not began, moved, ended or cancelled (nor text, marked, unmark, backspace, "
       "return, keyboard, lifecycle, accelerometer or keypad)"},
      {"-1 began 1 10 20", "touch line: the frame \"-1\" is not a whole number from 0 to 5184000"},
      {"x began 1 10 20", "touch line: the frame \"x\" is not a whole number"},
      {"0 began 99999999999 1 2", "touch line: the touch id \"99999999999\" is not a whole number of 32 bits"},
      {"0 began 1 nan 2", "touch line: the x \"nan\" is not a number from -1000000 to 1000000"},
      {"0 began 1 1 1e30", "touch line: the y \"1e30\" is not a number"},
      {"999999999 began 1 1 2", "touch line: the frame \"999999999\" is not"},
      {"x lifecycle active", "line: the frame \"x\" is not a whole number"},
      {"0 lifecycle", "\"lifecycle\" line: it has 2 fields where a \"lifecycle\" line has 3"},
      {"0 lifecycle asleep",
       "\"lifecycle\" line: the message \"asleep\" is not resign, active, background or "
       "foreground"},
      {"0 lifecycle active now", "\"lifecycle\" line: it has 4 fields where a \"lifecycle\" line has 3"},
      {"0 unmark now", "\"unmark\" line: it has 3 fields where an \"unmark\" line has 2"},
      {"10 accelerometer 0.5 0", "\"accelerometer\" line: it has 4 fields where an \"accelerometer\" line has 5"},
      {"10 accelerometer 0.5 0 -1 2", "\"accelerometer\" line: it has 6 fields where an \"accelerometer\" line"},
      {"10 accelerometer 2e6 0 -1", "\"accelerometer\" line: the x \"2e6\" is not a number from -1000000 to 1000000"},
      {"10 accelerometer 0.5 nan -1", "\"accelerometer\" line: the y \"nan\" is not a number"},
      {"10 accelerometer 0.5 0 -1g", "\"accelerometer\" line: the z \"-1g\" is not a number"},
      {"x accelerometer 0.5 0 -1", "line: the frame \"x\" is not a whole number"},
      {"3 keypad", "\"keypad\" line: it has 2 fields where a \"keypad\" line has 3"},
      {"3 keypad back menu", "\"keypad\" line: it has 4 fields where a \"keypad\" line has 3"},
      {"3 keypad home", "\"keypad\" line: the key \"home\" is not back or menu"},
      {"3 keypad Back", "\"keypad\" line: the key \"Back\" is not back or menu"},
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

// A refusal quotes a field up to its 64th character and says how long it is,
// so a line of any length makes a short refusal.
TEST(InputScript, ARefusedFieldIsQuotedUpToItsSixtyFourthCharacter) {
  // 1 << 20 is 1048576, the length the refusal has to state.
  const std::string megabyte(1 << 20, 'z');
  std::string accents;
  // 70 characters in 140 bytes. The quote must stop after 64 characters, which is byte 128, and
  // must give the length as 70; cutting or counting by bytes would fail the row that uses this.
  for (int i = 0; i < 70; ++i) accents += "\xC3\xA9";  // é, two bytes each
  struct Case {
    std::string line;
    std::string said;  // after "taps.txt:1: malformed "
  };
  // The last row is exactly 64 characters long and is quoted whole, with no dots and no length, so
  // shortening starts at the 65th.
  const Case cases[] = {
      {"0 " + megabyte + " 1 2 3",
       "line: the kind \"" + std::string(64, 'z') + "\"... (the first 64 of its 1048576 characters) is not began"},
      {"0 began 1 " + megabyte + " 2", "touch line: the x \"" + std::string(64, 'z') +
                                           "\"... (the first 64 of its 1048576 characters) is not a "
                                           "number"},
      {"3 keypad " + accents, "\"keypad\" line: the key \"" + accents.substr(0, 128) +
                                  "\"... (the first 64 of its 70 characters) is not back or menu"},
      {"3 keypad " + std::string(64, 'k'), "\"keypad\" line: the key \"" + std::string(64, 'k') + "\" is not back"},
  };
  for (const Case& c : cases) {
    InputScript script;
    CapturedStdout out;
    EXPECT_FALSE(script.loadText(c.line + "\n", "taps.txt"));
    const std::string log = out.text();
    EXPECT_NE(log.find("taps.txt:1: malformed " + c.said), std::string::npos) << log.substr(0, 400);
    // The limit holds for the megabyte rows too. The failure texts print only the first 400
    // characters, so a failing run does not flood the output either.
    EXPECT_LT(log.size(), 600u) << log.substr(0, 400);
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
  // The shared tail of the "not down" message. Rows put the touch and its phase in front, and
  // sometimes the other line numbers behind.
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
    // The size has to be set before loadText, because the remarks are printed while the text is
    // loaded.
    script.setViewPixels(c.width, c.height);
    CapturedStdout out;
    ASSERT_TRUE(script.loadText(c.script, "taps.txt")) << c.what;
    std::string expected;
    for (const std::string& line : c.lines) expected += "Cocos2d: " + line + "\n";
    // The whole output is compared, so an extra remark fails the test as surely as a missing one.
    EXPECT_EQ(out.text(), expected) << c.what;
    size_t touches = 0;
    for (const InputScriptEvent& event : script.events()) touches += event.touches.size();
    // These scripts hold nothing but touch lines, so the number of newlines is the number of
    // touches. Touches are summed over the events because one event may hold several.
    EXPECT_EQ(touches, size_t(std::count(c.script, c.script + std::strlen(c.script), '\n')))
        << "all played: " << c.what;
  }
}

TEST(InputScript, MissingAndOversizedFilesAreRefused) {
  InputScript script;
  CapturedStdout out;
  EXPECT_FALSE(script.loadFile(fixture("input/absent.txt")));
  // A text of nothing but "#" would be a harmless comment, so it can only be the length, one byte
  // over the limit, that gets it refused.
  EXPECT_FALSE(script.loadText(std::string(InputScript::kMaxBytes + 1, '#')));
  EXPECT_NE(out.text().find("cannot be read"), std::string::npos);
}

TEST(InputScript, PlayerDeliversEachEventBeforeTheRefreshItNames) {
  InputScript script;
  ASSERT_TRUE(script.loadText("0 began 1 5 6\n3 ended 1 5 6\n3 began 2 7 8\n"));
  RunLoop loop;
  // The loop is already at refresh 5 when the player starts, so frame 0 falls on refresh 5 and
  // frame 3 on refresh 8.
  loop.runFrames(5);  // the script counts from when it starts
  RecordingSink sink;
  sink.loop = &loop;
  InputScriptPlayer player(script, &sink);
  player.start(loop);
  // Three refreshes cover frames 0, 1 and 2. The two lines for frame 3 are still to come, so the
  // player is not finished yet.
  loop.runFrames(3);
  EXPECT_FALSE(player.finished());
  loop.runFrames(2);
  EXPECT_TRUE(player.finished());
  ASSERT_EQ(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0].refresh, 5u);
  EXPECT_EQ(sink.events[1].refresh, 8u);
  // Both lines name frame 3 and are delivered in the order written, the end of touch 1 before the
  // start of touch 2.
  EXPECT_EQ(sink.events[1].phase, HostTouchPhase::Ended);
  EXPECT_EQ(sink.events[2].phase, HostTouchPhase::Began);
}

// Lines due before the stage is ready (the player's first scene) wait for it
// and are played, in their order, right after the refresh whose tick made it
// ready; lifecycle lines never wait. Once ready, every line is on its frame.
TEST(InputScript, LinesDueBeforeTheStageIsReadyWaitForItAndKeepTheirOrder) {
  InputScript script;
  ASSERT_TRUE(script.loadText("0 began 1 5 6\n0 lifecycle resign\n1 ended 1 5 6\n2 began 2 7 8\n3 ended 2 7 8\n"));
  struct Case {
    int readyAtTick;  // the refresh whose tick sets the stage; -1: no ready check
    std::vector<std::string> heard;
  };
  // With the stage ready at tick 1, the touches of frames 0 and 1 both follow that tick, and frame
  // 2 is on time again. With tick 2, the line for frame 2 is held as well, since its turn came
  // before the tick, and "3 ended" is the first on its own frame. The lifecycle line is heard at
  // refresh 0 in all four cases.
  for (const Case& c :
       {Case{-1, {"0 began", "0 life", "0 tick", "1 ended", "1 tick", "2 began", "2 tick", "3 ended"}},
        Case{0, {"0 life", "0 tick", "0 began", "1 ended", "1 tick", "2 began", "2 tick", "3 ended"}},
        Case{1, {"0 life", "0 tick", "1 tick", "1 began", "1 ended", "2 began", "2 tick", "3 ended"}},
        Case{2, {"0 life", "0 tick", "1 tick", "2 tick", "2 began", "2 ended", "2 began", "3 ended"}}}) {
    RunLoop loop;
    std::vector<std::string> heard;
    const auto note = [&](const std::string& what) {
      heard.push_back(std::to_string(loop.refreshCount()) + " " + what);
    };
    struct NotingSink : HostEventSink {
      // A local struct cannot use the test's local variables, so the noting lambda is handed in as
      // a member and must be set before the player runs.
      std::function<void(const std::string&)> note;
      void hostTouches(HostTouchPhase phase, const HostTouch*, int) override {
        note(phase == HostTouchPhase::Began ? "began" : "ended");
      }
      void hostResized(int, int) override {}
    } sink;
    sink.note = note;
    HostLifecycle::setHandler([&](HostLifecycleEvent) { note("life"); });
    bool ready = false;
    // The link joins the loop before the player does, yet the expected lists put an on-time line
    // ahead of the tick of the same refresh.
    std::shared_ptr<DisplayLink> link = DisplayLink::create([&] {
      // Ticks are noted for refreshes 0 to 2 only, so the lists end with the last touch.
      if (loop.refreshCount() < 3) note("tick");
      // The count is unsigned; the cast keeps the comparison with a readyAtTick of -1 a signed
      // one.
      if (std::int64_t(loop.refreshCount()) == c.readyAtTick) ready = true;
    });
    link->addToRunLoop(loop);
    InputScriptPlayer player(script, &sink);
    // With -1 no ready check is set at all, which is the plain case where no line waits.
    if (c.readyAtTick >= 0) player.setReady([&] { return ready; });
    player.start(loop);
    loop.runFrames(4);
    // The handler refers to locals of this loop body, so it must be gone before they are.
    HostLifecycle::setHandler(nullptr);
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(heard, c.heard) << "ready at the tick of refresh " << c.readyAtTick;
  }
}

TEST(InputScript, LifecycleLinesGoToTheLifecycleHandlerInOrder) {
  InputScript script;
  ASSERT_TRUE(
      script.loadText("2 lifecycle resign\n2 lifecycle background\n4 lifecycle foreground  # back\n"
                      "4 lifecycle active\n"));
  std::vector<std::pair<std::uint64_t, HostLifecycleEvent>> posted;
  RunLoop loop;
  HostLifecycle::setHandler([&](HostLifecycleEvent event) { posted.emplace_back(loop.refreshCount(), event); });
  // The script has no touch lines, so the player gets by without a sink.
  InputScriptPlayer player(script, nullptr);
  player.start(loop);
  loop.runFrames(5);
  HostLifecycle::setHandler(nullptr);
  // Two lines on one frame give two separate events at the same refresh, in the order written. The
  // comment after "foreground" is not taken as a further field.
  const std::vector<std::pair<std::uint64_t, HostLifecycleEvent>> expected = {
      {2, HostLifecycleEvent::WillResignActive},
      {2, HostLifecycleEvent::DidEnterBackground},
      {4, HostLifecycleEvent::WillEnterForeground},
      {4, HostLifecycleEvent::DidBecomeActive}};
  EXPECT_EQ(posted, expected);
}

// Notes each sample with the refresh that delivered it.
class TiltReceiver : public CCAccelerometerDelegate {
 public:
  struct Heard {
    std::uint64_t refresh;
    CCAcceleration sample;
  };
  std::vector<Heard> heard;
  // The sample is copied, so the list does not depend on the caller's object. The refresh is read
  // from RunLoop::main(), so the player has to run on that loop.
  void didAccelerate(CCAcceleration* sample) override { heard.push_back({RunLoop::main().refreshCount(), *sample}); }
};

using InputScriptAccelerometer = cocos2d::testing::SimulatedAccelerometerTest;

// A tilt line reaches the listening delegate on the refresh its frame names,
// timed at that refresh, behind a datagram already waiting in the same queue.
TEST_F(InputScriptAccelerometer, TiltLinesJoinTheSampleQueueOnTheirFrame) {
  InputScript script;
  ASSERT_TRUE(
      script.loadText("3 accelerometer 0.5 0 -1   # tilt right\n"
                      "3 accelerometer -0.25 0.125 -0.75\n"
                      "6 accelerometer 1e-3 -2 0\n"));
  // After two refreshes, frame 3 falls on refresh 5 and frame 6 on refresh 8.
  RunLoop::main().runFrames(2);  // the script counts from when it starts
  InputScriptPlayer player(script, nullptr);
  player.start(RunLoop::main());
  // The source joins the loop after the player, so a datagram waiting at the
  // player's turn is still in the queue.
  TiltReceiver receiver;
  accelerometer_.setDelegate(&receiver);
  // Runs refreshes 2, 3 and 4, so that the datagram is put in the queue just before refresh 5, the
  // one the first two tilt lines name.
  RunLoop::main().runFrames(3);
  const std::string datagram = "a,9,0.1,0.2,0.3";
  AccelerometerSimulation::getAccelerometer()->queueDatagram(datagram.data(), datagram.size());
  RunLoop::main().runFrames(5);
  EXPECT_TRUE(player.finished());

  struct Want {
    std::uint64_t refresh;
    double timestamp, x, y, z;
  };
  const double frame = RunLoop::kRefreshPeriod;
  // The datagram keeps the time 9 from its own text, while a tilt line is timed at its refresh
  // number times kRefreshPeriod. The datagram is heard first at refresh 5 because it was already
  // queued when the two tilt lines joined it.
  const Want wanted[] = {{5, 9, 0.1, 0.2, 0.3},
                         {5, 5 * frame, 0.5, 0, -1},
                         {5, 5 * frame, -0.25, 0.125, -0.75},
                         {8, 8 * frame, 1e-3, -2, 0}};
  // Stops here if the counts differ, because the loop below indexes heard by the length of wanted.
  ASSERT_EQ(receiver.heard.size(), std::size(wanted));
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    const TiltReceiver::Heard& heard = receiver.heard[i];
    EXPECT_EQ(heard.refresh, wanted[i].refresh) << i;
    EXPECT_DOUBLE_EQ(heard.sample.timestamp, wanted[i].timestamp) << i;
    EXPECT_DOUBLE_EQ(heard.sample.x, wanted[i].x) << i;
    EXPECT_DOUBLE_EQ(heard.sample.y, wanted[i].y) << i;
    EXPECT_DOUBLE_EQ(heard.sample.z, wanted[i].z) << i;
  }
}

// The 256 samples that may wait for the main thread bound datagrams only: a
// script's lines never wait, so all of a frame's lines are heard, in order,
// and none is counted as dropped.
TEST_F(InputScriptAccelerometer, TiltLinesAreNeverDroppedHoweverManyAFrameHolds) {
  // Three times the limit, 768 lines at 256 waiting samples, all on one frame, so the limit would
  // be passed if it held for script lines.
  const std::size_t count = 3 * AccelerometerSimulation::kMaxPending;
  std::string text;
  // Each x is the line's own index, so a sample that is lost, doubled or out of place shows up at
  // its position.
  for (std::size_t i = 0; i < count; ++i) text += "1 accelerometer " + std::to_string(i) + " 0 -1\n";
  InputScript script;
  ASSERT_TRUE(script.loadText(text));
  TiltReceiver receiver;
  accelerometer_.setDelegate(&receiver);
  InputScriptPlayer player(script, nullptr);
  player.start(RunLoop::main());
  CapturedStdout out;
  RunLoop::main().runFrames(3);
  ASSERT_EQ(receiver.heard.size(), count);
  for (std::size_t i = 0; i < count; ++i) EXPECT_DOUBLE_EQ(receiver.heard[i].sample.x, double(i)) << i;
  EXPECT_EQ(out.text().find("dropped"), std::string::npos) << out.text();
}

// With no listener ever installed there is no source, and a tilt line makes
// none (no socket is opened for a sample nothing hears).
TEST_F(InputScriptAccelerometer, TiltsWithNoListenerAreDroppedWithoutMakingASource) {
  InputScript script;
  ASSERT_TRUE(script.loadText("0 accelerometer 0 0 -1\n"));
  InputScriptPlayer player(script, nullptr);
  player.start(RunLoop::main());
  RunLoop::main().runFrames(2);
  EXPECT_TRUE(player.finished());
  // existingAccelerometer can answer null, so asking it does not itself bring a source into being.
  EXPECT_EQ(AccelerometerSimulation::existingAccelerometer(), nullptr);
}

// The engine's keypad dispatcher as a running director hands it out.
class KeypadContext : public DirectorContext {
 public:
  // The dispatcher is kept as a plain pointer and is not retained, so it must outlive this
  // context.
  explicit KeypadContext(CCKeypadDispatcher* keypad) : keypad_(keypad) {}
  // Apart from the keypad dispatcher, the getters return null or neutral numbers. The context
  // therefore suits only code that asks for nothing but the keypad.
  CCScheduler* getScheduler() override { return nullptr; }
  CCActionManager* getActionManager() override { return nullptr; }
  CCTouchDispatcher* getTouchDispatcher() override { return nullptr; }
  CCKeypadDispatcher* getKeypadDispatcher() override { return keypad_; }
  CCAccelerometer* getAccelerometer() override { return nullptr; }
  float getContentScaleFactor() override { return 1; }
  CCSize getWinSize() override { return CCSizeZero; }
  float getDeltaTime() override { return 0; }
  unsigned int getTotalFrames() override { return 0; }
  double getAnimationInterval() override { return 1.0 / 60; }

 private:
  CCKeypadDispatcher* keypad_;
};

class Keys : public CCObject, public CCKeypadDelegate {
 public:
  std::vector<std::pair<std::uint64_t, std::string>> heard;
  void onBackClicked() override { heard.emplace_back(RunLoop::main().refreshCount(), "back"); }
  void onMenuClicked() override { heard.emplace_back(RunLoop::main().refreshCount(), "menu"); }
};

TEST(InputScript, KeypadLinesGoThroughTheDirectorsKeypadDispatcherOnTheirFrame) {
  // The main loop is shared between tests, so it is reset here and again at the end, to leave no
  // refresh count or links behind.
  RunLoop::main().reset();
  // Objects autoreleased during the test go into this pool and are let go by the pop at the end.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  auto* dispatcher = new CCKeypadDispatcher();
  Keys keys;
  dispatcher->addDelegate(&keys);
  KeypadContext context(dispatcher);
  InputScript script;
  // Written out of frame order on purpose: the menu line for frame 2 must be played before the one
  // for frame 4, and after the back line of its own frame.
  ASSERT_TRUE(script.loadText("2 keypad back\n4 keypad menu  # pause\n2 keypad menu\n"));

  {
    // No director: the lines reach nobody, and nothing breaks.
    InputScriptPlayer player(script, nullptr);
    player.start(RunLoop::main());
    RunLoop::main().runFrames(5);
    EXPECT_TRUE(player.finished());
  }
  // Key lines that came due without a director are gone. They are not kept for the director
  // installed next.
  EXPECT_TRUE(keys.heard.empty());

  // The five refreshes above have moved the loop to 5, so for the new player frame 2 is refresh 7
  // and frame 4 is refresh 9.
  DirectorContext::install(&context);
  InputScriptPlayer player(script, nullptr);
  player.start(RunLoop::main());
  RunLoop::main().runFrames(5);
  // The context is a local of this test, so it is taken out as soon as the frames have run.
  DirectorContext::install(nullptr);
  const std::vector<std::pair<std::uint64_t, std::string>> expected = {{7, "back"}, {7, "menu"}, {9, "menu"}};
  EXPECT_EQ(keys.heard, expected);

  // The delegate leaves while both keys and the dispatcher are still alive; only then is the
  // reference from new given up.
  dispatcher->removeDelegate(&keys);
  dispatcher->release();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  RunLoop::main().reset();
}

TEST(HostLifecycle, WindowReportsKeepThePlatformOrderAndNeverRepeat) {
  using E = HostLifecycleEvent;
  struct Case {
    const char* steps;  // h hidden, s shown, l focus lost, g focus gained
    std::vector<E> expected;
  };
  // Hiding posts resign and then background, but in "lhhs" the lost focus has already posted the
  // resign, so the first hide adds background alone and the second adds nothing. Gaining focus
  // while hidden, as in "hgs", waits for the window to be shown. "sgg" posts nothing because the
  // start state is already active. The rows all end active again, so the next one starts from the
  // same state.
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
    // The handler holds a reference to this round's posted list, so it is taken out before the
    // list goes away.
    HostLifecycle::setHandler(nullptr);
    EXPECT_EQ(posted, c.expected) << c.steps;
  }
}
