/*
 * Implements two growable pointer arrays over the same record helpers. The object array owns a
 * reference to each item: adding retains, removing normally releases, and both are announced
 * through ccContentsChange. The value array stores bare pointers and never touches what they point
 * at. Records start with at least one slot and grow by doubling. The object array makes room
 * before an insertion, while the value array keeps one slot free at all times, so its append can
 * write first and grow afterwards.
 */
#include "cocos2dx/base/ccCArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccWatchedContents.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Running out of memory for a container leaves no sound state to go on with.
void* reallocOrDie(void* block, size_t count, size_t size) {
  // Guards the multiplication below against wrapping to a small size. Callers ask for at least one
  // slot, because realloc to 0 bytes may return null, which would be taken for lack of memory.
  if (count > SIZE_MAX / size) {
    CCLog("array of %zu slots is too large", count);
    std::abort();
  }
  void* grown = std::realloc(block, count * size);
  if (grown == nullptr) {
    CCLog("out of memory growing an array to %zu slots", count);
    std::abort();
  }
  return grown;
}

void capacityOverflow() {
  CCLog("array capacity overflow");
  std::abort();
}

// Resizes the slot block and zeroes only the slots gained. It does not look at count, so the new
// capacity must still hold the items in use.
template <typename Record>
void setCapacity(Record* arr, unsigned int capacity) {
  using Item = typename std::remove_pointer<decltype(arr->items)>::type;
  arr->items = static_cast<decltype(arr->items)>(reallocOrDie(arr->items, capacity, sizeof(Item)));
  if (capacity > arr->capacity) {
    std::memset(arr->items + arr->capacity, 0, (capacity - arr->capacity) * sizeof(Item));
  }
  arr->capacity = capacity;
}

template <typename Record>
Record* newRecord(unsigned int capacity) {
  auto* arr = static_cast<Record*>(reallocOrDie(nullptr, 1, sizeof(Record)));
  arr->count = 0;
  arr->capacity = 0;
  arr->items = nullptr;
  // The fields must be set before this call: null items make realloc allocate, and capacity 0
  // makes every slot get zeroed. A capacity of 0 is raised to 1 because doubling 0 would never
  // grow the array.
  setCapacity(arr, capacity == 0 ? 1 : capacity);
  return arr;
}

template <typename Record>
void doubleCapacity(Record* arr) {
  if (arr->capacity > UINT_MAX / 2) {
    capacityOverflow();
  }
  setCapacity(arr, arr->capacity * 2);
}

// Caller errors: fatal while asserts are on, refused without touching memory when they are off.
bool callerKeepsLimit(bool holds, const char* message) {
  CCAssert(holds, message);
  if (!holds) {
    ccSayOnceHere("%s", message);
  }
  return holds;
}

}  // namespace

ccObjectArray* ccObjectArrayNew(unsigned int capacity) { return newRecord<ccObjectArray>(capacity); }

void ccObjectArrayFree(ccObjectArray** arr) {
  if (arr == nullptr || *arr == nullptr) {
    return;
  }
  ccContentsChange(*arr);
  // Items are released while the slots and the record still exist, since a destructor run by a
  // release may look at this array.
  ccObjectArrayRemoveAllObjects(*arr);
  std::free((*arr)->items);
  std::free(*arr);
  *arr = nullptr;
}

void ccObjectArrayRemoveAllObjects(ccObjectArray* arr) {
  if (arr->count > 0) ccContentsChange(arr);
  // Each item leaves the array before its release, so a destructor that
  // touches this array sees only live items.
  while (arr->count > 0) {
    CCObject* item = arr->items[--arr->count];
    if (item != nullptr) {
      item->release();
    }
  }
}

void ccObjectArrayDoubleCapacity(ccObjectArray* arr) { doubleCapacity(arr); }

// Doubles until count + extra fits, then reallocates once. With count 4, capacity 4 and extra 5,
// it needs 9 and goes 8, 16. Both overflow checks come before the arithmetic they protect, as a
// wrapped value would pass for a small one.
void ccObjectArrayEnsureExtraCapacity(ccObjectArray* arr, unsigned int extra) {
  if (extra > UINT_MAX - arr->count) {
    capacityOverflow();
  }
  unsigned int needed = arr->count + extra;
  unsigned int capacity = arr->capacity;
  while (capacity < needed) {
    if (capacity > UINT_MAX / 2) {
      capacityOverflow();
    }
    capacity *= 2;
  }
  if (capacity != arr->capacity) {
    setCapacity(arr, capacity);
  }
}

