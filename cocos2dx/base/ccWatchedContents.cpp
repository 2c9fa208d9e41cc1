#include "cocos2dx/base/ccWatchedContents.h"

#include <unordered_set>

namespace cocos2d {

namespace {

// Per thread: a loader thread's containers are never watched by the main
// thread's walks. Made on the first watch and never freed, so an object
// destroyed while the program ends still finds it.
struct Watched {
  std::unordered_set<const void*> records;
  void (*forget)() = nullptr;
};
thread_local Watched* t_watched = nullptr;

Watched& watched() {
  if (t_watched == nullptr) t_watched = new Watched();
  return *t_watched;
}

}  // namespace

void ccWatchContents(const void* record) { watched().records.insert(record); }

void ccContentsChange(const void* record) {
  Watched* current = t_watched;
  if (current == nullptr || current->records.empty() || current->records.count(record) == 0) return;
  current->records.clear();
  if (current->forget != nullptr) current->forget();
}

void ccSetContentsForgetter(void (*forget)()) { watched().forget = forget; }

}  // namespace cocos2d
