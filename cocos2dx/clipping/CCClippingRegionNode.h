#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

// Clips its children to an axis-aligned rectangle (in its own coordinates)
// with the GL scissor test. A region inside another replaces the outer
// rectangle while it draws and gives it back when it is done.
class CCClippingRegionNode : public CCNode {
 public:
  // Autoreleased: a zero region, clipping on.
  static CCClippingRegionNode* create();
  // The region and a content size of the region's size.
  static CCClippingRegionNode* create(const CCRect& clippingRegion);

  const CCRect& getClippingRegion() const { return m_clippingRegion; }
  // Also sets the content size to the region's size.
  void setClippingRegion(const CCRect& clippingRegion);
  bool isClippingEnabled() const { return m_clippingEnabled; }
  void setClippingEnabled(bool enabled) { m_clippingEnabled = enabled; }

  void visit() override;

 protected:
  CCRect m_clippingRegion;
  bool m_clippingEnabled = true;
};

}  // namespace cocos2d
