#include "cocos2dx/base/ccSharedPurge.h"

#include <algorithm>
#include <vector>

namespace cocos2d {

namespace {

struct Trim {
  ccPurgeFunction run;
  ccCacheTrimStage stage;
};

std::vector<ccPurgeFunction>& purges() {
  static auto* list = new std::vector<ccPurgeFunction>();
  return *list;
}

std::vector<Trim>& trims() {
  static auto* list = new std::vector<Trim>();
  return *list;
}

// A purge that keeps re-creating what it drops must not hold shutdown forever.
constexpr int kMaxPurges = 1024;

}  // namespace

void ccRegisterSharedPurge(ccPurgeFunction purge) {
  std::vector<ccPurgeFunction>& list = purges();
  if (purge != nullptr && std::find(list.begin(), list.end(), purge) == list.end()) list.push_back(purge);
}

void ccRunSharedPurges() {
  std::vector<ccPurgeFunction>& list = purges();
  // Taken off before it runs: a purge may make another shared instance,
  // which registers itself and is purged in turn.
  for (int round = 0; !list.empty() && round < kMaxPurges; ++round) {
    ccPurgeFunction purge = list.back();
    list.pop_back();
    purge();
  }
}

void ccRegisterCacheTrim(ccPurgeFunction trim, ccCacheTrimStage stage) {
  std::vector<Trim>& list = trims();
  const bool known = std::any_of(list.begin(), list.end(), [trim](const Trim& t) { return t.run == trim; });
  if (trim == nullptr || known) return;
  // Kept sorted by stage, in registration order within a stage.
  auto at =
      std::upper_bound(list.begin(), list.end(), stage, [](ccCacheTrimStage s, const Trim& t) { return s < t.stage; });
  list.insert(at, Trim{trim, stage});
}

void ccRunCacheTrims(bool haveGL) {
  // Copied: a trim may register another.
  const std::vector<Trim> list = trims();
  for (const Trim& trim : list) {
    if (haveGL || trim.stage == kCCTrimFiles) trim.run();
  }
}

}  // namespace cocos2d
