#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccCArray.h"

namespace cocos2d {

class CCArray;

class CCAutoreleasePool : public CCObject {
 public:
  CCAutoreleasePool();
  ~CCAutoreleasePool() override;

  // Takes over the caller's reference: the pool holds one entry per call.
  void addObject(CCObject* pObject);
  // Takes every entry of the object out without releasing it; only a dying object calls this.
  void removeObject(CCObject* pObject);
  // Releases every entry, the most recently added first.
  void clear();

  unsigned int count() const;
  bool contains(CCObject* pObject) const;

 private:
  friend class CCAutoreleasePoolStack;
  // Takes out at most maxEntries entries of the object, newest first; returns how many.
  unsigned int removeEntries(CCObject* pObject, unsigned int maxEntries);

  CCArray* managedObjects;
  // Storage swapped in while a clear drains the old entries, so that objects
  // autoreleased by destructors during the drain land in a live array.
  ccObjectArray* spareEntries;
};

// The process-wide stack of pools; new autoreleases go to the top one.
class CCAutoreleasePoolStack {
 public:
  static CCAutoreleasePoolStack* sharedPoolManager();
  static void purgePoolManager();

  void push();
  // Drains the current pool; drops it unless it is the bottom one.
  void pop();
  void addObject(CCObject* pObject);
  void removeObject(CCObject* pObject);
  void clearAll();

  CCAutoreleasePool* getCurrentPool() const { return currentPool; }
  unsigned int poolCount() const;

  CCAutoreleasePoolStack(const CCAutoreleasePoolStack&) = delete;
  CCAutoreleasePoolStack& operator=(const CCAutoreleasePoolStack&) = delete;

 private:
  CCAutoreleasePoolStack();
  ~CCAutoreleasePoolStack();

  CCArray* poolStack;
  CCAutoreleasePool* currentPool;
};

}  // namespace cocos2d
