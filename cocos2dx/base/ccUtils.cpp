#include "cocos2dx/base/ccUtils.h"

#include <climits>

namespace cocos2d {

unsigned long ccNextPowerOfTwo(unsigned long x) {
  // Every bit below the highest set bit of x - 1 is set, then one is added.
  x = x - 1;
  for (unsigned int shift = 1; shift < sizeof(unsigned long) * CHAR_BIT; shift <<= 1) x |= x >> shift;
  return x + 1;
}

}  // namespace cocos2d
