#pragma once

#include <set>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

typedef std::set<CCObject*>::iterator CCSetIterator;

// Distinct object pointers ordered by address, each non-null member retained
// once. A null pointer may be a member; it is never retained or released.
class CCSet : public CCObject {
 public:
  CCSet();
  ~CCSet() override;

  static CCSet* create();

  // A new set (not autoreleased) with the same members, each retained once
  // more. copyWithZone stays CCObject's: copied as a plain object, a set
  // answers null.
  CCSet* copy();
  CCSet* mutableCopy();

  int count() const;
  bool containsObject(CCObject* pObject) const;
  void addObject(CCObject* pObject);
  void removeObject(CCObject* pObject);
  void removeAllObjects();
  // The first non-null member in address order; null when there is none.
  CCObject* anyObject();

  CCSetIterator begin();
  CCSetIterator end();

  void acceptVisitor(CCDataVisitor& visitor) override;

 private:
  std::set<CCObject*> m_members;
};

}  // namespace cocos2d
