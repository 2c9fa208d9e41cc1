#pragma once

#include <climits>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d::extension {

// The index a cell or search key has when it stands for no row.
constexpr unsigned int kCCInvalidIndex = UINT_MAX;

// Anything that can be kept in a CCArrayForObjectSorting.
class CCSortableObject {
 public:
  virtual ~CCSortableObject() = default;
  virtual void setObjectID(unsigned int objectID) = 0;
  virtual unsigned int getObjectID() = 0;
};

// A search key for CCArrayForObjectSorting.
class CCSortedObject : public CCObject, public CCSortableObject {
 public:
  void setObjectID(unsigned int objectID) override { m_uObjectID = objectID; }
  unsigned int getObjectID() override { return m_uObjectID; }

 private:
  unsigned int m_uObjectID = 0;
};

// An array of CCSortableObjects kept in non-decreasing order of object id.
class CCArrayForObjectSorting : public CCArray {
 public:
  static CCArrayForObjectSorting* create();

  // The position of the object's id: where it is, or where it would go.
  unsigned int sortedIndexOf(CCSortableObject* object);
  void insertSorted(CCObject* object);
  void removeSorted(CCSortableObject* object);
  CCSortableObject* findByObjectID(unsigned int objectID);
};

// One row of a table view: a node that knows its index.
class CCTableViewCell : public CCNode, public CCSortableObject {
 public:
  static CCTableViewCell* create();

  unsigned int getIdx() { return m_uIdx; }
  void setIdx(unsigned int idx) { m_uIdx = idx; }
  void reset() { m_uIdx = kCCInvalidIndex; }

  void setObjectID(unsigned int objectID) override { m_uIdx = objectID; }
  unsigned int getObjectID() override { return m_uIdx; }

 private:
  unsigned int m_uIdx = kCCInvalidIndex;
};

}  // namespace cocos2d::extension
