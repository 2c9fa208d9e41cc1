#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "TrackedObject.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;

using ObjectTest = FreshPools;

TEST_F(ObjectTest, NewObjectStartsOwnedByItsCreatorWithTheNextId) {
  CCObject* first = new CCObject();
  CCObject* second = new CCObject();
  EXPECT_EQ(first->retainCount(), 1u);
  EXPECT_TRUE(first->isSingleReference());
  EXPECT_EQ(first->getAutoreleaseCount(), 0u);
  EXPECT_EQ(first->luaId, 0);
  EXPECT_GE(first->objectId, 1u);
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
  std::vector<std::vector<unsigned int>> ids(kThreads);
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
  std::set<unsigned int> unique;
  for (const auto& list : ids) unique.insert(list.begin(), list.end());
  EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST_F(ObjectTest, ScriptEngineForgetsOnlyObjectsItKnows) {
  ScopedRecordingScriptEngine engine;
  CCObject* unknown = new CCObject();
  unknown->release();
  EXPECT_EQ(engine->countOf("forgetObject"), 0u);

  CCObject* known = new CCObject();
  known->luaId = 7;
  known->release();
  ASSERT_EQ(engine->countOf("forgetObject"), 1u);
  EXPECT_EQ(engine->callsOf("forgetObject")[0].subject, static_cast<const void*>(known));
}

TEST_F(ObjectTest, ObjectWithLuaIdDiesQuietlyWithoutAnEngine) {
  CCObject* known = new CCObject();
  known->luaId = 3;
  known->release();
}

TEST_F(ObjectTest, AutoreleaseReturnsTheObjectAndHandsOverTheReference) {
  CCObject* object = new CCObject();
  EXPECT_EQ(object->autorelease(), object);
  EXPECT_EQ(object->retainCount(), 1u);
  EXPECT_EQ(object->getAutoreleaseCount(), 1u);
  EXPECT_TRUE(pools()->getCurrentPool()->contains(object));
}
