#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

// Immediate drawing of untextured geometry through one shared single-colour
// program ("ShaderPosition_uColor"), one draw call per shape (four for
// ccDrawRect), at the current model-view matrix. Main (GL) thread only.

// Fetches and retains the program on first use; the director's purge frees it.
void ccDrawInit();
void ccDrawFree();

// The colour of the primitives that take none; starts white.
void ccDrawColor4F(GLfloat r, GLfloat g, GLfloat b, GLfloat a);

void ccDrawPoint(const CCPoint& point);
void ccDrawLine(const CCPoint& origin, const CCPoint& destination);
// Outline of the axis-aligned rectangle between the two corners.
void ccDrawRect(CCPoint origin, CCPoint destination);
void ccDrawSolidRect(CCPoint origin, CCPoint destination, ccColor4F color);
// A null array or a count of 0 draws nothing.
void ccDrawPoly(const CCPoint* vertices, unsigned int count, bool closePolygon);
void ccDrawSolidPoly(const CCPoint* vertices, unsigned int count, ccColor4F color);
// segments + 1 perimeter points (the last equal to the first), then the centre
// when lineToCenter is set. 0 segments, or more than kCCDrawMaxCircleSegments,
// draw nothing.
constexpr unsigned int kCCDrawMaxCircleSegments = 1u << 16;
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool lineToCenter,
                  bool filled, float scaleX, float scaleY);
void ccDrawCircle(const CCPoint& center, float radius, float angle, unsigned int segments, bool lineToCenter);

}  // namespace cocos2d
