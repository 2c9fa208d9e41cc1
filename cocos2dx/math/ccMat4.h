#pragma once

#include "cocos2dx/math/ccVec.h"

namespace cocos2d {

// Column-major, the layout GL expects: mat[0..3] is the first column and
// mat[12..14] the translation. Element (row r, column c) is mat[c * 4 + r].
struct ccMat4 {
  float mat[16];
};

// Every function returns out, or null where it says so. out may alias an input.
ccMat4* ccMat4Identity(ccMat4* out);
ccMat4* ccMat4Assign(ccMat4* out, const ccMat4* in);
// out = a × b.
ccMat4* ccMat4Multiply(ccMat4* out, const ccMat4* a, const ccMat4* b);
// Null, with out untouched, when m is singular.
ccMat4* ccMat4Inverse(ccMat4* out, const ccMat4* m);
// Solves a · x = b by Gauss-Jordan elimination with full pivoting: a becomes
// its inverse and b becomes x. False, with a and b in an unspecified state,
// when a pivot is 0.
bool ccMat4GaussJordan(ccMat4* a, ccMat4* b);
ccMat4* ccMat4Translation(ccMat4* out, float x, float y, float z);
// The GLU perspective projection; null, with out untouched, when far equals
// near, aspect is 0 or the field of view has no sine.
ccMat4* ccMat4Perspective(ccMat4* out, float fovYDegrees, float aspect, float zNear, float zFar);
// The GL orthographic projection. A zero-width, -height or -depth box divides by zero.
ccMat4* ccMat4Ortho(ccMat4* out, float left, float right, float bottom, float top, float nearVal, float farVal);
// The GLU look-at view matrix.
ccMat4* ccMat4LookAt(ccMat4* out, const ccVec3* eye, const ccVec3* center, const ccVec3* up);

}  // namespace cocos2d
