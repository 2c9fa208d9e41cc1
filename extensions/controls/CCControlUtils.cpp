/*
 * Provides stateless helpers for colour conversion, rectangle union and sprite placement. The two
 * colour conversions are built as a pair: the hue sector that one encodes as an offset of 0, 2 or
 * 4 is what the other switches on.
 */
#include "extensions/controls/CCControlUtils.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d::extension {

// With a null target the sprite is returned without a parent, so the caller must retain or add it
// before the autorelease pool drains.
CCSprite* CCControlUtils::addSpriteToTargetWithPosAndAnchor(const char* spriteName, CCNode* target, CCPoint pos,
                                                            CCPoint anchor) {
  CCSprite* sprite = CCSprite::createWithSpriteFrameName(spriteName);
  if (sprite == nullptr) return nullptr;
  sprite->setPosition(pos);
  sprite->setAnchorPoint(anchor);
  if (target != nullptr) target->addChild(sprite);
  return sprite;
}

// The largest channel picks the hue's base and the other two the offset from it. For (0.2, 0.4,
// 0.6) delta is 0.4, s is 0.67 and h is (4 - 0.5) * 60 = 210.
HSV CCControlUtils::HSVfromRGB(RGBA in) {
  HSV out;
  const double min = std::min(std::min(in.r, in.g), in.b);
  const double max = std::max(std::max(in.r, in.g), in.b);
  out.v = max;
  // Also taken when max is not a number.
  if (!(max > 0.0)) {
    out.h = -1;
    out.s = 0.0;
    return out;
  }
  const double delta = max - min;
  out.s = delta / max;
  if (in.r >= max)
    out.h = (in.g - in.b) / delta;
  else if (in.g >= max)
    out.h = 2.0 + (in.b - in.r) / delta;
  else
    out.h = 4.0 + (in.r - in.g) / delta;
  out.h *= 60.0;
  // Reds that lean to blue come out negative: (1, 0, 0.5) gives -30, which becomes 330.
  if (out.h < 0.0) out.h += 360.0;
  return out;
}

RGBA CCControlUtils::RGBfromHSV(HSV in) {
  RGBA out;
  out.a = 1;
  if (!(in.s > 0.0)) {
    const double grey = std::isnan(in.h) ? in.v : 0.0;
    out.r = out.g = out.b = grey;
    return out;
  }
  // A hue of 360 or more, or one that is not a number, counts as 0.
  const double hh = in.h < 360.0 ? in.h / 60.0 : 0.0;
  // Truncation toward zero; a hue far out of range takes the last case.
  const double whole = std::trunc(hh);
  // The range test comes before the cast because converting a double too large for long is
  // undefined.
  const long i = (whole > -8.0 && whole < 8.0) ? long(whole) : -1;
  const double f = hh - whole;
  const double p = in.v * (1.0 - in.s);
  const double q = in.v * (1.0 - in.s * f);
  const double t = in.v * (1.0 - in.s * (1.0 - f));
  // For (210, 0.67, 0.6) hh is 3.5, so case 3 applies with p = 0.2 and q = 0.4, giving back (0.2,
  // 0.4, 0.6).
  switch (i) {
    case 0:
      out.r = in.v, out.g = t, out.b = p;
      break;
    case 1:
      out.r = q, out.g = in.v, out.b = p;
      break;
    case 2:
      out.r = p, out.g = in.v, out.b = t;
      break;
    case 3:
      out.r = p, out.g = q, out.b = in.v;
      break;
    case 4:
      out.r = t, out.g = p, out.b = in.v;
      break;
    default:
      out.r = in.v, out.g = p, out.b = q;
      break;
  }
  return out;
}

// The result also covers any gap between the two: (0, 0, 10, 10) and (20, 5, 10, 10) give (0, 0,
// 30, 15).
CCRect CCControlUtils::CCRectUnion(const CCRect& src1, const CCRect& src2) {
  const float x1 = std::min(src1.getMinX(), src2.getMinX());
  const float y1 = std::min(src1.getMinY(), src2.getMinY());
  const float x2 = std::max(src1.getMaxX(), src2.getMaxX());
  const float y2 = std::max(src1.getMaxY(), src2.getMaxY());
  return CCRect(x1, y1, x2 - x1, y2 - y1);
}

}  // namespace cocos2d::extension
