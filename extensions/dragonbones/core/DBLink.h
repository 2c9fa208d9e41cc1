#pragma once

// Pointers to objects that the pointer's holder does not own: a state at its
// armature and clip, a timeline state at its bone, an event at its bone,
// a display bridge at the object it shows. Scripts can free the object first,
// so the object lists every link to it and empties them as it goes.

#include <unordered_set>

namespace dragonBones {

class LinkBase;

// Told when an object one of its links points at goes; the link reads null
// by then. It must not reach the object that is going.
class LinkWatcher {
 public:
  virtual void linkBroken() = 0;

 protected:
  ~LinkWatcher() = default;
};

// The links that point at one object.
class LinkTargets {
 public:
  LinkTargets() = default;
  LinkTargets(const LinkTargets&) = delete;
  LinkTargets& operator=(const LinkTargets&) = delete;
  ~LinkTargets() { breakAll(); }

  // Every link reads null from now on and its watcher is told. One link at a
  // time leaves the list before it is told, so a link that a watcher drops
  // meanwhile is never reached.
  void breakAll();

 private:
  friend class LinkBase;
  std::unordered_set<LinkBase*> links;
};

class LinkBase {
 public:
  LinkBase(const LinkBase&) = delete;
  LinkBase& operator=(const LinkBase&) = delete;

 protected:
  explicit LinkBase(LinkWatcher* watcher) : watcher(watcher) {}
  ~LinkBase() { point(nullptr, nullptr); }
  void point(void* object, LinkTargets* objectLinks);
  void* target = nullptr;

 private:
  friend class LinkTargets;
  LinkTargets* targetLinks = nullptr;
  LinkWatcher* watcher;
};

// T has linkTargets(). Pointing needs T complete; reading and dying do not.
template <typename T>
class Link final : public LinkBase {
 public:
  explicit Link(LinkWatcher* watcher = nullptr) : LinkBase(watcher) {}
  Link& operator=(T* object) {
    point(object, object != nullptr ? &object->linkTargets() : nullptr);
    return *this;
  }
  T* get() const { return static_cast<T*>(target); }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }
};

}  // namespace dragonBones
