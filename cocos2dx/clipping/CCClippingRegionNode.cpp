/*
 * Limits the drawing of a node and its children to a rectangle with the GL scissor test. A visit
 * saves the scissor state, sets its own box, draws and puts the saved state back, so nested
 * regions unwind like a stack.
 */
#include "cocos2dx/clipping/CCClippingRegionNode.h"

#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/ios/CCEGLView.h"

namespace cocos2d {

CCClippingRegionNode* CCClippingRegionNode::create() {
  CCClippingRegionNode* node = new CCClippingRegionNode();
  node->init();
  node->autorelease();
  return node;
}

CCClippingRegionNode* CCClippingRegionNode::create(const CCRect& clippingRegion) {
  CCClippingRegionNode* node = create();
  node->setClippingRegion(clippingRegion);
  return node;
}

void CCClippingRegionNode::setClippingRegion(const CCRect& clippingRegion) {
  m_clippingRegion = clippingRegion;
  setContentSize(clippingRegion.size);
}

void CCClippingRegionNode::visit() {
  const bool clipping = m_clippingEnabled && m_bVisible;
  GLboolean outerEnabled = GL_FALSE;
  GLint outerBox[4] = {0, 0, 0, 0};
  if (clipping) {
    outerEnabled = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, outerBox);
    glEnable(GL_SCISSOR_TEST);

    // The region's size is in this node's units, so it needs the product of the scales up to the
    // root: scale 2 under a parent at 0.5 leaves a width of 100 at 100.
    float scaleX = getScaleX(), scaleY = getScaleY();
    for (CCNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->getParent()) {
      scaleX *= ancestor->getScaleX();
      scaleY *= ancestor->getScaleY();
    }
    // The world origin already carries every scale on the way up.
    const CCPoint origin = convertToWorldSpace(m_clippingRegion.origin);
    CCEGLView::sharedOpenGLView()->setScissorInPoints(origin.x, origin.y, m_clippingRegion.size.width * scaleX,
                                                      m_clippingRegion.size.height * scaleY);
  }

  CCNode::visit();

  if (clipping) {
    // GL keeps the box apart from the enable switch, so both are restored.
    glScissor(outerBox[0], outerBox[1], outerBox[2], outerBox[3]);
    if (!outerEnabled) glDisable(GL_SCISSOR_TEST);
  }
}

}  // namespace cocos2d
