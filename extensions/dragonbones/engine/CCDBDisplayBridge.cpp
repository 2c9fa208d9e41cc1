/*
 * Carries a slot's transform, colour, visibility and draw order over to the engine node behind its
 * current display. setDisplay puts a new node where the old one stood: it notes the parent and
 * z-order, calls removeDisplay, switches the links and calls addDisplay. Without a node the engine
 * calls are skipped. The bridges share one z-order counter, which addDisplay uses when it is given
 * -1.
 */
#include "extensions/dragonbones/engine/CCDBDisplayBridge.h"

#include <climits>

#include "cocos2dx/node/CCNode.h"
#include "extensions/dragonbones/engine/CCDBNode.h"

namespace dragonBones {

namespace {
// Main thread only, like the scene graph it orders.
int displayOrder = 0;

// Keeps the low eight bits, so a value above 255 wraps instead of stopping there: a multiplier of
// 2 gives 510, which becomes 254.
GLubyte lowByte(float value) {
  return static_cast<GLubyte>(static_cast<unsigned int>(clampToInt(static_cast<double>(value))) & 0xFFu);
}
}  // namespace

int CCDBDisplayBridge::peekDisplayOrder() { return displayOrder; }

void CCDBDisplayBridge::resetDisplayOrder() { displayOrder = 0; }

void CCDBDisplayBridge::setVisible(bool visible) {
  if (node != nullptr && node->getNode() != nullptr) node->getNode()->setVisible(visible);
}

void CCDBDisplayBridge::setDisplay(Object* value) {
  cocos2d::CCNode* formerParent = nullptr;
  int formerZOrder = 0;
  if (node != nullptr && node->getNode() != nullptr) {
    formerParent = node->getNode()->getParent();
    formerZOrder = node->getNode()->getZOrder();
    // The parent must outlive the removal and the re-insertion below.
    if (formerParent != nullptr) formerParent->retain();
    // Must run while node still points at the former display.
    removeDisplay();
  }
  display = value;
  node = dynamic_cast<CCDBNode*>(value);
  if (formerParent != nullptr) {
    if (node != nullptr) {
      // Lends the parent to addDisplay as a display object; its own reference goes at the end of
      // this block.
      CCDBNode container(formerParent);
      addDisplay(&container, formerZOrder);
    }
    formerParent->release();
  }
}

void CCDBDisplayBridge::updateTransform(const AffineMatrix& matrix, const DBTransform& transform) {
  if (node == nullptr || node->getNode() == nullptr) return;
  cocos2d::CCNode* engineNode = node->getNode();
  // Skeleton y points down and engine y points up. Engine angles grow clockwise, so the skews
  // below keep their sign.
  engineNode->setPosition(matrix.tx, -matrix.ty);
  engineNode->setScaleX(transform.scaleX);
  engineNode->setScaleY(transform.scaleY);
  engineNode->setRotationX(transform.skewX * kRadianToAngle);
  engineNode->setRotationY(transform.skewY * kRadianToAngle);
}

void CCDBDisplayBridge::updateColor(float aOffset, float rOffset, float gOffset, float bOffset, float aMultiplier,
                                    float rMultiplier, float gMultiplier, float bMultiplier, bool changed) {
  (void)aOffset;
  (void)rOffset;
  (void)gOffset;
  (void)bOffset;
  (void)changed;
  if (node == nullptr || node->getNode() == nullptr) return;
  cocos2d::CCNode* engineNode = node->getNode();
  const cocos2d::ccColor3B color = {lowByte(rMultiplier * 255.0f), lowByte(gMultiplier * 255.0f),
                                    lowByte(bMultiplier * 255.0f)};
  engineNode->setColor(color);
  engineNode->setOpacity(lowByte(aMultiplier * 255.0f));
}

void CCDBDisplayBridge::addDisplay(Object* container, int zIndex) {
  auto* parent = dynamic_cast<CCDBNode*>(container);
  if (parent == nullptr || parent->getNode() == nullptr || node == nullptr || node->getNode() == nullptr) return;
  cocos2d::CCNode* engineNode = node->getNode();
  // Without cleanup, so the node's running actions survive the move to another parent.
  if (engineNode->getParent() != nullptr) engineNode->removeFromParentAndCleanup(false);
  // After a reset, three calls with -1 give 0, -1 and -2, so among siblings each later display is
  // drawn behind the earlier ones.
  if (zIndex == -1) {
    zIndex = displayOrder;
    // Wraps rather than overflowing after days of play.
    displayOrder = displayOrder == INT_MIN ? 0 : displayOrder - 1;
  }
  parent->getNode()->addChild(engineNode, zIndex);
}

void CCDBDisplayBridge::removeDisplay() {
  if (node == nullptr || node->getNode() == nullptr) return;
  if (node->getNode()->getParent() != nullptr) node->getNode()->removeFromParent();
}

}  // namespace dragonBones
