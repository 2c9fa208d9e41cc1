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

}  // namespace cocos2d
