/*
 * Holds a view as eye, centre and up. The setters only store values and mark the view dirty; the
 * next locate rebuilds the look-at matrix once, however many setters ran, and later calls reuse it
 * while the view stays clean.
 */
#include "cocos2dx/node/CCCamera.h"

#include <cfloat>

#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/math/ccVec.h"

namespace cocos2d {

CCCamera::CCCamera() { init(); }

CCCamera::~CCCamera() = default;

void CCCamera::init() { restore(); }

void CCCamera::restore() {
  m_fEyeX = m_fEyeY = 0.0f;
  // Not zero: with eye and centre at one point, a look-at would have no direction to normalise.
  m_fEyeZ = getZEye();
  m_fCenterX = m_fCenterY = m_fCenterZ = 0.0f;
  m_fUpX = 0.0f;
  m_fUpY = 1.0f;
  m_fUpZ = 0.0f;
  ccMat4Identity(&m_lookupMatrix);
  // Clean, so locate applies the identity as it stands instead of building a matrix from these
  // defaults.
  m_bDirty = false;
}

void CCCamera::locate() {
  if (m_bDirty) {
    ccVec3 eye, center, up;
    ccVec3Fill(&eye, m_fEyeX, m_fEyeY, m_fEyeZ);
    ccVec3Fill(&center, m_fCenterX, m_fCenterY, m_fCenterZ);
    ccVec3Fill(&up, m_fUpX, m_fUpY, m_fUpZ);
    ccMat4LookAt(&m_lookupMatrix, &eye, &center, &up);
    m_bDirty = false;
  }
  ccMatrixStackMultiply(&m_lookupMatrix);
}

float CCCamera::getZEye() { return FLT_EPSILON; }

void CCCamera::setEyeXYZ(float x, float y, float z) {
  m_fEyeX = x;
  m_fEyeY = y;
  m_fEyeZ = z;
  m_bDirty = true;
}

void CCCamera::setCenterXYZ(float x, float y, float z) {
  m_fCenterX = x;
  m_fCenterY = y;
  m_fCenterZ = z;
  m_bDirty = true;
}

void CCCamera::setUpXYZ(float x, float y, float z) {
  m_fUpX = x;
  m_fUpY = y;
  m_fUpZ = z;
  m_bDirty = true;
}

void CCCamera::getEyeXYZ(float* x, float* y, float* z) const {
  *x = m_fEyeX;
  *y = m_fEyeY;
  *z = m_fEyeZ;
}

void CCCamera::getCenterXYZ(float* x, float* y, float* z) const {
  *x = m_fCenterX;
  *y = m_fCenterY;
  *z = m_fCenterZ;
}

void CCCamera::getUpXYZ(float* x, float* y, float* z) const {
  *x = m_fUpX;
  *y = m_fUpY;
  *z = m_fUpZ;
}

}  // namespace cocos2d
