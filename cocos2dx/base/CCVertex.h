#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

// Turns points[offset .. offset + count - 1] of a polyline into a triangle strip
// of half-width stroke / 2: vertices[2i] and vertices[2i + 1] lie on either side
// of points[i]. Writes vertices from 2 × offset on, and may swap the pair just
// before it so that the strip does not cross itself there.
void ccLineToPolygonVertices(const CCPoint* points, float stroke, ccVertex2F* vertices, unsigned int offset,
                             unsigned int count);

// Where the line through (x3, y3) and (x4, y4) crosses the line through
// (x1, y1) and (x2, y2), as a parameter along the latter (0 at the first point,
// 1 at the second). False when either pair coincides or the lines are parallel.
bool ccLineIntersectParameter(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float* t);

}  // namespace cocos2d
