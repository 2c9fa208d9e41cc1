#pragma once

// CCPoint operations that scripts call as methods but that the engine offers
// only as free functions (or not at all); computed in single precision. Each
// is named after its Lua method, which the self error names.

#include <cmath>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCPointExtension.h"

namespace cocos2d::lua_values {

inline float getLength(const CCPoint* self) { return ccpLength(*self); }
inline float getLengthSq(const CCPoint* self) { return ccpLengthSQ(*self); }
inline float getDistanceSq(const CCPoint* self, const CCPoint& other) { return ccpDistanceSQ(*self, other); }
inline float getDistance(const CCPoint* self, const CCPoint& other) { return ccpDistance(*self, other); }
inline float getAngle(const CCPoint* self) { return std::atan2(self->y, self->x); }
inline float dot(const CCPoint* self, const CCPoint& other) { return ccpDot(*self, other); }
inline float cross(const CCPoint* self, const CCPoint& other) { return ccpCross(*self, other); }
inline CCPoint getPerp(const CCPoint* self) { return ccpPerp(*self); }
inline CCPoint getRPerp(const CCPoint* self) { return ccpRPerp(*self); }
inline CCPoint project(const CCPoint* self, const CCPoint& other) { return ccpProject(*self, other); }
inline CCPoint rotate(const CCPoint* self, const CCPoint& other) { return ccpRotate(*self, other); }
inline CCPoint unrotate(const CCPoint* self, const CCPoint& other) { return ccpUnrotate(*self, other); }
inline CCPoint normalize(const CCPoint* self) { return ccpNormalize(*self); }
inline CCPoint lerp(const CCPoint* self, const CCPoint& other, float alpha) { return ccpLerp(*self, other, alpha); }
// A method only in form: self is not used.
inline CCPoint forAngle(const CCPoint* self, float angle) {
  (void)self;
  return ccpForAngle(angle);
}

}  // namespace cocos2d::lua_values
