#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// Holds an object for a scope: an entry point that may let go of its object's
// last holder (its actions, timers, touch handlers) and still touches the
// object after holds it through. The release at the end may free the object,
// so the caller touches it no more. An object whose destructor runs the entry
// point (count 0) is going anyway and is not held. Never across a Lua error,
// which jumps over destructors: engine calls into Lua are protected. Null
// holds nothing.
class CCKeepAlive {
 public:
  explicit CCKeepAlive(CCObject* object)
      : m_pObject(object != nullptr && object->retainCount() > 0 ? object : nullptr) {
    if (m_pObject != nullptr) m_pObject->retain();
  }
  ~CCKeepAlive() {
    if (m_pObject != nullptr) m_pObject->release();
  }
  CCKeepAlive(const CCKeepAlive&) = delete;
  CCKeepAlive& operator=(const CCKeepAlive&) = delete;

 private:
  CCObject* m_pObject;
};

// An owner's pointer to a part that holds the part for as long as it points
// at it: a child that scripts take out of its owner through the node calls
// (removeFromParentAndCleanup, removeAllChildrenWithCleanup) is then detached
// but never freed under the owner. Assigning takes the new part before it lets
// go of the old one, and the slot already points at the new one when the old
// one's destructor runs.
template <typename T>
class CCRetained {
 public:
  CCRetained() = default;
  ~CCRetained() { *this = nullptr; }
  CCRetained(const CCRetained&) = delete;
  CCRetained& operator=(const CCRetained&) = delete;

  CCRetained& operator=(T* object) {
    if (object != nullptr) object->retain();
    T* old = m_pObject;
    m_pObject = object;
    if (old != nullptr) old->release();
    return *this;
  }
  T* get() const { return m_pObject; }
  operator T*() const { return m_pObject; }
  T* operator->() const { return m_pObject; }

 private:
  T* m_pObject = nullptr;
};

}  // namespace cocos2d
