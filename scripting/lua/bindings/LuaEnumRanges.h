#pragma once

// For every enumeration a bound function takes, the first and last number
// luaEnumArgument accepts: a number outside them is refused, never converted
// to a value the enumeration does not have. Binding a new enumeration takes a
// line here.

#include <climits>
#include <type_traits>

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/platform/CCEGLViewProtocol.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/transitions/CCTransitionScene.h"

namespace cocos2d {

template <typename E>
struct LuaEnumRange;

// The engine stores whatever number it is given for these and reads it back;
// one it does not know acts as its documented fallback. Each has int as its
// underlying type, so every int is one of its values and passes, as for an
// int parameter.
#define VARNOWE_LUA_STORED_ENUM(E)                                     \
  template <>                                                          \
  struct LuaEnumRange<E> {                                             \
    static_assert(std::is_same_v<std::underlying_type_t<E>, int>, #E); \
    static constexpr int kFirst = INT_MIN;                             \
    static constexpr int kLast = INT_MAX;                              \
    static constexpr const char* kName = #E;                           \
  }

VARNOWE_LUA_STORED_ENUM(ccDirectorProjection);
VARNOWE_LUA_STORED_ENUM(CCTextAlignment);
VARNOWE_LUA_STORED_ENUM(CCVerticalTextAlignment);
VARNOWE_LUA_STORED_ENUM(ResolutionPolicy);
VARNOWE_LUA_STORED_ENUM(CCTexture2DPixelFormat);
VARNOWE_LUA_STORED_ENUM(CCTransitionOrientation);

#undef VARNOWE_LUA_STORED_ENUM

}  // namespace cocos2d
