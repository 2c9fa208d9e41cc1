#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccCArray.h"

namespace cocos2d {

// Ordered container of object references; each element slot holds one reference.
class CCArray : public CCObject {
 public:
  ccObjectArray* data;

  // An empty store of capacity 1.
  CCArray();
  ~CCArray() override;

  // Creation functions return autoreleased arrays unless said otherwise.
  static CCArray* create();
  // Null-terminated list of objects; null when the first object is null.
  static CCArray* create(CCObject* pObject, ...);
  static CCArray* createWithObject(CCObject* pObject);
  static CCArray* createWithCapacity(unsigned int capacity);
  // An array of copies of otherArray's elements.
  static CCArray* createWithArray(CCArray* otherArray);
  static CCArray* createWithContentsOfFile(const char* pFileName);
  // Not autoreleased: safe to call off the main thread.
  static CCArray* createWithContentsOfFileThreadSafe(const char* pFileName);

  bool init();
  bool initWithCapacity(unsigned int capacity);
  bool initWithSingleObject(CCObject* pObject);

  unsigned int count() const;
  unsigned int capacity() const;
  CCObject* objectAtIndex(unsigned int index) const;
  CCObject* lastObject() const;
  // Draws with rand(); null when empty.
  CCObject* randomObject() const;
  // CC_INVALID_INDEX when absent.
  unsigned int indexOfObject(CCObject* object) const;
  bool containsObject(CCObject* object) const;
  bool isEqualToArray(CCArray* pOtherArray);

  void addObject(CCObject* object);
  void addObjectsFromArray(CCArray* otherArray);
  void insertObject(CCObject* object, unsigned int index);
  void removeLastObject(bool bReleaseObj = true);
  void removeObject(CCObject* object, bool bReleaseObj = true);
  void removeObjectAtIndex(unsigned int index, bool bReleaseObj = true);
  void removeObjectsInArray(CCArray* otherArray);
  void removeAllObjects();
  void fastRemoveObject(CCObject* object);
  void fastRemoveObjectAtIndex(unsigned int index);
  void exchangeObject(CCObject* object1, CCObject* object2);
  void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
  // bReleaseObject false keeps the replaced object's reference for the caller.
  void replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject = true);
  void reverseObjects();
  void reduceMemoryFootprint();

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void acceptVisitor(CCDataVisitor& visitor) override;

  // An array its owner reads back as elements of one kind (a node's children,
  // a timeline's frames): scripts, which could put any object there or take
  // one out behind the owner's back, may read it but not change it. Engine
  // code is not bound by it. `holding` (a string that outlives the array)
  // says, for the line a refused script change logs, what the array holds and
  // which calls change it; null lets scripts change it. Copies are free.
  void setReadOnlyForScripts(const char* holding) { m_pReadOnlyHolding = holding; }
  bool isReadOnlyForScripts() const { return m_pReadOnlyHolding != nullptr; }
  const char* readOnlyHolding() const { return m_pReadOnlyHolding; }

 private:
  const char* m_pReadOnlyHolding = nullptr;
};

}  // namespace cocos2d

// Walks the elements present when the walk began and stops at the first null
// one; elements appended during the walk are not visited, and a walk never
// reads past the array's current count.
#define CCARRAY_FOREACH(__array__, __object__)                                                         \
  for (unsigned int ccForeachIndex_ = 0,                                                               \
                    ccForeachEnd_ = ((__array__) && (__array__)->data) ? (__array__)->data->count : 0; \
       ccForeachIndex_ < ccForeachEnd_ && ccForeachIndex_ < (__array__)->data->count &&                \
       ((__object__) = (__array__)->data->items[ccForeachIndex_]) != nullptr;                          \
       ++ccForeachIndex_)

#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                                                   \
  for (unsigned int ccForeachIndex_ = ((__array__) && (__array__)->data) ? (__array__)->data->count : 0; \
       ccForeachIndex_ > 0 && ccForeachIndex_ - 1 < (__array__)->data->count &&                          \
       ((__object__) = (__array__)->data->items[ccForeachIndex_ - 1]) != nullptr;                        \
       --ccForeachIndex_)
