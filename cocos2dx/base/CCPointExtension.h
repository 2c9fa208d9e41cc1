#pragma once

#include "cocos2dx/base/CCGeometry.h"

// Free point functions. All arithmetic is single precision; angles are in radians.
namespace cocos2d {

inline CCPoint ccp(float x, float y) { return CCPoint(x, y); }

inline CCPoint ccpNeg(const CCPoint& v) { return -v; }
inline CCPoint ccpAdd(const CCPoint& u, const CCPoint& w) { return u + w; }
inline CCPoint ccpSub(const CCPoint& u, const CCPoint& w) { return u - w; }
inline CCPoint ccpMult(const CCPoint& v, float s) { return v * s; }
inline CCPoint ccpMidpoint(const CCPoint& u, const CCPoint& w) { return (u + w) * 0.5f; }
inline float ccpDot(const CCPoint& u, const CCPoint& w) { return u.x * w.x + u.y * w.y; }
inline float ccpCross(const CCPoint& u, const CCPoint& w) { return u.x * w.y - u.y * w.x; }
inline CCPoint ccpPerp(const CCPoint& v) { return CCPoint(-v.y, v.x); }
inline CCPoint ccpRPerp(const CCPoint& v) { return CCPoint(v.y, -v.x); }
// Divides by w's squared length unguarded: a zero w gives non-finite coordinates.
inline CCPoint ccpProject(const CCPoint& u, const CCPoint& w) { return w * (ccpDot(u, w) / ccpDot(w, w)); }
inline CCPoint ccpRotate(const CCPoint& u, const CCPoint& w) {
  return CCPoint(u.x * w.x - u.y * w.y, u.x * w.y + u.y * w.x);
}
inline CCPoint ccpUnrotate(const CCPoint& u, const CCPoint& w) {
  return CCPoint(u.x * w.x + u.y * w.y, u.y * w.x - u.x * w.y);
}
inline float ccpLengthSQ(const CCPoint& v) { return ccpDot(v, v); }
inline float ccpDistanceSQ(const CCPoint& u, const CCPoint& w) { return ccpLengthSQ(u - w); }
inline CCPoint ccpFromSize(const CCSize& s) { return CCPoint(s.width, s.height); }
inline CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x * b.x, a.y * b.y); }

float ccpLength(const CCPoint& v);
float ccpDistance(const CCPoint& a, const CCPoint& b);
// v divided by its length; (1, 0) when the length is exactly 0.
CCPoint ccpNormalize(const CCPoint& v);
CCPoint ccpForAngle(float a);
float ccpToAngle(const CCPoint& v);
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha);
// Swaps the bounds when min > max, then clamps value into [min, max].
float clampf(float value, float min, float max);
CCPoint ccpClamp(const CCPoint& p, const CCPoint& min, const CCPoint& max);
bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance);
float ccpAngleSigned(const CCPoint& a, const CCPoint& b);
// Unsigned angle between a and b, 0 when it is below the float epsilon.
float ccpAngle(const CCPoint& a, const CCPoint& b);
CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle);

// The line through p1 and p2 against the line through p3 and p4. False, with S
// and T untouched, when either pair of points coincides. Otherwise S and T get
// the crossing's position along p1p2 (0 at p1, 1 at p2) and along p3p4. For
// parallel lines the answer is true only when they coincide, and S and T are
// left undivided (numerators only).
bool ccpLineIntersect(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4, float* S, float* T);
// The segments p1p2 and p3p4 meet (ends included).
bool ccpSegmentIntersect(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4);
// Where the two lines cross; the zero point when ccpLineIntersect fails.
CCPoint ccpIntersectPoint(const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, const CCPoint& p4);

}  // namespace cocos2d
