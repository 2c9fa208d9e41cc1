/*
 * Builds and combines 4 x 4 float matrices stored column by column, for column vectors. Results go
 * to a caller-owned out matrix, which is also returned so that calls can be chained. Inverse and
 * Perspective return null, with out untouched, when there is no result. Inversion works on a copy
 * through an in-place Gauss-Jordan elimination, and LookAt is composed from a rotation and a
 * translation through Multiply.
 */
#include "cocos2dx/math/ccMat4.h"

#include <cmath>
#include <utility>

namespace cocos2d {

namespace {

// Column-major: row 0 of column 3 is mat[12], the x translation.
float& at(ccMat4* m, int row, int column) { return m->mat[column * 4 + row]; }

void swapRows(ccMat4* m, int first, int second) {
  for (int column = 0; column < 4; ++column) std::swap(at(m, first, column), at(m, second, column));
}

void swapColumns(ccMat4* m, int first, int second) {
  for (int row = 0; row < 4; ++row) std::swap(at(m, row, first), at(m, row, second));
}

}  // namespace

ccMat4* ccMat4Identity(ccMat4* out) {
  // The diagonal sits at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) out->mat[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return out;
}

ccMat4* ccMat4Assign(ccMat4* out, const ccMat4* in) {
  if (out != in) *out = *in;
  return out;
}

// Computes a times b, so b acts first on a vector. The local product lets out be the same matrix
// as a or b.
ccMat4* ccMat4Multiply(ccMat4* out, const ccMat4* a, const ccMat4* b) {
  ccMat4 product;
  for (int column = 0; column < 4; ++column) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a->mat[k * 4 + row] * b->mat[column * 4 + k];
      product.mat[column * 4 + row] = sum;
    }
  }
  *out = product;
  return out;
}

// Turns a into its inverse and b into that inverse times b, both in place. On false, both may be
// left partly reduced, so callers that need the input must pass copies.
bool ccMat4GaussJordan(ccMat4* a, ccMat4* b) {
  int pivotRows[4];
  int pivotColumns[4];
  bool columnDone[4] = {false, false, false, false};

  for (int step = 0; step < 4; ++step) {
    // Full pivoting: the largest remaining element anywhere keeps the
    // elimination stable; row swaps bring it onto the diagonal.
    float largest = -1.0f;
    int pivotRow = -1;
    int pivotColumn = -1;
    for (int row = 0; row < 4; ++row) {
      // Rows can share the column flags, because each pivot has been swapped onto the diagonal: a
      // finished column k means a finished row k.
      if (columnDone[row]) continue;
      for (int column = 0; column < 4; ++column) {
        if (columnDone[column]) continue;
        const float size = std::fabs(at(a, row, column));
        if (size > largest) {
          largest = size;
          pivotRow = row;
          pivotColumn = column;
        }
      }
    }
    if (pivotColumn < 0) return false;  // only NaNs left
    columnDone[pivotColumn] = true;
    if (pivotRow != pivotColumn) {
      swapRows(a, pivotRow, pivotColumn);
      swapRows(b, pivotRow, pivotColumn);
    }
    pivotRows[step] = pivotRow;
    pivotColumns[step] = pivotColumn;

    const float pivot = at(a, pivotColumn, pivotColumn);
    // An all-zero remainder still yields a pivot, since 0 exceeds the initial -1, and is rejected
    // here as singular. The test is exact, so nearly singular matrices pass.
    if (pivot == 0.0f) return false;
    const float inverse = 1.0f / pivot;
    // Storing 1 before the scaling leaves 1 / pivot in this cell, which is how the inverse grows
    // inside a: a pivot of 4 leaves 0.25.
    at(a, pivotColumn, pivotColumn) = 1.0f;
    for (int column = 0; column < 4; ++column) {
      at(a, pivotColumn, column) *= inverse;
      at(b, pivotColumn, column) *= inverse;
    }

    for (int row = 0; row < 4; ++row) {
      if (row == pivotColumn) continue;
      // Saved before the cell is cleared, since the loop needs it throughout. The cleared cell
      // ends as minus factor / pivot: a factor of 3 and a pivot of 4 give -0.75.
      const float factor = at(a, row, pivotColumn);
      at(a, row, pivotColumn) = 0.0f;
      for (int column = 0; column < 4; ++column) {
        at(a, row, column) -= at(a, pivotColumn, column) * factor;
        at(b, row, column) -= at(b, pivotColumn, column) * factor;
      }
    }
  }

  // The row swaps permuted the inverse's columns; undo them in reverse order.
  for (int step = 3; step >= 0; --step) {
    if (pivotRows[step] != pivotColumns[step]) swapColumns(a, pivotRows[step], pivotColumns[step]);
  }
  return true;
}

