#pragma once

// Links from armature objects to the bone or armature they belong to.

#include <unordered_set>

namespace cocos2d {
class CCObject;
}

namespace cocostudio {

// An object that points at its owner (a bone or an armature) without holding
// it. Scripts can point it at an owner that does not hold it, or keep it past
// its owner: so the owner lists every link to it and clears them as it dies.
class OwnerLink {
 public:
  // The owner is going: the link must never reach it again.
  virtual void forgetOwner(cocos2d::CCObject* owner) = 0;
  // The owner now sits elsewhere (another armature, a batch node): what the
  // link took from its place (atlases, parent bones) is taken again.
  virtual void ownerMoved(cocos2d::CCObject* owner) { (void)owner; }

 protected:
  ~OwnerLink() = default;
};

class OwnerLinks {
 public:
  OwnerLinks() = default;
  OwnerLinks(const OwnerLinks&) = delete;
  OwnerLinks& operator=(const OwnerLinks&) = delete;

  void add(OwnerLink* link) { links.insert(link); }
  void remove(OwnerLink* link) { links.erase(link); }
  // One link at a time leaves the list before it is told, so a link that
  // dies meanwhile (taking itself out) is never told.
  void forgetAll(cocos2d::CCObject* owner);
  void tellMoved(cocos2d::CCObject* owner);

 private:
  std::unordered_set<OwnerLink*> links;
};

// Points slot at owner, moving the link's entry from the old owner's list to
// the new one's.
template <typename Owner>
void relink(OwnerLink* link, Owner*& slot, Owner* owner) {
  if (slot == owner) return;
  if (slot != nullptr) slot->ownerLinks().remove(link);
  slot = owner;
  if (owner != nullptr) owner->ownerLinks().add(link);
}

}  // namespace cocostudio
