/*
 * Converts positions and scales stored in a scene file into node values. The resolution scale is
 * one shared variable read at call time, so a change affects later calls only and leaves nodes
 * already scaled as they are.
 */
#include "extensions/builder_reader/CCBRelativePositioning.h"

#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d::extension {

namespace {
float resolutionScale = 1.0f;
}  // namespace

float ccbResolutionScale() { return resolutionScale; }

void ccbSetResolutionScale(float scale) { resolutionScale = scale; }

CCPoint resolvePosition(const CCPoint& point, int positionType, const CCSize& containerSize) {
  const float x = point.x;
  const float y = point.y;
  const float width = containerSize.width;
  const float height = containerSize.height;
  switch (positionType) {
    case 0:
      return CCPoint(x, y);
    case 1:
      return CCPoint(x, height - y);
    case 2:
      return CCPoint(width - x, height - y);
    case 3:
      return CCPoint(width - x, y);
    case 4:
      // Percentages of the container, converted to whole numbers: 50 in a width of 320 gives 160.
      return CCPoint(static_cast<float>(ccTruncatedInt(width * x / 100.0f)),
                     static_cast<float>(ccTruncatedInt(height * y / 100.0f)));
    case 5:
      return CCPoint(x * resolutionScale, y * resolutionScale);
    default:
      return CCPoint(0, 0);
  }
}

void applyRelativeScale(CCNode* node, float scaleX, float scaleY, int scaleType) {
  if (node == nullptr) return;
  // Other types pass through unscaled; with type 1, 0.5 at resolution scale 2 becomes 1.
  if (scaleType == 1) {
    scaleX *= resolutionScale;
    scaleY *= resolutionScale;
  }
  node->setScaleX(scaleX);
  node->setScaleY(scaleY);
}

}  // namespace cocos2d::extension
