/*
 * Builds, combines, inverts and applies 2D affine transforms held as six floats. The functions
 * return new values and leave their arguments alone, except the GL one, which writes to the
 * caller's array. Translate and rotate put their step before the given transform, so they work in
 * its local coordinates.
 */
#include "cocos2dx/base/CCAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cocos2d {

CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
  return CCAffineTransform{a, b, c, d, tx, ty};
}

CCAffineTransform CCAffineTransformMakeIdentity() { return CCAffineTransformIdentity; }

CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
  // Formed in double so that large translations do not eat the small terms.
  double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
  double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
  return CCPoint(static_cast<float>(x), static_cast<float>(y));
}

CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t) {
  const float left = rect.getMinX();
  const float right = rect.getMaxX();
  const float bottom = rect.getMinY();
  const float top = rect.getMaxY();

  // All four corners are needed, since a rotation or mirroring can make any of them the extreme
  // one. A quarter turn counter-clockwise takes the rect (0, 0, 2, 1) to x from -1 to 0 and y from
  // 0 to 2.
  const CCPoint corners[4] = {
      CCPointApplyAffineTransform(CCPoint(left, bottom), t),
      CCPointApplyAffineTransform(CCPoint(right, bottom), t),
      CCPointApplyAffineTransform(CCPoint(left, top), t),
      CCPointApplyAffineTransform(CCPoint(right, top), t),
  };
  float minX = corners[0].x, maxX = corners[0].x;
  float minY = corners[0].y, maxY = corners[0].y;
  for (const CCPoint& corner : corners) {
    minX = std::min(minX, corner.x);
    maxX = std::max(maxX, corner.x);
    minY = std::min(minY, corner.y);
    maxY = std::max(maxY, corner.y);
  }
  return CCRect(minX, minY, maxX - minX, maxY - minY);
}

CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float x, float y) {
  // The offset passes through the linear part of t: under a scale of 2, a translation by (3, 0)
  // adds 6 to tx.
  return CCAffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * x + t.c * y, t.ty + t.b * x + t.d * y};
}

CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float angle) {
  const float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
  const float cosine = static_cast<float>(std::cos(static_cast<double>(angle)));
  // The translation is kept as it is, because a rotation applied first turns about the local
  // origin, which still maps to (tx, ty).
  return CCAffineTransform{t.a * cosine + t.c * sine,
                           t.b * cosine + t.d * sine,
                           t.c * cosine - t.a * sine,
                           t.d * cosine - t.b * sine,
                           t.tx,
                           t.ty};
}

CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2) {
  // The order matters: a scale by 2 and then a move by 3 gives tx 3, while the move first gives 3
  // * 2 = 6.
  return CCAffineTransform{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
  const float determinant = t.a * t.d - t.b * t.c;
  if (determinant == 0.0f) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return CCAffineTransform{nan, nan, nan, nan, nan, nan};
  }
  const float det = 1.0f / determinant;
  // For a scale of 2 with tx 6 and ty 0, det is 0.25, a becomes 0.5 and tx becomes 0.25 * -12 =
  // -3; x 1 maps to 8, and back to 8 * 0.5 - 3 = 1.
  return CCAffineTransform{
      t.d * det, -t.b * det, -t.c * det, t.a * det, det * (t.c * t.ty - t.d * t.tx), det * (t.b * t.tx - t.a * t.ty)};
}

void CCAffineTransformToGL(const CCAffineTransform& t, float* m) {
  // The caller's array must have room for 16 floats. An element sits at column * 4 + row, so the
  // translation lands in 12 and 13, and the 1 in element 10 passes z through.
  std::fill(m, m + 16, 0.0f);
  m[0] = t.a;
  m[1] = t.b;
  m[4] = t.c;
  m[5] = t.d;
  m[10] = 1.0f;
  m[12] = t.tx;
  m[13] = t.ty;
  m[15] = 1.0f;
}

}  // namespace cocos2d
