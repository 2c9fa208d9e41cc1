#pragma once

// The draw node's polygon from Lua: the engine reads `count` vertices, so the
// binding never hands it more than the script gave. An array serves up to
// its length; a single point is one vertex, which the draw node refuses
// with its log line.

#include <algorithm>
#include <vector>

#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/draw/CCDrawNode.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_draw {

inline void drawPolygon(CCDrawNode* self, CCPoint* vertex, unsigned int count, ccColor4F fillColor, float borderWidth,
                        ccColor4F borderColor, lua_State* L) {
  luaRequired(L, vertex, "drawPolygon", 2);
  self->drawPolygon(vertex, std::min(count, 1u), fillColor, borderWidth, borderColor);
}

inline void drawPolygon(CCDrawNode* self, CCPointArray* vertices, unsigned int count, ccColor4F fillColor,
                        float borderWidth, ccColor4F borderColor, lua_State* L) {
  luaRequired(L, vertices, "drawPolygon", 2);
  const unsigned int given = std::min(count, vertices->count());
  std::vector<CCPoint> points;
  points.reserve(given);
  for (unsigned int i = 0; i < given; ++i) points.push_back(vertices->get(i));
  self->drawPolygon(points.data(), given, fillColor, borderWidth, borderColor);
}

}  // namespace cocos2d::lua_draw
