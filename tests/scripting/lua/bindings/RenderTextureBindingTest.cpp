// Render textures from Lua: sizes and formats, clears read back, images and files.

#include <filesystem>
#include <memory>
#include <string>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// A piece of Lua and the text its result must print as. In the braced lists below the first
// element has to be spelled Case{...}, because the loop deduces the element type from it and the
// bare braces after it take no part in that.
struct Case {
  const char* expression;
  const char* expected;
};

class RenderTextureBinding : public DirectorBindingTest {
 protected:
  CCImage* image(const char* name) {
    // The pop undoes the push, leaving the Lua stack level. The pointer is borrowed, with no
    // retain, and is null when the global is nil; the cast itself does not check the type.
    lua_getglobal(L, name);
    auto* picture = static_cast<CCImage*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return picture;
  }

  // The RGBA of the pixel at (x, y), y counting the image's rows in order.
  static HeadlessGL::Pixel at(CCImage* picture, int x, int y) {
    // Rows are taken as packed, four bytes to a pixel. In a 4 by 4 image (3, 3) starts at byte (3
    // * 4 + 3) * 4 = 60, the last pixel of 64 bytes. Nothing checks the range, so x and y must lie
    // inside the image.
    const unsigned char* p = picture->getData() + (y * picture->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
};

TEST_F(RenderTextureBinding, CreateFormsSizesAndFormats) {
  // The rows cover three rules: a missing format means 0, a fractional size is cut down (256.9
  // gives 256), and a format or size that cannot be used gives nil instead of raising an error.
  for (auto [expression, expected] :
       {Case{"CCRenderTexture:create(256, 256):getSprite():getTexture():getPixelFormat()", "0"},
        {"CCRenderTexture:create(256, 256, 2):getSprite():getTexture():getPixelFormat()", "2"},
        {"CCRenderTexture:create(256.9, 256):getSprite():getTexture():getPixelsWide()", "256"},
        {"tolua.type(CCRenderTexture:create(16, 16, 0, 0x88F0))", "CCRenderTexture"},
        {"tolua.type(CCRenderTexture:create(16, 8):getSprite())", "CCSprite"},
        {"CCRenderTexture:create(16, 16, 9)", "nil"},
        {"CCRenderTexture:create(16, 16, -1)", "nil"},
        {"CCRenderTexture:create(16, 16, 1e10, 0)", "nil"},
        {"CCRenderTexture:create(0, 16)", "nil"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  // Argument numbers include what stands before the colon. The class is argument 1, so the surplus
  // fifth value is reported as 6 and the missing height as 3.
  EXPECT_EQ(errorOf("CCRenderTexture:create(256, 256, 0, 0, 1)"),
            positioned(argumentError("create", 6, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCRenderTexture:create(256)"), positioned(argumentError("create", 3, "[no object]", "number")));
}

TEST_F(RenderTextureBinding, ClearsReadBackThroughImages) {
  run("rt = CCRenderTexture:create(4, 4) rt:beginWithClear(1, 0, 0, 1) rt:endToLua() image = rt:newCCImage()");
  // ASSERT rather than EXPECT, because at() would read through the null pointer.
  ASSERT_NE(image("image"), nullptr);
  EXPECT_EQ(at(image("image"), 0, 0), (HeadlessGL::Pixel{255, 0, 0, 255}));
  // The opposite corner of the 4 by 4 image, to show that the clear covered more than the first
  // pixel.
  EXPECT_EQ(at(image("image"), 3, 3), (HeadlessGL::Pixel{255, 0, 0, 255}));
  // The new image arrives with a single reference that belongs to the script. Hence the explicit
  // release, and the nil after it so that the global no longer names a freed object.
  EXPECT_EQ(eval("image:retainCount()"), "1");
  run("image:release() image = nil");
  EXPECT_EQ(errorOf("rt:beginWithClear(1, 0, 0)"),
            positioned(argumentError("beginWithClear", 5, "[no object]", "number")));
  // The longer forms add a depth and then a stencil value. No pixels are read back here.
  run("rt:beginWithClear(0, 1, 0, 1, 1) rt:endToLua() rt:beginWithClear(0, 0, 1, 1, 1, 0) rt:endToLua()");

  // Green in the lower half only: the image's first row is the top by default.
  run("rt:clear(1, 0, 0, 1) band = CCLayerColor:create(ccc4(0, 255, 0, 255), 4, 2) "
      "rt:begin() band:visit() rt:endToLua() top = rt:newCCImage() bottom = rt:newCCImage(false) "
      "flipped = rt:newCCImage(nil)");
  // The band is two units high and sits at the origin with y pointing up, so it fills the two
  // lower rows. Row 0 is the top and stays red, and row 3 is green.
  EXPECT_EQ(at(image("top"), 0, 0), (HeadlessGL::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(at(image("top"), 0, 3), (HeadlessGL::Pixel{0, 255, 0, 255}));
  // Passing false puts the bottom row first, so row 0 is now green.
  EXPECT_EQ(at(image("bottom"), 0, 0), (HeadlessGL::Pixel{0, 255, 0, 255}));
  // An explicit nil acts as false, unlike a missing argument, which acts as true.
  EXPECT_EQ(at(image("flipped"), 0, 0), (HeadlessGL::Pixel{0, 255, 0, 255}));
  run("top:release() bottom:release() flipped:release()");
  EXPECT_EQ(errorOf("rt:newCCImage(1)"), positioned(argumentError("newCCImage", 2, "number", "boolean")));
}

TEST_F(RenderTextureBinding, ClearSettingsRoundTrip) {
  run("rt = CCRenderTexture:create(4, 4)");
  // Stencil values lose their fraction toward zero, stop at the int32 limits, and NaN becomes 0.
  // Flags do not go below 0, so -1 gives 0. Each row leaves its result in the global r because a
  // statement has no value for eval to read.
  for (auto [code, expected] : {Case{"rt:setClearStencil(2.7) r = rt:getClearStencil()", "2"},
                                {"rt:setClearStencil(-2.7) r = rt:getClearStencil()", "-2"},
                                {"rt:setClearStencil(1e30) r = rt:getClearStencil()", "2147483647"},
                                {"rt:setClearStencil(-1e30) r = rt:getClearStencil()", "-2147483648"},
                                {"rt:setClearStencil(0/0) r = rt:getClearStencil()", "0"},
                                {"rt:setClearFlags(16384 + 256) r = rt:getClearFlags()", "16640"},
                                {"rt:setClearFlags(-1) r = rt:getClearFlags()", "0"},
                                {"rt:setClearDepth(0.5) r = rt:getClearDepth()", "0.5"},
                                {"rt:setAutoDraw(true) r = rt:isAutoDraw()", "true"}}) {
    run(code);
    EXPECT_EQ(eval("r"), expected) << code;
  }
  run("c = rt:getClearColor() c.g = 1");
  // The getter returned a copy: setting c.g leaves the texture's own colour alone until
  // setClearColor hands c back.
  EXPECT_EQ(eval("rt:getClearColor().g"), "0");
  run("rt:setClearColor(c) rt:clearDepth(1) rt:begin() rt:clearStencil(3) rt:endToLua()");
  EXPECT_EQ(eval("rt:getClearColor().g"), "1");
  // A nil colour is an argument error, while a nil self in the next check gets the separate
  // message that names the function.
  EXPECT_EQ(errorOf("rt:setClearColor(nil)"), positioned(argumentError("setClearColor", 2, "nil", "value")));
  EXPECT_EQ(errorOf("CCRenderTexture.endToLua(nil)"), positioned("invalid 'self' in function 'endToLua'"));
}

TEST_F(RenderTextureBinding, SaveToFileTellsWhetherAFileWasWritten) {
  const std::string path = folder_.path("shot.png");
  run("rt = CCRenderTexture:create(4, 4) rt:clear(0, 0, 1, 1)");
  EXPECT_EQ(eval("rt:saveToFile('" + path + "')"), "true");
  EXPECT_TRUE(std::filesystem::exists(path));
  // Read back by the engine's own loader, so the check covers the file's contents and not just its
  // presence. The image was made with new, so the release below is this test's duty.
  CCImage* saved = new CCImage();
  ASSERT_TRUE(saved->initWithImageFile(path.c_str()));
  EXPECT_EQ(at(saved, 2, 2), (HeadlessGL::Pixel{0, 0, 255, 255}));
  saved->release();
  // The folder does not exist, so the write fails and the answer is false, not an error.
  EXPECT_EQ(eval("rt:saveToFile('" + folder_.path("no/such/folder/shot.png") + "')"), "false");
  EXPECT_EQ(eval("rt:saveToFile('../outside.png', 1)"), "false");
  // No file name writes nothing (the rule for nil texts).
  EXPECT_EQ(eval("rt:saveToFile(nil)"), "false");
  EXPECT_EQ(eval("rt:saveToFile(nil, 1)"), "false");
  EXPECT_EQ(errorOf("rt:saveToFile('a.png', 1, 2)"),
            positioned(argumentError("saveToFile", 4, "number", "[no object]")));
}

}  // namespace
}  // namespace cocos2d::testing
