/*
 * Drives the autorelease pool stack through real objects and reads the outcome from three places:
 * the order of deaths in a DeathLog, the reference counts, and the entry counts of the pools. An
 * autorelease adds an entry to the current pool without lowering the reference count, and the pop
 * later takes one reference per entry. Most cases push a pool, fill it, pop it and then look at
 * what survived. The log is declared before the objects that write to it, since they may die as
 * late as the last pop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TrackedObject.h"
#include "cocos2dx/base/CCAutoreleasePool.h"

using namespace cocos2d;

using AutoreleasePoolTest = FreshPools;

namespace {

// The pointer returned is borrowed: the new object's one reference is owed to the pool, so it
// dangles after the next pop unless the caller retains it first.
Tracked* autoreleased(DeathLog* log, int tag) {
  auto* object = new Tracked(log, tag);
  object->autorelease();
  return object;
}

// Autoreleases a new object from its destructor, as a node's cleanup might.
class AutoreleasesWhenDying : public Tracked {
 public:
  AutoreleasesWhenDying(DeathLog* log, int tag, Tracked** made) : Tracked(log, tag), made_(made) {}
  // The new object gets no log, so a death log shows the dying parent alone. The pointer made_
  // refers to belongs to the test and must still exist when the pop runs this destructor.
  ~AutoreleasesWhenDying() override { *made_ = autoreleased(nullptr, 0); }

 private:
  Tracked** made_;
};

}  // namespace

TEST_F(AutoreleasePoolTest, PopReleasesTheMostRecentlyAutoreleasedFirst) {
  DeathLog log;
  pools()->push();
  for (int tag = 1; tag <= 4; ++tag) autoreleased(&log, tag);
  EXPECT_EQ(pools()->getCurrentPool()->count(), 4u);
  pools()->pop();
  EXPECT_EQ(log.tags, (std::vector<int>{4, 3, 2, 1}));
  // A pool is still current after the pop, and it is empty.
  EXPECT_EQ(pools()->getCurrentPool()->count(), 0u);
}

TEST_F(AutoreleasePoolTest, RetainedObjectOutlivesThePop) {
  DeathLog log;
  pools()->push();
  Tracked* kept = autoreleased(&log, 1);
  // The count goes from 1 to 2 here, and the pop takes back the one it was owed, which leaves 1
  // for the test to release.
  kept->retain();
  EXPECT_EQ(kept->retainCount(), 2u);
  pools()->pop();
  EXPECT_TRUE(log.tags.empty());
  EXPECT_EQ(kept->retainCount(), 1u);
  EXPECT_EQ(kept->getAutoreleaseCount(), 0u);
  kept->release();
  EXPECT_TRUE(log.died(1));
}

TEST_F(AutoreleasePoolTest, AutoreleasedTwiceLosesTwoReferencesAtThePop) {
  DeathLog log;
  pools()->push();
  auto* object = new Tracked(&log, 1);
  // One reference from new and two retains make 3. The two autoreleases leave that number alone
  // but add two entries, so the pop brings it down to 1.
  object->retain();
  object->retain();
  object->autorelease();
  object->autorelease();
  EXPECT_EQ(object->getAutoreleaseCount(), 2u);
  EXPECT_EQ(object->retainCount(), 3u);
  EXPECT_EQ(pools()->getCurrentPool()->count(), 2u);
  pools()->pop();
  EXPECT_EQ(object->retainCount(), 1u);
  EXPECT_EQ(object->getAutoreleaseCount(), 0u);
  object->release();
  EXPECT_EQ(log.tags, std::vector<int>{1});
}

TEST_F(AutoreleasePoolTest, AutoreleaseBeforeAnyPoolPushesTheFirstOne) {
  DeathLog log;
  EXPECT_EQ(pools()->getCurrentPool(), nullptr);
  EXPECT_EQ(pools()->poolCount(), 0u);
  autoreleased(&log, 1);
  ASSERT_EQ(pools()->poolCount(), 1u);
  CCAutoreleasePool* first = pools()->getCurrentPool();
  ASSERT_NE(first, nullptr);
  pools()->pop();
  EXPECT_TRUE(log.died(1));
  // The bottom pool is drained by a pop but stays on the stack, so the same pointer is current
  // afterwards.
  EXPECT_EQ(pools()->getCurrentPool(), first);
  EXPECT_EQ(pools()->poolCount(), 1u);
}

TEST_F(AutoreleasePoolTest, PopDrainsOnlyTheTopPoolOfThree) {
  DeathLog log;
  std::vector<CCAutoreleasePool*> stack;
  for (int tag = 1; tag <= 3; ++tag) {
    pools()->push();
    stack.push_back(pools()->getCurrentPool());
    autoreleased(&log, tag);
  }
  // Each of the three pools holds one object with the tag of its level, so the log shows which
  // pool was drained: 3 now, then 2, then 1.
  pools()->pop();
  EXPECT_EQ(log.tags, std::vector<int>{3});
  EXPECT_EQ(pools()->poolCount(), 2u);
  EXPECT_EQ(pools()->getCurrentPool(), stack[1]);
  EXPECT_EQ(stack[0]->count(), 1u);
  EXPECT_EQ(stack[1]->count(), 1u);

  pools()->pop();
  EXPECT_EQ(log.tags, (std::vector<int>{3, 2}));
  EXPECT_EQ(pools()->getCurrentPool(), stack[0]);

  pools()->pop();
  EXPECT_EQ(log.tags, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(pools()->getCurrentPool(), stack[0]);
  EXPECT_EQ(pools()->poolCount(), 1u);
}

TEST_F(AutoreleasePoolTest, PopWithoutAPoolDoesNothing) {
  pools()->pop();
  EXPECT_EQ(pools()->poolCount(), 0u);
  EXPECT_EQ(pools()->getCurrentPool(), nullptr);
}

TEST_F(AutoreleasePoolTest, OverReleasedObjectLeavesEveryPoolThatHoldsIt) {
  DeathLog log;
  pools()->push();
  CCAutoreleasePool* lower = pools()->getCurrentPool();
  Tracked* inLower = autoreleased(&log, 1);
  pools()->push();
  Tracked* inUpper = autoreleased(&log, 2);
  inUpper->autorelease();  // two entries, one reference taken: the pool is over-owed

  // Each object has a single reference, so these direct releases destroy both while pools still
  // list them. The first entry sits in a pool that is not on top, and the second object has two
  // entries, so a dying object must be taken out of lower pools and out of repeated entries too.
  inLower->release();
  inUpper->release();
  EXPECT_EQ(log.tags, (std::vector<int>{1, 2}));
  EXPECT_EQ(lower->count(), 0u);
  EXPECT_EQ(pools()->getCurrentPool()->count(), 0u);
  // The pops must not touch the dead objects (the sanitizers would report it).
  pools()->pop();
  pools()->pop();
  EXPECT_EQ(log.tags.size(), 2u);
}

TEST_F(AutoreleasePoolTest, AutoreleaseFromADestructorDuringAPopWaitsForTheNextPop) {
  DeathLog log;
  pools()->push();
  Tracked* made = nullptr;
  (new AutoreleasesWhenDying(&log, 1, &made))->autorelease();
  // The destructor runs in the middle of this pop. The object it autoreleases becomes an entry of
  // the pool that is current afterwards, with its reference intact, and the second pop frees it.
  pools()->pop();
  EXPECT_TRUE(log.died(1));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getAutoreleaseCount(), 1u);
  EXPECT_TRUE(pools()->getCurrentPool()->contains(made));
  pools()->pop();
  EXPECT_EQ(pools()->getCurrentPool()->count(), 0u);
}

TEST_F(AutoreleasePoolTest, PurgeDrainsEveryPoolAndTheNextCallStartsFresh) {
  DeathLog log;
  pools()->push();
  autoreleased(&log, 1);
  Tracked* kept = autoreleased(&log, 2);
  kept->retain();
  pools()->push();
  autoreleased(&log, 3);

  // Both pools are drained, the lower one included. The retained object goes from 2 references to
  // 1 and is the test's to release.
  CCAutoreleasePoolStack::purgePoolManager();
  EXPECT_TRUE(log.died(1));
  EXPECT_TRUE(log.died(3));
  EXPECT_FALSE(log.died(2));
  EXPECT_EQ(kept->retainCount(), 1u);
  EXPECT_EQ(kept->getAutoreleaseCount(), 0u);
  kept->release();

  EXPECT_EQ(pools()->poolCount(), 0u);
  EXPECT_EQ(pools()->getCurrentPool(), nullptr);
  CCAutoreleasePoolStack::purgePoolManager();
  CCAutoreleasePoolStack::purgePoolManager();  // nothing to purge: harmless
}

TEST_F(AutoreleasePoolTest, PoolRemoveObjectTakesEntriesOutWithoutReleasing) {
  DeathLog log;
  pools()->push();
  CCAutoreleasePool* pool = pools()->getCurrentPool();
  auto* object = new Tracked(&log, 1);
  object->retain();
  object->retain();
  object->autorelease();
  object->autorelease();
  // One call takes out both entries. No reference is dropped with them, so the count stays at 3
  // and the test has to release three times below.
  pool->removeObject(object);
  EXPECT_EQ(pool->count(), 0u);
  EXPECT_EQ(object->retainCount(), 3u);
  // Only a dying object calls this, so its own count is left as it was.
  EXPECT_EQ(object->getAutoreleaseCount(), 2u);
  object->release();
  object->release();
  object->release();
  EXPECT_TRUE(log.died(1));
}
