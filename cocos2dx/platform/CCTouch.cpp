/*
 * Records a touch's first, previous and current view positions, converting to GL coordinates only
 * when asked.
 */
#include "cocos2dx/platform/CCTouch.h"

#include "cocos2dx/platform/DirectorBridge.h"

namespace cocos2d {

void CCTouch::setTouchInfo(int id, float x, float y) {
  m_nId = id;
  // Must precede the next assignment; after the first call it still holds the default point.
  m_prevPoint = m_point;
  m_point = CCPoint(x, y);
  if (!m_startPointCaptured) {
    m_startPoint = m_point;
    m_startPointCaptured = true;
  }
}

CCPoint CCTouch::getLocation() const { return directorConvertToGL(m_point); }
CCPoint CCTouch::getPreviousLocation() const { return directorConvertToGL(m_prevPoint); }

}  // namespace cocos2d
