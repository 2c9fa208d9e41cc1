#pragma once

// A polygon shape is made from the points of an array; without one there is
// no polygon to make, and the binding raises the argument error.

#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/shapes/CCShapeNode.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_shapes {

inline CCPolygonShape* create(CCPointArray* points, lua_State* L) {
  return CCPolygonShape::create(luaRequired(L, points, "create", 2));
}

}  // namespace cocos2d::lua_shapes
