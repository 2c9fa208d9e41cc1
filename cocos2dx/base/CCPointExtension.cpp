/*
 * Free functions for vector length, angles, clamping and line crossing. Some forward to CCPoint
 * methods, while CCPoint::getAngle in turn uses ccpNormalize from here. ccpLineIntersect solves
 * for the position along each line, and the segment test and the crossing point are both derived
 * from its results.
 */
#include "cocos2dx/base/CCPointExtension.h"

#include <cfloat>
#include <cmath>

namespace cocos2d {

float ccpLength(const CCPoint& v) { return std::sqrt(ccpLengthSQ(v)); }

float ccpDistance(const CCPoint& a, const CCPoint& b) { return ccpLength(a - b); }

CCPoint ccpNormalize(const CCPoint& v) {
  float length = ccpLength(v);
  // Avoids dividing by zero; angles involving a zero vector are therefore measured from the x
  // axis.
  if (length == 0.0f) return CCPoint(1.0f, 0.0f);
  return v / length;
}

CCPoint ccpForAngle(float a) { return CCPoint(std::cos(a), std::sin(a)); }

float ccpToAngle(const CCPoint& v) { return std::atan2(v.y, v.x); }

CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha) { return a * (1.0f - alpha) + b * alpha; }

float clampf(float value, float min, float max) {
  // Bounds may come in either order: clampf(5, 10, 0) works on 0..10 and returns 5.
  if (min > max) {
    float swap = min;
    min = max;
    max = swap;
  }
  if (value < min) return min;
  if (value < max) return value;
  return max;
}

CCPoint ccpClamp(const CCPoint& p, const CCPoint& min, const CCPoint& max) {
  return CCPoint(clampf(p.x, min.x, max.x), clampf(p.y, min.y, max.y));
}

bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance) { return a.fuzzyEquals(b, variance); }

float ccpAngleSigned(const CCPoint& a, const CCPoint& b) { return a.getAngle(b); }

float ccpAngle(const CCPoint& a, const CCPoint& b) {
  // Rounding can push the dot product of two unit vectors just past ±1, where
  // acos has no value; the clamp keeps equal and opposite vectors at 0 and π.
  float cosine = clampf(ccpDot(ccpNormalize(a), ccpNormalize(b)), -1.0f, 1.0f);
  float angle = std::acos(cosine);
  if (std::fabs(angle) < FLT_EPSILON) return 0.0f;
  return angle;
}

CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) { return v.rotateByAngle(pivot, angle); }

bool ccpLineIntersect(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4, float* S, float* T) {
  if ((p1.x == p2.x && p1.y == p2.y) || (p3.x == p4.x && p3.y == p4.y)) return false;

  const CCPoint u = p2 - p1;
  const CCPoint v = p4 - p3;
  const CCPoint w = p1 - p3;
  // Solves p1 + s*u = p3 + t*v. For (0,0)-(2,2) and (0,2)-(2,0), denom is -8 and both numerators
  // are -4, so s and t are 0.5 and the lines cross at (1, 1).
  const float denom = v.y * u.x - v.x * u.y;
  float s = v.x * w.y - v.y * w.x;
  float t = u.x * w.y - u.y * w.x;

  bool intersects = true;
  if (denom == 0.0f) {
    // Parallel lines have no single crossing, so s and t stay undivided. A zero numerator means
    // that w runs along them, so both are the same line.
    intersects = (s == 0.0f || t == 0.0f);
  } else {
    s /= denom;
    t /= denom;
  }
  if (S != nullptr) *S = s;
  if (T != nullptr) *T = t;
  return intersects;
}

bool ccpSegmentIntersect(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4) {
  float s = 0, t = 0;
  return ccpLineIntersect(p1, p2, p3, p4, &s, &t) && s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

CCPoint ccpIntersectPoint(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4) {
  float s = 0, t = 0;
  // The zero point also stands for a real crossing at the origin; a caller that must tell them
  // apart needs the result of ccpLineIntersect.
  if (!ccpLineIntersect(p1, p2, p3, p4, &s, &t)) return CCPointZero;
  return p1 + (p2 - p1) * s;
}

}  // namespace cocos2d
