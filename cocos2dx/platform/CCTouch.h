#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// One finger on the view. Locations are design points from the view's
// top-left corner, y downward; getLocation gives GL coordinates.
class CCTouch : public CCObject {
 public:
  CCTouch() = default;

  int getID() const { return m_nId; }
  // The id is the view's slot number (0 to 4), kept from began to ended.
  void setTouchInfo(int id, float x, float y);

  CCPoint getLocationInView() const { return m_point; }
  CCPoint getPreviousLocationInView() const { return m_prevPoint; }
  // The same two, converted by the director's convertToGL (y upward).
  CCPoint getLocation() const;
  CCPoint getPreviousLocation() const;

 private:
  int m_nId = 0;
  bool m_startPointCaptured = false;
  CCPoint m_startPoint;
  CCPoint m_point;
  CCPoint m_prevPoint;
};

// The event that comes with a touch set; the view always passes null.
class CCEvent : public CCObject {};

}  // namespace cocos2d
