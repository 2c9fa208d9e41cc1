/*
 * Keeps arrays of sortable objects ordered by object id. insertSorted, removeSorted and
 * findByObjectID share one linear search, sortedIndexOf, so they are right only while ids stay
 * unchanged once an object is in the array.
 */
#include "extensions/controls/CCTableViewCell.h"

namespace cocos2d::extension {

namespace {

CCSortableObject* sortableAt(CCArray* array, unsigned int i) {
  return dynamic_cast<CCSortableObject*>(array->objectAtIndex(i));
}

}  // namespace

CCArrayForObjectSorting* CCArrayForObjectSorting::create() {
  auto* array = new CCArrayForObjectSorting();
  array->init();
  array->autorelease();
  return array;
}

unsigned int CCArrayForObjectSorting::sortedIndexOf(CCSortableObject* object) {
  if (!object) return kCCInvalidIndex;
  const unsigned int key = object->getObjectID();
  unsigned int passed = 0;
  unsigned int previous = 0;
  // Stops at an equal id, or at the first larger one. With ids 2, 5, 9 and key 6 it passes 2 and 5
  // and returns 1 + 1 = 2, the place where 6 belongs; a key above all ids returns count().
  for (unsigned int i = 0; i < count(); ++i) {
    CCSortableObject* element = sortableAt(this, i);
    if (!element) break;
    const unsigned int current = element->getObjectID();
    if (current == key || (previous <= key && key < current)) break;
    previous = current;
    ++passed;
  }
  return passed;
}

void CCArrayForObjectSorting::insertSorted(CCObject* object) {
  auto* sortable = dynamic_cast<CCSortableObject*>(object);
  if (!sortable) return;
  insertObject(object, sortedIndexOf(sortable));
}

void CCArrayForObjectSorting::removeSorted(CCSortableObject* object) {
  if (count() == 0) return;
  const unsigned int i = sortedIndexOf(object);
  if (i == kCCInvalidIndex || i >= count()) return;
  CCSortableObject* found = sortableAt(this, i);
  // The position may be just an insertion point, so the id is compared before anything is removed.
  // The match is by id, not by pointer.
  if (found && found->getObjectID() == object->getObjectID()) removeObjectAtIndex(i);
}

CCSortableObject* CCArrayForObjectSorting::findByObjectID(unsigned int objectID) {
  if (count() == 0) return nullptr;
  CCSortedObject key;
  key.setObjectID(objectID);
  const unsigned int i = sortedIndexOf(&key);
  if (i >= count()) return nullptr;
  CCSortableObject* found = sortableAt(this, i);
  return found && found->getObjectID() == objectID ? found : nullptr;
}

CCTableViewCell* CCTableViewCell::create() {
  auto* cell = new CCTableViewCell();
  cell->init();
  cell->autorelease();
  return cell;
}

}  // namespace cocos2d::extension
