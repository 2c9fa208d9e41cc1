#include "cocos2dx/base/ccSharedPurge.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace cocos2d {

namespace {

struct Trim {
  ccPurgeFunction run;
  ccCacheTrimStage stage;
};

// Shared instances are made on whichever thread first needs them (the record
// of lines said once, on a socket's service thread): the lists are locked.
// Nothing is called with the lock held, so a purge or a trim may register.
struct Registered {
  std::mutex lock;
  std::vector<ccPurgeFunction> purges;
  std::vector<Trim> trims;
};

Registered& registered() {
  static auto* lists = new Registered();
  return *lists;
}

// A purge that keeps re-creating what it drops must not hold shutdown forever.
constexpr int kMaxPurges = 1024;

}  // namespace

void ccRegisterSharedPurge(ccPurgeFunction purge) {
  Registered& r = registered();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<ccPurgeFunction>& list = r.purges;
  if (purge != nullptr && std::find(list.begin(), list.end(), purge) == list.end()) list.push_back(purge);
}

void ccRunSharedPurges() {
  Registered& r = registered();
  // Taken off before it runs: a purge may make another shared instance,
  // which registers itself and is purged in turn.
  for (int round = 0; round < kMaxPurges; ++round) {
    ccPurgeFunction purge = nullptr;
    {
      std::lock_guard<std::mutex> guard(r.lock);
      if (r.purges.empty()) return;
      purge = r.purges.back();
      r.purges.pop_back();
    }
    purge();
  }
}

void ccRegisterCacheTrim(ccPurgeFunction trim, ccCacheTrimStage stage) {
  Registered& r = registered();
  std::lock_guard<std::mutex> guard(r.lock);
  std::vector<Trim>& list = r.trims;
  const bool known = std::any_of(list.begin(), list.end(), [trim](const Trim& t) { return t.run == trim; });
  if (trim == nullptr || known) return;
  // Kept sorted by stage, in registration order within a stage.
  auto at =
      std::upper_bound(list.begin(), list.end(), stage, [](ccCacheTrimStage s, const Trim& t) { return s < t.stage; });
  list.insert(at, Trim{trim, stage});
}

void ccRunCacheTrims(bool haveGL) {
  Registered& r = registered();
  std::vector<Trim> list;
  {
    // Copied: a trim may register another.
    std::lock_guard<std::mutex> guard(r.lock);
    list = r.trims;
  }
  for (const Trim& trim : list) {
    if (haveGL || trim.stage == kCCTrimFiles) trim.run();
  }
}

}  // namespace cocos2d
