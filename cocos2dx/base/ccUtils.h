#pragma once

namespace cocos2d {

// The smallest power of two not below x; 0 gives 0, and so does any x above the
// largest power of two an unsigned long holds.
unsigned long ccNextPowerOfTwo(unsigned long x);

}  // namespace cocos2d
