/*
 * Computes lengths, products and matrix transforms on plain vectors of three or four floats.
 * Computed results pass by value through ccVec3Fill or ccVec4Fill, so the operands are read before
 * out is written and out may be one of the inputs.
 */
#include "cocos2dx/math/ccVec.h"

#include <cmath>

#include "cocos2dx/math/ccMat4.h"

namespace cocos2d {

// 180 degrees gives 3.14154, slightly under π.
float ccDegreesToRadians(float degrees) { return degrees * 0.017453f; }

float ccSquare(float x) { return x * x; }

ccVec3* ccVec3Fill(ccVec3* out, float x, float y, float z) {
  out->x = x;
  out->y = y;
  out->z = z;
  return out;
}

ccVec3* ccVec3Assign(ccVec3* out, const ccVec3* in) {
  if (out != in) *out = *in;
  return out;
}

ccVec3* ccVec3Subtract(ccVec3* out, const ccVec3* a, const ccVec3* b) {
  return ccVec3Fill(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

ccVec3* ccVec3Cross(ccVec3* out, const ccVec3* a, const ccVec3* b) {
  return ccVec3Fill(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

float ccVec3Length(const ccVec3* v) { return std::sqrt(ccSquare(v->x) + ccSquare(v->y) + ccSquare(v->z)); }

ccVec3* ccVec3Normalize(ccVec3* out, const ccVec3* in) {
  const float length = ccVec3Length(in);
  // Leaving here keeps 1 / length from dividing by zero. Otherwise (3, 0, 4), of length 5, becomes
  // (0.6, 0, 0.8).
  if (length == 0.0f) return ccVec3Fill(out, 0.0f, 0.0f, 0.0f);
  const float inverse = 1.0f / length;
  return ccVec3Fill(out, in->x * inverse, in->y * inverse, in->z * inverse);
}

ccVec3* ccVec3TransformCoord(ccVec3* out, const ccVec3* v, const ccMat4* m) {
  ccVec4 in{v->x, v->y, v->z, 1.0f};
  ccVec4 result;
  ccVec4Transform(&result, &in, m);
  // With a bottom row of 0, 0, 0, 1 the resulting w is 1 and the division changes nothing; it
  // matters for perspective matrices.
  return ccVec3Fill(out, result.x / result.w, result.y / result.w, result.z / result.w);
}

ccVec4* ccVec4Fill(ccVec4* out, float x, float y, float z, float w) {
  out->x = x;
  out->y = y;
  out->z = z;
  out->w = w;
  return out;
}

// Since w scales the fourth column, a vector with w = 1 is moved by the translation and one with w
// = 0 is not.
ccVec4* ccVec4Transform(ccVec4* out, const ccVec4* v, const ccMat4* m) {
  const float* a = m->mat;
  const ccVec4 in = *v;
  return ccVec4Fill(out, a[0] * in.x + a[4] * in.y + a[8] * in.z + a[12] * in.w,
                    a[1] * in.x + a[5] * in.y + a[9] * in.z + a[13] * in.w,
                    a[2] * in.x + a[6] * in.y + a[10] * in.z + a[14] * in.w,
                    a[3] * in.x + a[7] * in.y + a[11] * in.z + a[15] * in.w);
}

}  // namespace cocos2d
