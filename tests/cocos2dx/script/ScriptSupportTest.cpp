/*
 * Exercises the script-binding layer against a recording engine that logs calls such as handler
 * releases and forgotten objects. The cases cover who owns the installed engine, how dispatchers
 * add, walk and drop listeners, how scheduler handles and ScriptHandler objects give up their
 * handler, and how ids wrap past INT_MAX. Listener ids, entry ids, the installed engine and the
 * pool stack outlive a single test, so cases read the ids they are given or reset the counters,
 * and put back what they install.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/scheduler/CCSchedulerScriptHandle.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ScriptIds.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;

namespace {

// The engine is a member, so it is in place before SetUp pushes the pool and still there when
// TearDown purges it. Objects that die with the pool can therefore still report to the recorder.
class ScriptSupport : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::purgePoolManager(); }

  // Needs a dispatcher that has had a listener added, because the list is null before the first
  // one, and an index below its count.
  static CCScriptHandlePair* record(CCScriptEventDispatcher* dispatcher, unsigned int index) {
    return static_cast<CCScriptHandlePair*>(dispatcher->getAllScriptEventListeners()->objectAtIndex(index));
  }

  // Takes a copy, so the caller's order is kept. Used where a test checks which handlers were
  // released but not in what order.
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

  // The flags are declared before the engines that point at them, as each engine's destruction is
  // seen only through its flag.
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

  // Installing null destroys the current engine too, and leaves the holder empty, which the check
  // at the top of this test needs if it runs again.
  holder->setScriptEngine(nullptr);
  EXPECT_TRUE(secondDestroyed);
  EXPECT_EQ(holder->getScriptEngine(), nullptr);
}

TEST(ScriptEngineHolder, ObjectKnownToScriptsIsForgottenWhenDestroyed) {
  ScopedRecordingScriptEngine engine;
  auto* known = new CCObject();
  // The non-zero luaId is the only difference between the two objects, so a single forgetObject
  // call proves that the other was not reported.
  known->luaId = 7;
  auto* unknown = new CCObject();
  known->release();
  unknown->release();
  ASSERT_EQ(engine->countOf("forgetObject"), 1u);
  // The object is gone by now, so the subject is compared as an address and must not be read
  // through.
  EXPECT_EQ(engine->callsOf("forgetObject")[0].subject, known);
}

TEST_F(ScriptSupport, ListenerIdsComeFromOneProcessWideCounter) {
  CCScriptEventDispatcher first;
  CCScriptEventDispatcher second;
  // The first id is read, not assumed to be 1, since earlier tests in the same process have moved
  // the counter on.
  const int n = first.addScriptEventListener(NODE_EVENT, 11);
  EXPECT_GT(n, 0);
  EXPECT_EQ(second.addScriptEventListener(NODE_EVENT, 12), n + 1);
  EXPECT_EQ(first.addScriptEventListener(KEYPAD_EVENT, 13, 5), n + 2);

  // Index 1 is the second listener of this dispatcher: the id between its two went to the other
  // one, so ids in one list may have gaps.
  CCScriptHandlePair* pair = record(&first, 1);
  EXPECT_EQ(pair->listenerId, n + 2);
  EXPECT_EQ(pair->event, KEYPAD_EVENT);
  EXPECT_EQ(pair->listener.id(), 13);
  EXPECT_EQ(pair->tag, 5);
  EXPECT_TRUE(pair->enabled);
  EXPECT_FALSE(pair->removed);
  EXPECT_EQ(record(&first, 0)->tag, 0);
}

TEST_F(ScriptSupport, RemovedListenerLeavesItsListAndIsReleasedOnce) {
  CCScriptEventDispatcher dispatcher;
  const int a = dispatcher.addScriptEventListener(NODE_EVENT, 21);
  dispatcher.addScriptEventListener(NODE_EVENT, 22);

  dispatcher.removeScriptEventListener(a);
  EXPECT_EQ(dispatcher.getAllScriptEventListeners()->count(), 1u);
  EXPECT_EQ(record(&dispatcher, 0)->listener.id(), 22);
  EXPECT_EQ(engine->releasedHandlers(), std::vector<int>{21});

  // Removing the same id again, or an id this dispatcher does not hold, must change nothing; a
  // second release of 21 would show in the list.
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

  // Tag 0 is what a listener gets when none is passed, so this takes 31, 33 and 34 whatever their
  // event, and leaves the two tagged 4.
  dispatcher.removeScriptEventListenersByTag(0);
  EXPECT_EQ(sorted(engine->releasedHandlers()), (std::vector<int>{31, 33, 34}));

  engine->calls.clear();
  dispatcher.removeScriptEventListenersByEvent(NODE_TOUCH_EVENT);
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{32, 35}));

  engine->calls.clear();
  // Nothing is left to release here, yet the array itself remains, with a count of 0 instead of
  // null.
  dispatcher.removeAllScriptEventListeners();
  EXPECT_TRUE(engine->releasedHandlers().empty());
  EXPECT_EQ(dispatcher.getAllScriptEventListeners()->count(), 0u);
}

// What every add, removal and dispatch reads is the live listeners and, while
// walks read the list, those removed meanwhile: a listener added and removed
// leaves the list as it was, at any time of its object's life.
TEST_F(ScriptSupport, ARemovedListenerLeavesTheListAsTheLastWalkEnds) {
  CCScriptEventDispatcher dispatcher;
  const int kept = dispatcher.addScriptEventListener(NODE_EVENT, 1);
  // No walk is open in this loop, so each record leaves at once. If records piled up, the count
  // below would be 10,001.
  for (int i = 0; i < 10000; ++i) {
    dispatcher.removeScriptEventListener(dispatcher.addScriptEventListener(NODE_ENTER_FRAME_EVENT, 2));
  }
  CCArray* listeners = dispatcher.getAllScriptEventListeners();
  EXPECT_EQ(listeners->count(), 1u) << "after 10,000 listeners added and removed";

  const int a = dispatcher.addScriptEventListener(NODE_ENTER_FRAME_EVENT, 3);
  const int b = dispatcher.addScriptEventListener(NODE_ENTER_FRAME_EVENT, 4);
  int c = 0;
  {
    CCScriptListenerWalk outer(&dispatcher);
    EXPECT_EQ(outer.next(NODE_ENTER_FRAME_EVENT)->listenerId, b) << "the last added first";
    {
      CCScriptListenerWalk inner(&dispatcher);
      // Removed while two walks are open. The end of the inner walk must not drop the record,
      // because the outer one still has to step past it.
      dispatcher.removeScriptEventListener(a);
      EXPECT_EQ(inner.next(NODE_ENTER_FRAME_EVENT)->listenerId, b);
      EXPECT_EQ(inner.next(NODE_ENTER_FRAME_EVENT), nullptr) << "a listener removed meanwhile is passed over";
    }
    c = dispatcher.addScriptEventListener(NODE_ENTER_FRAME_EVENT, 5);
    // The four are kept, a (removed), b and c.
    EXPECT_EQ(listeners->count(), 4u) << "the removed record stays in place while the outer walk reads the list";
    EXPECT_EQ(outer.next(NODE_ENTER_FRAME_EVENT), nullptr) << "nor is one added after the walk began visited";
  }
  // Fatal on purpose, since the loop below indexes three records.
  ASSERT_EQ(listeners->count(), 3u);
  std::vector<int> ids;
  for (unsigned int i = 0; i < 3; ++i) ids.push_back(record(&dispatcher, i)->listenerId);
  EXPECT_EQ(ids, (std::vector<int>{kept, b, c})) << "the order they were added in";
  EXPECT_EQ(engine->releasedHandlers().back(), 3);
}

// A listener may destroy the object whose listeners are being walked: the
// walk holds the records, and finds none live after that.
TEST_F(ScriptSupport, AWalkOutlivesTheObjectItsListenerDestroys) {
  auto* dispatcher = new CCScriptEventDispatcher();
  dispatcher->addScriptEventListener(NODE_EVENT, 1);
  dispatcher->addScriptEventListener(NODE_EVENT, 2);
  {
    CCScriptListenerWalk walk(dispatcher);
    EXPECT_EQ(walk.next(NODE_EVENT)->listener.id(), 2);
    // Drops the last reference in the middle of the walk. Handler 1 has not been visited yet, and
    // its record must no longer count as live.
    dispatcher->release();
    EXPECT_EQ(walk.next(NODE_EVENT), nullptr);
  }
  // Checked after the walk has closed, so a second release made by the walk letting go of its
  // records would show here.
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{1, 2}));
}

TEST_F(ScriptSupport, DestroyingDispatcherReleasesActiveHandlersOnly) {
  auto* dispatcher = new CCScriptEventDispatcher();
  dispatcher->addScriptEventListener(NODE_EVENT, 41);
  const int removed = dispatcher->addScriptEventListener(NODE_EVENT, 42);
  dispatcher->addScriptEventListener(MENU_ITEM_CLICKED_EVENT, 43);
  dispatcher->addScriptEventListener(ACCELERATE_EVENT, 44);
  dispatcher->removeScriptEventListener(removed);
  // Forgets the release of 42, so that if destruction released it again it would appear among the
  // three expected.
  engine->calls.clear();

  dispatcher->release();
  EXPECT_EQ(sorted(engine->releasedHandlers()), (std::vector<int>{41, 43, 44}));
}

TEST_F(ScriptSupport, DispatcherWithoutListenersHasNoArray) {
  CCScriptEventDispatcher dispatcher;
  EXPECT_EQ(dispatcher.getAllScriptEventListeners(), nullptr);
  // Both removals must cope with the missing array, and neither may call the engine.
  dispatcher.removeAllScriptEventListeners();
  dispatcher.removeScriptEventListener(1);
  EXPECT_TRUE(engine->calls.empty());
}

// Does not use the fixture, whose engine would outlive the dispatcher; hence the pool is pushed
// and purged by hand. Handler 51 is still held when the engine's scope ends.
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
  // Handles come from create owned by the pool, so they are retained here to survive the pop
  // further down.
  first->retain();
  second->retain();
  EXPECT_EQ(second->getEntryId(), first->getEntryId() + 1);
  EXPECT_FALSE(first->isPaused());
  EXPECT_TRUE(second->isPaused());
  EXPECT_EQ(second->getHandler(), 62);

  EXPECT_FALSE(first->isMarkedForDeletion());
  // Marking only sets a flag: handler 61 is released when the last reference goes, not here.
  first->markForDeletion();
  EXPECT_TRUE(first->isMarkedForDeletion());

  CCAutoreleasePoolStack::sharedPoolManager()->pop();  // drops the creation references
  EXPECT_TRUE(engine->releasedHandlers().empty());
  first->release();
  EXPECT_EQ(engine->releasedHandlers(), std::vector<int>{61});
  second->release();
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{61, 62}));
}

TEST_F(ScriptSupport, AHandlerIsReleasedOnceByItsOneOwner) {
  {
    ScriptHandler held(71);
    held.reset(71);
    EXPECT_TRUE(engine->releasedHandlers().empty()) << "given the id it holds, it keeps it";
    held.reset(72);
    EXPECT_EQ(engine->releasedHandlers(), std::vector<int>{71}) << "replaced";
    ScriptHandler moved(std::move(held));
    // A moved-from handler holds 0, meaning none, so its destructor releases nothing.
    EXPECT_EQ(held.id(), 0);
    EXPECT_EQ(moved.id(), 72);
    ScriptHandler other(73);
    other = std::move(moved);
    EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{71, 73})) << "the one assigned over";
    ScriptHandler handed(74);
    EXPECT_EQ(handed.handOver(), 74);
    // Zero and negative ids count as no handler, and these temporaries add nothing to the release
    // list checked at the end.
    for (int none : {0, -1, -2147483647}) EXPECT_FALSE(ScriptHandler(none)) << none;
  }
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{71, 73, 72})) << "74 was handed over";
}

// Past INT_MAX the listener and entry ids start again from 1, over the ids
// whose records or handles still live: each stays a positive int no other
// live one has. (Other tests' nodes may hold low ids: the ids are read.)
TEST_F(ScriptSupport, IdsPastTheirEndSkipThoseStillInUse) {
  // Restarts the counter so the three ids below are low ones that the wrap will soon meet. If no
  // other listener lives they are 1, 2 and 3.
  CCScriptEventDispatcher::startListenerIdsAfter(0);
  CCScriptEventDispatcher kept;
  auto* dropped = new CCScriptEventDispatcher();
  const int listening = kept.addScriptEventListener(NODE_EVENT, 81);
  const int freed = dropped->addScriptEventListener(NODE_EVENT, 82);
  const int removed = kept.addScriptEventListener(NODE_EVENT, 83);
  kept.removeScriptEventListener(removed);
  dropped->release();
  // The next id is INT_MAX and the one after it wraps. With 1, 2 and 3 as above, 1 is skipped as
  // in use, and handlers 85 and 86 get 2 and 3.
  CCScriptEventDispatcher::startListenerIdsAfter(INT_MAX - 1);
  CCScriptEventDispatcher after;
  std::vector<int> ids;
  for (int handler = 84; handler <= 86; ++handler) ids.push_back(after.addScriptEventListener(NODE_EVENT, handler));
  EXPECT_EQ(ids[0], INT_MAX);
  EXPECT_EQ(ids[1], freed) << "the first id free again; " << listening << " still listens";
  EXPECT_EQ(ids[2], removed) << "a removed listener's record leaves its node, and its id is free again";
  after.removeScriptEventListener(freed);
  // This dispatcher never held that id, so the call does nothing, even though the id has just been
  // in use elsewhere.
  kept.removeScriptEventListener(freed);
  kept.removeScriptEventListener(listening);
  EXPECT_EQ(engine->releasedHandlers(), (std::vector<int>{83, 82, 85, 81})) << "each id names its own listener";

  CCSchedulerScriptHandle::startEntryIdsAfter(INT_MAX - 1);
  CCSchedulerScriptHandle* live = CCSchedulerScriptHandle::create(91, 0, false);
  live->retain();
  const int first = CCSchedulerScriptHandle::create(92, 0, false)->getEntryId();
  EXPECT_EQ(live->getEntryId(), INT_MAX);
  EXPECT_GT(first, 0);
  // Popping destroys the handle for 92 and frees its id, while the retained one keeps INT_MAX. A
  // new pool is pushed because the next create needs one.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCSchedulerScriptHandle::startEntryIdsAfter(INT_MAX - 1);
  EXPECT_EQ(CCSchedulerScriptHandle::create(93, 0, false)->getEntryId(), first) << INT_MAX << " lives; the other went";
  live->release();
}

// Counted on from the last id given, an id in use is asked about once per
// round of the counter: past the end, a run of ids in use (a block of them,
// or every other one) costs one look-up each, not a scan per id given.
TEST(ScriptIds, PastTheEndEachIdInUseIsAskedAboutOncePerRound) {
  for (const int inUse : {1000, 10000}) {
    for (const int stride : {1, 2}) {
      std::unordered_set<int> taken;
      // With 1000 in use, stride 1 takes 1 to 1000 and stride 2 takes 1, 3, 5 up to 1999, which
      // leaves a gap after each.
      for (int id = 1; id <= inUse * stride; id += stride) taken.insert(id);
      int last = INT_MAX - 1;
      long asked = 0;
      std::vector<int> given;
      // One call gets INT_MAX and the others go past the end, enough to step over every id in use
      // at either stride.
      for (int i = 0; i < inUse + 1; ++i) {
        // The loop never changes last itself; the helper has to move it on, or each call would
        // start over.
        given.push_back(nextFreeScriptId(last, [&](int id) {
          ++asked;
          return taken.count(id) != 0;
        }));
        taken.insert(given.back());
      }
      EXPECT_EQ(given.front(), INT_MAX);
      for (int id : given) EXPECT_GT(id, 0);
      EXPECT_EQ(std::set<int>(given.begin(), given.end()).size(), given.size());
      // With 1000 in use, 1001 look-ups find a free id and 1000 find a taken one: 2001, within the
      // limit of 2002. Scanning from 1 on each call would take about 1.5 million at stride 1.
      EXPECT_LE(asked, 2L * inUse + 2) << inUse << " in use, every " << stride;
    }
  }
}
