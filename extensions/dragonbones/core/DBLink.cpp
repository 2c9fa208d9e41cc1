/*
 * Keeps a link and its target's set in agreement, whether the link is pointed elsewhere or the
 * target drops all its links.
 */
#include "extensions/dragonbones/core/DBLink.h"

namespace dragonBones {

void LinkTargets::breakAll() {
  // begin() is taken afresh each round, since a watcher may drop other links.
  while (!links.empty()) {
    LinkBase* link = *links.begin();
    links.erase(links.begin());
    link->target = nullptr;
    link->targetLinks = nullptr;
    if (link->watcher != nullptr) link->watcher->linkBroken();
  }
}

void LinkBase::point(void* object, LinkTargets* objectLinks) {
  if (object == target) return;
  if (targetLinks != nullptr) targetLinks->links.erase(this);
  target = object;
  targetLinks = object != nullptr ? objectLinks : nullptr;
  if (targetLinks != nullptr) targetLinks->links.insert(this);
}

}  // namespace dragonBones
