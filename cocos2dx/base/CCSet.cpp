/*
 * Keeps distinct object pointers in a std::set and pairs each membership with one retain. A
 * reference is taken only when an insert really adds the pointer and dropped only when an erase
 * really removes it, so repeated calls stay balanced. The calls that alter an existing set
 * announce the change through ccContentsChange first.
 */
#include "cocos2dx/base/CCSet.h"

#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/ccWatchedContents.h"

namespace cocos2d {

CCSet::CCSet() = default;

CCSet::~CCSet() {
  ccContentsChange(static_cast<const CCObject*>(this));
  removeAllObjects();
}

CCSet* CCSet::create() {
  CCSet* p = new CCSet();
  p->autorelease();
  return p;
}

// Fills the new set directly instead of through addObject, so the loop must supply the retains
// that the copied pointers lack.
CCSet* CCSet::copy() {
  CCSet* p = new CCSet();
  p->m_members = m_members;
  for (CCObject* member : p->m_members) {
    if (member) {
      member->retain();
    }
  }
  return p;
}

CCSet* CCSet::mutableCopy() { return copy(); }

int CCSet::count() const { return static_cast<int>(m_members.size()); }

bool CCSet::containsObject(CCObject* pObject) const { return m_members.count(pObject) != 0; }

void CCSet::addObject(CCObject* pObject) {
  ccContentsChange(static_cast<const CCObject*>(this));
  if (m_members.insert(pObject).second && pObject) {
    pObject->retain();
  }
}

void CCSet::removeObject(CCObject* pObject) {
  ccContentsChange(static_cast<const CCObject*>(this));
  // The pointer leaves the set before its release, which may destroy the object.
  if (m_members.erase(pObject) != 0 && pObject) {
    pObject->release();
  }
}

void CCSet::removeAllObjects() {
  // Empty the set before releasing, so that a member whose destructor
  // touches this set finds a consistent one.
  ccContentsChange(static_cast<const CCObject*>(this));
  std::set<CCObject*> members;
  members.swap(m_members);
  for (CCObject* member : members) {
    if (member) member->release();
  }
}

CCObject* CCSet::anyObject() {
  for (CCObject* member : m_members) {
    if (member) {
      return member;
    }
  }
  return nullptr;
}

CCSetIterator CCSet::begin() { return m_members.begin(); }

CCSetIterator CCSet::end() { return m_members.end(); }

void CCSet::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace cocos2d
