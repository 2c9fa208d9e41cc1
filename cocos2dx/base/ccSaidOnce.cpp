#include "cocos2dx/base/ccSaidOnce.h"

#include <mutex>
#include <set>

#include "cocos2dx/base/ccSharedPurge.h"

namespace cocos2d {

namespace {

struct SaidCauses {
  std::mutex lock;
  std::set<std::string> causes;
  // The purge that forgets them all is registered while causes are kept.
  bool purgeRegistered = false;
};

SaidCauses& said() {
  static auto* shared = new SaidCauses();
  return *shared;
}

void forgetEverything() {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  s.causes.clear();
  s.purgeRegistered = false;
}

}  // namespace

bool ccFirstTimeSaid(const std::string& cause) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.purgeRegistered) {
    s.purgeRegistered = true;
    ccRegisterSharedPurge(forgetEverything);
  }
  return s.causes.insert(cause).second;
}

bool ccAlreadySaid(const std::string& cause) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.causes.count(cause) > 0;
}

void ccForgetSaid(const std::string& prefix) {
  SaidCauses& s = said();
  std::lock_guard<std::mutex> guard(s.lock);
  auto begin = s.causes.lower_bound(prefix);
  auto end = begin;
  while (end != s.causes.end() && end->compare(0, prefix.size(), prefix) == 0) ++end;
  s.causes.erase(begin, end);
}

}  // namespace cocos2d
