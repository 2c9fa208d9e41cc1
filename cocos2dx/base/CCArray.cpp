/*
 * A growable, ordered list of reference-counted objects over a plain C-style store that does the
 * element work. The methods here check arguments first, since the store functions are handed
 * indexes and objects as they come. A broken limit asserts or, with asserts off, is reported and
 * the call leaves the array unchanged. Static creators return autoreleased arrays, while
 * copyWithZone returns one that the caller owns.
 */
#include "cocos2dx/base/CCArray.h"

#include <cstdarg>
#include <cstdlib>

#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccContainerNesting.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// A capacity asked for up front by a caller (scripts included); growth by
// appending is not bounded by it.
constexpr unsigned int kMaxRequestedCapacity = 1u << 24;

// The limit itself, 16777216, is accepted. A negative number from a caller turns into a huge
// unsigned one, -1 into 4294967295, and is refused here before memory is asked for.
bool capacityIsReasonable(unsigned int capacity) {
  if (capacity > kMaxRequestedCapacity) {
    ccSayOnceHere("CCArray: capacity %u is too large (at most %u)", capacity, kMaxRequestedCapacity);
    return false;
  }
  return true;
}

// Caller errors: fatal while asserts are on, refused without touching memory when they are off.
bool callerKeepsLimit(bool holds, const char* message) {
  CCAssert(holds, message);
  if (!holds) {
    ccSayOnceHere("CCArray: %s", message);
  }
  return holds;
}

}  // namespace

// The other methods read data without a null check, so a store has to exist from construction on,
// even before an init method runs.
CCArray::CCArray() : data(ccObjectArrayNew(1)) {}

CCArray::~CCArray() {
  releaseContainerElements(data);
  ccObjectArrayFree(&data);
}

CCArray* CCArray::create() {
  CCArray* array = new CCArray();
  array->autorelease();
  return array;
}

CCArray* CCArray::create(CCObject* pObject, ...) {
  if (pObject == nullptr) {
    return nullptr;
  }
  CCArray* array = create();
  array->addObject(pObject);
  va_list args;
  va_start(args, pObject);
  // The argument list must end with a null pointer, or va_arg reads past the arguments. A null in
  // the middle also ends it: a, null, b, null gives an array of just a.
  for (CCObject* object = va_arg(args, CCObject*); object != nullptr; object = va_arg(args, CCObject*)) {
    array->addObject(object);
  }
  va_end(args);
  return array;
}

CCArray* CCArray::createWithObject(CCObject* pObject) {
  // Scripts reach this with nil; an array never holds null.
  if (pObject == nullptr) {
    ccSayOnceHere("CCArray::createWithObject: null object refused");
    return nullptr;
  }
  CCArray* array = create();
  array->addObject(pObject);
  return array;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity) {
  if (!capacityIsReasonable(capacity)) {
    return nullptr;
  }
  CCArray* array = new CCArray();
  // The result can be ignored, as the capacity has already passed the same check above.
  array->initWithCapacity(capacity);
  array->autorelease();
  return array;
}

CCArray* CCArray::createWithArray(CCArray* otherArray) {
  if (otherArray == nullptr) {
    ccSayOnceHere("CCArray: createWithArray needs an array");
    return nullptr;
  }
  // The copy goes through copyWithZone, so the new array holds copies of the elements, not the
  // same objects.
  CCObject* copied = otherArray->copy();
  copied->autorelease();
  return static_cast<CCArray*>(copied);
}

bool CCArray::init() { return initWithCapacity(1); }

bool CCArray::initWithCapacity(unsigned int capacity) {
  if (!capacityIsReasonable(capacity)) {
    return false;
  }
  // The new store is in place before the old elements are released, so a
  // destructor that looks at this array finds a valid one.
  ccObjectArray* old = data;
  data = ccObjectArrayNew(capacity);
  ccObjectArrayFree(&old);
  return true;
}

