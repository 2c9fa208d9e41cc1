#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;

namespace {

class ScriptSupport : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::purgePoolManager(); }

  static CCScriptHandlePair* record(CCScriptEventDispatcher* dispatcher, unsigned int index) {
    return static_cast<CCScriptHandlePair*>(dispatcher->getAllScriptEventListeners()->objectAtIndex(index));
  }

  static std::vector<int> sorted(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    return values;
  }

  ScopedRecordingScriptEngine engine;
};

}  // namespace

TEST(ScriptEngineHolder, InstallingAnotherEngineDestroysThePreviousOne) {
  CCScriptEngineHolder* holder = CCScriptEngineHolder::sharedManager();
  ASSERT_EQ(holder, CCScriptEngineHolder::sharedManager());
  EXPECT_EQ(holder->getScriptEngine(), nullptr);

  bool firstDestroyed = false;
  bool secondDestroyed = false;
  auto* first = new RecordingScriptEngine();
  first->destroyed = &firstDestroyed;
  auto* second = new RecordingScriptEngine();
  second->destroyed = &secondDestroyed;

  holder->setScriptEngine(first);
  EXPECT_EQ(CCScriptEngineHolder::installedEngine(), first);
  holder->setScriptEngine(first);  // already installed: kept alive
  EXPECT_FALSE(firstDestroyed);
  EXPECT_EQ(holder->getScriptEngine(), first);

  holder->setScriptEngine(second);
  EXPECT_TRUE(firstDestroyed);
  EXPECT_EQ(holder->getScriptEngine(), second);

  holder->setScriptEngine(nullptr);
  EXPECT_TRUE(secondDestroyed);
  EXPECT_EQ(holder->getScriptEngine(), nullptr);
}

TEST(ScriptEngineHolder, ObjectKnownToScriptsIsForgottenWhenDestroyed) {
  ScopedRecordingScriptEngine engine;
  auto* known = new CCObject();
  known->luaId = 7;
  auto* unknown = new CCObject();
  known->release();
  unknown->release();
  ASSERT_EQ(engine->countOf("forgetObject"), 1u);
  EXPECT_EQ(engine->callsOf("forgetObject")[0].subject, known);
}

TEST_F(ScriptSupport, ListenerIdsComeFromOneProcessWideCounter) {
  CCScriptEventDispatcher first;
  CCScriptEventDispatcher second;
  const int n = first.addScriptEventListener(NODE_EVENT, 11);
  EXPECT_GT(n, 0);
  EXPECT_EQ(second.addScriptEventListener(NODE_EVENT, 12), n + 1);
  EXPECT_EQ(first.addScriptEventListener(KEYPAD_EVENT, 13, 5), n + 2);

  CCScriptHandlePair* pair = record(&first, 1);
  EXPECT_EQ(pair->listenerId, n + 2);
  EXPECT_EQ(pair->event, KEYPAD_EVENT);
  EXPECT_EQ(pair->listener, 13);
  EXPECT_EQ(pair->tag, 5);
  EXPECT_TRUE(pair->enabled);
  EXPECT_FALSE(pair->removed);
  EXPECT_EQ(record(&first, 0)->tag, 0);
}

TEST_F(ScriptSupport, RemovedListenerKeepsItsRecordAndIsReleasedOnce) {
  CCScriptEventDispatcher dispatcher;
  const int a = dispatcher.addScriptEventListener(NODE_EVENT, 21);
  dispatcher.addScriptEventListener(NODE_EVENT, 22);

  dispatcher.removeScriptEventListener(a);
  EXPECT_EQ(dispatcher.getAllScriptEventListeners()->count(), 2u);
  EXPECT_TRUE(record(&dispatcher, 0)->removed);
  EXPECT_FALSE(record(&dispatcher, 1)->removed);
  EXPECT_EQ(engine->releasedHandlers(), std::vector<int>{21});

  dispatcher.removeScriptEventListener(a);
  dispatcher.removeScriptEventListener(a + 1000);
  EXPECT_EQ(engine->releasedHandlers(), std::vector<int>{21});
}

