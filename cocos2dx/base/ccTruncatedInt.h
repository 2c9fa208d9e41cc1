#pragma once

#include <climits>
#include <cmath>

namespace cocos2d {

// A float or double as an int, truncated toward zero as a cast does, where a
// cast would be undefined: past int's range the nearest bound, NaN 0.
// *clamped (when given) tells whether the value lay outside the range. A float
// widens to double exactly, so one version serves both.
inline int ccTruncatedInt(double value, bool* clamped = nullptr) {
  int result = 0;
  bool outside = true;
  if (std::isnan(value)) {
    result = 0;
  } else if (value >= 2147483648.0) {
    result = INT_MAX;
  } else if (value <= -2147483649.0) {
    result = INT_MIN;
  } else {
    result = static_cast<int>(value);
    outside = false;
  }
  if (clamped != nullptr) *clamped = outside;
  return result;
}

}  // namespace cocos2d
