#include "cocos2dx/base/ccSaidOnce.h"

#include <mutex>
#include <set>

namespace cocos2d {

namespace {

struct SaidCauses {
  std::mutex lock;
  std::set<std::string> causes;
};

SaidCauses& said() {
  static auto* shared = new SaidCauses();
  return *shared;
}

}  // namespace

bool ccFirstTimeSaid(const std::string& cause) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.causes.insert(cause).second;
}

void ccForgetSaid(const std::string& prefix) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  auto end = s.causes.lower_bound(prefix);
  while (end != s.causes.end() && end->compare(0, prefix.size(), prefix) == 0) ++end;
  s.causes.erase(s.causes.lower_bound(prefix), end);
}

}  // namespace cocos2d
