/*
 * Checks CCArray and the C-style records in ccCArray.h for element order, capacity and, above all,
 * reference counts. A CCArray keeps one reference for each slot, so an object made by the fixture
 * counts 1 for the test plus 1 for each slot that holds it, and most expected counts follow from
 * that sum. Arrays from the create functions belong to the autorelease pool opened in SetUp, while
 * those from new, copy and the ThreadSafe loader are released by hand. The last test covers misuse
 * and is built only where assertions are on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "TrackedObject.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccCArray.h"

using namespace cocos2d;

namespace {

// The base SetUp has to run first, because the pool is pushed onto the manager that pools()
// returns. TearDown gives up the test's own references before the base class cleans up; an object
// still held by an array outlives that step.
class ArrayTest : public FreshPools {
 protected:
  void SetUp() override {
    FreshPools::SetUp();
    pools()->push();
  }
  void TearDown() override {
    for (Tracked* object : made_) object->release();
    FreshPools::TearDown();
  }

  // Objects owned by the test until TearDown.
  Tracked* make(int tag) {
    // A new object starts with one reference, which made_ stands for until TearDown. A test that
    // releases an object must therefore be paying off a different reference.
    made_.push_back(new Tracked(&log_, tag));
    return made_.back();
  }
  // Tags run from first to first + n − 1, and n = 0 gives an empty list.
  std::vector<Tracked*> make(int first, int n) {
    std::vector<Tracked*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(make(first + i));
    return objects;
  }

  // The cast is unchecked, so pass only arrays filled with Tracked objects.
  static std::vector<int> tags(CCArray* array) {
    std::vector<int> result;
    for (unsigned int i = 0; i < array->count(); ++i) {
      result.push_back(static_cast<Tracked*>(array->objectAtIndex(i))->tag());
    }
    return result;
  }

  static CCArray* arrayOf(const std::vector<Tracked*>& objects) {
    CCArray* array = CCArray::create();
    for (Tracked* object : objects) array->addObject(object);
    return array;
  }

  // Objects keep the address of this log, so it has to outlive them. As a member it is destroyed
  // after TearDown.
  DeathLog log_;

 private:
  std::vector<Tracked*> made_;
};

}  // namespace

TEST_F(ArrayTest, CapacityDoublesOnAppendAndShrinksOnlyOnRequest) {
  CCArray* array = CCArray::create();
  EXPECT_EQ(array->capacity(), 1u);
  std::vector<unsigned int> capacities;
  for (Tracked* object : make(1, 3)) {
    array->addObject(object);
    capacities.push_back(array->capacity());
  }
  // An append doubles the capacity only when the array is full: the first object fits in 1, the
  // second needs 2, and the third goes to 4.
  EXPECT_EQ(capacities, (std::vector<unsigned int>{1, 2, 4}));
  array->removeLastObject();
  EXPECT_EQ(array->capacity(), 4u);
  array->addObject(make(4));
  array->reduceMemoryFootprint();
  // Shrinking goes to the exact count, 3, and not to a power of two.
  EXPECT_EQ(array->capacity(), 3u);
  EXPECT_EQ(tags(array), (std::vector<int>{1, 2, 4}));

  CCArray* empty = CCArray::create();
  empty->reduceMemoryFootprint();
  EXPECT_EQ(empty->capacity(), 1u);
  // Even with nothing stored, shrinking stops at one slot, which leaves doubling something to
  // start from: twice 0 would stay 0.
  CCArray* emptied = CCArray::createWithCapacity(8);
  emptied->reduceMemoryFootprint();
  EXPECT_EQ(emptied->capacity(), 1u);
}

TEST_F(ArrayTest, CreationFunctions) {
  EXPECT_EQ(CCArray::createWithCapacity(0)->capacity(), 1u);
  EXPECT_EQ(CCArray::createWithCapacity(10)->capacity(), 10u);
  // A capacity this large is answered with null, so a caller that passes computed sizes has to
  // check the result.
  EXPECT_EQ(CCArray::createWithCapacity(0xffffffffu), nullptr);

  std::vector<Tracked*> o = make(1, 3);
  // The trailing nullptr ends the argument list; without it the function could not tell where the
  // objects stop.
  CCArray* listed = CCArray::create(o[0], o[1], o[2], nullptr);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(tags(listed), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(o[0]->retainCount(), 2u);
  EXPECT_EQ(listed->getAutoreleaseCount(), 1u);
  // The list ends at the first null, so nothing is left and the result is null, although an object
  // follows.
  EXPECT_EQ(CCArray::create(static_cast<CCObject*>(nullptr), o[0], nullptr), nullptr);

  CCArray* single = CCArray::createWithObject(o[1]);
  EXPECT_EQ(single->capacity(), 1u);
  EXPECT_EQ(tags(single), std::vector<int>{2});

  CCArray* constructed = new CCArray();
  EXPECT_EQ(constructed->capacity(), 1u);
  constructed->addObject(o[0]);
  constructed->addObject(o[1]);
  // Initialising again drops the old elements along with their references. If they were kept, the
  // count of o[0] at the end of the test would be 3.
  EXPECT_TRUE(constructed->initWithCapacity(5));
  EXPECT_EQ(constructed->count(), 0u);
  EXPECT_EQ(constructed->capacity(), 5u);
  EXPECT_TRUE(constructed->initWithSingleObject(o[2]));
  EXPECT_EQ(tags(constructed), std::vector<int>{3});
  EXPECT_TRUE(constructed->init());
  EXPECT_EQ(constructed->count(), 0u);
  constructed->release();
  EXPECT_EQ(o[0]->retainCount(), 2u);  // the listed array still holds its reference
}

TEST_F(ArrayTest, SameObjectTwiceIsTwoReferencesAndRemoveTakesTheFirst) {
  Tracked* a = make(1);
  Tracked* b = make(2);
  CCArray* array = arrayOf({a, b, a});
  EXPECT_EQ(a->retainCount(), 3u);
  EXPECT_EQ(array->indexOfObject(a), 0u);
  // Only the first match goes: (a, b, a) becomes (b, a), and a keeps the reference of its second
  // slot.
  array->removeObject(a);
  EXPECT_EQ(a->retainCount(), 2u);
  EXPECT_EQ(tags(array), (std::vector<int>{2, 1}));
  array->removeObject(a, false);
  EXPECT_EQ(a->retainCount(), 2u);  // the caller now owns that reference
  // Pays off the reference that the removal without release left behind, so that TearDown can drop
  // the last one.
  a->release();
  EXPECT_EQ(tags(array), std::vector<int>{2});
}

TEST_F(ArrayTest, RemovalsByIndex) {
  struct Case {
    const char* name;
    void (*remove)(CCArray*);
    std::vector<int> expected;
  };
  // The fast removal fills the gap with the last element, so (1, 2, 3, 4) without index 1 becomes
  // (1, 4, 3). The ordinary one shifts the rest down and keeps the order, (1, 3, 4).
  const Case cases[] = {
      {"fastRemoveObjectAtIndex 1", [](CCArray* a) { a->fastRemoveObjectAtIndex(1); }, {1, 4, 3}},
      {"fastRemoveObjectAtIndex last", [](CCArray* a) { a->fastRemoveObjectAtIndex(3); }, {1, 2, 3}},
      {"removeObjectAtIndex 1", [](CCArray* a) { a->removeObjectAtIndex(1); }, {1, 3, 4}},
      {"removeLastObject", [](CCArray* a) { a->removeLastObject(); }, {1, 2, 3}},
      {"exchangeObjectAtIndex 0 3", [](CCArray* a) { a->exchangeObjectAtIndex(0, 3); }, {4, 2, 3, 1}},
      {"removeAllObjects", [](CCArray* a) { a->removeAllObjects(); }, {}},
  };
  for (const Case& c : cases) {
    std::vector<Tracked*> o = make(1, 4);
    CCArray* array = arrayOf(o);
    c.remove(array);
    EXPECT_EQ(tags(array), c.expected) << c.name;
    for (Tracked* object : o) {
      bool kept = std::count(c.expected.begin(), c.expected.end(), object->tag()) > 0;
      // An element that stayed has the test's reference and the array's; one that was removed must
      // be back to 1, which catches a missing release as well as a double one.
      EXPECT_EQ(object->retainCount(), kept ? 2u : 1u) << c.name << " tag " << object->tag();
    }
    array->removeAllObjects();
  }
}

TEST_F(ArrayTest, RemovalsAndExchangesByObject) {
  std::vector<Tracked*> o = make(1, 4);
  Tracked* absent = make(9);
  CCArray* array = arrayOf(o);

  // Removing or exchanging an object that is not there changes nothing, even when the other object
  // of the exchange is present.
  array->removeObject(absent);
  array->fastRemoveObject(absent);
  array->exchangeObject(o[0], absent);
  EXPECT_EQ(tags(array), (std::vector<int>{1, 2, 3, 4}));
  // Not found is the largest unsigned value rather than −1, so a test such as index < 0 can never
  // be true.
  EXPECT_EQ(array->indexOfObject(absent), 4294967295u);
  EXPECT_FALSE(array->containsObject(absent));

  array->exchangeObject(o[0], o[2]);
  EXPECT_EQ(tags(array), (std::vector<int>{3, 2, 1, 4}));
  // Tag 3 sits at index 0 after the exchange, so the last element, 4, moves into its place.
  array->fastRemoveObject(o[2]);
  EXPECT_EQ(tags(array), (std::vector<int>{4, 2, 1}));
  EXPECT_EQ(o[2]->retainCount(), 1u);

  CCArray* minus = arrayOf({o[1], absent, o[3]});
  // The absent object in minus is passed over and does not stop the removal of tag 4 after it.
  array->removeObjectsInArray(minus);
  EXPECT_EQ(tags(array), std::vector<int>{1});
  EXPECT_EQ(o[1]->retainCount(), 2u);  // only minus holds it now

  // Here the list being read is the one being emptied. A walk by rising index would skip elements
  // as the rest moved down.
  minus->removeObjectsInArray(minus);
  EXPECT_EQ(minus->count(), 0u);
  EXPECT_EQ(o[1]->retainCount(), 1u);
}

TEST_F(ArrayTest, InsertAndReplace) {
  std::vector<Tracked*> o = make(1, 5);
  CCArray* array = arrayOf({o[0], o[1]});
  array->insertObject(o[2], 0);
  array->insertObject(o[3], 3);  // the count itself appends
  // The steps give (3, 1, 2), then (3, 1, 2, 4), and finally 5 goes in before the 2.
  array->insertObject(o[4], 2);
  EXPECT_EQ(tags(array), (std::vector<int>{3, 1, 5, 2, 4}));
  EXPECT_EQ(o[2]->retainCount(), 2u);

  Tracked* replacement = make(6);
  array->replaceObjectAtIndex(1, replacement);
  EXPECT_EQ(tags(array), (std::vector<int>{3, 6, 5, 2, 4}));
  EXPECT_EQ(o[0]->retainCount(), 1u);
  EXPECT_EQ(replacement->retainCount(), 2u);

  array->replaceObjectAtIndex(1, o[0], false);
  EXPECT_EQ(tags(array), (std::vector<int>{3, 1, 5, 2, 4}));
  EXPECT_EQ(replacement->retainCount(), 2u);  // handed to the caller, not released
  // Without this release the object would keep one reference after TearDown and leak.
  replacement->release();
}

TEST_F(ArrayTest, ReverseObjectsForEveryLength) {
  // Lengths 0 to 6 cover empty, single, even and odd arrays; with an odd length the middle element
  // stays in place.
  for (int n = 0; n <= 6; ++n) {
    CCArray* array = arrayOf(make(1, n));
    std::vector<int> want = tags(array);
    std::reverse(want.begin(), want.end());
    array->reverseObjects();
    EXPECT_EQ(tags(array), want) << n;
    array->removeAllObjects();
  }
}

TEST_F(ArrayTest, QueriesOnEmptyAndSmallArrays) {
  CCArray* empty = CCArray::create();
  EXPECT_EQ(empty->lastObject(), nullptr);
  EXPECT_EQ(empty->randomObject(), nullptr);
  // Searching for null is allowed and finds nothing.
  EXPECT_EQ(empty->indexOfObject(nullptr), CC_INVALID_INDEX);

  std::vector<Tracked*> o = make(1, 3);
  CCArray* array = arrayOf(o);
  EXPECT_EQ(array->lastObject(), o[2]);
  EXPECT_EQ(array->indexOfObject(o[1]), 1u);
  EXPECT_TRUE(array->containsObject(o[1]));
}

TEST_F(ArrayTest, RandomObjectIsSeededAndStaysInRange) {
  CCArray* one = CCArray::createWithObject(make(1));
  std::srand(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(one->randomObject(), one->objectAtIndex(0));

  CCArray* array = arrayOf(make(1, 5));
  auto draw = [array](unsigned seed) {
    // Seeding again before the draws makes a run repeatable, since randomObject takes its numbers
    // from the C library generator.
    std::srand(seed);
    std::vector<CCObject*> drawn;
    for (int i = 0; i < 200; ++i) drawn.push_back(array->randomObject());
    return drawn;
  };
  std::vector<CCObject*> first = draw(42);
  EXPECT_EQ(first, draw(42));
  std::set<CCObject*> seen(first.begin(), first.end());
  // In 200 draws from five elements, leaving one out is practically impossible unless the index
  // range misses it. Together with the null check below this covers both ends of the range.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.count(nullptr), 0u);
}

TEST_F(ArrayTest, AddObjectsFromArrayGrowsOnceAndMayAddItself) {
  std::vector<Tracked*> o = make(1, 3);
  CCArray* array = arrayOf({o[0]});
  array->addObjectsFromArray(arrayOf({o[1], o[2]}));
  EXPECT_EQ(tags(array), (std::vector<int>{1, 2, 3}));
  // Three elements are needed and capacity doubles from 1 over 2 to 4, so it ends above the count.
  EXPECT_EQ(array->capacity(), 4u);
  // The number of elements to add has to be fixed before the first append; otherwise the array
  // would grow ahead of the loop without end. The storage may also move while it is being read.
  array->addObjectsFromArray(array);
  EXPECT_EQ(tags(array), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(o[0]->retainCount(), 3u);
}

TEST_F(ArrayTest, CreateWithArrayHoldsEqualButDistinctCopies) {
  std::vector<Value*> values;
  CCArray* source = CCArray::create();
  for (int i = 0; i < 3; ++i) {
    auto* value = new Value(&log_, i, 10 * i);
    source->addObject(value);
    // Leaves the source array as the only owner of the value.
    value->release();
    values.push_back(value);
  }
  CCArray* copied = CCArray::createWithArray(source);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->getAutoreleaseCount(), 1u);
  ASSERT_EQ(copied->count(), 3u);
  EXPECT_EQ(copied->capacity(), 3u);
  for (unsigned int i = 0; i < 3; ++i) {
    CCObject* copy = copied->objectAtIndex(i);
    // A different object with an equal value: the elements are copied, not shared.
    EXPECT_NE(copy, source->objectAtIndex(i));
    EXPECT_TRUE(copy->isEqual(source->objectAtIndex(i)));
    EXPECT_EQ(copy->retainCount(), 1u);  // the new array holds the only reference
  }
  EXPECT_TRUE(copied->isEqualToArray(source));
  EXPECT_EQ(CCArray::createWithArray(nullptr), nullptr);

  CCObject* emptyCopy = CCArray::create()->copy();
  EXPECT_EQ(static_cast<CCArray*>(emptyCopy)->capacity(), 1u);
  emptyCopy->release();
}

TEST_F(ArrayTest, CreateWithContentsOfFileReadsAPropertyListArray) {
  // The environment variable has to be set before the run, as a std::string cannot be built from a
  // null pointer.
  const std::string path = std::string(std::getenv("VARNOWE_TEST_FIXTURES")) + "/array/strings.plist";
  CCArray* owned = CCArray::createWithContentsOfFileThreadSafe(path.c_str());
  ASSERT_NE(owned, nullptr);
  // The thread-safe form does not touch the autorelease pool, so its result belongs to the caller
  // and is released below.
  EXPECT_EQ(owned->getAutoreleaseCount(), 0u);
  ASSERT_EQ(owned->count(), 3u);
  auto* text = dynamic_cast<CCString*>(owned->objectAtIndex(1));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->getCString(), "second");
  owned->release();

  CCArray* pooled = CCArray::createWithContentsOfFile(path.c_str());
  ASSERT_NE(pooled, nullptr);
  EXPECT_EQ(pooled->getAutoreleaseCount(), 1u);
  EXPECT_EQ(pooled->count(), 3u);

  // A file that cannot be read as an array is no array, where the file
  // utilities' own form answers an empty one.
  EXPECT_EQ(CCArray::createWithContentsOfFile((path + ".missing").c_str()), nullptr);
  EXPECT_EQ(CCArray::createWithContentsOfFileThreadSafe((path + ".missing").c_str()), nullptr);
  // A readable property list whose root is a dictionary is refused as well.
  const std::string dictionary = std::string(std::getenv("VARNOWE_TEST_FIXTURES")) + "/fixtures/dictionary.plist";
  EXPECT_EQ(CCArray::createWithContentsOfFileThreadSafe(dictionary.c_str()), nullptr);
  EXPECT_EQ(CCArray::createWithContentsOfFile(nullptr), nullptr);
  EXPECT_EQ(CCArray::createWithContentsOfFileThreadSafe(nullptr), nullptr);
}

TEST_F(ArrayTest, CopyEndsCleanlyAtAnElementWithoutACopy) {
  CCArray* source = CCArray::create();
  auto* value = new Value(&log_, 1, 5);
  source->addObject(value);
  value->release();
  source->addObject(make(2));  // a plain object copies to null
  value = new Value(&log_, 3, 7);
  source->addObject(value);
  value->release();

  CCObject* copied = source->copy();
  ASSERT_NE(copied, nullptr);
  auto* array = static_cast<CCArray*>(copied);
  // Copying stops at the element that yields null. The third value could be copied but is left
  // out, so a copy can be shorter than its source.
  ASSERT_EQ(array->count(), 1u);
  EXPECT_TRUE(array->objectAtIndex(0)->isEqual(source->objectAtIndex(0)));
  copied->release();
}

TEST_F(ArrayTest, IsEqualToArrayComparesElementsInOrder) {
  auto values = [this](std::vector<int> numbers) {
    CCArray* array = CCArray::create();
    for (int n : numbers) {
      auto* value = new Value(&log_, n, n);
      array->addObject(value);
      value->release();
    }
    return array;
  };
  struct Case {
    std::vector<int> mine, other;
    bool equal;
  };
  // The walk covers the elements of the left array only, so the relation is not symmetric: (1, 2)
  // equals (1, 2, 3), but (1, 2, 3) does not equal (1, 2).
  const Case cases[] = {
      {{}, {}, true},          {{}, {1, 2}, true},          // an empty array equals any array
      {{1, 2}, {1, 2}, true},  {{1, 2}, {1, 2, 3}, true},   // the other's extra elements are not looked at
      {{1, 2}, {2, 1}, false}, {{1, 2, 3}, {1, 2}, false},  // nothing to match the third element
  };
  for (const Case& c : cases) {
    EXPECT_EQ(values(c.mine)->isEqualToArray(values(c.other)), c.equal)
        << ::testing::PrintToString(c.mine) << " vs " << ::testing::PrintToString(c.other);
  }
  EXPECT_FALSE(values({1})->isEqualToArray(nullptr));
}

TEST_F(ArrayTest, DestroyingAnArrayReleasesFromTheLastElement) {
  CCArray* array = new CCArray();
  for (int tag = 1; tag <= 3; ++tag) {
    auto* object = new Tracked(&log_, tag);
    array->addObject(object);
    // The array now holds the only reference, so the log shows the order in which the array lets
    // go.
    object->release();
  }
  array->release();
  EXPECT_EQ(log_.tags, (std::vector<int>{3, 2, 1}));
}

TEST_F(ArrayTest, ForeachWalksTheElementsPresentWhenItBegan) {
  std::vector<Tracked*> o = make(1, 4);
  CCArray* array = arrayOf({o[0], o[1]});
  std::vector<int> walked;
  CCObject* object = nullptr;
  // The array holds 2 elements when the walk begins and 4 when it ends, after one append in each
  // pass.
  CCARRAY_FOREACH(array, object) {
    walked.push_back(static_cast<Tracked*>(object)->tag());
    array->addObject(o[2]);  // may reallocate; appended elements are not walked
  }
  EXPECT_EQ(walked, (std::vector<int>{1, 2}));

  walked.clear();
  CCARRAY_FOREACH(array, object) {
    walked.push_back(static_cast<Tracked*>(object)->tag());
    if (walked.size() == 1) array->removeAllObjects();  // the walk ends, no stale slot is read
  }
  EXPECT_EQ(walked, std::vector<int>{1});

  walked.clear();
  array->addObject(o[0]);
  array->addObject(o[3]);
  CCARRAY_FOREACH_REVERSE(array, object) walked.push_back(static_cast<Tracked*>(object)->tag());
  EXPECT_EQ(walked, (std::vector<int>{4, 1}));

  // A null array is walked as an empty one, so callers need no check of their own.
  CCArray* none = nullptr;
  CCARRAY_FOREACH(none, object) ADD_FAILURE() << "walked a null array";
}

TEST_F(ArrayTest, ObjectArrayRecordFunctions) {
  ccObjectArray* record = ccObjectArrayNew(0);
  EXPECT_EQ(record->capacity, 1u);
  EXPECT_EQ(record->count, 0u);
  std::vector<Tracked*> o = make(1, 3);
  // Asks for room for 3 more than the count of 0; capacity doubles from 1 until that fits, at 4.
  ccObjectArrayEnsureExtraCapacity(record, 3);
  EXPECT_EQ(record->capacity, 4u);
  // The plain append relies on a free slot being there, which the call above has secured. The
  // WithResize form makes room itself.
  ccObjectArrayAppendObject(record, o[0]);
  ccObjectArrayAppendObjectWithResize(record, o[1]);
  ccObjectArrayAppendObjectWithResize(record, o[2]);
  ccObjectArrayDoubleCapacity(record);
  EXPECT_EQ(record->capacity, 8u);
  ccObjectArraySwapObjectsAtIndexes(record, 0, 2);
  EXPECT_EQ(ccObjectArrayGetIndexOfObject(record, o[2]), 0u);
  EXPECT_EQ(o[0]->retainCount(), 2u);
  // Takes the address of the pointer so that it can clear it; the elements are released along with
  // the record.
  ccObjectArrayFree(&record);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(o[0]->retainCount(), 1u);
  ccObjectArrayFree(&record);  // null record accepted
}

TEST_F(ArrayTest, ValueArrayKeepsAFreeSlotAndNeverRetains) {
  ccValueArray* values = ccValueArrayNew(0);
  EXPECT_EQ(values->capacity, 1u);
  // Only the addresses of these slots serve as values; the array neither reads nor owns what they
  // point to.
  int slots[5] = {};
  ccValueArrayAppendValue(values, &slots[0]);
  EXPECT_EQ(values->capacity, 2u);  // the append filled the only slot, so it doubled
  ccValueArrayAppendValue(values, &slots[1]);
  EXPECT_EQ(values->capacity, 4u);
  // Two values plus the new one make 3, still below 4, so the capacity stays.
  ccValueArrayInsertValueAtIndex(values, &slots[2], 0);
  EXPECT_EQ(values->capacity, 4u);
  ccValueArrayInsertValueAtIndex(values, &slots[3], 3);
  EXPECT_EQ(values->capacity, 8u);  // count + 1 had reached the capacity before inserting
  ASSERT_EQ(values->count, 4u);
  // The order is now slots 2, 0, 1, 3.
  EXPECT_EQ(values->items[0], &slots[2]);
  EXPECT_EQ(values->items[1], &slots[0]);
  EXPECT_EQ(values->items[3], &slots[3]);
  EXPECT_TRUE(ccValueArrayContainsValue(values, &slots[1]));
  EXPECT_FALSE(ccValueArrayContainsValue(values, &slots[4]));

  ccValueArrayRemoveValue(values, &slots[4]);
  EXPECT_EQ(values->count, 4u);
  ccValueArrayRemoveValue(values, &slots[0]);
  EXPECT_EQ(values->items[1], &slots[1]);
  ccValueArrayRemoveValueAtIndex(values, 0);
  EXPECT_EQ(values->count, 2u);
  EXPECT_EQ(values->items[0], &slots[1]);
  ccValueArrayRemoveAllValues(values);
  EXPECT_EQ(values->count, 0u);
  // Removing the values keeps the storage for reuse.
  EXPECT_EQ(values->capacity, 8u);
  ccValueArrayFree(&values);
  EXPECT_EQ(values, nullptr);
}

TEST_F(ArrayTest, AcceptVisitorTakesTheArrayVisit) {
  // Both calls are recorded so that the test can also see that the general one was not made for an
  // array.
  struct Seen : CCDataVisitor {
    const CCObject* object = nullptr;
    const CCArray* array = nullptr;
    void visitObject(const CCObject* p) override { object = p; }
    void visit(const CCArray* p) override { array = p; }
  } seen;
  CCArray* array = CCArray::create();
  array->acceptVisitor(seen);
  EXPECT_EQ(seen.array, array);
  EXPECT_EQ(seen.object, nullptr);
  Tracked* plain = make(1);
  plain->acceptVisitor(seen);
  EXPECT_EQ(seen.object, plain);
}

#ifndef NDEBUG
TEST_F(ArrayTest, OutOfRangeIndexesAreCallerErrors) {
  // This style starts the test program afresh for the child process instead of continuing from a
  // bare fork, which matters if other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CCArray* array = arrayOf(make(1, 2));
  EXPECT_DEATH(array->objectAtIndex(2), "index beyond the count");
  EXPECT_DEATH(array->removeObjectAtIndex(5), "index beyond the count");
  // Inserting at the count, 2, would append; 3 would leave a gap.
  EXPECT_DEATH(array->insertObject(make(3), 3), "index beyond the count");
  EXPECT_DEATH(CCArray::create()->removeLastObject(), "empty");
  EXPECT_DEATH(array->addObject(nullptr), "null object");
}
#endif
