#pragma once

// Private to the action sources: the first step of the copy protocol.

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// The object a copyWithZone fills in: the zone's object when a subclass has
// already made one, else a new Action under a temporary zone, deleted with
// this helper, so base copies called with zone() fill the same object.
template <typename Action>
class ActionCopy {
 public:
  explicit ActionCopy(CCCopyZone* zone) {
    if (zone != nullptr && zone->m_pCopyObject != nullptr) {
      object_ = static_cast<Action*>(zone->m_pCopyObject);
      zone_ = zone;
    } else {
      object_ = new Action();
      ownZone_ = new CCCopyZone();
      ownZone_->m_pCopyObject = object_;
      zone_ = ownZone_;
    }
  }
  ~ActionCopy() { delete ownZone_; }
  ActionCopy(const ActionCopy&) = delete;
  ActionCopy& operator=(const ActionCopy&) = delete;

  Action* object() const { return object_; }
  CCCopyZone* zone() const { return zone_; }

 private:
  Action* object_ = nullptr;
  CCCopyZone* zone_ = nullptr;
  CCCopyZone* ownZone_ = nullptr;
};

// An autoreleased copy, as composite actions and eases hand to their initialisers.
template <typename Object>
Object* autoreleasedCopyOf(Object* source) {
  Object* copy = static_cast<Object*>(source->copy());
  copy->autorelease();
  return copy;
}

}  // namespace cocos2d
