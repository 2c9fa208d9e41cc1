/*
 * Tests copying and freeing of containers that hold themselves, nest very deeply or share
 * children. Chains are built by linking one new container under the last, so the top owns the
 * whole chain through single references. Copies have to stop at fixed limits and say so once on
 * standard output, while destruction has to manage any depth without using up the call stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "TrackedObject.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCSet.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

using namespace cocos2d;
using cocos2d::testing::occurrences;

namespace {

using ContainerNesting = FreshPools;

// Links a new container of the kind under `at` and answers it; the new one is
// held by `at` alone.
CCObject* link(CCObject* at, int kind) {
  // The kind must be 0, 1 or 2, for an array, a dictionary or a set; with another number next
  // stays null and is dereferenced below.
  CCObject* next = nullptr;
  if (kind == 0) next = new CCArray();
  if (kind == 1) next = new CCDictionary();
  if (kind == 2) next = new CCSet();
  if (auto* array = dynamic_cast<CCArray*>(at)) array->addObject(next);
  if (auto* dictionary = dynamic_cast<CCDictionary*>(at)) dictionary->setObject(next, "next");
  if (auto* set = dynamic_cast<CCSet*>(at)) set->addObject(next);
  // Drops the reference from new, leaving the one taken by the parent.
  next->release();
  return next;
}

// Steps one level down a chain made by link. Sets are not followed, so a chain to be measured has
// to consist of arrays and dictionaries.
CCObject* inner(CCObject* at) {
  if (auto* array = dynamic_cast<CCArray*>(at)) return array->count() > 0 ? array->objectAtIndex(0) : nullptr;
  if (auto* dictionary = dynamic_cast<CCDictionary*>(at)) return dictionary->objectForKey("next");
  return nullptr;
}

TEST_F(ContainerNesting, AContainerThatHoldsItselfCopiesWhatComesBefore) {
  DeathLog log;
  auto* array = new CCArray();
  auto* value = new Value(&log, 1, 5);
  array->addObject(value);
  array->addObject(array);
  array->addObject(value);
  auto* dictionary = new CCDictionary();
  dictionary->setObject(dictionary, "self");
  dictionary->setObject(value, "value");
  dictionary->setObject(array, "array");  // and the array holds itself inside
  value->release();

  CapturedStdout captured;
  auto* arrayCopy = static_cast<CCArray*>(array->copy());
  auto* dictionaryCopy = static_cast<CCDictionary*>(dictionary->copy());
  const std::string text = captured.text();
  // The array copy ends at the element that is the array itself, so the value after it is missing
  // as well and the count is 1. The dictionary copy leaves out just the "self" entry and goes on
  // to the other two.
  ASSERT_EQ(arrayCopy->count(), 1u);
  EXPECT_TRUE(arrayCopy->objectAtIndex(0)->isEqual(value));
  EXPECT_EQ(dictionaryCopy->count(), 2u);
  EXPECT_EQ(dictionaryCopy->objectForKey("self"), nullptr);
  EXPECT_EQ(static_cast<CCArray*>(dictionaryCopy->objectForKey("array"))->count(), 1u);
  EXPECT_EQ(occurrences(text, "array copy: the array holds itself"), 1) << "said once";
  EXPECT_EQ(occurrences(text, "dictionary copy: the dictionary holds itself"), 1);

  arrayCopy->release();
  dictionaryCopy->release();
  // Cycles a script makes are its own to break.
  array->removeObjectAtIndex(1);
  dictionary->removeObjectForKey("self");
  array->release();
  dictionary->release();
  EXPECT_TRUE(log.died(1));
}

TEST_F(ContainerNesting, ACopyStopsAt256LevelsAndAMillionElements) {
  auto* top = new CCArray();
  CCObject* at = top;
  // Even steps add arrays and odd steps dictionaries, so the depth limit has to be counted across
  // both kinds.
  for (int i = 0; i < 1000; ++i) at = link(at, i % 2);
  {
    CapturedStdout captured;
    CCObject* copy = top->copy();
    EXPECT_EQ(occurrences(captured.text(), "nesting deeper than 256 levels is not copied"), 1);
    int depth = 0;
    for (CCObject* level = copy; level != nullptr; level = inner(level)) ++depth;
    // The top counts as level 1, and the copy made at level 256 is left empty.
    EXPECT_EQ(depth, 256);
    copy->release();
  }
  top->release();

  // Each level holds the next twice: 2^30 elements to copy, were it not bounded.
  auto* shared = new CCArray();
  CCArray* level = shared;
  for (int i = 0; i < 30; ++i) {
    auto* next = new CCArray();
    level->addObject(next);
    level->addObject(next);
    next->release();
    level = next;
  }
  CapturedStdout captured;
  CCObject* copy = shared->copy();
  EXPECT_EQ(occurrences(captured.text(), "more than 1000000 elements in one copy"), 1);
  copy->release();
  shared->release();
}

TEST_F(ContainerNesting, AChainOfAnyLengthIsFreedWithoutDeepRecursion) {
  DeathLog log;
  for (bool fromRemoval : {false, true}) {
    auto* top = new CCArray();
    CCObject* at = link(top, 0);
    // The last step has i = 299999, which leaves remainder 2, so the chain ends in a set and the
    // cast below holds.
    for (int i = 0; i < 300000; ++i) at = link(at, i % 3);
    auto* leaf = new Tracked(&log, fromRemoval ? 2 : 1);
    static_cast<CCSet*>(at)->addObject(leaf);
    leaf->release();
    // One round starts the destruction by emptying the top array, the other by releasing it. The
    // leaf's tag tells the rounds apart in the shared log.
    if (fromRemoval) {
      top->removeAllObjects();
      EXPECT_TRUE(log.died(2));
    }
    top->release();
  }
  EXPECT_TRUE(log.died(1));
}

}  // namespace
