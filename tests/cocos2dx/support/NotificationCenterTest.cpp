/*
 * Checks how the notification centre registers observers and passes posts on to the script engine.
 * A test registers a target, a handler number and a name, then posts that name. For each matching
 * observer the recording engine gets a call, and its reply hook asks the centre which handler is
 * meant, logs the run in ran and then calls onHandler. Through onHandler a test can change, purge
 * or re-enter the centre in the middle of a post.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "support/CapturedStdout.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;

namespace {

// Each post reaches the engine; the reply hook stands in for the Lua engine,
// which asks the centre for the handler by name and runs it.
class NotificationCenter : public ::testing::Test {
 protected:
  void SetUp() override {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    // Starts from an empty centre, whatever an earlier test registered.
    CCNotificationCenter::purgeNotificationCenter();
    center = CCNotificationCenter::sharedNotificationCenter();
    engine->reply = [this](const RecordedScriptCall& call) {
      if (call.operation != "dispatchNotification") return 0;
      // Uses the centre that made the call rather than the center member, because a handler may
      // have purged the shared one while this post is still running.
      auto* poster = static_cast<CCNotificationCenter*>(const_cast<void*>(call.subject));
      const int handler = poster->getObserverHandlerByName(call.text.c_str());
      if (handler == 0) return 0;
      // Logged before onHandler runs, so a nested post adds its runs after the handler that caused
      // it.
      ran.push_back({handler, call.text, call.argument});
      if (onHandler) onHandler(handler);
      return 0;
    };
  }

  void TearDown() override {
    // Done before the fixture's members are destroyed, so no observer is left naming a target that
    // has gone.
    CCNotificationCenter::purgeNotificationCenter();
    CCAutoreleasePoolStack::purgePoolManager();
  }

  struct Run {
    int handler;
    std::string name;
    const void* object;
  };

  // Reduces the log to handler numbers, which keeps the order of the runs and lets a whole post be
  // compared in one line.
  std::vector<int> handlersRun() const {
    std::vector<int> handlers;
    for (const Run& run : ran) handlers.push_back(run.handler);
    return handlers;
  }

  ScopedRecordingScriptEngine engine;
  CCNotificationCenter* center = nullptr;
  std::vector<Run> ran;
  std::function<void(int)> onHandler;
  CCObject targetA, targetB, targetC;
};

}  // namespace

TEST_F(NotificationCenter, PostReachesEveryObserverOfTheNameInRegistrationOrder) {
  // Handler 2 is registered before handler 1, so the expected order {2, 1} tells registration
  // order from number order.
  center->registerScriptObserver(&targetB, 2, "APP_ENTER_BACKGROUND_EVENT");
  center->registerScriptObserver(&targetA, 1, "APP_ENTER_BACKGROUND_EVENT");
  center->registerScriptObserver(&targetC, 3, "APP_ENTER_FOREGROUND_EVENT");

  center->postNotification("APP_ENTER_BACKGROUND_EVENT");

  ASSERT_EQ(engine->countOf("dispatchNotification"), 2u);
  for (const RecordedScriptCall& call : engine->callsOf("dispatchNotification")) {
    EXPECT_EQ(call.subject, center);
    EXPECT_EQ(call.text, "APP_ENTER_BACKGROUND_EVENT");
    EXPECT_EQ(call.argument, nullptr);
  }
  // Each observer's own handler runs, not the first one twice.
  EXPECT_EQ(handlersRun(), (std::vector<int>{2, 1}));
}

TEST_F(NotificationCenter, PostedObjectReachesTheHandler) {
  CCObject payload;
  center->registerScriptObserver(&targetA, 1, "score");
  center->postNotification("score", &payload);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].object, &payload);
}

TEST_F(NotificationCenter, PostWithoutMatchOrHandlerCallsNothing) {
  center->postNotification("nobody");
  // Handler 0 means that there is no script function to run, so this observer is registered but
  // the engine is not called for it.
  center->registerScriptObserver(&targetA, 0, "silent");
  center->postNotification("silent");
  // A prefix of a registered name does not match; names are compared whole.
  center->postNotification("silen");
  center->postNotification(nullptr);
  EXPECT_EQ(engine->countOf("dispatchNotification"), 0u);
}

TEST_F(NotificationCenter, SecondRegistrationOfAPairIsIgnored) {
  center->registerScriptObserver(&targetA, 1, "tick");
  // Target and name together form the key, so the first handler, 1, stays and 9 is dropped. The
  // same name with targetB is a new pair and is accepted.
  center->registerScriptObserver(&targetA, 9, "tick");
  center->registerScriptObserver(&targetB, 2, "tick");
  EXPECT_TRUE(center->hasObserver(&targetA, "tick"));
  EXPECT_FALSE(center->hasObserver(&targetC, "tick"));
  EXPECT_FALSE(center->hasObserver(&targetA, "tock"));
  EXPECT_EQ(center->getObserverHandlerByName("tick"), 1);

  center->postNotification("tick");
  EXPECT_EQ(handlersRun(), (std::vector<int>{1, 2}));
}

TEST_F(NotificationCenter, HandlerByNameAnswersFirstObserversHandlerOutsidePosts) {
  center->registerScriptObserver(&targetA, 4, "name");
  center->registerScriptObserver(&targetB, 5, "name");
  struct Case {
    const char* name;
    int handler;
  };
  // With no post running there is no current observer, so the first registered one answers. Empty,
  // null and unknown names give 0, the same value as an observer without a handler.
  for (const Case& c : {Case{"name", 4}, Case{"", 0}, Case{nullptr, 0}, Case{"other", 0}}) {
    EXPECT_EQ(center->getObserverHandlerByName(c.name), c.handler) << (c.name ? c.name : "null");
  }
}

TEST_F(NotificationCenter, HandlerRemovingItsOwnObserverDoesNotDisturbThePost) {
  center->registerScriptObserver(&targetA, 1, "go");
  center->registerScriptObserver(&targetB, 2, "go");
  center->registerScriptObserver(&targetC, 3, "go");
  // Handler 1 takes targetA out during the post and handler 2 puts it back under number 7, so the
  // list both shrinks and grows while it is being delivered.
  onHandler = [this](int handler) {
    if (handler == 1) center->unregisterScriptObserver(&targetA, "go");
    if (handler == 2) center->registerScriptObserver(&targetA, 7, "go");
  };

  center->postNotification("go");
  // The post keeps to the observers it started with: 3 is not skipped when the list shrinks, and
  // the new 7 has to wait.
  EXPECT_EQ(handlersRun(), (std::vector<int>{1, 2, 3}));

  ran.clear();
  onHandler = nullptr;
  center->postNotification("go");
  // targetA now comes last, since registering again puts it at the end instead of in its old
  // place.
  EXPECT_EQ(handlersRun(), (std::vector<int>{2, 3, 7}));
}

TEST_F(NotificationCenter, HandlerPurgingTheCentreEndsSafely) {
  center->registerScriptObserver(&targetA, 1, "quit");
  center->registerScriptObserver(&targetB, 2, "quit");
  // Runs for both handlers, so the purge is also called a second time within the same post.
  onHandler = [](int) { CCNotificationCenter::purgeNotificationCenter(); };
  center->postNotification("quit");
  // The second observer is still served after the purge, so the posting centre has to stay alive
  // until its post returns. The center member must not be used from here on.
  EXPECT_EQ(handlersRun(), (std::vector<int>{1, 2}));

  CCNotificationCenter* fresh = CCNotificationCenter::sharedNotificationCenter();
  EXPECT_FALSE(fresh->hasObserver(&targetA, "quit"));
  EXPECT_EQ(fresh->getObserverHandlerByName("quit"), 0);
}

TEST_F(NotificationCenter, NestedPostsResolveTheirOwnObservers) {
  center->registerScriptObserver(&targetA, 1, "outer");
  center->registerScriptObserver(&targetB, 2, "outer");
  center->registerScriptObserver(&targetC, 3, "inner");
  // The inner post runs to its end inside handler 1. The outer post must then find its own current
  // observer again, or handler 2 would not be the next to run.
  onHandler = [this](int handler) {
    if (handler == 1) center->postNotification("inner");
  };
  center->postNotification("outer");
  EXPECT_EQ(handlersRun(), (std::vector<int>{1, 3, 2}));
}

TEST_F(NotificationCenter, RemovalOperations) {
  center->registerScriptObserver(&targetA, 1, "a");
  center->registerScriptObserver(&targetA, 2, "b");
  center->registerScriptObserver(&targetB, 3, "a");
  center->registerScriptObserver(&targetA, 4, "c");

  // Neither pair is registered: the first has a known target with an unknown name, the second a
  // known name with an unknown target. Both calls leave the list as it is.
  center->removeObserver(&targetA, "missing");
  center->unregisterScriptObserver(&targetC, "a");
  EXPECT_TRUE(center->hasObserver(&targetA, "a"));

  center->removeObserver(&targetA, "a");
  EXPECT_FALSE(center->hasObserver(&targetA, "a"));
  EXPECT_TRUE(center->hasObserver(&targetB, "a"));

  // Names "b" and "c" are left for targetA after the removal above, hence 2; the repeat finds none
  // and gives 0.
  EXPECT_EQ(center->removeAllObservers(&targetA), 2);
  EXPECT_EQ(center->removeAllObservers(&targetA), 0);
  EXPECT_TRUE(center->hasObserver(&targetB, "a"));

  center->unregisterScriptObserver(&targetB, "a");
  center->postNotification("a");
  EXPECT_EQ(engine->countOf("dispatchNotification"), 0u);
}

TEST_F(NotificationCenter, RemoveAllObserversCountsEveryNameOfTheTarget) {
  for (const char* name : {"x", "y", "z"}) center->registerScriptObserver(&targetA, 1, name);
  center->registerScriptObserver(&targetB, 2, "x");
  // The result counts registrations, not targets. The shared name "x" does not draw targetB into
  // the removal.
  EXPECT_EQ(center->removeAllObservers(&targetA), 3);
  EXPECT_TRUE(center->hasObserver(&targetB, "x"));
}

TEST_F(NotificationCenter, PurgeGivesAFreshEmptyCentre) {
  center->registerScriptObserver(&targetA, 1, "n");
  CCNotificationCenter::purgeNotificationCenter();
  CCNotificationCenter* fresh = CCNotificationCenter::sharedNotificationCenter();
  // Two fetches in a row must give the same object. Freshness is judged by the missing observer,
  // not by comparing with the old address, which the allocator may hand out again.
  EXPECT_EQ(fresh, CCNotificationCenter::sharedNotificationCenter());
  EXPECT_FALSE(fresh->hasObserver(&targetA, "n"));
  fresh->postNotification("n");
  EXPECT_EQ(engine->countOf("dispatchNotification"), 0u);
}

TEST_F(NotificationCenter, ObserverKeepsItsOwnCopyOfTheName) {
  std::string name = "level";
  center->registerScriptObserver(&targetA, 1, name.c_str());
  // Changes the caller's buffer to "bevel". An observer that had kept just the pointer would no
  // longer be found under "level".
  name[0] = 'b';
  EXPECT_TRUE(center->hasObserver(&targetA, "level"));

  // Created directly, so the test owns the one reference and gives it back with release at the
  // end. The handler stays 0 until setHandler is called.
  auto* observer = new CCNotificationObserver(&targetB, "n", nullptr);
  EXPECT_EQ(observer->getTarget(), &targetB);
  EXPECT_STREQ(observer->getName(), "n");
  EXPECT_EQ(observer->getObject(), nullptr);
  EXPECT_EQ(observer->getHandler(), 0);
  observer->setHandler(6);
  EXPECT_EQ(observer->getHandler(), 6);
  observer->release();
}

TEST_F(NotificationCenter, NullNameIsRefusedWithALogLine) {
  // Output is captured from here on, so this has to stand before the call that logs.
  CapturedStdout out;
  center->registerScriptObserver(&targetA, 1, nullptr);
  EXPECT_EQ(out.text(), "Cocos2d: CCNotificationCenter: registerScriptObserver needs a notification name\n");
  EXPECT_FALSE(center->hasObserver(&targetA, nullptr));
  center->unregisterScriptObserver(&targetA, nullptr);
  center->removeObserver(&targetA, nullptr);
  // A count of 0 confirms that the refused registration left nothing behind for targetA.
  EXPECT_EQ(center->removeAllObservers(&targetA), 0);
}
