/*
 * Checks the life cycle of reference-counted objects: ids, retain and release, destruction order,
 * the script engine's notice and the hand-over to an autorelease pool. Tests that need to see a
 * destruction use objects that write to a log or counter owned by the test, since the object
 * itself can't be asked afterwards. Those records are declared before the objects so that they
 * outlive them.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TrackedObject.h"
#include "support/ObjectIdsFrom.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;

using ObjectTest = FreshPools;

TEST_F(ObjectTest, NewObjectStartsOwnedByItsCreatorWithTheNextId) {
  CCObject* first = new CCObject();
  CCObject* second = new CCObject();
  EXPECT_EQ(first->retainCount(), 1u);
  EXPECT_TRUE(first->isSingleReference());
  EXPECT_EQ(first->getAutoreleaseCount(), 0u);
  EXPECT_EQ(first->luaId, 0u);
  EXPECT_GE(first->objectId, 1u);
  // Consecutive ids hold here because nothing else constructs an object between the two lines.
  EXPECT_EQ(second->objectId, first->objectId + 1);
  first->release();
  second->release();
}

TEST_F(ObjectTest, RetainAndReleaseDestroyAtZero) {
  DeathLog log;
  auto* object = new Tracked(&log, 1);
  object->retain();
  EXPECT_EQ(object->retainCount(), 2u);
  EXPECT_FALSE(object->isSingleReference());
  object->release();
  EXPECT_TRUE(log.tags.empty());
  object->release();
  EXPECT_EQ(log.tags, std::vector<int>{1});
}

TEST_F(ObjectTest, EqualityIsIdentityAndPlainObjectsHaveNoCopy) {
  DeathLog log;
  auto* a = new Tracked(&log, 1);
  // Both objects carry the same tag, so a comparison by content would wrongly call them equal.
  auto* b = new Tracked(&log, 1);
  EXPECT_TRUE(a->isEqual(a));
  EXPECT_FALSE(a->isEqual(b));
  EXPECT_EQ(a->copy(), nullptr);
  CCCopyZone zone;
  EXPECT_EQ(a->copyWithZone(&zone), nullptr);
  a->release();
  b->release();
}

TEST_F(ObjectTest, IdsStayUniqueWhenWorkerThreadsConstructObjects) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  // The outer vector gets its full size before the threads start. Each worker then appends to its
  // own inner vector, so no lock is needed.
  std::vector<std::vector<uint64_t>> ids(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&ids, t] {
      for (int i = 0; i < kPerThread; ++i) {
        CCObject* object = new CCObject();
        ids[t].push_back(object->objectId);
        object->release();
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  // The set drops duplicates, so it reaches 4 * 2000 = 8000 entries only if no id was handed out
  // twice, not even after its first owner was destroyed.
  std::set<uint64_t> unique;
  for (const auto& list : ids) unique.insert(list.begin(), list.end());
  EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kPerThread));
}

// A run that makes more than 2^32 objects: ids go on one by one, never 0 and
// never a live object's.
TEST_F(ObjectTest, IdsGoOnPastAnyRangeNeverZeroNorALiveObjectsId) {
  CCObject* live = new CCObject();
  for (uint64_t start : cocos2d::testing::startsNearTheEndsOfIds(live->objectId)) {
    cocos2d::testing::ObjectIdsFrom ids(start);
    std::vector<CCObject*> made;
    // The six objects stay alive together until their ids have been compared; the first must get
    // the starting id itself.
    for (int i = 0; i < 6; ++i) made.push_back(new CCObject());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->objectId, start + i) << "from " << start;
      EXPECT_NE(made[i]->objectId, 0u) << "from " << start;
      EXPECT_NE(made[i]->objectId, live->objectId) << "from " << start;
    }
    for (CCObject* object : made) object->release();
  }
  live->release();
}

TEST_F(ObjectTest, ScriptEngineForgetsOnlyObjectsItKnows) {
  ScopedRecordingScriptEngine engine;
  // Its luaId stays 0, which marks an object the script side has never seen, so its death must not
  // reach the engine.
  CCObject* unknown = new CCObject();
  unknown->release();
  EXPECT_EQ(engine->countOf("forgetObject"), 0u);

  CCObject* known = new CCObject();
  known->luaId = 7;
  known->release();
  ASSERT_EQ(engine->countOf("forgetObject"), 1u);
  // The object is already destroyed at this point, so its address is compared and nothing is read
  // through it.
  EXPECT_EQ(engine->callsOf("forgetObject")[0].subject, static_cast<const void*>(known));
}

// Holds objects and lets go of them in its destructor, noting where that
// destructor begins and ends.
class Holder : public CCObject {
 public:
  Holder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~Holder() override {
    log_->push_back("begin " + name_);
    for (CCObject* held : held_) held->release();
    log_->push_back("end " + name_);
  }
  // Takes over the caller's reference without retaining, so the release in the destructor balances
  // the creation. Returning the argument lets a test keep a pointer for building deeper trees.
  Holder* hold(Holder* other) {
    held_.push_back(other);
    return other;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
  std::vector<CCObject*> held_;
};

// An object let go of inside a destructor is destroyed after that destructor
// ends, not inside it; destructions still begin in the order they would nested.
TEST_F(ObjectTest, ObjectsADestructorLetsGoOfAreDestroyedAfterItInTheOrderTheyWouldHaveBegun) {
  std::vector<std::string> log;
  auto* root = new Holder(&log, "root");
  Holder* a = root->hold(new Holder(&log, "a"));
  a->hold(new Holder(&log, "a1"));
  a->hold(new Holder(&log, "a2"));
  root->hold(new Holder(&log, "b"));
  // Root lets go of a and then b, but a1 and a2, released while a is being destroyed, must still
  // come before b. A plain first-in, first-out queue would give root, a, b, a1, a2 and fail.
  root->release();
  const std::vector<std::string> expected = {"begin root", "end root", "begin a", "end a",   "begin a1",
                                             "end a1",     "begin a2", "end a2",  "begin b", "end b"};
  EXPECT_EQ(log, expected);
}

// The script engine forgets an object before its destructor begins, and once.
TEST_F(ObjectTest, TheScriptEngineForgetsAnObjectBeforeItsDestructorRuns) {
  ScopedRecordingScriptEngine engine;
  struct Counting : CCObject {
    RecordingScriptEngine* engine;
    size_t* forgottenAtStart;
    // Samples the engine's call count as the destructor begins. It writes through a pointer to the
    // test's local variable, because the object's own members are gone by the time the test looks.
    ~Counting() override { *forgottenAtStart = engine->countOf("forgetObject"); }
  };
  size_t forgottenAtStart = 0;
  auto* object = new Counting();
  object->engine = engine.get();
  object->forgottenAtStart = &forgottenAtStart;
  object->luaId = 5;
  object->release();
  EXPECT_EQ(forgottenAtStart, 1u);
  EXPECT_EQ(engine->countOf("forgetObject"), 1u);
}

// There is nothing to compare here; the test passes if the release doesn't crash when no engine is
// installed.
TEST_F(ObjectTest, ObjectWithLuaIdDiesQuietlyWithoutAnEngine) {
  CCObject* known = new CCObject();
  known->luaId = 3;
  known->release();
}

TEST_F(ObjectTest, AutoreleaseReturnsTheObjectAndHandsOverTheReference) {
  CCObject* object = new CCObject();
  // The retain count stays at 1 because the pool takes over the creator's reference instead of
  // adding one. The test must therefore not release the object itself.
  EXPECT_EQ(object->autorelease(), object);
  EXPECT_EQ(object->retainCount(), 1u);
  EXPECT_EQ(object->getAutoreleaseCount(), 1u);
  EXPECT_TRUE(pools()->getCurrentPool()->contains(object));
}
