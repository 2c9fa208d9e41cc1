#pragma once

#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// An ordered list of points for spline actions and shapes. Each point is a
// separate heap copy that the array owns.
class CCPointArray : public CCObject {
 public:
  // Never null; owned by the array together with every point in it.
  std::vector<CCPoint*>* controlPoints;

  CCPointArray();
  ~CCPointArray() override;

  // An empty, autoreleased array; the capacity is not used.
  static CCPointArray* create(unsigned int capacity);
  bool initWithCapacity(unsigned int capacity);

  void add(const CCPoint& point);
  // Inserts a copy before index; an index past the end appends.
  void insert(const CCPoint& point, unsigned int index);
  // The point at min(index, count - 1); the zero point when the array is empty.
  CCPoint get(unsigned int index) const;
  void replace(const CCPoint& point, unsigned int index);
  void remove(unsigned int index);
  void removeAll();
  unsigned int count() const;

  // A new autoreleased array with the points in reverse order.
  CCPointArray* reverse() const;
  void reverseInline();
  // A new[] array of count() points that the caller delete[]s; null when empty.
  CCPoint* fetchPoints() const;

  // A new array of copies of the points, owned by the caller.
  CCObject* copyWithZone(CCCopyZone* zone) override;

  const std::vector<CCPoint*>* getControlPoints() const { return controlPoints; }
  // Deletes the held points and vector and adopts the given one (null adopts an empty one).
  void setControlPoints(std::vector<CCPoint*>* points);

 private:
  void deleteControlPoints();
};

}  // namespace cocos2d