void ccObjectArrayShrink(ccObjectArray* arr) {
  // An empty array keeps one slot, so later doubling still works; the second condition avoids
  // reallocating one already at that size.
  if (arr->capacity > arr->count && !(arr->count == 0 && arr->capacity == 1)) {
    unsigned int capacity = arr->count == 0 ? 1 : arr->count;
    arr->items = static_cast<CCObject**>(reallocOrDie(arr->items, capacity, sizeof(CCObject*)));
    arr->capacity = capacity;
  }
}

unsigned int ccObjectArrayGetIndexOfObject(ccObjectArray* arr, CCObject* object) {
  for (unsigned int i = 0; i < arr->count; ++i) {
    // Compares addresses, not isEqual, and finds the first match.
    if (arr->items[i] == object) {
      return i;
    }
  }
  return CC_INVALID_INDEX;
}

bool ccObjectArrayContainsObject(ccObjectArray* arr, CCObject* object) {
  return ccObjectArrayGetIndexOfObject(arr, object) != CC_INVALID_INDEX;
}

// Never grows the array: the caller must have made room, or use the resizing variant. The array
// takes its own reference and the caller keeps theirs.
void ccObjectArrayAppendObject(ccObjectArray* arr, CCObject* object) {
  if (!callerKeepsLimit(object != nullptr, "null object added to an array") ||
      !callerKeepsLimit(arr->count < arr->capacity, "append to an array without room")) {
    return;
  }
  ccContentsChange(arr);
  object->retain();
  arr->items[arr->count++] = object;
}

void ccObjectArrayAppendObjectWithResize(ccObjectArray* arr, CCObject* object) {
  ccObjectArrayEnsureExtraCapacity(arr, 1);
  ccObjectArrayAppendObject(arr, object);
}

void ccObjectArrayAppendArray(ccObjectArray* arr, ccObjectArray* plusArr) {
  // The count is taken first: plusArr may be arr itself.
  unsigned int n = plusArr->count;
  for (unsigned int i = 0; i < n; ++i) {
    ccObjectArrayAppendObject(arr, plusArr->items[i]);
  }
}

void ccObjectArrayAppendArrayWithResize(ccObjectArray* arr, ccObjectArray* plusArr) {
  // Reserves the room for all items at once, as the plain append refuses when full. When both
  // arguments are the same array, the loop reads the items pointer after this reallocation, so it
  // stays valid.
  ccObjectArrayEnsureExtraCapacity(arr, plusArr->count);
  ccObjectArrayAppendArray(arr, plusArr);
}

void ccObjectArrayInsertObjectAtIndex(ccObjectArray* arr, CCObject* object, unsigned int index) {
  if (!callerKeepsLimit(index <= arr->count, "insert index beyond the array's count") ||
      !callerKeepsLimit(object != nullptr, "null object inserted into an array")) {
    return;
  }
  ccObjectArrayEnsureExtraCapacity(arr, 1);
  // An index equal to count appends and moves nothing. With count 5 and index 2, the three items
  // in slots 2 to 4 move to 3 to 5; memmove is needed because the ranges overlap.
  unsigned int after = arr->count - index;
  if (after > 0) {
    std::memmove(&arr->items[index + 1], &arr->items[index], sizeof(CCObject*) * after);
  }
  ccContentsChange(arr);
  object->retain();
  arr->items[index] = object;
  ++arr->count;
}

// Both items stay in the array, so no reference changes hands.
void ccObjectArraySwapObjectsAtIndexes(ccObjectArray* arr, unsigned int index1, unsigned int index2) {
  if (!callerKeepsLimit(index1 < arr->count && index2 < arr->count, "swap index beyond the array's count")) {
    return;
  }
  CCObject* first = arr->items[index1];
  arr->items[index1] = arr->items[index2];
  arr->items[index2] = first;
}

// Keeps the order of the remaining items. With releaseObj false, the array's reference is not
// dropped and passes to the caller, who must release it.
void ccObjectArrayRemoveObjectAtIndex(ccObjectArray* arr, unsigned int index, bool releaseObj) {
  if (!callerKeepsLimit(index < arr->count, "remove index beyond the array's count")) {
    return;
  }
  ccContentsChange(arr);
  CCObject* item = arr->items[index];
  --arr->count;
  unsigned int after = arr->count - index;
  if (after > 0) {
    std::memmove(&arr->items[index], &arr->items[index + 1], sizeof(CCObject*) * after);
  }
  // Released only after the gap is closed, so a destructor that reaches this array finds it
  // consistent.
  if (releaseObj && item != nullptr) {
    item->release();
  }
}

