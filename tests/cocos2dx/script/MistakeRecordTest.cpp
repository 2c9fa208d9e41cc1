// The record of what was said once keeps nothing of freed objects and a
// bounded number of files, however many a run makes or loads.

#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/LiveHeap.h"
#include "support/ObjectIdsFrom.h"

using namespace cocos2d;

namespace {

class MistakeRecord : public ::testing::Test {
 protected:
  void TearDown() override { ccRunSharedPurges(); }
};

// A game that makes the same mistake on each object it spawns, as an object's
// line or as a listener's cut (by the object's id), while one object that made
// it lives on in the same slots as the freed ones.
TEST_F(MistakeRecord, AMillionFreedObjectsEachWithAMistakeKeepNothing) {
  constexpr int kObjects = 1000000;
  constexpr int kWarmUp = 10000;
  auto* kept = new CCObject();
  ASSERT_TRUE(ccFirstMistakeOf(kept, "the same mistake"));
  size_t before = 0;
  int saidOnce = 0;
  for (int i = 0; i < kObjects; ++i) {
    if (i == kWarmUp) before = liveHeapBytes();
    auto* object = new CCObject();
    const bool byId = i % 2 == 1;
    const auto first = [&] {
      return byId ? ccFirstMistakeOfObjectId(object->objectId, "the same mistake")
                  : ccFirstMistakeOf(object, "the same mistake");
    };
    if (first() && !first()) ++saidOnce;
    object->release();
  }
  const size_t after = liveHeapBytes();
  EXPECT_EQ(saidOnce, kObjects) << "each object's mistake is said once";
  EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes for " << kObjects - kWarmUp
                                       << " freed objects";
  EXPECT_FALSE(ccFirstMistakeOf(kept, "the same mistake")) << "a live object's mistake is still said once";
  EXPECT_TRUE(ccFirstMistakeOf(kept, "another mistake"));
  kept->release();
}

// Objects made past 2^32 objects, and past 2^53, have lines of their own:
// none is taken for a live object's, and freeing one forgets nothing said of
// the live one.
TEST_F(MistakeRecord, ObjectsMadePastAnyRangeOfIdsHaveLinesOfTheirOwn) {
  auto* live = new CCObject();
  ASSERT_TRUE(ccFirstMistakeOf(live, "closed twice"));
  for (uint64_t start : cocos2d::testing::startsNearTheEndsOfIds(live->objectId)) {
    cocos2d::testing::ObjectIdsFrom ids(start);
    for (int i = 0; i < 6; ++i) {
      auto* object = new CCObject();
      const uint64_t id = object->objectId;
      EXPECT_TRUE(ccFirstMistakeOf(object, "closed twice")) << "object " << id;
      EXPECT_FALSE(ccFirstMistakeOf(object, "closed twice")) << "object " << id;
      object->release();
      EXPECT_FALSE(ccFirstMistakeOf(live, "closed twice")) << "said again of the live object once " << id << " went";
    }
  }
  live->release();
}

// A run that loads a million files, each with its mistake, keeps a bounded
// record; a file loaded again soon says nothing again.
TEST_F(MistakeRecord, AMillionFilesEachWithAMistakeKeepABoundedRecord) {
  constexpr int kFiles = 1000000;
  size_t before = 0;
  for (int i = 0; i < kFiles; ++i) {
    if (i == kFiles / 2) before = liveHeapBytes();
    const std::string file = "levels/level" + std::to_string(i) + ".tmx";
    ASSERT_TRUE(ccFirstMistakeOfFile(file, "map \"" + file + "\" cannot be read")) << file;
    ASSERT_FALSE(ccFirstMistakeOfFile(file, "map \"" + file + "\" cannot be read")) << file;
  }
  const size_t after = liveHeapBytes();
  EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes over the last " << kFiles / 2
                                       << " files";
}

}  // namespace
