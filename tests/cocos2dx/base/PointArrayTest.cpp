/*
 * Checks an array of points that stores each point in its own heap allocation. The tests build
 * arrays through a helper, edit them, and compare the x values in order as a compact picture of
 * the content. Much of the checking concerns ownership: which results the pool frees, which the
 * caller must free, and which pointers the array takes over. Bad indexes are checked through both
 * the remaining content and the logged messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCPointArray.h"

using namespace cocos2d;

namespace {

// Autoreleased arrays die when the pools are purged at the end of each test;
// AddressSanitizer reports any point the array fails to free.
class PointArray : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::purgePoolManager(); }
  void TearDown() override { CCAutoreleasePoolStack::purgePoolManager(); }

  // Adds the points in list order. The returned array is autoreleased, so it stays valid until the
  // pools are purged, and a test must not release it.
  static CCPointArray* make(std::initializer_list<CCPoint> points) {
    CCPointArray* array = CCPointArray::create(0);
    for (const CCPoint& p : points) array->add(p);
    return array;
  }

  // The y values are left out, so a test that cares about them checks them separately. Exact float
  // comparison works because the tests use small whole numbers.
  static std::vector<float> xs(const CCPointArray* array) {
    std::vector<float> out;
    for (unsigned int i = 0; i < array->count(); ++i) out.push_back(array->get(i).x);
    return out;
  }
};

}  // namespace

TEST_F(PointArray, CreateIsEmptyAndAutoreleased) {
  // The argument does not show in the count: an array created with 100 still holds no points.
  CCPointArray* array = CCPointArray::create(100);
  EXPECT_EQ(array->count(), 0u);
  EXPECT_EQ(array->retainCount(), 1u);
  EXPECT_EQ(array->getAutoreleaseCount(), 1u);
}

TEST_F(PointArray, AddInsertReplaceRemoveKeepOrder) {
  CCPointArray* array = make({{1, 1}, {2, 2}, {3, 3}});
  CCPoint p(9, 9);
  array->insert(p, 1);
  p.x = 100;  // the array holds its own copy
  EXPECT_EQ(xs(array), (std::vector<float>{1, 9, 2, 3}));
  array->insert(CCPoint(0, 0), 0);
  // An index equal to the count is valid for insert and appends the point.
  array->insert(CCPoint(4, 4), array->count());
  EXPECT_EQ(xs(array), (std::vector<float>{0, 1, 9, 2, 3, 4}));
  array->replace(CCPoint(7, 7), 2);
  // Removing index 0 shifts the rest down, and the last index is read from the count afterwards: 0
  // 1 7 2 3 4 becomes 1 7 2 3 4, then 1 7 2 3.
  array->remove(0);
  array->remove(array->count() - 1);
  EXPECT_EQ(xs(array), (std::vector<float>{1, 7, 2, 3}));
  array->removeAll();
  EXPECT_EQ(array->count(), 0u);
  array->add(CCPoint(5, 5));
  EXPECT_EQ(xs(array), (std::vector<float>{5}));
}

TEST_F(PointArray, GetPastTheEndAnswersTheLastPoint) {
  CCPointArray* array = make({{1, 1}, {2, 2}, {3, 3}});
  EXPECT_TRUE(array->get(10).equals(CCPoint(3, 3)));
  // This is the largest 32-bit unsigned value, which is also what -1 turns into when passed as an
  // index.
  EXPECT_TRUE(array->get(4294967295u).equals(CCPoint(3, 3)));
}

TEST_F(PointArray, BadIndexesAreLoggedAndChangeNothingElse) {
  CCPointArray* array = make({{1, 1}, {2, 2}});
  ::testing::internal::CaptureStdout();
  // Index 2 equals the count, the first index that replace must refuse although insert would
  // accept it.
  array->replace(CCPoint(8, 8), 2);
  array->remove(5);
  array->insert(CCPoint(3, 3), 7);  // kept: appended at the end
  const CCPoint fromEmpty = CCPointArray::create(0)->get(0);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(xs(array), (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(fromEmpty.equals(CCPointZero));
  EXPECT_NE(log.find("CCPointArray: replace: index 2"), std::string::npos) << log;
  EXPECT_NE(log.find("CCPointArray: remove: index 5"), std::string::npos) << log;
  EXPECT_NE(log.find("CCPointArray: insert: index 7"), std::string::npos) << log;
  EXPECT_NE(log.find("CCPointArray: get: the array is empty"), std::string::npos) << log;
}

TEST_F(PointArray, ReverseCopiesAndReverseInlineSwapsInPlace) {
  CCPointArray* array = make({{1, 10}, {2, 20}, {3, 30}, {4, 40}});
  CCPointArray* reversed = array->reverse();
  EXPECT_EQ(reversed->getAutoreleaseCount(), 1u);
  EXPECT_EQ(xs(reversed), (std::vector<float>{4, 3, 2, 1}));
  EXPECT_EQ(xs(array), (std::vector<float>{1, 2, 3, 4})) << "the source is unchanged";

  // Each slot holds a pointer to a point, so this keeps the address of the first point, not its
  // value. Anyone holding such a pointer sees the new value after an in-place reversal.
  const CCPoint* firstSlot = (*array->controlPoints)[0];
  array->reverseInline();
  EXPECT_EQ(xs(array), (std::vector<float>{4, 3, 2, 1}));
  EXPECT_EQ((*array->controlPoints)[0], firstSlot) << "values swap, the slots stay";
  EXPECT_EQ(array->get(0).y, 40);

  // With an odd count the middle point has no partner and must stay where it is.
  CCPointArray* odd = make({{1, 0}, {2, 0}, {3, 0}});
  odd->reverseInline();
  EXPECT_EQ(xs(odd), (std::vector<float>{3, 2, 1}));
}

TEST_F(PointArray, FetchPointsAndCopy) {
  EXPECT_EQ(CCPointArray::create(0)->fetchPoints(), nullptr);

  CCPointArray* array = make({{1, 2}, {3, 4}});
  // The points come back as one new block that belongs to the caller, hence the delete[] below. An
  // empty array gives a null pointer, so callers have to check before indexing.
  CCPoint* points = array->fetchPoints();
  ASSERT_NE(points, nullptr);
  EXPECT_TRUE(points[1].equals(CCPoint(3, 4)));
  delete[] points;

  CCPointArray* copy = static_cast<CCPointArray*>(array->copy());
  EXPECT_EQ(copy->getAutoreleaseCount(), 0u) << "a copy belongs to the caller";
  array->replace(CCPoint(0, 0), 0);
  EXPECT_TRUE(copy->get(0).equals(CCPoint(1, 2))) << "deep copy";
  // The copy is in no pool, so this release is what frees it and its points.
  copy->release();
}

TEST_F(PointArray, SetControlPointsAdoptsTheVector) {
  CCPointArray* array = make({{1, 1}});
  // Both the vector and its points come from new because the array takes ownership of them; the
  // test never deletes them.
  auto* points = new std::vector<CCPoint*>{new CCPoint(5, 5), new CCPoint(6, 6)};
  array->setControlPoints(points);
  EXPECT_EQ(xs(array), (std::vector<float>{5, 6}));
  // Freeing the old vector before storing the new one would leave the array with a dangling
  // pointer here, since both are the same.
  array->setControlPoints(points);  // the same vector again: kept, not freed
  EXPECT_EQ(array->count(), 2u);
  // Null is accepted as a vector, and the count must then answer 0 instead of reading through the
  // pointer.
  array->setControlPoints(nullptr);
  EXPECT_EQ(array->count(), 0u);
}
