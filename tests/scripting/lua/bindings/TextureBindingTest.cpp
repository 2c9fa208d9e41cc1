// Textures, the texture cache and node cameras from Lua.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Exercises textures, the shared texture cache, node cameras and texture parameters from Lua. The
// fixture writes one 8 x 4 image and leaves its path and the cache in the Lua globals file and
// cache; tests load from these and compare the answers as text. Loading depends on two pieces of
// shared state: what the cache already holds, and the default pixel format set on the texture
// class. Teardown puts the format back and the base fixture purges the cache, so each test starts
// with the file not yet loaded.
struct Case {
  const char* expression;
  const char* expected;
};

class TextureBindings : public DirectorBindingTest {
 protected:
  void SetUp() override {
    DirectorBindingTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, before the Lua side is
    // set up, so nothing may be run after it.
    if (HasFatalFailure()) return;
    // writeImage gives the level to alpha as well, so the picture is a translucent grey with 200
    // in all four channels.
    file_ = writeImage("block.png", 8, 4, 200);
    run("file = '" + file_ + "' cache = CCTextureCache:sharedTextureCache()");
  }
  void TearDown() override {
    // The default format belongs to the class and not to a texture, so a changed value would carry
    // over into the tests that follow.
    run("CCTexture2D:setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888)");
    DirectorBindingTest::TearDown();
  }

  std::string file_;
};

