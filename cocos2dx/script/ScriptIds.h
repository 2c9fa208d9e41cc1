#pragma once

#include <climits>
#include <unordered_set>

namespace cocos2d {

// The id after last among 1 to INT_MAX, back to 1 past INT_MAX, skipping
// each id inUse answers true for; last becomes it. Ids counted for the whole
// run this way stay positive ints (0 and below mean "none" across the script
// interfaces) and never name two live things, however many a run makes.
// inUse is one look-up (a hash table's), asked once per id tried.
template <typename InUse>
int nextFreeScriptId(int& last, InUse inUse) {
  do {
    last = last < INT_MAX ? last + 1 : 1;
  } while (inUse(last));
  return last;
}

// Ids that name something while it lives (a listener record, a scheduled
// entry): each is taken until its holder forgets it. Main thread only.
class ScriptIdCounter {
 public:
  int take() {
    const int id = nextFreeScriptId(last_, [this](int candidate) { return taken_.count(candidate) != 0; });
    taken_.insert(id);
    return id;
  }
  void forget(int id) { taken_.erase(id); }
  // For tests: the next id taken is the first free one after last.
  void startAfter(int last) { last_ = last; }

 private:
  int last_ = 0;
  std::unordered_set<int> taken_;
};

}  // namespace cocos2d
