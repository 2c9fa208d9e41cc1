#pragma once

#include <cstdint>

#include "cocos2dx/base/ccMacros.h"

namespace cocos2d {

class CCObject;
class CCDataVisitor;
class CCNode;
class CCEvent;

// Passed to copyWithZone: when m_pCopyObject is set, the copy fills in that
// already allocated object instead of allocating one.
class CCCopyZone {
 public:
  CCObject* m_pCopyObject = nullptr;
};

class CCCopying {
 public:
  virtual ~CCCopying() = default;
  // Returns a new object owned by the caller (not autoreleased), or null.
  virtual CCObject* copyWithZone(CCCopyZone* pZone);
};

class CCObject : public CCCopying {
 public:
  // Process-wide id, first object is 1; never reused: a run cannot make 2^64
  // objects, so the counter never wraps to 0 or to a live object's id.
  uint64_t objectId;
  // 0 until the script host registers the object (then its objectId);
  // written by the host.
  uint64_t luaId;

 protected:
  unsigned int referenceCount;
  // Entries this object currently has in autorelease pools.
  unsigned int autoreleaseCount;

 public:
  CCObject();
  CCObject(const CCObject&) = delete;
  CCObject& operator=(const CCObject&) = delete;

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  ~CCObject() override;
  virtual bool isEqual(const CCObject* pObject);
  virtual void acceptVisitor(CCDataVisitor& visitor);
  virtual void update(float dt) { (void)dt; }

  // Inline: every bound call and container operation takes and gives references.
  void retain() {
    CCAssert(referenceCount > 0, "retain on a destroyed object");
    ++referenceCount;
  }
  // The last release destroys the object (destroyReleased), out of line.
  void release() {
    CCAssert(referenceCount > 0, "release on an object whose reference count is already 0");
    if (--referenceCount == 0) destroyReleased();
  }
  // Hands one reference to the current autorelease pool; returns this.
  CCObject* autorelease();
  bool isSingleReference() const;
  unsigned int retainCount() const;
  unsigned int getAutoreleaseCount() const;
  // copyWithZone(nullptr): the caller owns the result; null for classes without a copy.
  CCObject* copy();

  // The id the next object takes: tests reach the end of a range without
  // making every object before it.
  static void setNextObjectIdForTesting(uint64_t next);

  friend class CCAutoreleasePool;

 private:
  // The script side forgets the object first, so scripts see it as null from
  // the moment its destruction begins. An object whose last reference goes
  // while another is being destroyed on this thread waits for that one to end
  // and is destroyed after it, not inside it: a chain of objects that hold
  // each other (children, user objects, containers, actions) of any length
  // is destroyed one link at a time, each destruction beginning in the order
  // it would have begun inside the other.
  void destroyReleased();
};

// Callbacks held as member-function pointers of a CCObject subclass.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_EventHandler)(CCEvent*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (cocos2d::SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (cocos2d::SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (cocos2d::SEL_CallFuncN)(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) (cocos2d::SEL_CallFuncND)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (cocos2d::SEL_CallFuncO)(&_SELECTOR)
#define menu_selector(_SELECTOR) (cocos2d::SEL_MenuHandler)(&_SELECTOR)
#define event_selector(_SELECTOR) (cocos2d::SEL_EventHandler)(&_SELECTOR)
#define compare_selector(_SELECTOR) (cocos2d::SEL_Compare)(&_SELECTOR)

}  // namespace cocos2d