TEST_F(TextureBindings, CachedTexturesAnswerTheirSizesAndFormats) {
  run("t = cache:addImage(file)");
  // With no argument bitsPerPixelForFormat answers for the texture's own format. A number it has
  // no size for gives -1 read as unsigned 32-bit, 4294967295. A second addImage of the same path
  // returns the cached texture, and a nil key or an unreadable file gives nil, not an error.
  for (auto [expression, want] : {
           Case{"tolua.type(t)", "CCTexture2D"},
           {"t:getPixelsWide() .. 'x' .. t:getPixelsHigh()", "8x4"},
           {"t:getContentSize().width .. ' ' .. t:getContentSizeInPixels().height", "8 4"},
           {"t:getPixelFormat() .. ' ' .. t:stringForFormat()", "0 RGBA8888"},
           {"t:hasPremultipliedAlpha()", "true"},
           {"t:hasMipmaps()", "false"},
           {"t:getName() > 0", "true"},
           {"t:getMaxS() .. ' ' .. t:getMaxT()", "1 1"},
           {"t:bitsPerPixelForFormat()", "32"},
           {"t:bitsPerPixelForFormat(1)", "32"},
           {"t:bitsPerPixelForFormat(8)", "4"},
           {"t:bitsPerPixelForFormat(10)", "4294967295"},
           {"t:bitsPerPixelForFormat(-1)", "4294967295"},
           {"cache:addImage(file) == t", "true"},
           {"cache:textureForKey(file) == t", "true"},
           {"cache:textureForKey(nil)", "nil"},
           {"cache:addImage('/no/such.png')", "nil"},
           {"tolua.type(t:getShaderProgram())", "CCGLProgram"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The table above read hasMipmaps as false, so the change to true comes from generateMipmap.
  run("t:setAliasTexParameters() t:setAntiAliasTexParameters() t:generateMipmap()");
  EXPECT_EQ(eval("t:hasMipmaps()"), "true");
  // The literal is used where the script has no GL_LINEAR global. new_local leaves the record to
  // Lua's collector, so no delete is needed, and nil parameters are accepted.
  run("p = ccTexParams:new_local() p.minFilter = GL_LINEAR or 9729 p.magFilter = 9729 p.wrapS = 33071 p.wrapT = 33071 "
      "t:setTexParameters(p) t:setTexParameters(nil)");
  EXPECT_EQ(errorOf("t:bitsPerPixelForFormat('x')"),
            positioned(argumentError("bitsPerPixelForFormat", 2, "string", "number")));
  EXPECT_EQ(errorOf("CCTexture2D.setTexParameters(nil, p)"),
            positioned("invalid 'self' in function 'setTexParameters'"));
  EXPECT_EQ(errorOf("CCTexture2D.getContentSizeInPixels(nil)"),
            positioned("invalid 'self' in function 'getContentSizeInPixels'"));

  // A class function that changes nothing: GL contexts are never lost here.
  run("CCTextureCache:reloadAllTextures()");
  // The expression yields the width only if the comparison held; otherwise it would read false.
  EXPECT_EQ(eval("cache:textureForKey(file) == t and t:getPixelsWide()"), "8");
  // Both names in the message are the same because the function wants the class table and was
  // given an instance of that class.
  EXPECT_EQ(errorOf("cache:reloadAllTextures()"),
            positioned(argumentError("reloadAllTextures", 1, "CCTextureCache", "CCTextureCache")));

  run("cache:removeTextureForKey(file)");
  EXPECT_EQ(eval("cache:textureForKey(file)"), "nil");
  run("cache:dumpCachedTextureInfo()");
}

TEST_F(TextureBindings, DefaultFormatAppliesToLaterTextures) {
  // The fraction is dropped, so 2.7 selects format 2.
  run("CCTexture2D:setDefaultAlphaPixelFormat(2.7)");
  EXPECT_EQ(eval("CCTexture2D:defaultAlphaPixelFormat()"), "2");
  // The format is applied while an image loads. The file is not cached yet at this point; a cached
  // texture would come back in the format it already had.
  run("t = cache:addImage(file)");
  EXPECT_EQ(eval("t:stringForFormat() .. ' ' .. t:bitsPerPixelForFormat()"), "RGB565 16");
  run("CCTexture2D:PVRImagesHavePremultipliedAlpha(false)");
  EXPECT_EQ(errorOf("CCTexture2D:PVRImagesHavePremultipliedAlpha()"),
            positioned(argumentError("PVRImagesHavePremultipliedAlpha", 2, "[no object]", "boolean")));
}

// The default format is stored as whatever integer it is given and read back;
// images then load in it when it is one they convert to, and as RGBA8888
// otherwise, drawing as they do under RGBA8888.
TEST_F(TextureBindings, AnyDefaultFormatNumberIsStoredAndUnknownOnesLoadAsRGBA8888) {
  run("scene = CCScene:create() CCDirector:sharedDirector():runWithScene(scene)");
  // The format a fresh texture of the file loads in, and the pixel its
  // sprite draws at the view's centre.
  auto loaded = [&]() {
    // Emptying the cache makes addImage read the file again under the current default format
    // instead of returning the texture of the previous case.
    run("cache:removeAllTextures() t = cache:addImage(file) scene:removeAllChildren() "
        "s = CCSprite:createWithTexture(t) s:setPosition(16, 16) scene:addChild(s)");
    // The scene is drawn by the director's frame, so one frame has to pass before the pixel is
    // read.
    RunLoop::main().runFrames(1);
    return std::make_pair(eval("t:stringForFormat() .. ' ' .. t:getPixelFormat() .. ' ' .. t:bitsPerPixelForFormat()"),
                          gl_->pixel(16, 16));
  };
  // Taken before any format is set, this is the reference the other formats are compared with.
  const auto rgba8888 = loaded();
  ASSERT_EQ(rgba8888.first, "RGBA8888 0 32");
  struct FormatCase {
    const char* given;
    const char* stored;
    const char* loadsAs;
  };
  // Fractions are dropped, and 2147483648, one more than a signed 32-bit integer holds, is stored
  // as 2147483647. PVRTC4 is a named format, yet images do not convert to it, so it falls back
  // like an unknown number.
  for (auto [given, stored, loadsAs] : {FormatCase{"6", "6", "RGBA4444 6 16"},
                                        {"42", "42", "RGBA8888 0 32"},
                                        {"-7", "-7", "RGBA8888 0 32"},
                                        {"12.9", "12", "RGBA8888 0 32"},
                                        {"kCCTexture2DPixelFormat_PVRTC4", "8", "RGBA8888 0 32"},
                                        {"2147483648", "2147483647", "RGBA8888 0 32"}}) {
    // errorOf also makes the call, so the format is set from here on.
    EXPECT_EQ(errorOf(std::string("CCTexture2D:setDefaultAlphaPixelFormat(") + given + ")"), "<no error>") << given;
    EXPECT_EQ(eval("CCTexture2D:defaultAlphaPixelFormat()"), stored) << given;
    const auto [format, pixel] = loaded();
    EXPECT_EQ(format, loadsAs) << given;
    // RGBA4444 has 16 levels per channel, spaced 17 apart, so its pixel may be slightly off the
    // reference; the tolerance of 16 allows for that.
    EXPECT_TRUE(HeadlessGL::near(pixel, rgba8888.second, 16)) << given;
    EXPECT_EQ(eval("CCTexture2D:defaultAlphaPixelFormat()"), stored) << "loading keeps the setting: " << given;
  }
}

TEST_F(TextureBindings, AsyncLoadOfACachedPathCallsBackBeforeItReturns) {
  // returned is taken right after the call, so a count of 1 proves the callback ran inside it. The
  // callback's first argument is the text addImageAsync and not the path.
  run("t = cache:addImage(file) calls = {} "
      "cache:addImageAsync(file, function(name, texture) calls[#calls + 1] = {name, texture} end) "
      "returned = #calls");
  EXPECT_EQ(eval("returned .. ' ' .. calls[1][1] .. ' ' .. tostring(calls[1][2] == t)"), "1 addImageAsync true");
  EXPECT_EQ(errorOf("cache:addImageAsync(file)"),
            positioned(argumentError("addImageAsync", 3, "[no object]", "[not function]")));
  EXPECT_EQ(errorOf("cache:addImageAsync(file, 'f')"),
            positioned(argumentError("addImageAsync", 3, "string", "[not function]")));
  // With a nil path the callback is not run. Had it run, calls would be the string 'called' with
  // length 6, not a table of one entry.
  run("cache:addImageAsync(nil, function() calls = 'called' end)");
  EXPECT_EQ(eval("#calls"), "1");
}

TEST_F(TextureBindings, UIImagesWithAndWithoutKeys) {
  run("image = CCImage:new() image:initWithImageFile(file)");
  // A key already in the cache returns its texture, so the second call makes no new one.
  run("a = cache:addUIImage(image, 'key') b = cache:addUIImage(image, 'key')");
  EXPECT_EQ(eval("a == b and a:getPixelsWide() == 8"), "true");
  // Without a key the texture is not shared through the cache: each call makes a new one whose
  // single reference is the script's. That is why c and d are released below, while a and b are
  // left to the cache.
  run("c = cache:addUIImage(image, nil) d = cache:addUIImage(image, nil)");
  EXPECT_EQ(eval("c ~= d and c:retainCount() == 1"), "true");
  EXPECT_EQ(eval("cache:addUIImage(nil, 'other')"), "nil");
  run("c:release() d:release() image:release()");
  run("cache:removeUnusedTextures() cache:removeAllTextures()");
  EXPECT_EQ(eval("cache:textureForKey('key')"), "nil");
}

TEST_F(TextureBindings, CameraEyeCentreAndDirtyFlag) {
  run("cam = CCCamera:new()");
  // The three numbers passed in only fill the argument places; the results are the camera's own
  // values and not 7, 8, 9.
  EXPECT_EQ(eval("table.concat({cam:getEyeXYZ(7, 8, 9)}, ' ')"), "0 0 1.1920928955078e-07");
  EXPECT_EQ(eval("CCCamera:getZEye()"), "1.1920928955078e-07");
  // Moving the eye marks the camera dirty, and locate clears the mark.
  run("cam:setEyeXYZ(1, 2, 3)");
  EXPECT_EQ(eval("tostring(cam:isDirty()) .. ' ' .. table.concat({cam:getEyeXYZ(0, 0, 0)}, ' ')"), "true 1 2 3");
  run("cam:locate()");
  EXPECT_EQ(eval("cam:isDirty()"), "false");
  run("cam:setCenterXYZ(4, 5, 6) cam:setUpXYZ(0, 0, 1)");
  EXPECT_EQ(eval("table.concat({cam:getCenterXYZ(0, 0, 0)}, ' ') .. ' ' .. table.concat({cam:getUpXYZ(0, 0, 0)}, ' ')"),
            "4 5 6 0 0 1");
  // restore brings the eye back from z = 3 to its tiny default, and select(3, ...) picks that z
  // from the three results. The dirty flag is set afterwards so that it is what the check sees.
  run("cam:restore() cam:setDirty(true)");
  EXPECT_EQ(eval("cam:isDirty() and select(3, cam:getEyeXYZ(0, 0, 0)) < 1e-6"), "true");
  // All three numbers must be given even though their values are not used.
  EXPECT_EQ(errorOf("cam:getUpXYZ(0, 0)"), positioned(argumentError("getUpXYZ", 4, "[no object]", "number")));
  EXPECT_EQ(errorOf("CCCamera.getUpXYZ(nil, 0, 0, 0)"), positioned("invalid 'self' in function 'getUpXYZ'"));
  // delete leaves the Lua object without a camera, so a second delete raises an error instead of
  // freeing it twice.
  run("cam:delete()");
  EXPECT_EQ(errorOf("cam:delete()"), positioned("invalid 'self' in function 'delete'"));

  // A node's camera is the node's: a script's delete gives back no reference it holds.
  run("n = CCNode:create() local c = n:getCamera() c:retain() c:delete() c = nil collectgarbage('collect')");
  EXPECT_EQ(eval("n:getCamera():isDirty()"), "false");
  // A camera made with new_local belongs to Lua, and the forced collection destroys it within the
  // test.
  run("local c = CCCamera:new_local() c:setEyeXYZ(1, 1, 1) c = nil collectgarbage('collect')");
}

TEST_F(TextureBindings, TexParamsFieldsAreUnsigned) {
  run("p = ccTexParams:new()");
  EXPECT_EQ(eval("p.minFilter .. p.magFilter .. p.wrapS .. p.wrapT"), "0000");
  // A negative number is held at 0 and a fraction is dropped, so 10497.9 reads back as 10497.
  run("p.minFilter = -1 p.wrapT = 10497.9");
  EXPECT_EQ(eval("p.minFilter .. ' ' .. p.wrapT"), "0 10497");
  EXPECT_EQ(errorOf("p.wrapS = 'x'"),
            "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n");
  run("p:delete()");
}

}  // namespace
}  // namespace cocos2d::testing
