#pragma once

namespace cocos2d {

struct ccMat4;

struct ccVec3 {
  float x, y, z;
};

struct ccVec4 {
  float x, y, z, w;
};

// Degrees to radians with the factor 0.017453, not π/180: projections built
// from it match the ones the games were made with.
float ccDegreesToRadians(float degrees);
float ccSquare(float x);

ccVec3* ccVec3Fill(ccVec3* out, float x, float y, float z);
ccVec3* ccVec3Assign(ccVec3* out, const ccVec3* in);
ccVec3* ccVec3Subtract(ccVec3* out, const ccVec3* a, const ccVec3* b);
ccVec3* ccVec3Cross(ccVec3* out, const ccVec3* a, const ccVec3* b);
float ccVec3Length(const ccVec3* v);
// A zero vector normalises to the zero vector.
ccVec3* ccVec3Normalize(ccVec3* out, const ccVec3* in);
// (x, y, z, 1) transformed by m, divided by the resulting w.
ccVec3* ccVec3TransformCoord(ccVec3* out, const ccVec3* v, const ccMat4* m);

ccVec4* ccVec4Fill(ccVec4* out, float x, float y, float z, float w);
// out = m · v; out may be v.
ccVec4* ccVec4Transform(ccVec4* out, const ccVec4* v, const ccMat4* m);

}  // namespace cocos2d
