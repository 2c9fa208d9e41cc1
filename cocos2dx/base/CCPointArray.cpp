/*
 * Keeps an ordered list of points as separate heap copies behind one owned vector. Points are
 * copied in and out by value, except that setControlPoints takes over a vector with its points and
 * the public field exposes the live ones. A bad index in insert, replace or remove is reported
 * through ccSayOnceOf and then appended or ignored, while get clamps it silently.
 */
#include "cocos2dx/base/CCPointArray.h"

#include <algorithm>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCPointArray::CCPointArray() : controlPoints(new std::vector<CCPoint*>()) {}

CCPointArray::~CCPointArray() { deleteControlPoints(); }

// Leaves controlPoints null, which the other methods do not check for, so a caller that keeps the
// array alive must set a new vector at once, as setControlPoints does.
void CCPointArray::deleteControlPoints() {
  if (controlPoints == nullptr) return;
  for (CCPoint* point : *controlPoints) delete point;
  delete controlPoints;
  controlPoints = nullptr;
}

CCPointArray* CCPointArray::create(unsigned int capacity) {
  CCPointArray* array = new CCPointArray();
  array->initWithCapacity(capacity);
  array->autorelease();
  return array;
}

bool CCPointArray::initWithCapacity(unsigned int capacity) {
  (void)capacity;
  return true;
}

void CCPointArray::add(const CCPoint& point) { controlPoints->push_back(new CCPoint(point)); }

void CCPointArray::insert(const CCPoint& point, unsigned int index) {
  // An index equal to the size is valid: with 3 points, 3 appends without a report and 4 is
  // reported first.
  if (index > controlPoints->size()) {
    ccSayOnceOf(this, "insert: index %u is past the %zu points; the point is appended", index, controlPoints->size());
    index = static_cast<unsigned int>(controlPoints->size());
  }
  controlPoints->insert(controlPoints->begin() + index, new CCPoint(point));
}

CCPoint CCPointArray::get(unsigned int index) const {
  if (controlPoints->empty()) {
    ccSayOnceOf(this, "get: the array is empty");
    return CCPointZero;
  }
  // The empty case has to return earlier, because size() - 1 would wrap around. With 3 points,
  // index 7 reads point 2.
  index = std::min(index, static_cast<unsigned int>(controlPoints->size() - 1));
  return *(*controlPoints)[index];
}

void CCPointArray::replace(const CCPoint& point, unsigned int index) {
  if (index >= controlPoints->size()) {
    ccSayOnceOf(this, "replace: index %u is past the %zu points; nothing replaced", index, controlPoints->size());
    return;
  }
  *(*controlPoints)[index] = point;
}

void CCPointArray::remove(unsigned int index) {
  if (index >= controlPoints->size()) {
    ccSayOnceOf(this, "remove: index %u is past the %zu points; nothing removed", index, controlPoints->size());
    return;
  }
  // Erasing drops only the pointer, so the point is freed first.
  delete (*controlPoints)[index];
  controlPoints->erase(controlPoints->begin() + index);
}

void CCPointArray::removeAll() {
  for (CCPoint* point : *controlPoints) delete point;
  controlPoints->clear();
}

unsigned int CCPointArray::count() const { return static_cast<unsigned int>(controlPoints->size()); }

CCPointArray* CCPointArray::reverse() const {
  CCPointArray* reversed = CCPointArray::create(count());
  for (auto it = controlPoints->rbegin(); it != controlPoints->rend(); ++it) reversed->add(**it);
  return reversed;
}

void CCPointArray::reverseInline() {
  const size_t size = controlPoints->size();
  // Swaps the values, not the pointers, so each heap point keeps its slot. Of five points, 0
  // trades with 4 and 1 with 3, and the middle one stays.
  for (size_t i = 0; i < size / 2; ++i) std::swap(*(*controlPoints)[i], *(*controlPoints)[size - 1 - i]);
}

CCPoint* CCPointArray::fetchPoints() const {
  if (controlPoints->empty()) return nullptr;
  CCPoint* points = new CCPoint[controlPoints->size()];
  for (size_t i = 0; i < controlPoints->size(); ++i) points[i] = *(*controlPoints)[i];
  return points;
}

CCObject* CCPointArray::copyWithZone(CCCopyZone* zone) {
  (void)zone;
  CCPointArray* copy = new CCPointArray();
  copy->initWithCapacity(count());
  for (const CCPoint* point : *controlPoints) copy->add(*point);
  return copy;
}

void CCPointArray::setControlPoints(std::vector<CCPoint*>* points) {
  // Without this check, passing the held vector would delete it and then adopt the dangling
  // pointer.
  if (points == controlPoints) return;
  deleteControlPoints();
  controlPoints = points != nullptr ? points : new std::vector<CCPoint*>();
}

}  // namespace cocos2d