TEST_F(ScriptSupport, RemovalByTagEventOrAllFlagsEveryMatchingActiveListener) {
  CCScriptEventDispatcher dispatcher;
  dispatcher.addScriptEventListener(NODE_EVENT, 31);
  dispatcher.addScriptEventListener(NODE_TOUCH_EVENT, 32, 4);
  dispatcher.addScriptEventListener(NODE_ENTER_FRAME_EVENT, 33);
  dispatcher.addScriptEventListener(NODE_TOUCH_EVENT, 34);
  dispatcher.addScriptEventListener(NODE_TOUCH_EVENT, 35, 4);

  dispatcher.removeScriptEventListenersByTag(0);
  EXPECT_EQ(sorted(engine->releasedHandlers()), (std::vector<int>{31, 33, 34}));

  engine->calls.clear();
  dispatcher.removeScriptEventListenersByEvent(NODE_TOUCH_EVENT);
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{32, 35}));

  engine->calls.clear();
  dispatcher.removeAllScriptEventListeners();
  EXPECT_TRUE(engine->releasedHandlers().empty());
  EXPECT_EQ(dispatcher.getAllScriptEventListeners()->count(), 5u);
}

TEST_F(ScriptSupport, DestroyingDispatcherReleasesActiveHandlersOnly) {
  auto* dispatcher = new CCScriptEventDispatcher();
  dispatcher->addScriptEventListener(NODE_EVENT, 41);
  const int removed = dispatcher->addScriptEventListener(NODE_EVENT, 42);
  dispatcher->addScriptEventListener(MENU_ITEM_CLICKED_EVENT, 43);
  dispatcher->addScriptEventListener(ACCELERATE_EVENT, 44);
  dispatcher->removeScriptEventListener(removed);
  engine->calls.clear();

  dispatcher->release();
  EXPECT_EQ(sorted(engine->releasedHandlers()), (std::vector<int>{41, 43, 44}));
}

TEST_F(ScriptSupport, DispatcherWithoutListenersHasNoArray) {
  CCScriptEventDispatcher dispatcher;
  EXPECT_EQ(dispatcher.getAllScriptEventListeners(), nullptr);
  dispatcher.removeAllScriptEventListeners();
  dispatcher.removeScriptEventListener(1);
  EXPECT_TRUE(engine->calls.empty());
}

TEST(ScriptEventDispatcher, OutlivingTheEngineDoesNotCrash) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  auto* dispatcher = new CCScriptEventDispatcher();
  {
    ScopedRecordingScriptEngine engine;
    dispatcher->addScriptEventListener(NODE_EVENT, 51);
  }
  dispatcher->release();
  CCAutoreleasePoolStack::purgePoolManager();
}

TEST_F(ScriptSupport, SchedulerHandlesNumberEntriesAndReleaseTheirHandler) {
  CCSchedulerScriptHandle* first = CCSchedulerScriptHandle::create(61, 0.5f, false);
  CCSchedulerScriptHandle* second = CCSchedulerScriptHandle::create(62, 0.0f, true);
  first->retain();
  second->retain();
  EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
  EXPECT_FALSE(first->isPaused());
  EXPECT_TRUE(second->isPaused());
  EXPECT_EQ(second->getHandler(), 62);

  EXPECT_FALSE(first->isMarkedForDeletion());
  first->markForDeletion();
  EXPECT_TRUE(first->isMarkedForDeletion());

  CCAutoreleasePoolStack::sharedPoolManager()->pop();  // drops the creation references
  EXPECT_TRUE(engine->releasedHandlers().empty());
  first->release();
  EXPECT_EQ(engine->releasedHandlers(), std::vector<int>{61});
  second->release();
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{61, 62}));
}