bool CCArray::initWithSingleObject(CCObject* pObject) {
  initWithCapacity(1);
  addObject(pObject);
  return true;
}

unsigned int CCArray::count() const { return data->count; }

unsigned int CCArray::capacity() const { return data->capacity; }

CCObject* CCArray::objectAtIndex(unsigned int index) const {
  if (!callerKeepsLimit(index < data->count, "objectAtIndex: index beyond the count")) {
    return nullptr;
  }
  return data->items[index];
}

// An empty array is a normal case here and gives null without a report, unlike an index beyond the
// count in objectAtIndex.
CCObject* CCArray::lastObject() const { return data->count > 0 ? data->items[data->count - 1] : nullptr; }

CCObject* CCArray::randomObject() const {
  if (data->count == 0) {
    return nullptr;
  }
  float r = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
  // Where RAND_MAX is 2147483647, the largest results round up to 2147483648 as a float and give
  // exactly 1, which would select one past the end. Otherwise r is below 1: with 5 elements, 0.5
  // gives 2.5 and so index 2.
  if (r == 1.0f) {
    r = 0.0f;
  }
  auto index = static_cast<unsigned int>(static_cast<float>(data->count) * r);
  // The float product can round up to the count itself on large arrays.
  if (index >= data->count) {
    index = data->count - 1;
  }
  return data->items[index];
}

// Gives CC_INVALID_INDEX for an object that is not in the array, the value exchangeObject tests
// for.
unsigned int CCArray::indexOfObject(CCObject* object) const { return ccObjectArrayGetIndexOfObject(data, object); }

bool CCArray::containsObject(CCObject* object) const { return ccObjectArrayContainsObject(data, object); }

bool CCArray::isEqualToArray(CCArray* pOtherArray) {
  if (pOtherArray == nullptr) {
    return false;
  }
  // A shorter other array has no element to match the rest of this one.
  if (pOtherArray->count() < count()) {
    return false;
  }
  for (unsigned int i = 0; i < count(); ++i) {
    if (!data->items[i]->isEqual(pOtherArray->data->items[i])) {
      return false;
    }
  }
  return true;
}

void CCArray::addObject(CCObject* object) {
  if (!callerKeepsLimit(object != nullptr, "addObject: null object")) {
    return;
  }
  ccObjectArrayAppendObjectWithResize(data, object);
}

void CCArray::addObjectsFromArray(CCArray* otherArray) {
  if (otherArray != nullptr) {
    ccObjectArrayAppendArrayWithResize(data, otherArray->data);
  }
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
  // An index equal to the count is allowed and puts the object at the end. The null test runs
  // first and, when it fails, the index is not looked at, so one call reports one mistake.
  if (!callerKeepsLimit(object != nullptr, "insertObject: null object") ||
      !callerKeepsLimit(index <= data->count, "insertObject: index beyond the count")) {
    return;
  }
  ccObjectArrayInsertObjectAtIndex(data, object, index);
}

void CCArray::removeLastObject(bool bReleaseObj) {
  // With a count of 0 the index below, count - 1, would wrap round to the largest unsigned value.
  if (!callerKeepsLimit(data->count > 0, "removeLastObject: the array is empty")) {
    return;
  }
  ccObjectArrayRemoveObjectAtIndex(data, data->count - 1, bReleaseObj);
}

void CCArray::removeObject(CCObject* object, bool bReleaseObj) { ccObjectArrayRemoveObject(data, object, bReleaseObj); }

void CCArray::removeObjectAtIndex(unsigned int index, bool bReleaseObj) {
  if (!callerKeepsLimit(index < data->count, "removeObjectAtIndex: index beyond the count")) {
    return;
  }
  ccObjectArrayRemoveObjectAtIndex(data, index, bReleaseObj);
}

void CCArray::removeObjectsInArray(CCArray* otherArray) {
  if (otherArray != nullptr) {
    ccObjectArrayRemoveArray(data, otherArray->data);
  }
}

