#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

// The only place where the particle classes read the running engine: the
// content scale of texture rectangles and the window size of the presets.
float particleContentScaleFactor();
CCSize particleWinSize();

}  // namespace cocos2d
