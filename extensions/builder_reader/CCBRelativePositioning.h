#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace cocos2d::extension {

// The process-wide resolution scale of scene files, initially 1.
float ccbResolutionScale();
void ccbSetResolutionScale(float scale);

// (x, y) of a position type (0 to 5) inside a container; unknown types give (0, 0).
CCPoint resolvePosition(const CCPoint& point, int positionType, const CCSize& containerSize);

// Sets the node's scale; type 1 multiplies by the resolution scale.
void applyRelativeScale(CCNode* node, float scaleX, float scaleY, int scaleType);

}  // namespace cocos2d::extension
