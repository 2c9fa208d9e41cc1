/*
 * Converts transforms to matrices and brings angles and numbers into range. toParentSpace ties
 * these together: it inverts the parent's matrix for the position and normalizes the angle
 * differences.
 */
#include "extensions/dragonbones/core/DBGeometry.h"

#include <climits>
#include <cmath>

namespace dragonBones {

// skewY turns the x axis and skewX the y axis; when equal they make a plain rotation. With scales
// of 1 and both at pi/2, a, b, c, d come to about 0, 1, -1, 0.
void matrixFromTransform(const DBTransform& transform, AffineMatrix& matrix) {
  matrix.a = static_cast<float>(transform.scaleX * std::cos(static_cast<double>(transform.skewY)));
  matrix.b = static_cast<float>(transform.scaleX * std::sin(static_cast<double>(transform.skewY)));
  matrix.c = static_cast<float>(-transform.scaleY * std::sin(static_cast<double>(transform.skewX)));
  matrix.d = static_cast<float>(transform.scaleY * std::cos(static_cast<double>(transform.skewX)));
  matrix.tx = transform.x;
  matrix.ty = transform.y;
}

AffineMatrix invertMatrix(const AffineMatrix& m) {
  const float g = 1.0f / (m.a * m.d - m.b * m.c);
  AffineMatrix inverse;
  inverse.a = m.d * g;
  inverse.b = -m.b * g;
  inverse.c = -m.c * g;
  inverse.d = m.a * g;
  inverse.tx = g * (m.c * m.ty - m.d * m.tx);
  inverse.ty = g * (m.b * m.tx - m.a * m.ty);
  return inverse;
}

void toParentSpace(DBTransform& transform, const DBTransform& parent) {
  AffineMatrix matrix;
  matrixFromTransform(parent, matrix);
  const AffineMatrix inverse = invertMatrix(matrix);
  // Both results need the old x and y, so these are copied before transform.x is overwritten. The
  // scales are left as they were.
  const float x = transform.x;
  const float y = transform.y;
  transform.x = inverse.tx + inverse.a * x + inverse.c * y;
  transform.y = inverse.ty + inverse.d * y + inverse.b * x;
  transform.skewX = normalizeAngle(transform.skewX - parent.skewX);
  transform.skewY = normalizeAngle(transform.skewY - parent.skewY);
}

float normalizeAngle(float radians) {
  if (!std::isfinite(radians)) return 0.0f;
  float r = static_cast<float>(std::fmod(static_cast<double>(radians), 6.2831854820251465));
  // fmod leaves less than a full turn, so one step is enough: 4 becomes about -2.28.
  if (r > kPi) r -= kDoublePi;
  if (r < -kPi) r += kDoublePi;
  return r;
}

float toNearestInt(float x) { return std::trunc(x + 0.5f); }

int clampToInt(double value) {
  // Casting NaN or an out-of-range double to int is undefined, so these cases are settled before
  // the cast.
  if (value != value) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace dragonBones
