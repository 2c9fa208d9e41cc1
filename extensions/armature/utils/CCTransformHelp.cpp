/*
 * Converts poses (position, scale and skew in radians) to affine matrices and back, and builds
 * pose arithmetic and a hit test on top. makeRelativeToParent goes through matrices, while
 * addBaseData and subtractBaseData work field by field.
 */
#include "extensions/armature/utils/CCTransformHelp.h"

#include <cmath>

#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"

using namespace cocos2d;

namespace cocostudio {

void matrixFromBaseData(const CCBaseData* pose, CCAffineTransform& transform) {
  const double scaleX = pose->scaleX;
  const double scaleY = pose->scaleY;
  // Opposite skews mean a plain rotation, so one sine and cosine serve all four terms. With skewX
  // 0.5, skewY −0.5 and scales of 1, a and d are about 0.878, b is −0.479 and c is 0.479.
  if (pose->skewX == -pose->skewY) {
    const double sine = std::sin(double(pose->skewX));
    const double cosine = std::cos(double(pose->skewX));
    transform.a = float(scaleX * cosine);
    transform.b = -float(scaleX * sine);
    transform.c = float(scaleY * sine);
    transform.d = float(scaleY * cosine);
  } else {
    transform.a = float(scaleX * std::cos(double(pose->skewY)));
    transform.b = float(scaleX * std::sin(double(pose->skewY)));
    transform.c = float(scaleY * std::sin(double(pose->skewX)));
    transform.d = float(scaleY * std::cos(double(pose->skewX)));
  }
  transform.tx = pose->x;
  transform.ty = pose->y;
}

void baseDataFromMatrix(const CCAffineTransform& transform, CCBaseData* pose) {
  const CCPoint origin(transform.tx, transform.ty);
  // Images of the unit axes, with the translation taken out, give the two skew angles.
  const CCPoint p1 = CCPointApplyAffineTransform(CCPoint(0, 1), transform) - origin;
  const CCPoint p2 = CCPointApplyAffineTransform(CCPoint(1, 0), transform) - origin;
  pose->skewX = -(std::atan2(p1.y, p1.x) - 1.5707964f);
  pose->skewY = std::atan2(p2.y, p2.x);
  // Lengths are not negative, so a mirrored axis returns as a half turn: scaleX −1 with no skew
  // becomes scaleX 1 and a skewY of about 3.14 in size.
  pose->scaleX = std::sqrt(transform.a * transform.a + transform.b * transform.b);
  pose->scaleY = std::sqrt(transform.c * transform.c + transform.d * transform.d);
  pose->x = transform.tx;
  pose->y = transform.ty;
}

void makeRelativeToParent(CCBaseData* pose, const CCBaseData* parent) {
  CCAffineTransform own;
  CCAffineTransform parentTransform;
  matrixFromBaseData(pose, own);
  matrixFromBaseData(parent, parentTransform);
  // Overwrites the pose: an x of 15 under an unturned, unscaled parent at x 10 becomes 5. The
  // parent's scales must not be zero, or its matrix has no inverse.
  baseDataFromMatrix(CCAffineTransformConcat(own, CCAffineTransformInvert(parentTransform)), pose);
}

void addBaseData(CCBaseData* target, const CCBaseData* other) {
  target->x += other->x;
  target->y += other->y;
  target->skewX += other->skewX;
  target->skewY += other->skewY;
  // Scales are added, not multiplied, so other acts as a difference: 1 plus 0.5 gives 1.5.
  // subtractBaseData undoes this.
  target->scaleX += other->scaleX;
  target->scaleY += other->scaleY;
}

void subtractBaseData(CCBaseData* target, const CCBaseData* other) {
  target->x -= other->x;
  target->y -= other->y;
  target->skewX -= other->skewX;
  target->skewY -= other->skewY;
  target->scaleX -= other->scaleX;
  target->scaleY -= other->scaleY;
}

bool spriteContainsPoint(CCNode* node, const CCPoint& point, CCPoint* outPoint) {
  const CCPoint local = node->convertToNodeSpace(point);
  // Written on a miss too. Testing in the node's own space keeps the rectangle upright even when
  // the node is rotated.
  if (outPoint != nullptr) *outPoint = local;
  const CCSize& size = node->getContentSize();
  return CCRect(0, 0, size.width, size.height).containsPoint(local);
}

}  // namespace cocostudio
