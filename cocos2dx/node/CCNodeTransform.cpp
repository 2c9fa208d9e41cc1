// The node's geometry: its cached node-to-parent transform, world chains,
// space conversions and bounding boxes.
#include <cmath>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/CCTouch.h"

namespace cocos2d {

namespace {

// π/180 as a float.
constexpr float kRadiansPerDegree = 0.017453292f;

// Both sides must be positive: a box 0 wide and 50 high counts as empty.
bool hasArea(const CCRect& rect) { return rect.size.width > 0.0f && rect.size.height > 0.0f; }

}  // namespace

CCAffineTransform CCNode::nodeToParentTransform() {
  if (!m_bTransformDirty) return m_sTransform;
  return rebuildTransform(CCPointZero);
}

// This rebuilds even when the cache is fresh, and leaves the result, offset included, as the
// cached transform.
CCAffineTransform CCNode::rebuildTransform(const CCPoint& offset) {
  float x = m_obPosition.x;
  float y = m_obPosition.y;
  // The anchor is taken off again below, so at scale 1 without rotation the two cancel: position
  // 100 with anchor 20 gives 120, then 100. The node still scales and turns about its anchor
  // point.
  if (m_bIgnoreAnchorPointForPosition) {
    x += m_obAnchorPointInPoints.x;
    y += m_obAnchorPointInPoints.y;
  }

  float cx = 1.0f, sx = 0.0f, cy = 1.0f, sy = 0.0f;
  if (m_fRotationX != 0.0f || m_fRotationY != 0.0f) {
    const float radiansX = m_fRotationX * kRadiansPerDegree;
    const float radiansY = m_fRotationY * kRadiansPerDegree;
    cx = std::cos(radiansX);
    // Angles are clockwise, hence the minus sign: at 90 degrees on both axes the node's x axis
    // points down. The Y angle turns the x axis and the X angle the y axis, so equal angles make a
    // plain rotation.
    sx = std::sin(-radiansX);
    cy = std::cos(radiansY);
    sy = std::sin(-radiansY);
  }

  if (offset.x != 0.0f || offset.y != 0.0f) {
    // The offset goes through rotation and scale: unrotated at scale 2, an offset of 10 moves the
    // content by 20.
    x += cy * offset.x * m_fScaleX + -sx * offset.y * m_fScaleY;
    y += sy * offset.x * m_fScaleX + cx * offset.y * m_fScaleY;
  }

  const bool needsSkew = m_fSkewX != 0.0f || m_fSkewY != 0.0f;
  const float ax = m_obAnchorPointInPoints.x;
  const float ay = m_obAnchorPointInPoints.y;
  const bool hasAnchor = ax != 0.0f || ay != 0.0f;

  // Without skew the anchor folds into the translation; with skew it has to
  // be applied after the skew, below.
  if (!needsSkew && hasAnchor) {
    // This puts the anchor point on the position: with position 100, anchor 50 and scale 2, x
    // becomes 0, and content point 50 lands on 0 + 50 * 2 = 100.
    x += cy * -ax * m_fScaleX + -sx * -ay * m_fScaleY;
    y += sy * -ax * m_fScaleX + cx * -ay * m_fScaleY;
  }

  // Built in place: this runs for every moved node every frame.
  m_sTransform = CCAffineTransform{cy * m_fScaleX, sy * m_fScaleX, -sx * m_fScaleY, cx * m_fScaleY, x, y};

  if (needsSkew) {
    const CCAffineTransform skew = CCAffineTransformMake(1.0f, std::tan(m_fSkewY * kRadiansPerDegree),
                                                         std::tan(m_fSkewX * kRadiansPerDegree), 1.0f, 0.0f, 0.0f);
    // The skew acts before scale, rotation and translation. A skew X of 45 degrees has tangent 1,
    // so point (0, 10) first becomes (10, 10).
    m_sTransform = CCAffineTransformConcat(skew, m_sTransform);
    if (hasAnchor) m_sTransform = CCAffineTransformTranslate(m_sTransform, -ax, -ay);
  }

  if (m_bAdditionalTransformDirty) {
    // Appended last, t acts in the parent's space. It is used for one rebuild only: the cached
    // result keeps it until the node is next marked dirty, and the rebuild after that drops it.
    m_sTransform = CCAffineTransformConcat(m_sTransform, m_sAdditionalTransform);
    m_bAdditionalTransformDirty = false;
  }

  m_bTransformDirty = false;
  return m_sTransform;
}

CCAffineTransform CCNode::parentToNodeTransform() {
  if (m_bInverseDirty) {
    // The inverse has its own flag because nodeToParentTransform clears only the forward one.
    m_sInverse = CCAffineTransformInvert(nodeToParentTransform());
    m_bInverseDirty = false;
  }
  return m_sInverse;
}

CCAffineTransform CCNode::nodeToWorldTransform() {
  CCAffineTransform t = nodeToParentTransform();
  for (CCNode* ancestor = m_pParent; ancestor != nullptr; ancestor = ancestor->getParent()) {
    // Each ancestor is appended after what is below it, so a point passes through the nearest
    // parent first and the root last.
    t = CCAffineTransformConcat(t, ancestor->nodeToParentTransform());
  }
  return t;
}

// Nothing is cached here, as an ancestor that moves does not mark this node dirty.
CCAffineTransform CCNode::worldToNodeTransform() { return CCAffineTransformInvert(nodeToWorldTransform()); }

void CCNode::setAdditionalTransform(const CCAffineTransform& t) {
  m_sAdditionalTransform = t;
  markTransformDirty();
  m_bAdditionalTransformDirty = true;
}

CCPoint CCNode::convertToNodeSpace(const CCPoint& worldPoint) {
  return CCPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

CCPoint CCNode::convertToWorldSpace(const CCPoint& nodePoint) {
  return CCPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

CCPoint CCNode::convertToNodeSpaceAR(const CCPoint& worldPoint) {
  return convertToNodeSpace(worldPoint) - m_obAnchorPointInPoints;
}

CCPoint CCNode::convertToWorldSpaceAR(const CCPoint& nodePoint) {
  return convertToWorldSpace(nodePoint + m_obAnchorPointInPoints);
}

CCPoint CCNode::convertTouchToNodeSpace(CCTouch* touch) {
  if (touch == nullptr) return CCPointZero;
  return convertToNodeSpace(touch->getLocation());
}

CCPoint CCNode::convertTouchToNodeSpaceAR(CCTouch* touch) {
  if (touch == nullptr) return CCPointZero;
  return convertToNodeSpaceAR(touch->getLocation());
}

void CCNode::transform() {
  ccMat4 matrix;
  CCAffineTransformToGL(nodeToParentTransform(), matrix.mat);
  // Element 14 is the z translation of a column-major matrix.
  matrix.mat[14] = m_fVertexZ;
  ccMatrixStackMultiply(&matrix);

  if (m_pCamera != nullptr && !hasActiveGrid()) {
    const float ax = m_obAnchorPointInPoints.x;
    const float ay = m_obAnchorPointInPoints.y;
    // The camera turns the node about its anchor point.
    const bool translate = ax != 0.0f || ay != 0.0f;
    if (translate) ccMatrixStackTranslate(ax, ay, 0.0f);
    m_pCamera->locate();
    if (translate) ccMatrixStackTranslate(-ax, -ay, 0.0f);
  }
}

void CCNode::transformAncestors() {
  if (m_pParent == nullptr) return;
  // The recursion reaches the root before anything is multiplied; this node's own transform is
  // left to the caller.
  m_pParent->transformAncestors();
  m_pParent->transform();
}

CCRect CCNode::boundingBox() {
  const CCRect content(0.0f, 0.0f, m_obContentSize.width, m_obContentSize.height);
  return CCRectApplyAffineTransform(content, nodeToParentTransform());
}

CCRect CCNode::cascadeBoundingBoxOfChildren() {
  if (hasArea(m_cascadeBoundingBox)) return m_cascadeBoundingBox;
  CCRect box;
  bool merged = false;
  if (m_pChildren != nullptr) {
    for (unsigned int i = 0; i < m_pChildren->data->count; ++i) {
      CCNode* child = static_cast<CCNode*>(m_pChildren->data->items[i]);
      if (child == nullptr || !child->isVisible()) continue;
      const CCRect childBox = child->getCascadeBoundingBox();
      // An empty box has no place in the union and could stretch it towards the origin.
      if (!hasArea(childBox)) continue;
      if (merged) {
        box.merge(childBox);
      } else {
        // The first box is copied, not merged with the empty starting one: boxes spanning x 100 to
        // 150 and 200 to 260 give 100 to 260, not 0 to 260.
        box = childBox;
        merged = true;
      }
    }
  }
  return merged ? box : CCRectZero;
}

CCRect CCNode::getCascadeBoundingBox() {
  // Checked here too, or the box set by hand would come back from the call below and be merged
  // with the content.
  if (hasArea(m_cascadeBoundingBox)) return m_cascadeBoundingBox;
  CCRect box = cascadeBoundingBoxOfChildren();
  if (m_obContentSize.width > 0.0f && m_obContentSize.height > 0.0f) {
    const CCRect content(0.0f, 0.0f, m_obContentSize.width, m_obContentSize.height);
    const CCRect worldContent = CCRectApplyAffineTransform(content, nodeToWorldTransform());
    if (hasArea(box)) {
      box.merge(worldContent);
    } else {
      box = worldContent;
    }
  }
  return box;
}

void CCNode::setCascadeBoundingBox(const CCRect& boundingBox) { m_cascadeBoundingBox = boundingBox; }

// An empty box fails hasArea, so the computed box is used again.
void CCNode::resetCascadeBoundingBox() { m_cascadeBoundingBox = CCRectZero; }

}  // namespace cocos2d
