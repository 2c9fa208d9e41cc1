/*
 * Defers releases. A pool's addObject trades the caller's reference for an entry in its array, and
 * a later clear gives that reference up. The pool stack sends new autoreleases to its current pool
 * and pushes one when there is none. The autoreleaseCount kept on the object goes up with a new
 * entry and down in a drain, which tells the removal code how many entries to look for.
 */
#include "cocos2dx/base/CCAutoreleasePool.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/ccMacros.h"

namespace cocos2d {

CCAutoreleasePool::CCAutoreleasePool() : managedObjects(new CCArray()), spareEntries(nullptr) {}

CCAutoreleasePool::~CCAutoreleasePool() {
  // Entries still here are released through clear so their counts stay true.
  clear();
  managedObjects->release();
  ccObjectArrayFree(&spareEntries);
}

void CCAutoreleasePool::addObject(CCObject* pObject) {
  CCAssert(pObject != nullptr, "autorelease of a null object");
  CCAssert(pObject->referenceCount > 0, "autorelease of a destroyed object");
  managedObjects->addObject(pObject);
  ++pObject->autoreleaseCount;
  // Storing the entry took a reference of its own, so this gives up the caller's: a count of 1
  // goes to 2 and back to 1. Releasing before the add could destroy the object first.
  pObject->release();
}

unsigned int CCAutoreleasePool::removeEntries(CCObject* pObject, unsigned int maxEntries) {
  ccObjectArray* entries = managedObjects->data;
  unsigned int removed = 0;
  // Walking down from the end keeps the index valid after a removal, since only slots already
  // checked shift. Passing false leaves the reference with the object, and autoreleaseCount is not
  // lowered here either.
  for (unsigned int i = entries->count; i > 0 && removed < maxEntries; --i) {
    if (entries->items[i - 1] == pObject) {
      ccObjectArrayRemoveObjectAtIndex(entries, i - 1, false);
      ++removed;
    }
  }
  return removed;
}

void CCAutoreleasePool::removeObject(CCObject* pObject) {
  if (pObject != nullptr) {
    removeEntries(pObject, pObject->autoreleaseCount);
  }
}

void CCAutoreleasePool::clear() {
  if (managedObjects->data->count == 0) {
    return;
  }
  ccObjectArray* draining = managedObjects->data;
  managedObjects->data = spareEntries != nullptr ? spareEntries : ccObjectArrayNew(1);
  spareEntries = nullptr;

  // Counts drop before any release, so a destructor run by this drain sees
  // no pending entry of its own in the array being drained.
  for (unsigned int i = draining->count; i > 0; --i) {
    --draining->items[i - 1]->autoreleaseCount;
  }
  ccObjectArrayRemoveAllObjects(draining);

  // A destructor may have called clear on this pool again during the drain and left its own array
  // as the spare. One spare is enough, so this one is then freed.
  if (spareEntries == nullptr) {
    spareEntries = draining;
  } else {
    ccObjectArrayFree(&draining);
  }
}

unsigned int CCAutoreleasePool::count() const { return managedObjects->count(); }

bool CCAutoreleasePool::contains(CCObject* pObject) const { return managedObjects->containsObject(pObject); }

namespace {
CCAutoreleasePoolStack* sharedStack = nullptr;
}  // namespace

CCAutoreleasePoolStack::CCAutoreleasePoolStack() : poolStack(new CCArray()), currentPool(nullptr) {}

CCAutoreleasePoolStack::~CCAutoreleasePoolStack() { poolStack->release(); }

CCAutoreleasePoolStack* CCAutoreleasePoolStack::sharedPoolManager() {
  if (sharedStack == nullptr) {
    sharedStack = new CCAutoreleasePoolStack();
  }
  return sharedStack;
}

void CCAutoreleasePoolStack::purgePoolManager() {
  CCAutoreleasePoolStack* stack = sharedStack;
  if (stack == nullptr) {
    return;
  }
  stack->clearAll();
  // The bottom pool is about to die. With currentPool null, an autorelease from its destructor
  // pushes a fresh pool instead of reaching the dying one.
  stack->currentPool = nullptr;
  if (stack->poolStack->count() > 0) {
    stack->poolStack->removeObjectAtIndex(0);
  }
  // The instance stays reachable while its pools die: their destructors may
  // still look it up.
  delete stack;
  sharedStack = nullptr;
}

void CCAutoreleasePoolStack::push() {
  CCAutoreleasePool* pool = new CCAutoreleasePool();
  currentPool = pool;
  poolStack->addObject(pool);
  // The stack's array now holds the pool's one remaining reference, so taking the pool out of the
  // array destroys it.
  pool->release();
}

void CCAutoreleasePoolStack::pop() {
  if (currentPool == nullptr) {
    return;
  }
  unsigned int n = poolStack->count();
  currentPool->clear();
  // With 3 pools, index 2 is dropped and index 1 becomes current. With 1, the pool is emptied but
  // stays current.
  if (n >= 2) {
    poolStack->removeObjectAtIndex(n - 1);
    currentPool = static_cast<CCAutoreleasePool*>(poolStack->objectAtIndex(n - 2));
  }
}

void CCAutoreleasePoolStack::addObject(CCObject* pObject) {
  if (currentPool == nullptr) {
    push();
  }
  currentPool->addObject(pObject);
}

void CCAutoreleasePoolStack::removeObject(CCObject* pObject) {
  if (pObject == nullptr) {
    return;
  }
  // Entries usually sit in the current pool, but an object over-released
  // while a lower pool still holds it must leave that pool too.
  unsigned int remaining = pObject->getAutoreleaseCount();
  for (unsigned int i = poolStack->count(); i > 0 && remaining > 0; --i) {
    auto* pool = static_cast<CCAutoreleasePool*>(poolStack->objectAtIndex(i - 1));
    // The cap keeps this unsigned subtraction from wrapping. With 3 entries, 2 in the top pool and
    // 1 below, remaining goes 3, 1, 0 and the walk stops.
    remaining -= pool->removeEntries(pObject, remaining);
  }
}

void CCAutoreleasePoolStack::clearAll() {
  // The count is read again on each pass, so a pool pushed by a destructor during the walk is
  // cleared too.
  for (unsigned int i = 0; i < poolStack->count(); ++i) {
    static_cast<CCAutoreleasePool*>(poolStack->objectAtIndex(i))->clear();
  }
}

unsigned int CCAutoreleasePoolStack::poolCount() const { return poolStack->count(); }

}  // namespace cocos2d
