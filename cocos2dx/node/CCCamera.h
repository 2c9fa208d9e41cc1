#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/math/ccMat4.h"

namespace cocos2d {

// A node's view: eye, point looked at and up vector, applied as a look-at
// matrix on the current model-view matrix. A camera nobody moved is the identity.
class CCCamera : public CCObject {
 public:
  CCCamera();
  ~CCCamera() override;

  // Both put every member back to its default: eye (0, 0, FLT_EPSILON),
  // centre (0, 0, 0), up (0, 1, 0), identity matrix, clean.
  void init();
  void restore();

  // Rebuilds the matrix when dirty, then multiplies it onto the current matrix stack.
  void locate();

  void setEyeXYZ(float x, float y, float z);
  void setCenterXYZ(float x, float y, float z);
  // Not normalised.
  void setUpXYZ(float x, float y, float z);

  void getEyeXYZ(float* x, float* y, float* z) const;
  void getCenterXYZ(float* x, float* y, float* z) const;
  void getUpXYZ(float* x, float* y, float* z) const;

  bool isDirty() const { return m_bDirty; }
  void setDirty(bool dirty) { m_bDirty = dirty; }

  // The last matrix locate built.
  const ccMat4& getLookupMatrix() const { return m_lookupMatrix; }

  // The default eye z, FLT_EPSILON.
  static float getZEye();

 private:
  float m_fEyeX, m_fEyeY, m_fEyeZ;
  float m_fCenterX, m_fCenterY, m_fCenterZ;
  float m_fUpX, m_fUpY, m_fUpZ;
  bool m_bDirty;
  ccMat4 m_lookupMatrix;
};

}  // namespace cocos2d
