#include "cocos2dx/base/ccSaidOnce.h"

#include <set>

#include "cocos2dx/base/ccSharedPurge.h"

namespace cocos2d {

namespace {

std::set<std::string>* said = nullptr;

void forgetSaid() {
  delete said;
  said = nullptr;
}

}  // namespace

bool ccFirstTimeSaid(const std::string& cause) {
  if (said == nullptr) {
    said = new std::set<std::string>();
    ccRegisterSharedPurge(forgetSaid);
  }
  return said->insert(cause).second;
}

bool ccAlreadySaid(const std::string& cause) { return said != nullptr && said->count(cause) > 0; }

}  // namespace cocos2d
