#pragma once

#include <vector>

#include "cocos2dx/base/CCArray.h"

namespace cocos2d::ui {

// The elements of type T an array holds when a walk starts, each retained for
// the walk: a callback that empties the array cannot free one under the walk.
// Anything else in the array (scripts may fill it) is left out.
template <typename T>
class RetainedSnapshot {
 public:
  explicit RetainedSnapshot(CCArray* array) {
    const unsigned int count = array != nullptr ? array->count() : 0;
    items_.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
      T* item = dynamic_cast<T*>(array->objectAtIndex(i));
      if (item == nullptr) continue;
      item->retain();
      items_.push_back(item);
    }
  }
  ~RetainedSnapshot() {
    for (T* item : items_) item->release();
  }
  RetainedSnapshot(const RetainedSnapshot&) = delete;
  RetainedSnapshot& operator=(const RetainedSnapshot&) = delete;

  typename std::vector<T*>::const_iterator begin() const { return items_.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

}  // namespace cocos2d::ui
