// The node's link to its grid. Grids are not part of this build yet: a node
// never holds one, so it always draws directly.
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

CCGridBase* CCNode::getGrid() { return m_pGrid; }

void CCNode::setGrid(CCGridBase* grid) {
  if (grid == m_pGrid) return;
  CCLog("CCNode::setGrid: grids are not available in this build");
}

bool CCNode::hasActiveGrid() const { return false; }

void CCNode::gridBeforeDraw() {}

void CCNode::gridAfterDraw() {}

void CCNode::releaseGrid() { m_pGrid = nullptr; }

}  // namespace cocos2d
