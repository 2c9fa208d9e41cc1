#pragma once

// The first and last enumerator of every enumeration a bound function takes:
// a number outside them is refused (luaEnumArgument), never converted to a
// value the enumeration does not have. Binding a new enumeration takes a line here.

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/platform/CCEGLViewProtocol.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/transitions/CCTransitionScene.h"

namespace cocos2d {

template <typename E>
struct LuaEnumRange;

#define VARNOWE_LUA_ENUM_RANGE(E, first, last) \
  template <>                                  \
  struct LuaEnumRange<E> {                     \
    static constexpr int kFirst = first;       \
    static constexpr int kLast = last;         \
    static constexpr const char* kName = #E;   \
  }

VARNOWE_LUA_ENUM_RANGE(ccDirectorProjection, kCCDirectorProjection2D, kCCDirectorProjectionCustom);
VARNOWE_LUA_ENUM_RANGE(CCTextAlignment, kCCTextAlignmentLeft, kCCTextAlignmentRight);
VARNOWE_LUA_ENUM_RANGE(CCVerticalTextAlignment, kCCVerticalTextAlignmentTop, kCCVerticalTextAlignmentBottom);
VARNOWE_LUA_ENUM_RANGE(ResolutionPolicy, kResolutionExactFit, kResolutionFixedWidth);
VARNOWE_LUA_ENUM_RANGE(CCTexture2DPixelFormat, kCCTexture2DPixelFormat_RGBA8888, kCCTexture2DPixelFormat_PVRTC2);
VARNOWE_LUA_ENUM_RANGE(CCTransitionOrientation, kCCTransitionOrientationLeftOver, kCCTransitionOrientationRightOver);

#undef VARNOWE_LUA_ENUM_RANGE

}  // namespace cocos2d
