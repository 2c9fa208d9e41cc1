/*
 * Draws into CCRenderTexture targets over a headless GL and checks the picture, either by reading
 * it back as a CCImage or by showing it and sampling screen pixels. The RenderTextures tests draw
 * one node at a time through their fixture, while the RenderTextureFrames tests run the director's
 * whole frames, for state that must be put right between one frame and the next. A begin() or
 * beginWithClear() binds the target and endToLua() gives the screen back, so drawing meant for the
 * texture has to stand between the two. Colours are chosen so that a flipped row, a missed clear
 * or drawing on the wrong surface changes a sampled pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {
namespace {

// The pixel of an image, x and y from its first (top) row.
Pixel imagePixel(CCImage* image, int x, int y) {
  // Rows are packed at four bytes a pixel, so in an image 16 wide the pixel (15, 7) starts at byte
  // (7 * 16 + 15) * 4 = 508. Nothing checks the range: x and y must lie inside the image.
  const unsigned char* p = image->getData() + (size_t(y) * image->getWidth() + size_t(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class RenderTextures : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    // saveToFile() by name writes below this folder, so the files of these tests stay in the
    // scratch folder.
    HostSettings::shared().set("path.writable", scratch_.path("writable"));
  }
  void TearDown() override {
    // The settings are shared by the whole process; left in place, the path would carry over to
    // later tests.
    HostSettings::shared().remove("path.writable");
    GridFixture::TearDown();
  }

  ScratchFolder scratch_;
};

// Bytes in the order red, green, blue, alpha. kNone differs from kBlack only in its alpha, which
// tells an untouched transparent target from an opaque black one.
const Pixel kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255}, kBlue = {0, 0, 255, 255}, kWhite = {255, 255, 255, 255},
            kBlack = {0, 0, 0, 255}, kNone = {0, 0, 0, 0};

TEST_F(RenderTextures, TargetSizeFollowsTheContentScale) {
  struct Case {
    float scale;
    unsigned int wide, high;
  };
  // Expected sizes such as 150 x 75 are not powers of two, so they hold only where such textures
  // are supported.
  ASSERT_TRUE(CCConfiguration::sharedConfiguration()->supportsNPOT());
  for (const Case& c : {Case{2, 200, 100}, Case{1, 100, 50}, Case{1.5f, 150, 75}}) {
    // The scale has to be set before create(), which turns points into pixels: 100 x 50 points at
    // 1.5 give a texture of 150 x 75.
    director_.scale = c.scale;
    CCRenderTexture* target = CCRenderTexture::create(100, 50);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTexture()->getPixelsWide(), c.wide) << c.scale;
    EXPECT_EQ(target->getTexture()->getPixelsHigh(), c.high) << c.scale;
    EXPECT_EQ(target->getTexture()->getContentSizeInPixels().width, float(c.wide));
    EXPECT_EQ(target->getTexture()->getContentSizeInPixels().height, float(c.high));
    // GL keeps the bottom row first, so the sprite that shows the texture is turned over to stand
    // upright.
    EXPECT_EQ(target->getSprite()->getScaleY(), -1);
    EXPECT_EQ(target->getSprite()->getParent(), target);
  }
}

TEST_F(RenderTextures, SizesAndFormatsThatCannotBeTargetsGiveNull) {
  EXPECT_EQ(CCRenderTexture::create(0, 10), nullptr);
  EXPECT_EQ(CCRenderTexture::create(10, -1), nullptr);
  // 1 << 20 is 1048576 pixels, far wider than GL implementations commonly allow a texture to be.
  EXPECT_EQ(CCRenderTexture::create(1 << 20, 4), nullptr);
  // PVRTC is a compressed format, which GL cannot render into.
  EXPECT_EQ(CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_PVRTC4), nullptr);
  EXPECT_EQ(CCRenderTexture::create(8, 8, static_cast<CCTexture2DPixelFormat>(42)), nullptr);
  // The same 8 x 8 size works with a format that can be drawn into, so the two nulls above come
  // from the format.
  EXPECT_NE(CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_RGB565), nullptr);
}

// Drawn off-screen, the picture reads back with its top as the image's first row.
TEST_F(RenderTextures, DrawsOffScreenAndReadsBackTopRowFirst) {
  CCRenderTexture* target = CCRenderTexture::create(16, 8);
  ASSERT_NE(target, nullptr);
  // With y pointing up, red fills the lower half (0 to 4) and blue the upper half (4 to 8), so a
  // corner pixel tells which way up the rows are.
  ColorBoxes* boxes = ColorBoxes::create({{CCRect(0, 0, 16, 4), kRedBox}, {CCRect(0, 4, 16, 4), kBlueBox}});
  // Green is used by neither box nor by the target's clear, so the screen check below notices
  // either of them landing on the screen.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  target->beginWithClear(0, 0, 0, 0);
  boxes->visit();
  target->endToLua();
  EXPECT_TRUE(HeadlessGL::near(pixel(3, 3), kGreen)) << "the screen is not drawn on";

  // newCCImage() hands over a reference that the caller must release. The deleter does so even
  // when an ASSERT leaves the test early, and it is not run for a null image.
  std::unique_ptr<CCImage, void (*)(CCImage*)> flipped(target->newCCImage(true), [](CCImage* i) { i->release(); });
  ASSERT_NE(flipped, nullptr);
  EXPECT_EQ(flipped->getWidth(), 16);
  EXPECT_EQ(flipped->getHeight(), 8);
  EXPECT_EQ(imagePixel(flipped.get(), 0, 0), kBlue);
  EXPECT_EQ(imagePixel(flipped.get(), 15, 7), kRed);
  std::unique_ptr<CCImage, void (*)(CCImage*)> raw(target->newCCImage(false), [](CCImage* i) { i->release(); });
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(imagePixel(raw.get(), 0, 0), kRed) << "without flip the rows are as GL keeps them";

  // Shown on the screen through its sprite, the right way up.
  target->setPosition(CCPoint(8, 4));
  // Centred on (8, 4), the 16 x 8 picture covers x 0 to 16 and y 0 to 8, so (2, 1) falls in the
  // red half and (2, 6) in the blue one.
  draw(target);
  EXPECT_TRUE(HeadlessGL::near(pixel(2, 1), kRed)) << describe(pixel(2, 1));
  EXPECT_TRUE(HeadlessGL::near(pixel(2, 6), kBlue)) << describe(pixel(2, 6));
  // Outside the picture. Black here also means that draw() started from a cleared screen, since
  // the green from above is gone.
  EXPECT_TRUE(HeadlessGL::near(pixel(20, 20), kBlack));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTextures, ClearsKeepTheGLClearValues) {
  CCRenderTexture* target = CCRenderTexture::create(8, 8, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
  ASSERT_NE(target, nullptr);
  EXPECT_NE(target->getDepthRenderbuffer(), 0u);
  // Each of these differs from the values the clears below use, so a clear that leaves its own
  // value behind is noticed.
  glClearColor(0.25f, 0.5f, 0.75f, 1);
  glClearDepthf(0.5f);
  glClearStencil(3);
  GLint framebuffer = 0;
  // The framebuffer of the screen need not be number 0, so the binding is read and compared later.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);

  target->beginWithClear(1, 0, 0, 1, 0.25f, 7);
  // A clear inside an open begin: it must change neither the GL clear value nor the end of the
  // outer begin.
  target->clearStencil(5);
  target->endToLua();
  // No begin is open for these last two clears, so each has to bind the target itself and then put
  // the old framebuffer back.
  target->clearDepth(0.75f);
  target->clear(0, 0, 1, 1);

  GLfloat color[4] = {0, 0, 0, 0}, depth = 0;
  GLint stencil = 0, after = 0;
  glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
  glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
  EXPECT_FLOAT_EQ(color[0], 0.25f);
  EXPECT_FLOAT_EQ(color[2], 0.75f);
  EXPECT_FLOAT_EQ(depth, 0.5f);
  EXPECT_EQ(stencil, 3);
  EXPECT_EQ(after, framebuffer);

  std::unique_ptr<CCImage, void (*)(CCImage*)> image(target->newCCImage(), [](CCImage* i) { i->release(); });
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(imagePixel(image.get(), 4, 4), kBlue) << "the last clear wins";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A child moved every frame leaves a trail only when auto draw does not clear.
TEST_F(RenderTextures, AutoDrawClearsWhenTheFlagsSaySo) {
  for (GLbitfield flags : {GLbitfield(GL_COLOR_BUFFER_BIT), GLbitfield(0)}) {
    CCRenderTexture* target = CCRenderTexture::create(32, 8);
    ASSERT_NE(target, nullptr);
    ColorBoxes* box = ColorBoxes::create({{CCRect(0, 0, 4, 8), kWhiteBox}});
    target->addChild(box);
    // With auto draw on, drawing the target first renders its children into the texture, so no
    // begin() is needed here.
    target->setAutoDraw(true);
    target->setClearFlags(flags);
    target->setClearColor(ccc4f(0, 0, 0, 0));
    // The box is 4 wide and covers x 0 to 4, then 8 to 12, then 16 to 20. Pixels 1, 9 and 17 each
    // belong to one of these frames, and 25 to none.
    for (float x : {0.0f, 8.0f, 16.0f}) {
      box->setPosition(CCPoint(x, 0));
      draw(target);
    }
    std::unique_ptr<CCImage, void (*)(CCImage*)> image(target->newCCImage(), [](CCImage* i) { i->release(); });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image.get(), 17, 4), kWhite);
    EXPECT_EQ(imagePixel(image.get(), 1, 4), flags != 0 ? kNone : kWhite) << "flags " << flags;
    EXPECT_EQ(imagePixel(image.get(), 9, 4), flags != 0 ? kNone : kWhite) << "flags " << flags;
    // Even with flags 0, where auto draw never clears, this stays transparent, so a new target
    // starts out empty.
    EXPECT_EQ(imagePixel(image.get(), 25, 4), kNone);
  }
}

TEST_F(RenderTextures, InvisibleTargetStampsItsDrawOrderButDrawsNothing) {
  CCRenderTexture* target = CCRenderTexture::create(8, 8);
  ASSERT_NE(target, nullptr);
  target->addChild(ColorBoxes::create({{CCRect(0, 0, 8, 8), kWhiteBox}}));
  target->setAutoDraw(true);
  target->setVisible(false);
  // The order is a running number, so only its change is checked, not its value.
  const int before = target->getDrawOrder();
  // draw() returns the number of GL draws made.
  EXPECT_EQ(draw(target), 0u);
  EXPECT_NE(target->getDrawOrder(), before);
}

TEST_F(RenderTextures, SavesPngAndJpegWithTheTopRowFirst) {
  CCRenderTexture* target = CCRenderTexture::create(16, 8);
  ASSERT_NE(target, nullptr);
  ColorBoxes* boxes = ColorBoxes::create({{CCRect(0, 0, 16, 4), kRedBox}, {CCRect(0, 4, 16, 4), kBlueBox}});
  target->beginWithClear(0, 0, 0, 1);
  boxes->visit();
  target->endToLua();

  struct Case {
    std::string path;
    bool byName;
    // PNG is lossless and must match exactly; JPEG shifts colours, so it may be off by up to 24.
    int tolerance;
  };
  for (const Case& c : {Case{scratch_.path("exact.png"), false, 0}, Case{scratch_.path("exact.jpg"), false, 24},
                        Case{"shot.png", true, 0}, Case{"shot.jpg", true, 24}}) {
    // The overload with a format takes a name below path.writable; the one without takes the whole
    // path as it is.
    const bool saved =
        c.byName ? target->saveToFile(c.path.c_str(), kCCImageFormatPNG) : target->saveToFile(c.path.c_str());
    ASSERT_TRUE(saved) << c.path;
    const std::string written = c.byName ? scratch_.path("writable") + "/" + c.path : c.path;
    ASSERT_TRUE(std::filesystem::exists(written)) << written;
    // The file is loaded again, so what is checked is what was written to disk and not the
    // texture.
    CCImage* image = new CCImage();
    ASSERT_TRUE(image->initWithImageFileThreadSafe(written.c_str()));
    EXPECT_EQ(image->getWidth(), 16);
    EXPECT_TRUE(HeadlessGL::near(imagePixel(image, 8, 0), kBlue, c.tolerance)) << c.path;
    EXPECT_TRUE(HeadlessGL::near(imagePixel(image, 8, 7), kRed, c.tolerance)) << c.path;
    image->release();
  }
}

TEST_F(RenderTextures, SavingByNameStaysInsideTheWritableFolder) {
  CCRenderTexture* target = CCRenderTexture::create(4, 4);
  ASSERT_NE(target, nullptr);
  // These climb out directly or after entering a folder, are absolute, empty or the parent itself,
  // or use backslashes. The last would come back inside the folder, yet it is refused too.
  for (const char* name : {"../escape.png", "a/../../escape.png", "/tmp/absolute.png", "", "..", "a\\..\\b.png"})
    EXPECT_FALSE(target->saveToFile(name, kCCImageFormatPNG)) << name;
  EXPECT_FALSE(target->saveToFile(nullptr, kCCImageFormatPNG));
  // This lies beside the writable folder, just where "../escape.png" and "a/../../escape.png"
  // would have landed.
  EXPECT_FALSE(std::filesystem::exists(scratch_.path("escape.png")));
  EXPECT_FALSE(target->saveToFile(scratch_.path("missing/folder/x.png").c_str())) << "a failed write is reported";
}

// A render texture drawn through an active grid still shows its picture.
TEST_F(RenderTextures, ShowsThroughAnActiveGrid) {
  CCRenderTexture* target = CCRenderTexture::create(32, 32);
  ASSERT_NE(target, nullptr);
  // The clear alone paints the target green; no node has to be drawn.
  target->beginWithClear(0, 1, 0, 1);
  target->endToLua();
  target->setPosition(CCPoint(16, 16));
  // An active grid catches what its node draws in a texture of its own, then draws that as a mesh,
  // here of 2 x 2 cells.
  CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
  ASSERT_NE(grid, nullptr);
  target->setGrid(grid);
  grid->setActive(true);
  EXPECT_EQ(draw(target), 2u) << "the sprite into the grab, then the mesh";
  EXPECT_TRUE(HeadlessGL::near(pixel(16, 16), kGreen)) << describe(pixel(16, 16));
}

// The director's frames over a real view, for what happens between them.
class RenderTextureFrames : public EngineTest {
 protected:
  // The tests set a design size of 32 x 32 as well, so one point is one pixel.
  RenderTextureFrames() : EngineTest(32, 32) {}
};

// Records where the touches that begin on it land, in its parent's space.
class TouchSpot : public CCNode {
 public:
  static TouchSpot* create() {
    auto* node = new TouchSpot();
    node->init();
    // As large as the view, so a touch anywhere in it lands on this node.
    node->setContentSize(CCSize(32, 32));
    node->setTouchEnabled(true);
    node->autorelease();
    return node;
  }
  bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
    landed.push_back(touch->getLocation());
    // True claims the touch.
    return true;
  }
  std::vector<CCPoint> landed;
};

// A begin() still open at the end of a frame took the rest of that frame's
// drawing; the frame's end ends it, so the next frame draws on the screen,
// with the screen's viewport and matrices, and touches land where they did.
TEST_F(RenderTextureFrames, TheFrameEndEndsABeginLeftOpen) {
  gl_->glView()->setDesignResolutionSize(32, 32, kResolutionExactFit);
  director_->setProjection(kCCDirectorProjection2D);
  CCScene* scene = CCScene::create();
  CCLayerColor* layer = CCLayerColor::create(ccc4(255, 0, 0, 255), 32, 32);
  scene->addChild(layer);
  TouchSpot* spot = TouchSpot::create();
  scene->addChild(spot);
  director_->runWithScene(scene);
  // runWithScene() takes effect only at the next frame, so one frame must pass before the scene is
  // up.
  RunLoop::main().runFrames(1);
  // Taken while the screen's own viewport and matrices are in force; the same window point must
  // give the same result afterwards.
  const CCPoint before = director_->convertToGL(CCPoint(6, 10));

  // Smaller than the window, so that its viewport is not the screen's.
  CCRenderTexture* texture = CCRenderTexture::create(16, 16);
  // Each frame drains the autorelease pool, and the texture is used after several frames, so the
  // test needs its own reference. The release at the end matches it.
  texture->retain();
  CapturedStdout log;
  texture->begin();
  // The layer is still red in this frame, which goes into the texture. It turns green only
  // afterwards, so red marks the open frame's drawing and green that of later frames.
  RunLoop::main().runFrames(1);
  layer->setColor(ccc3(0, 255, 0));
  RunLoop::main().runFrames(2);

  // (2, 2) lies inside a 16 x 16 viewport and (28, 28) outside it, so a viewport left at the
  // target's size would miss the second point.
  for (const CCPoint& at : {CCPoint(2, 2), CCPoint(28, 28)})
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(int(at.x), int(at.y)), kGreen))
        << "the screen is drawn whole " << at.x << "," << at.y << " " << describe(gl_->pixel(int(at.x), int(at.y)));
  const CCPoint after = director_->convertToGL(CCPoint(6, 10));
  EXPECT_FLOAT_EQ(after.x, before.x);
  EXPECT_FLOAT_EQ(after.y, before.y);
  play("0 began 0 6 10\n1 ended 0 6 10\n");
  ASSERT_EQ(spot->landed.size(), 1u);
  EXPECT_FLOAT_EQ(spot->landed[0].x, 6);
  // Window coordinates count y from the top: 32 - 10 = 22.
  EXPECT_FLOAT_EQ(spot->landed[0].y, 22);

  std::string text = log.text();
  EXPECT_EQ(occurrences(text,
                        "CCRenderTexture of 16 x 16 points: begin() had no endToLua() by the end of the frame, so "
                        "what the frame drew after begin() went into the render texture, not onto the screen; the "
                        "frame's end ended it, and the next frame draws on the screen; call endToLua() when its "
                        "drawing is done (said once)"),
            1)
      << text;

  // The game's own endToLua, late, finds nothing to end and changes nothing.
  CapturedStdout lateLog;
  texture->endToLua();
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(28, 28), kGreen)) << describe(gl_->pixel(28, 28));
  text = lateLog.text();
  EXPECT_EQ(occurrences(text, "no begin() of this render texture is open, so there is nothing to end"), 1) << text;

  CCImage* image = texture->newCCImage(true);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(HeadlessGL::near(imagePixel(image, 8, 8), kRed))
      << "the frame it was left open in was drawn into it: " << describe(imagePixel(image, 8, 8));
  image->release();
  texture->release();
}

// Begins of one render texture inside its own begin, as its clears and reads
// make, only count: the target stays bound until the outermost endToLua.
TEST_F(RenderTextureFrames, ABeginInsideItsOwnBeginKeepsTheTarget) {
  gl_->glView()->setDesignResolutionSize(32, 32, kResolutionExactFit);
  director_->setProjection(kCCDirectorProjection2D);
  director_->runWithScene(CCScene::create());
  RunLoop::main().runFrames(1);
  CCRenderTexture* texture = CCRenderTexture::create(16, 16);
  ASSERT_NE(texture, nullptr);
  GLint screen = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screen);
  texture->begin();
  // clear() and newCCImage() each begin and end the target on their own. If that inner end gave
  // the screen back, the binding read below would already be the screen's.
  texture->clear(0, 0, 1, 1);
  CCImage* image = texture->newCCImage(true);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), texture->getFramebuffer());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The target is 16 wide and the screen 32, so the width tells whose viewport is set.
  EXPECT_EQ(viewport[2], 16);
  texture->endToLua();
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, screen);
  // Checked only after endToLua(), because an ASSERT returns at once and would otherwise leave the
  // begin open.
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(HeadlessGL::near(imagePixel(image, 8, 8), kBlue)) << describe(imagePixel(image, 8, 8));
  image->release();
}

}  // namespace
}  // namespace cocos2d::testing
