#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct CCAffineTransform {
  float a, b, c, d;
  float tx, ty;
};

constexpr CCAffineTransform CCAffineTransformIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CCAffineTransform CCAffineTransformMakeIdentity();

CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
// The axis-aligned bounding rectangle of the four transformed corners.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t);

// t with a translation by (x, y) applied before it.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float x, float y);
// t with a counter-clockwise rotation by angle radians applied before it.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle);
// Applies t1 first, then t2.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
// A singular transform has no inverse: the result then has every field NaN, so
// no point mapped through it lands inside anything.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t);

// Writes t as a column-major 4x4 matrix, the layout GL expects.
void CCAffineTransformToGL(const CCAffineTransform& t, float* matrix16);

}  // namespace cocos2d
