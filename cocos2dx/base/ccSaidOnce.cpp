/*
 * Remembers which causes were given, so that each is said once. General causes are kept with an
 * index by turn for forgetting the oldest; those about an object are listed under its id, and a
 * counter per id slot lets the header's inline check skip the lock. One mutex guards both records.
 */
#include "cocos2dx/base/ccSaidOnce.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cocos2dx/base/ccSharedPurge.h"

namespace cocos2d {

namespace said_once_detail {
std::atomic<unsigned int> objectsInSlot[kObjectSlots] = {};
}  // namespace said_once_detail

namespace {

using said_once_detail::kObjectSlots;
using said_once_detail::objectsInSlot;

struct SaidCauses {
  std::mutex lock;
  // Each cause with the turn it was given in; the turns name the causes
  // oldest first, for forgetting past the bound.
  std::map<std::string, uint64_t> causes;
  // Map iterators survive changes to other entries, so these hold until their own cause is erased.
  std::map<uint64_t, std::map<std::string, uint64_t>::iterator> byTurn;
  uint64_t nextTurn = 0;
  size_t bytes = 0;
  // What was said of each live object, oldest first.
  std::unordered_map<uint64_t, std::vector<std::string>> objects;
  // The purge that forgets them all is registered while causes are kept.
  bool purgeRegistered = false;

  void erase(std::map<std::string, uint64_t>::iterator cause) {
    bytes -= cause->first.size();
    byTurn.erase(cause->second);
    causes.erase(cause);
  }

  void registerPurge();
};

SaidCauses& said() {
  static auto* shared = new SaidCauses();
  return *shared;
}

void forgetEverything() {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  s.causes.clear();
  s.byTurn.clear();
  s.bytes = 0;
  s.objects.clear();
  for (auto& slot : objectsInSlot) slot.store(0, std::memory_order_relaxed);
  // The registry drops a purge as it runs it, so the next cause must register again.
  s.purgeRegistered = false;
}

void SaidCauses::registerPurge() {
  if (purgeRegistered) return;
  purgeRegistered = true;
  // Takes the registry's lock under this one; the registry calls purges with its own lock
  // released, so the reverse order does not arise.
  ccRegisterSharedPurge(forgetEverything);
}

}  // namespace

bool ccFirstTimeSaid(const std::string& cause) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  s.registerPurge();
  const auto [place, first] = s.causes.emplace(cause, s.nextTurn);
  if (!first) return false;
  s.byTurn.emplace(s.nextTurn++, place);
  s.bytes += cause.size();
  // The newest cause stays even if it alone exceeds the byte bound.
  while (s.causes.size() > 1 && (s.causes.size() > kMostCausesKept || s.bytes > kMostCauseBytesKept))
    s.erase(s.byTurn.begin()->second);
  return true;
}

bool ccAlreadySaid(const std::string& cause) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.causes.count(cause) > 0;
}

void ccForgetSaid(const std::string& prefix) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  // Sorted order puts the causes with this prefix side by side, starting here.
  auto next = s.causes.lower_bound(prefix);
  while (next != s.causes.end() && next->first.compare(0, prefix.size(), prefix) == 0) s.erase(next++);
}

bool ccFirstTimeSaidOfObject(uint64_t objectId, const std::string& cause) {
  // Called before locking, as the mutex is not recursive.
  if (objectId == 0) return ccFirstTimeSaid("object 0\n" + cause);
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  s.registerPurge();
  auto [place, first] = s.objects.try_emplace(objectId);
  std::vector<std::string>& ofObject = place->second;
  if (first) {
    // Counts objects, not causes: ids 5 and 4101 share slot 5 and make it 2.
    objectsInSlot[objectId % kObjectSlots].fetch_add(1, std::memory_order_relaxed);
  } else if (std::find(ofObject.begin(), ofObject.end(), cause) != ofObject.end()) {
    return false;
  }
  if (ofObject.size() == kMostCausesPerObject) ofObject.erase(ofObject.begin());
  ofObject.push_back(cause);
  return true;
}

namespace said_once_detail {

void forgetObject(uint64_t objectId) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  // The slot may be nonzero for another object's sake, so only an entry really erased lowers it.
  if (s.objects.erase(objectId) != 0) objectsInSlot[objectId % kObjectSlots].fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace said_once_detail

}  // namespace cocos2d
