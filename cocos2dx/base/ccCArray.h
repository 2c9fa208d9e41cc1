#pragma once

namespace cocos2d {

class CCObject;

// Index value meaning "absent".
constexpr unsigned int CC_INVALID_INDEX = 0xffffffffu;

// Growable contiguous array of object pointers; each slot below count holds
// one reference to its object. capacity is never 0.
struct ccObjectArray {
  unsigned int count;
  unsigned int capacity;
  CCObject** items;
};

// Same layout over pointer-sized values; never retains or releases.
struct ccValueArray {
  unsigned int count;
  unsigned int capacity;
  void** items;
};

ccObjectArray* ccObjectArrayNew(unsigned int capacity);
// Accepts a null record; releases the items, frees the record and nulls *arr.
void ccObjectArrayFree(ccObjectArray** arr);
void ccObjectArrayRemoveAllObjects(ccObjectArray* arr);
void ccObjectArrayDoubleCapacity(ccObjectArray* arr);
void ccObjectArrayEnsureExtraCapacity(ccObjectArray* arr, unsigned int extra);
void ccObjectArrayShrink(ccObjectArray* arr);
unsigned int ccObjectArrayGetIndexOfObject(ccObjectArray* arr, CCObject* object);
bool ccObjectArrayContainsObject(ccObjectArray* arr, CCObject* object);
// The caller has made room (see ...WithResize for the growing form).
void ccObjectArrayAppendObject(ccObjectArray* arr, CCObject* object);
void ccObjectArrayAppendObjectWithResize(ccObjectArray* arr, CCObject* object);
void ccObjectArrayAppendArray(ccObjectArray* arr, ccObjectArray* plusArr);
void ccObjectArrayAppendArrayWithResize(ccObjectArray* arr, ccObjectArray* plusArr);
void ccObjectArrayInsertObjectAtIndex(ccObjectArray* arr, CCObject* object, unsigned int index);
void ccObjectArraySwapObjectsAtIndexes(ccObjectArray* arr, unsigned int index1, unsigned int index2);
void ccObjectArrayRemoveObjectAtIndex(ccObjectArray* arr, unsigned int index, bool releaseObj = true);
// Constant time: the last item moves into index, so order is not kept.
void ccObjectArrayFastRemoveObjectAtIndex(ccObjectArray* arr, unsigned int index);
void ccObjectArrayFastRemoveObject(ccObjectArray* arr, CCObject* object);
void ccObjectArrayRemoveObject(ccObjectArray* arr, CCObject* object, bool releaseObj = true);
void ccObjectArrayRemoveArray(ccObjectArray* arr, ccObjectArray* minusArr);

ccValueArray* ccValueArrayNew(unsigned int capacity);
void ccValueArrayFree(ccValueArray** arr);
void ccValueArrayRemoveAllValues(ccValueArray* arr);
bool ccValueArrayContainsValue(ccValueArray* arr, void* value);
void ccValueArrayInsertValueAtIndex(ccValueArray* arr, void* value, unsigned int index);
void ccValueArrayAppendValue(ccValueArray* arr, void* value);
void ccValueArrayRemoveValueAtIndex(ccValueArray* arr, unsigned int index);
void ccValueArrayRemoveValue(ccValueArray* arr, void* value);

}  // namespace cocos2d