ccMat4* ccMat4Inverse(ccMat4* out, const ccMat4* m) {
  // Working on a copy lets out be m and keeps out unchanged on failure.
  ccMat4 inverse = *m;
  ccMat4 solution;
  ccMat4Identity(&solution);
  if (!ccMat4GaussJordan(&inverse, &solution)) return nullptr;
  *out = inverse;
  return out;
}

ccMat4* ccMat4Translation(ccMat4* out, float x, float y, float z) {
  ccMat4Identity(out);
  out->mat[12] = x;
  out->mat[13] = y;
  out->mat[14] = z;
  return out;
}

// Maps the view depths -zNear and -zFar to -1 and 1 after the division by w. With planes 1 and 3,
// mat[10] is -2 and mat[14] is -3, so z = -3 gives 3 over w = 3.
ccMat4* ccMat4Perspective(ccMat4* out, float fovYDegrees, float aspect, float zNear, float zFar) {
  const float radians = ccDegreesToRadians(fovYDegrees / 2.0f);
  const float depth = zFar - zNear;
  const float sine = std::sin(radians);
  if (depth == 0.0f || sine == 0.0f || aspect == 0.0f) return nullptr;
  const float cotangent = std::cos(radians) / sine;

  ccMat4Identity(out);
  out->mat[0] = cotangent / aspect;
  out->mat[5] = cotangent;
  out->mat[10] = -(zFar + zNear) / depth;
  // Copies -z into w, which makes distant points shrink.
  out->mat[11] = -1.0f;
  out->mat[14] = -2.0f * zNear * zFar / depth;
  out->mat[15] = 0.0f;
  return out;
}

// Maps the box to -1 to 1 on each axis: with left 0 and right 480, x = 480 gives 2 - 1 = 1.
// Opposite bounds must differ, as their differences are divisors.
ccMat4* ccMat4Ortho(ccMat4* out, float left, float right, float bottom, float top, float nearVal, float farVal) {
  ccMat4Identity(out);
  out->mat[0] = 2.0f / (right - left);
  out->mat[5] = 2.0f / (top - bottom);
  out->mat[10] = -2.0f / (farVal - nearVal);
  out->mat[12] = -((right + left) / (right - left));
  out->mat[13] = -((top + bottom) / (top - bottom));
  out->mat[14] = -((farVal + nearVal) / (farVal - nearVal));
  return out;
}

// The up vector must not be parallel to the line of sight, or the cross product that gives side is
// zero. It need not be perpendicular, since trueUp is derived again from side and forward.
ccMat4* ccMat4LookAt(ccMat4* out, const ccVec3* eye, const ccVec3* center, const ccVec3* up) {
  ccVec3 forward, upNormal, side, trueUp;
  ccVec3Subtract(&forward, center, eye);
  ccVec3Normalize(&forward, &forward);
  ccVec3Normalize(&upNormal, up);
  ccVec3Cross(&side, &forward, &upNormal);
  ccVec3Normalize(&side, &side);
  ccVec3Cross(&trueUp, &side, &forward);

  ccMat4 view;
  ccMat4Identity(&view);
  view.mat[0] = side.x;
  view.mat[4] = side.y;
  view.mat[8] = side.z;
  view.mat[1] = trueUp.x;
  view.mat[5] = trueUp.y;
  view.mat[9] = trueUp.z;
  // Forward is negated because the camera looks along its negative z axis.
  view.mat[2] = -forward.x;
  view.mat[6] = -forward.y;
  view.mat[10] = -forward.z;

  ccMat4 translation;
  ccMat4Translation(&translation, -eye->x, -eye->y, -eye->z);
  // The translation acts first, bringing the eye to the origin before the axes are turned.
  return ccMat4Multiply(out, &view, &translation);
}

}  // namespace cocos2d
