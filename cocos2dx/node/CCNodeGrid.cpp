// The node's link to its grid: while the grid is active the node's subtree is
// drawn into the grid's texture and shown through its mesh.
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

CCGridBase* CCNode::getGrid() { return m_pGrid; }

void CCNode::setGrid(CCGridBase* grid) {
  CC_SAFE_RETAIN(grid);
  CC_SAFE_RELEASE(m_pGrid);
  m_pGrid = grid;
}

bool CCNode::hasActiveGrid() const { return m_pGrid != nullptr && m_pGrid->isActive(); }

void CCNode::gridBeforeDraw() {
  if (m_pGrid != nullptr)
    m_pGrid->beforeDraw(m_pParent == nullptr ? ccDrawTargetKind::SceneGrid : ccDrawTargetKind::NodeGrid);
}

void CCNode::gridAfterDraw() {
  if (m_pGrid != nullptr) m_pGrid->afterDraw(this);
}

void CCNode::releaseGrid() { CC_SAFE_RELEASE_NULL(m_pGrid); }

}  // namespace cocos2d