void CCArray::removeAllObjects() { releaseContainerElements(data); }

// Fills the gap with the last element instead of moving the rest down, so the order changes:
// removing b from a, b, c, d leaves a, d, c.
void CCArray::fastRemoveObject(CCObject* object) { ccObjectArrayFastRemoveObject(data, object); }

void CCArray::fastRemoveObjectAtIndex(unsigned int index) {
  if (!callerKeepsLimit(index < data->count, "fastRemoveObjectAtIndex: index beyond the count")) {
    return;
  }
  ccObjectArrayFastRemoveObjectAtIndex(data, index);
}

void CCArray::exchangeObject(CCObject* object1, CCObject* object2) {
  unsigned int index1 = ccObjectArrayGetIndexOfObject(data, object1);
  unsigned int index2 = ccObjectArrayGetIndexOfObject(data, object2);
  // An object that is missing is no caller error here; the array is left as it was, without a
  // report.
  if (index1 == CC_INVALID_INDEX || index2 == CC_INVALID_INDEX) {
    return;
  }
  ccObjectArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) {
  if (!callerKeepsLimit(index1 < data->count && index2 < data->count,
                        "exchangeObjectAtIndex: index beyond the count")) {
    return;
  }
  ccObjectArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject) {
  if (!callerKeepsLimit(pObject != nullptr, "replaceObjectAtIndex: null object") ||
      !callerKeepsLimit(uIndex < data->count, "replaceObjectAtIndex: index beyond the count")) {
    return;
  }
  // Inserting first pushes the old element to uIndex + 1: replacing b by x in a, b, c gives a, x,
  // b, c and then a, x, c. The new object is thus held before the old one is let go, which matters
  // when both are the same object or the old one owns the new one.
  ccObjectArrayInsertObjectAtIndex(data, pObject, uIndex);
  ccObjectArrayRemoveObjectAtIndex(data, uIndex + 1, bReleaseObject);
}

void CCArray::reverseObjects() {
  if (data->count < 2) {
    return;
  }
  unsigned int half = data->count / 2;
  // Swaps pairs from the outside in. With 5 elements half is 2, so 0 and 4, then 1 and 3 change
  // places and the middle one stays.
  for (unsigned int i = 0; i < half; ++i) {
    ccObjectArraySwapObjectsAtIndexes(data, i, data->count - 1 - i);
  }
}

void CCArray::reduceMemoryFootprint() { ccObjectArrayShrink(data); }

CCObject* CCArray::copyWithZone(CCCopyZone* pZone) {
  (void)pZone;
  // Copying an element can lead into further containers, so the scope lives until the method
  // returns and covers those inner copies too. When it refuses, the result is null, not an empty
  // array.
  ContainerCopyScope scope(this, "array");
  if (scope.refused()) return nullptr;
  CCArray* array = new CCArray();
  // The constructor has already made a store with one slot; it is freed and replaced by one sized
  // for the whole source, so that the loop need not grow it.
  ccObjectArrayFree(&array->data);
  array->data = ccObjectArrayNew(data->count);
  for (unsigned int i = 0; i < data->count; ++i) {
    CCObject* element = data->items[i];
    // When takeElement refuses, the copy ends early and holds the elements before this one.
    if (element == nullptr || !ContainerCopyScope::takeElement()) {
      break;
    }
    // An element that cannot be copied ends the copy: the result keeps the
    // order of the source and never holds a null.
    CCObject* elementCopy = element->copy();
    if (elementCopy == nullptr) {
      ccSayOnceHere("CCArray: element %u cannot be copied; the copy holds the %u elements before it", i, i);
      break;
    }
    array->addObject(elementCopy);
    // The copy comes with a reference owned by this method, and addObject takes one for the array.
    // Dropping the first leaves the array as the owner; without this the element would leak.
    elementCopy->release();
  }
  return array;
}

void CCArray::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace cocos2d
