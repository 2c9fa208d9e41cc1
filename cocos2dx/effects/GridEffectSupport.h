#pragma once

// Private to the effect sources: the random offsets and the constants
// the effects share.

#include <cstdlib>

namespace cocos2d {

constexpr float kEffectPi = 3.1415927f;
constexpr float kEffectHalfPi = 1.5707964f;

// One draw of (rand() mod 2 * range) - range from the process-wide generator.
// A range of 0 gives 0 without a draw instead of dividing by zero.
inline float randomOffset(int range) {
  if (range == 0) return 0.0f;
  const long long span = 2LL * range;
  return static_cast<float>(static_cast<long long>(std::rand()) % span - range);
}

}  // namespace cocos2d