void ccObjectArrayFastRemoveObjectAtIndex(ccObjectArray* arr, unsigned int index) {
  if (!callerKeepsLimit(index < arr->count, "remove index beyond the array's count")) {
    return;
  }
  ccContentsChange(arr);
  CCObject* item = arr->items[index];
  unsigned int last = --arr->count;
  // Fills the gap with the last item instead of shifting, so the cost is constant but the order
  // changes. Removing the last item just copies the slot onto itself.
  arr->items[index] = arr->items[last];
  if (item != nullptr) {
    item->release();
  }
}

void ccObjectArrayFastRemoveObject(ccObjectArray* arr, CCObject* object) {
  unsigned int index = ccObjectArrayGetIndexOfObject(arr, object);
  if (index != CC_INVALID_INDEX) {
    ccObjectArrayFastRemoveObjectAtIndex(arr, index);
  }
}

void ccObjectArrayRemoveObject(ccObjectArray* arr, CCObject* object, bool releaseObj) {
  unsigned int index = ccObjectArrayGetIndexOfObject(arr, object);
  if (index != CC_INVALID_INDEX) {
    ccObjectArrayRemoveObjectAtIndex(arr, index, releaseObj);
  }
}

void ccObjectArrayRemoveArray(ccObjectArray* arr, ccObjectArray* minusArr) {
  // Looping over an array while removing from it would skip items: with A and B, removing A moves
  // B to slot 0, and the loop ends at index 1 with B still there.
  if (arr == minusArr) {
    ccObjectArrayRemoveAllObjects(arr);
    return;
  }
  for (unsigned int i = 0; i < minusArr->count; ++i) {
    // Removes one occurrence per entry of minusArr, so a duplicate in arr survives unless it is
    // listed as often. Entries not found are ignored.
    ccObjectArrayRemoveObject(arr, minusArr->items[i], true);
  }
}

ccValueArray* ccValueArrayNew(unsigned int capacity) { return newRecord<ccValueArray>(capacity); }

void ccValueArrayFree(ccValueArray** arr) {
  if (arr == nullptr || *arr == nullptr) {
    return;
  }
  // Frees the slots only; whatever the values point at stays the caller's concern.
  std::free((*arr)->items);
  std::free(*arr);
  *arr = nullptr;
}

// Keeps the capacity and leaves the old pointers in their slots, beyond count.
void ccValueArrayRemoveAllValues(ccValueArray* arr) { arr->count = 0; }

bool ccValueArrayContainsValue(ccValueArray* arr, void* value) {
  for (unsigned int i = 0; i < arr->count; ++i) {
    if (arr->items[i] == value) {
      return true;
    }
  }
  return false;
}

void ccValueArrayInsertValueAtIndex(ccValueArray* arr, void* value, unsigned int index) {
  if (!callerKeepsLimit(index <= arr->count, "insert index beyond the array's count")) {
    return;
  }
  // Grows one step early to keep a slot free after the insert: with capacity 4 and count 3, it
  // doubles to 8 and count becomes 4. Testing for equality is enough because count is below
  // capacity on entry.
  if (arr->count + 1 == arr->capacity) {
    doubleCapacity(arr);
  }
  unsigned int after = arr->count - index;
  if (after > 0) {
    std::memmove(&arr->items[index + 1], &arr->items[index], sizeof(void*) * after);
  }
  arr->items[index] = value;
  ++arr->count;
}

void ccValueArrayAppendValue(ccValueArray* arr, void* value) {
  // Writes without a check, relying on the free slot left by the previous insert or append.
  arr->items[arr->count++] = value;
  // A free slot always remains after an append.
  if (arr->count >= arr->capacity) {
    doubleCapacity(arr);
  }
}

void ccValueArrayRemoveValueAtIndex(ccValueArray* arr, unsigned int index) {
  if (!callerKeepsLimit(index < arr->count, "remove index beyond the array's count")) {
    return;
  }
  --arr->count;
  unsigned int after = arr->count - index;
  if (after > 0) {
    std::memmove(&arr->items[index], &arr->items[index + 1], sizeof(void*) * after);
  }
}

void ccValueArrayRemoveValue(ccValueArray* arr, void* value) {
  for (unsigned int i = 0; i < arr->count; ++i) {
    if (arr->items[i] == value) {
      ccValueArrayRemoveValueAtIndex(arr, i);
      // Returns after the first match; later duplicates stay.
      return;
    }
  }
}

}  // namespace cocos2d
