#pragma once

// Objects made near the end of a range of ids, without making every object
// before them.

#include <cstdint>
#include <vector>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d::testing {

// New objects take ids from start while it lives, then from where they were
// before: the ids it skipped no object ever took.
class ObjectIdsFrom {
 public:
  explicit ObjectIdsFrom(uint64_t start) : resume_(nextObjectId()) { CCObject::setNextObjectIdForTesting(start); }
  ~ObjectIdsFrom() { CCObject::setNextObjectIdForTesting(resume_); }
  ObjectIdsFrom(const ObjectIdsFrom&) = delete;
  ObjectIdsFrom& operator=(const ObjectIdsFrom&) = delete;

 private:
  static uint64_t nextObjectId() {
    CCObject* probe = new CCObject();
    const uint64_t next = probe->objectId + 1;
    probe->release();
    return next;
  }

  uint64_t resume_;
};

// Where a test makes objects from, a few ids before where they went wrong:
// 2^32, where a 32-bit id wrapped to 0; 2^32 past a live object's id, where
// it came back to that id; 2^53, where Lua's numbers stop telling whole
// numbers apart.
inline std::vector<uint64_t> startsNearTheEndsOfIds(uint64_t liveId) {
  constexpr uint64_t k32Bits = uint64_t{1} << 32;
  constexpr uint64_t kExactNumbers = uint64_t{1} << 53;
  return {k32Bits - 3, k32Bits + liveId - 3, kExactNumbers - 3};
}

}  // namespace cocos2d::testing
