#pragma once

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace cocostudio {

class CCBaseData;

// Conversions between decomposed poses (position, two skews, two scales) and
// affine transforms. Each works on its own locals, so any thread may call them.
void matrixFromBaseData(const CCBaseData* pose, cocos2d::CCAffineTransform& transform);
// Sets x, y, skewX, skewY, scaleX, scaleY; the other fields stay.
void baseDataFromMatrix(const cocos2d::CCAffineTransform& transform, CCBaseData* pose);
// Re-expresses the pose in the parent pose's space.
void makeRelativeToParent(CCBaseData* pose, const CCBaseData* parent);
// Field by field over the six pose fields; no angle normalisation.
void addBaseData(CCBaseData* target, const CCBaseData* other);
void subtractBaseData(CCBaseData* target, const CCBaseData* other);
// Whether the world point lies on the node's content rectangle (edges
// included); outPoint receives the point in the node's space.
bool spriteContainsPoint(cocos2d::CCNode* node, const cocos2d::CCPoint& point, cocos2d::CCPoint* outPoint);

}  // namespace cocostudio
