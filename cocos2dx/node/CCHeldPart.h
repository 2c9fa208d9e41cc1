#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCHeldPartBase;

// An object that keeps parts apart from the children of any node. Each part
// is a CCHeldPart member, which lists itself here as it is made: the loop test
// (ccHolds, which addChild asks) walks every part an object holds
// without a list of its own that a class could forget to extend.
class CCPartHolder {
 public:
  CCPartHolder() = default;
  CCPartHolder(const CCPartHolder&) = delete;
  CCPartHolder& operator=(const CCPartHolder&) = delete;

 protected:
  ~CCPartHolder() = default;

 private:
  friend class CCHeldPartBase;
  friend class HeldNodesWalk;
  CCHeldPartBase* m_pFirstPart = nullptr;
  // Parts that point at an object now: most nodes hold none, and the walk
  // then reads no part of theirs.
  unsigned int m_nHeldParts = 0;
};

// Whether holder holds object, at any depth: it is the object, or reaches it
// through children arrays, which keep what they list (also a child whose
// parent link a script cleared), held parts, and the arrays, dictionaries and
// sets among them. Hung below one of them, the holder would hold itself, and
// neither would ever be freed.
bool ccHolds(CCObject* holder, const CCObject* object);

// Whether owner may keep object, as its `what` ("stencil"): not when object
// is owner or holds it, for each would keep the other alive for good; a line
// says so, once per owner and part.
bool ccMayHoldPart(CCObject* owner, CCObject* object, const char* what);

// The objects the loop tests of this program have looked at so far: what a
// test of their cost counts.
unsigned long long ccHeldObjectsLookedAt();

// The untyped slot of CCHeldPart.
class CCHeldPartBase {
 public:
  CCHeldPartBase(const CCHeldPartBase&) = delete;
  CCHeldPartBase& operator=(const CCHeldPartBase&) = delete;

 protected:
  CCHeldPartBase(CCObject* owner, CCPartHolder* holder, const char* what);
  ~CCHeldPartBase();
  // Holds object (ccMayHoldPart allowing, where lookForLoop), and answers
  // true and the object held before, which the caller lets go of (release)
  // once it points at the new one.
  bool take(CCObject* object, CCObject** previous, bool lookForLoop);
  static void release(CCObject* previous);

 private:
  friend class HeldNodesWalk;
  CCObject* m_pObject = nullptr;
  CCObject* m_pOwner;
  CCPartHolder* m_pHolder;
  const char* m_pWhat;
  CCHeldPartBase* m_pNext;
};

// An owner's pointer to a part it holds for as long as it points at it
// (`CCHeldPart<CCNode> m_pStencil{this, "stencil"}`): a part that scripts take
// out of the tree is detached but never freed under its owner, and the loop
// test sees it. Taking a part refuses, with a line, one that holds the owner;
// it takes the new part before it lets go of the old one, and the slot already
// points at the new one when the old one's destructor runs.
template <typename T>
class CCHeldPart : public CCHeldPartBase {
 public:
  template <typename Owner>
  CCHeldPart(Owner* owner, const char* what) : CCHeldPartBase(owner, owner, what) {}
  ~CCHeldPart() { m_pPart = nullptr; }

  // False, keeping the part held now, where object holds the owner.
  bool hold(T* object) { return put(object, true); }
  // For an owner still being made, which nothing holds yet: no loop can pass
  // through it, and a chain of any length is made without a walk per link.
  void holdInNew(T* object) { put(object, false); }
  // Holds an object made with new, whose reference the caller hands over.
  void adopt(T* made) {
    hold(made);
    if (made != nullptr) made->release();
  }
  T* get() const { return m_pPart; }
  operator T*() const { return m_pPart; }
  T* operator->() const { return m_pPart; }
  // The pointer itself, for a walk that reads it again after a call that may
  // let the part go.
  T* const* slot() const { return &m_pPart; }

 private:
  bool put(T* object, bool lookForLoop) {
    CCObject* previous = nullptr;
    if (!take(object, &previous, lookForLoop)) return false;
    m_pPart = object;
    release(previous);
    return true;
  }

  T* m_pPart = nullptr;
};

}  // namespace cocos2d
