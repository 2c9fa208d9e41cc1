#pragma once

#include <climits>
#include <cmath>

namespace cocos2d::extension {

// File floats become integers without undefined conversions: toward zero,
// held to the int range, NaN giving 0.
inline int saturatingTruncate(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace cocos2d::extension
