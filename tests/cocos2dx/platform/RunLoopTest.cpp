/*
 * Steps a RunLoop by hand and checks which callbacks it makes, how often and in what order. A
 * refresh calls the sources' beforeRefresh, ticks the links that are due, then calls afterRefresh.
 * Links are shared_ptr objects that join with addToRunLoop and leave through invalidate, while
 * sources are plain pointers to objects the test owns. Time is virtual, so exact counts and clock
 * readings can be compared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/host/RunLoop.h"

using namespace cocos2d;

// Interval n ticks on one refresh in n, so 12 refreshes give 12, 6 and 4 ticks for 1, 2 and 3; an
// interval of 0 counts as 1 and gives 12.
TEST(RunLoop, LinksFireOnEveryIntervalthRefreshOfTheVirtualClock) {
  RunLoop loop;
  std::vector<int> ticks(4, 0);
  std::vector<std::shared_ptr<DisplayLink>> links;
  for (int interval : {1, 2, 3, 0}) {
    int slot = int(links.size());
    links.push_back(DisplayLink::create([&ticks, slot] { ++ticks[slot]; }));
    links.back()->setFrameInterval(interval);
    links.back()->addToRunLoop(loop);
  }
  EXPECT_EQ(loop.run(12), 12u);
  EXPECT_EQ(ticks, (std::vector<int>{12, 6, 4, 12}));
  EXPECT_DOUBLE_EQ(loop.now(), 12 * RunLoop::kRefreshPeriod);
}

TEST(RunLoop, InvalidatedLinkNeverTicksEvenWhenDueInTheSameRefresh) {
  RunLoop loop;
  int second = 0;
  std::shared_ptr<DisplayLink> victim = DisplayLink::create([&] { ++second; });
  std::shared_ptr<DisplayLink> first = DisplayLink::create([&] { victim->invalidate(); });
  // Order matters: first joins ahead of victim, so its callback invalidates victim while victim is
  // still waiting for its turn in that refresh.
  first->addToRunLoop(loop);
  victim->addToRunLoop(loop);
  loop.runFrames(3);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(victim->isValid());
  EXPECT_EQ(loop.linkCount(), 1u);
  victim->addToRunLoop(loop);  // an invalidated link cannot come back
  EXPECT_EQ(loop.linkCount(), 1u);
}

TEST(RunLoop, LinkDroppedByItsOwnCallbackStaysAliveUntilTheTickEnds) {
  RunLoop loop;
  std::shared_ptr<DisplayLink> link;
  int ticks = 0;
  link = DisplayLink::create([&] {
    ++ticks;
    link->invalidate();
    link.reset();  // the loop's snapshot still holds it
  });
  link->addToRunLoop(loop);
  loop.runFrames(3);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(loop.linkCount(), 0u);
}

TEST(RunLoop, SourcesRunBeforeLinksAndQuitStopsTheRun) {
  RunLoop loop;
  std::vector<char> order;
  struct Source : RunLoopSource {
    std::vector<char>* order;
    RunLoop* loop;
    void beforeRefresh(std::uint64_t index) override {
      order->push_back('s');
      // Quitting during index 4 does not cut that refresh short: its link still ticks, which gives
      // 5 refreshes and 10 entries.
      if (index == 4) loop->requestQuit();
    }
  } source;
  source.order = &order;
  source.loop = &loop;
  loop.addSource(&source);
  // Adding a source again has no effect; otherwise 's' would appear twice per refresh and the
  // total would be 15.
  loop.addSource(&source);
  std::shared_ptr<DisplayLink> link = DisplayLink::create([&] { order.push_back('l'); });
  link->addToRunLoop(loop);
  EXPECT_EQ(loop.run(), 5u);
  EXPECT_EQ(order.size(), 10u);
  EXPECT_EQ(order[0], 's');
  EXPECT_EQ(order[1], 'l');
  loop.removeSource(&source);
  loop.runFrames(1);
  EXPECT_EQ(order.size(), 11u);
}

// A source hears each refresh twice: before its links tick and after, on the
// same index and clock reading.
TEST(RunLoop, SourcesHearTheRefreshAgainAfterItsLinks) {
  RunLoop loop;
  std::vector<std::string> order;
  struct Source : RunLoopSource {
    std::vector<std::string>* order;
    RunLoop* loop;
    void beforeRefresh(std::uint64_t index) override { note("before", index); }
    void afterRefresh(std::uint64_t index) override { note("after", index); }
    void note(const char* when, std::uint64_t index) {
      order->push_back(std::string(when) + " " + std::to_string(index) + " " + std::to_string(loop->now() * 60));
    }
  } source;
  source.order = &order;
  source.loop = &loop;
  loop.addSource(&source);
  std::shared_ptr<DisplayLink> link = DisplayLink::create([&] { order.push_back("tick"); });
  link->addToRunLoop(loop);
  loop.runFrames(2);
  EXPECT_EQ(order, (std::vector<std::string>{"before 0 0.000000", "tick", "after 0 0.000000", "before 1 1.000000",
                                             "tick", "after 1 1.000000"}));
}
