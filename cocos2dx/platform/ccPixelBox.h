#pragma once

#include <array>

#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

using ccPixelBoxInts = std::array<GLint, 4>;

// A GL box in pixels (x, y, width, height) for glViewport and glScissor: each
// value truncated toward zero, as a cast, but one past int's range (where a
// cast is undefined) clamped, and NaN 0. A clamp logs one line that starts
// with `caller`.
ccPixelBoxInts ccPixelBox(const char* caller, const std::array<float, 4>& pixels);

}  // namespace cocos2d
