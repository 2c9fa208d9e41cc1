#include "extensions/armature/utils/CCOwnerLinks.h"

#include <vector>

namespace cocostudio {

void OwnerLinks::forgetAll(cocos2d::CCObject* owner) {
  while (!links.empty()) {
    OwnerLink* link = *links.begin();
    links.erase(links.begin());
    link->forgetOwner(owner);
  }
}

void OwnerLinks::tellMoved(cocos2d::CCObject* owner) {
  // A snapshot: telling one link may add or drop others.
  const std::vector<OwnerLink*> snapshot(links.begin(), links.end());
  for (OwnerLink* link : snapshot) {
    if (links.count(link) != 0) link->ownerMoved(owner);
  }
}

}  // namespace cocostudio
