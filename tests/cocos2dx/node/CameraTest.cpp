/*
 * Checks the view matrix that CCCamera multiplies onto the model-view stack. Setting the eye,
 * centre or up vector marks the camera dirty; locate rebuilds its lookup matrix only while it is
 * dirty, then applies it to the top of the stack. The tests load a known matrix, call locate and
 * read the top back, mostly by sending a point through it. The matrix stack is global, so the
 * fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCCamera.h"

using namespace cocos2d;

namespace {

struct Vec3 {
  float x, y, z;
};

// The matrix is stored by columns, so elements 12 to 14 are the translation. The point's w is
// taken as 1 and no divide follows, which is enough for a view matrix.
Vec3 transformPoint(const ccMat4& m, Vec3 p) {
  const float* a = m.mat;
  return {a[0] * p.x + a[4] * p.y + a[8] * p.z + a[12], a[1] * p.x + a[5] * p.y + a[9] * p.z + a[13],
          a[2] * p.x + a[6] * p.y + a[10] * p.z + a[14]};
}

ccMat4 modelViewTop() {
  ccMat4 top;
  ccMatrixStackGet(CC_GL_MODELVIEW, &top);
  return top;
}

void expectPoint(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = new CCCamera();
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
  }
  void TearDown() override {
    camera->release();
    ccMatrixStackFreeAll();
  }

  // The default eye is a tiny step off the centre on +z, so the two are not equal. The matrix must
  // be the identity: indices 0, 5, 10 and 15 are its diagonal.
  void expectDefaults() {
    float x, y, z;
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 1.1920929e-7f);
    camera->getCenterXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
    camera->getUpXYZ(&x, &y, &z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_FALSE(camera->isDirty());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera->getLookupMatrix().mat[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
  }

  CCCamera* camera = nullptr;
};

TEST_F(CameraTest, StartsCleanAtTheDefaultView) {
  expectDefaults();
  EXPECT_EQ(CCCamera::getZEye(), 1.1920929e-7f);
}

// The translation comes first so that a locate which replaced the top, rather than leaving it,
// would show. The comparison is exact.
TEST_F(CameraTest, FreshCameraLeavesTheModelViewUnchanged) {
  ccMatrixStackTranslate(3.0f, -2.0f, 1.0f);
  const ccMat4 before = modelViewTop();
  camera->locate();
  const ccMat4 after = modelViewTop();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after.mat[i], before.mat[i]) << i;
  EXPECT_FALSE(camera->isDirty());
}

// Seen from the eye, x is right, y is up and -z is ahead. From (10, 0, 0) towards the origin, the
// point (1, 0, 0) is 9 ahead, so it lands at (0, 0, -9).
TEST_F(CameraTest, LocateAppliesTheLookAtView) {
  struct Case {
    const char* what;
    Vec3 eye, center, up;
    Vec3 point, seen;  // a world point and where the view puts it
  };
  const Case cases[] = {
      {"eye on +z looks down -z", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {1, 2, 0}, {1, 2, -10}},
      {"eye on +x", {10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -9}},
      {"up along +x turns the view", {0, 0, 5}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, -5}},
      {"up need not be normalised", {0, 0, 5}, {0, 0, 0}, {0, 7, 0}, {0, 1, 0}, {0, 1, -5}},
      {"off-centre target", {4, 3, 10}, {4, 3, 0}, {0, 1, 0}, {4, 3, 0}, {0, 0, -10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaves the camera clean, so the dirty flag checked below comes from the setters of this
    // case.
    camera->restore();
    ccMatrixStackLoadIdentity();
    camera->setEyeXYZ(c.eye.x, c.eye.y, c.eye.z);
    camera->setCenterXYZ(c.center.x, c.center.y, c.center.z);
    camera->setUpXYZ(c.up.x, c.up.y, c.up.z);
    EXPECT_TRUE(camera->isDirty());
    camera->locate();
    EXPECT_FALSE(camera->isDirty());
    expectPoint(transformPoint(modelViewTop(), c.point), c.seen);
  }
}

// The -5 already on the stack and the -10 of the view add up to -15; replacing the top would give
// -10.
TEST_F(CameraTest, LocateMultipliesOntoWhatIsAlreadyThere) {
  ccMatrixStackTranslate(0.0f, 0.0f, -5.0f);
  camera->setEyeXYZ(0.0f, 0.0f, 10.0f);
  camera->locate();
  expectPoint(transformPoint(modelViewTop(), {0, 0, 0}), {0, 0, -15});
}

TEST_F(CameraTest, MatrixIsRebuiltOnlyWhileDirty) {
  camera->setEyeXYZ(0.0f, 0.0f, 10.0f);
  camera->locate();
  // Moved, then marked clean by hand: locate keeps the matrix it built before.
  camera->setEyeXYZ(0.0f, 0.0f, 20.0f);
  camera->setDirty(false);
  // The stack is emptied before each check, so the result shows only the locates that follow: one
  // view from 20 gives -20, two give -40.
  ccMatrixStackLoadIdentity();
  camera->locate();
  expectPoint(transformPoint(modelViewTop(), {0, 0, 0}), {0, 0, -10});
  // Two locates after one setter: one rebuild, and each multiplies.
  camera->setDirty(true);
  ccMatrixStackLoadIdentity();
  camera->locate();
  camera->locate();
  expectPoint(transformPoint(modelViewTop(), {0, 0, 0}), {0, 0, -40});
}

TEST_F(CameraTest, InitAndRestoreGoBackToTheDefaults) {
  for (bool useInit : {true, false}) {
    SCOPED_TRACE(useInit ? "init" : "restore");
    camera->setEyeXYZ(1.0f, 2.0f, 3.0f);
    camera->setCenterXYZ(4.0f, 5.0f, 6.0f);
    camera->setUpXYZ(1.0f, 0.0f, 0.0f);
    // Fills the lookup matrix with a real view, so that expectDefaults can tell whether it went
    // back to the identity.
    camera->locate();
    if (useInit) {
      camera->init();
    } else {
      camera->restore();
    }
    expectDefaults();
  }
}

TEST_F(CameraTest, EyeOnTheCentreIsNotGuarded) {
  // With the eye on the centre there is no direction to look in. Only the cleared dirty flag is
  // checked, not the matrix.
  camera->setEyeXYZ(0.0f, 0.0f, 0.0f);
  camera->locate();
  EXPECT_FALSE(camera->isDirty());
}

}  // namespace
