/*
 * Times the reference counting of CCObject and the CCArray operations that rest on it. In the
 * array benchmarks a vector keeps the creating reference of each object, so taking one out of the
 * array does not destroy it and the loop times the array's work alone. Each pass leaves the array
 * with as many objects as it found, so passes are comparable. At the end the array goes first,
 * then the vector's references.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCObject.h"

using namespace cocos2d;

static void BM_RetainRelease(benchmark::State& state) {
  CCObject* object = new CCObject();
  for (auto _ : state) {
    // The count goes from 1 to 2 and back, so the release never reaches the destructor.
    object->retain();
    object->release();
    benchmark::DoNotOptimize(object);
  }
  object->release();
}
BENCHMARK(BM_RetainRelease);

// A frame's worth of autoreleased objects, then the frame-end pop that destroys them.
static void BM_AutoreleaseAndDrain(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  CCAutoreleasePoolStack* pools = CCAutoreleasePoolStack::sharedPoolManager();
  pools->push();
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      (new CCObject())->autorelease();
    }
    pools->pop();
  }
  // An item is one object, its allocation included.
  state.SetItemsProcessed(state.iterations() * n);
  CCAutoreleasePoolStack::purgePoolManager();
}
BENCHMARK(BM_AutoreleaseAndDrain)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_ArrayAppendThenRemoveLast(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<CCObject*> objects;
  for (int i = 0; i < n; ++i) objects.push_back(new CCObject());
  CCArray* array = new CCArray();
  for (auto _ : state) {
    for (CCObject* object : objects) array->addObject(object);
    while (array->count() > 0) array->removeLastObject();
  }
  // An item is one append together with one removal.
  state.SetItemsProcessed(state.iterations() * n);
  array->release();
  for (CCObject* object : objects) object->release();
}
BENCHMARK(BM_ArrayAppendThenRemoveLast)->Arg(1000)->Arg(100000);

// Removal by object searches linearly: the cost of a node leaving a long child list.
static void BM_ArrayRemoveObjectFromMiddle(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  CCArray* array = new CCArray();
  std::vector<CCObject*> objects;
  for (int i = 0; i < n; ++i) {
    objects.push_back(new CCObject());
    array->addObject(objects.back());
  }
  CCObject* middle = objects[n / 2];
  for (auto _ : state) {
    array->removeObject(middle);
    // Back at the same index, so each search passes the same number of objects first: 50 of 100,
    // or 5,000 of 10,000.
    array->insertObject(middle, static_cast<unsigned int>(n / 2));
  }
  array->release();
  for (CCObject* object : objects) object->release();
}
BENCHMARK(BM_ArrayRemoveObjectFromMiddle)->Arg(100)->Arg(10000);

static void BM_ArrayFastRemoveAtIndex(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  CCArray* array = new CCArray();
  std::vector<CCObject*> objects;
  for (int i = 0; i < n; ++i) {
    objects.push_back(new CCObject());
    array->addObject(objects.back());
  }
  for (auto _ : state) {
    CCObject* object = array->objectAtIndex(0);
    object->retain();
    // The last object fills the gap instead of the rest moving down, so the order changes but the
    // cost does not grow with the length.
    array->fastRemoveObjectAtIndex(0);
    array->addObject(object);
    object->release();
  }
  array->release();
  for (CCObject* object : objects) object->release();
}
BENCHMARK(BM_ArrayFastRemoveAtIndex)->Arg(10000);
