#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {
class CCNode;
class CCSprite;
}  // namespace cocos2d

namespace cocos2d::extension {

struct RGBA {
  double r = 0, g = 0, b = 0, a = 0;
};

// h in degrees [0, 360), or -1 for a colour without hue.
struct HSV {
  double h = 0, s = 0, v = 0;
};

// Static helpers shared by the controls: colour conversions, the union of
// two rectangles and placing a cached sprite frame on a node.
class CCControlUtils {
 public:
  // Null when the cache has no frame of that name.
  static CCSprite* addSpriteToTargetWithPosAndAnchor(const char* spriteName, CCNode* target, CCPoint pos,
                                                     CCPoint anchor);
  // Black gives (-1, 0, 0); a grey has no defined hue and gives NaN.
  static HSV HSVfromRGB(RGBA value);
  static RGBA RGBfromHSV(HSV value);
  static CCRect CCRectUnion(const CCRect& src1, const CCRect& src2);
};

}  // namespace cocos2d::extension
