/*
 * Checks the matrix and vector functions against values worked out by hand. Expected matrices are
 * written by rows or by columns and stored in column order, then compared element by element,
 * exactly or within a tolerance. Inverse, orthographic, perspective and look-at matrices are also
 * checked by what they do, through products or by mapping points. Functions that can refuse their
 * input must answer null and leave the output as it was, and several calls pass the same object as
 * input and output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cocos2dx/math/ccMat4.h"

using namespace cocos2d;

namespace {

// For results that pass through divisions or roots; longer calculations below give a looser
// tolerance themselves.
constexpr float kTolerance = 1e-5f;

// Values go into mat in storage order, so every four of them form one column. Takes at most 16
// values; any left out stay zero.
ccMat4 fromColumns(std::initializer_list<float> values) {
  ccMat4 m{};
  int i = 0;
  for (float v : values) m.mat[i++] = v;
  return m;
}

// Row-major text is easier to check by hand; GL wants columns.
ccMat4 fromRows(std::initializer_list<float> values) {
  ccMat4 m{};
  int i = 0;
  for (float v : values) {
    // Value i belongs to row i / 4 and column i % 4, stored at column * 4 + row. The fourth value
    // of the first row, i = 3, lands in mat[12], the x translation.
    m.mat[(i % 4) * 4 + i / 4] = v;
    ++i;
  }
  return m;
}

// A tolerance of 0 demands equal values, and a NaN element fails at any tolerance.
void expectMatrix(const ccMat4& m, const ccMat4& want, float tolerance, const char* what = "") {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.mat[i], want.mat[i], tolerance) << what << " element " << i;
}

ccMat4 identity() {
  ccMat4 m;
  ccMat4Identity(&m);
  return m;
}

}  // namespace

TEST(Matrix, IdentityTranslationAndAssign) {
  ccMat4 m;
  EXPECT_EQ(ccMat4Identity(&m), &m);
  expectMatrix(m, fromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0);
  ccMat4Translation(&m, 3, 4, 5);
  expectMatrix(m, fromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1}), 0, "translation in 12..14");
  ccMat4 copy;
  ccMat4Assign(&copy, &m);
  expectMatrix(copy, m, 0);
}

TEST(Matrix, MultiplyIsTheColumnMajorProduct) {
  const ccMat4 a = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const ccMat4 b = fromRows({2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 3, 0, 1, 0, 0, 1});
  // The first row shows the rule: 1*2 + 4*1 = 6, 2*1 = 2, 3*3 = 9 and 1*1 + 4*1 = 5.
  const ccMat4 want = fromRows({6, 2, 9, 5, 18, 6, 21, 13, 30, 10, 33, 21, 42, 14, 45, 29});
  ccMat4 out;
  ccMat4Multiply(&out, &a, &b);
  expectMatrix(out, want, 0, "a × b");

  // When out is also a factor, writing elements straight into it would spoil values that later
  // sums still need.
  ccMat4 aliased = a;
  ccMat4Multiply(&aliased, &aliased, &b);
  expectMatrix(aliased, want, 0, "out aliasing a");
  aliased = b;
  ccMat4Multiply(&aliased, &a, &aliased);
  expectMatrix(aliased, want, 0, "out aliasing b");

  // Translation then scale, applied to a point: the right factor acts first.
  ccMat4 translate, scale, both;
  ccMat4Translation(&translate, 1, 0, 0);
  scale = fromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  ccMat4Multiply(&both, &scale, &translate);
  // (1, 1) moves to (2, 1) and then doubles to (4, 2); the other order would give (3, 2). The w of
  // 1 lets the translation take effect.
  ccVec4 p{1, 1, 1, 1};
  ccVec4Transform(&p, &p, &both);
  EXPECT_FLOAT_EQ(p.x, 4);
  EXPECT_FLOAT_EQ(p.y, 2);
}

TEST(Matrix, InverseOfInvertibleMatrices) {
  struct Case {
    ccMat4 m;
    const char* what;
  };
  // The permutation has zeros on its diagonal and the last case a tiny first element, so
  // elimination has to swap rows rather than divide by what stands there.
  for (const auto& [m, what] : {
           Case{fromRows({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}), "scale"},
           Case{fromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}), "permutation (zero diagonal)"},
           Case{fromRows({1, 2, 3, 4, 0, 1, 4, 2, 5, 6, 0, 1, 1, 0, 2, 3}), "dense"},
           Case{fromRows({1e-3f, 5, 0, 0, 3, 1e-3f, 0, 0, 0, 0, 7, 1, 0, 0, 0, 1}), "needs pivoting"},
       }) {
    ccMat4 inverse, product;
    ASSERT_EQ(ccMat4Inverse(&inverse, &m), &inverse) << what;
    // The inverse has to work from both sides, so the product is taken in either order.
    ccMat4Multiply(&product, &m, &inverse);
    expectMatrix(product, identity(), 1e-4f, what);
    ccMat4Multiply(&product, &inverse, &m);
    expectMatrix(product, identity(), 1e-4f, what);
  }

  ccMat4 translation, inverse;
  ccMat4Translation(&translation, 3, -4, 5);
  ccMat4Inverse(&inverse, &translation);
  ccMat4 want;
  ccMat4Translation(&want, -3, 4, -5);
  expectMatrix(inverse, want, kTolerance, "inverse translation");

  ccMat4 self = fromRows({1, 2, 3, 4, 0, 1, 4, 2, 5, 6, 0, 1, 1, 0, 2, 3});
  const ccMat4 original = self;
  // The input is overwritten by its own inverse; the copy kept in original then proves the result.
  ccMat4Inverse(&self, &self);
  ccMat4Multiply(&self, &self, &original);
  expectMatrix(self, identity(), 1e-4f, "in place");
}

TEST(Matrix, InverseOfASingularMatrixIsNullAndLeavesOutAlone) {
  struct Case {
    ccMat4 m;
    const char* what;
  };
  // NaN compares false with everything, so a search for a usable pivot has to treat it as finding
  // none.
  for (const auto& [m, what] : {
           Case{fromColumns({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3}), "zero column"},
           Case{fromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}), "dependent rows"},
           Case{ccMat4{}, "all zero"},
           Case{fromRows({NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN}), "NaN"},
       }) {
    // Sevens mark the output: any other value afterwards shows that the failed call wrote to it.
    ccMat4 out = fromColumns({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    EXPECT_EQ(ccMat4Inverse(&out, &m), nullptr) << what;
    for (float v : out.mat) EXPECT_EQ(v, 7) << what;
  }
}

TEST(Matrix, OrthoMapsTheBoxOntoTheUnitCube) {
  ccMat4 m;
  ccMat4Ortho(&m, 0, 480, 0, 320, -1024, 1024);
  // 2 / 480 stretches the width to 2 and the -1 shifts it to start at -1. Near and far are
  // opposite, so depth has no shift.
  const ccMat4 want = fromRows({2.0f / 480, 0, 0, -1, 0, 2.0f / 320, 0, -1, 0, 0, -2.0f / 2048, 0, 0, 0, 0, 1});
  expectMatrix(m, want, 1e-7f);

  // x gives 480 * 2 / 480 - 1 = 1, and z gives -1024 * -2 / 2048 = 1.
  ccVec3 corner{480, 320, -1024}, mapped;
  ccVec3TransformCoord(&mapped, &corner, &m);
  EXPECT_NEAR(mapped.x, 1, kTolerance);
  EXPECT_NEAR(mapped.y, 1, kTolerance);
  EXPECT_NEAR(mapped.z, 1, kTolerance) << "the far plane at -far maps to +1";
}

TEST(Matrix, PerspectiveMatchesTheGluFormula) {
  ccMat4 m;
  ASSERT_EQ(ccMat4Perspective(&m, 60, 480.0f / 320, 0.5f, 1500), &m);
  // Half of the 60 degrees, converted with the engine's own rounded factor so that the cotangent
  // agrees.
  const float r = 30 * 0.017453f;
  const float cot = std::cos(r) / std::sin(r);
  const ccMat4 want =
      fromRows({cot / 1.5f, 0, 0, 0, 0, cot, 0, 0, 0, 0, -1500.5f / 1499.5f, -2 * 0.5f * 1500 / 1499.5f, 0, 0, -1, 0});
  expectMatrix(m, want, 1e-5f);

  // A point on the near plane maps to depth -1, one on the far plane to +1.
  ccVec3 nearPoint{0, 0, -0.5f}, farPoint{0, 0, -1500}, out;
  // At z = -0.5 the depth row gives (750.25 - 1500) / 1499.5 = -0.5, and dividing by w = 0.5 makes
  // -1.
  ccVec3TransformCoord(&out, &nearPoint, &m);
  EXPECT_NEAR(out.z, -1, 1e-4f);
  ccVec3TransformCoord(&out, &farPoint, &m);
  EXPECT_NEAR(out.z, 1, 1e-4f);
}

TEST(Matrix, PerspectiveRefusesDegenerateInput) {
  struct Case {
    float fov, aspect, zNear, zFar;
    const char* what;
  };
  // Each case turns a divisor of the formula into zero: the aspect, far minus near, or the sine of
  // half the angle.
  for (auto [fov, aspect, zNear, zFar, what] :
       {Case{60, 0, 1, 10, "aspect 0"}, {60, 1.5f, 5, 5, "near == far"}, {0, 1.5f, 1, 10, "no field of view"}}) {
    ccMat4 out = fromColumns({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    EXPECT_EQ(ccMat4Perspective(&out, fov, aspect, zNear, zFar), nullptr) << what;
    EXPECT_EQ(out.mat[0], 7) << what;
  }
}

TEST(Matrix, LookAtBuildsTheViewMatrix) {
  // The director's default camera: eye above the centre of a 480×320 screen.
  const ccVec3 eye{240, 160, 277.128f}, center{240, 160, 0}, up{0, 1, 0};
  ccMat4 m;
  ccMat4LookAt(&m, &eye, &center, &up);
  ccMat4 want;
  ccMat4Translation(&want, -240, -160, -277.128f);
  expectMatrix(m, want, 1e-4f, "looking down -z is a pure translation");

  // Looking along +x from the origin: +x becomes -z, +z becomes +x.
  const ccVec3 origin{0, 0, 0}, alongX{5, 0, 0};
  // A point 2 ahead of the eye therefore gets z = -2, and one at z = 3 lies 3 to the right.
  ccMat4LookAt(&m, &origin, &alongX, &up);
  ccVec3 p{2, 0, 0}, out;
  ccVec3TransformCoord(&out, &p, &m);
  EXPECT_NEAR(out.x, 0, kTolerance);
  EXPECT_NEAR(out.z, -2, kTolerance);
  p = ccVec3{0, 0, 3};
  ccVec3TransformCoord(&out, &p, &m);
  EXPECT_NEAR(out.x, 3, kTolerance);

  // The eye itself lands on the origin of view space, for any placement.
  const ccVec3 eye2{3, -2, 7}, center2{-1, 4, 2}, up2{0.2f, 1, 0.1f};
  // This up vector is neither of unit length nor at right angles to the view direction, so the
  // function has to straighten it.
  ccMat4LookAt(&m, &eye2, &center2, &up2);
  ccVec3TransformCoord(&out, &eye2, &m);
  EXPECT_NEAR(out.x, 0, 1e-4f);
  EXPECT_NEAR(out.y, 0, 1e-4f);
  EXPECT_NEAR(out.z, 0, 1e-4f);
}

TEST(Vectors, ThreeAndFourVectorOperations) {
  ccVec3 a, b, out;
  ccVec3Fill(&a, 1, 0, 0);
  ccVec3Fill(&b, 0, 1, 0);
  ccVec3Cross(&out, &a, &b);
  EXPECT_EQ(out.z, 1);
  ccVec3Subtract(&out, &a, &b);
  EXPECT_TRUE(out.x == 1 && out.y == -1 && out.z == 0);
  ccVec3Fill(&a, 3, 4, 12);
  // 9 + 16 + 144 = 169, whose root is 13.
  EXPECT_FLOAT_EQ(ccVec3Length(&a), 13);
  ccVec3Normalize(&out, &a);
  EXPECT_FLOAT_EQ(out.z, 12.0f / 13);
  ccVec3Assign(&b, &out);
  EXPECT_EQ(b.y, out.y);

  const ccVec3 zero{0, 0, 0};
  // Dividing by the length would be 0 / 0 here, so the zero vector needs its own path.
  ccVec3Normalize(&out, &zero);
  EXPECT_TRUE(out.x == 0 && out.y == 0 && out.z == 0) << "no NaN from a zero vector";

  ccVec4 v;
  ccVec4Fill(&v, 1, 2, 3, 1);
  ccMat4 t;
  ccMat4Translation(&t, 10, 20, 30);
  ccVec4Transform(&v, &v, &t);
  EXPECT_TRUE(v.x == 11 && v.y == 22 && v.z == 33 && v.w == 1);

  EXPECT_FLOAT_EQ(ccDegreesToRadians(180), 180 * 0.017453f);
  // 180 * 0.017453 is about 3.14154. Swapping in a more exact factor would break this and shift
  // every angle that goes through it.
  EXPECT_NE(ccDegreesToRadians(180), 3.14159265f) << "the engine's factor, not π/180";
  EXPECT_EQ(ccSquare(-3), 9);
}
