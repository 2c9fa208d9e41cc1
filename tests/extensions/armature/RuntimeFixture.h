/*
 * Turns small pieces of JSON into whole armature files and sets up the GL state in which tests
 * draw them. Display text goes into boneJson, frame text into movementJson, and the results of
 * both into armatureJson. A test decodes that text, registers sprite frames under the names it
 * uses, steps the armature, draws it with drawCalls and reads the result with pixel. The pieces
 * are joined without escaping, so callers must pass valid JSON fragments.
 */
#pragma once

// Armatures over a 32 x 32 headless view (one pixel per point): data written
// by the test as JSON, solid-colour sprite frames made in memory, and frames
// of the virtual clock driven by the test.

#include <memory>
#include <string>
#include <vector>

#include "ArmatureTestSupport.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "support/HeadlessGL.h"

namespace cocostudio::testing {

// One bone record; displays is the inside of "display_data".
inline std::string boneJson(const std::string& name, const std::string& parent = "", const std::string& displays = "",
                            const std::string& keys = "") {
  // Empty arguments leave their key out rather than writing an empty value: boneJson("arm",
  // "body") gives {"name":"arm","parent":"body"}. The keys text is put last and needs no leading
  // comma.
  std::string text = R"({"name":")" + name + "\"";
  if (!parent.empty()) text += R"(,"parent":")" + parent + "\"";
  if (!displays.empty()) text += R"(,"display_data":[)" + displays + "]";
  if (!keys.empty()) text += "," + keys;
  return text + "}";
}

inline std::string spriteDisplay(const std::string& name, const std::string& skin = "") {
  // An empty skin still writes one record without keys, so the display has a skin_data entry in
  // either case.
  return R"({"name":")" + name + R"(","displayType":0,"skin_data":[{)" + skin + "}]}";
}

// A movement; tracks are "name":[frames] pairs joined into mov_bone_data.
inline std::string movementJson(const std::string& name, const std::string& keys,
                                const std::vector<std::pair<std::string, std::string>>& tracks) {
  // The commas around keys are written unconditionally, so keys must hold at least one pair; an
  // empty string would give invalid JSON.
  std::string text = R"({"name":")" + name + "\"," + keys + R"(,"mov_bone_data":[)";
  for (size_t i = 0; i < tracks.size(); ++i) {
    if (i > 0) text += ",";
    text += R"({"name":")" + tracks[i].first + R"(","frame_data":[)" + tracks[i].second + "]}";
  }
  return text + "]}";
}

inline std::string armatureJson(const std::string& name, const std::string& version,
                                const std::vector<std::string>& bones, const std::vector<std::string>& movements) {
  std::string text = R"({"armature_data":[{"name":")" + name + "\"";
  // Written without quotes, so "1.0" becomes the number 1.0. An empty version leaves the key out.
  if (!version.empty()) text += R"(,"version":)" + version;
  text += R"(,"bone_data":[)";
  for (size_t i = 0; i < bones.size(); ++i) text += (i > 0 ? "," : "") + bones[i];
  // The animation gets the same name as the armature.
  text += R"(]}],"animation_data":[{"name":")" + name + R"(","mov_data":[)";
  for (size_t i = 0; i < movements.size(); ++i) text += (i > 0 ? "," : "") + movements[i];
  return text + "]}]}";
}

class RuntimeTest : public ArmatureTest {
 protected:
  // Sizes the view, the viewport and the projection alike, which is what makes one unit equal one
  // pixel.
  static constexpr int kSize = 32;
  using Pixel = HeadlessGL::Pixel;

  void SetUp() override {
    using namespace cocos2d;
    // The context must exist before the base setup and the GL calls below.
    gl_ = std::make_unique<HeadlessGL>(kSize, kSize);
    ASSERT_TRUE(gl_->ok());
    ArmatureTest::SetUp();
    // The cached bindings may describe a context from an earlier test; kept, they could make the
    // cache skip calls that the new context needs.
    ccGLCacheInvalidate();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glViewport(0, 0, kSize, kSize);
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
    ccMat4 ortho;
    // Puts the origin at the bottom left, with x and y running from 0 to 32.
    ccMat4Ortho(&ortho, 0, float(kSize), 0, float(kSize), -1024, 1024);
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMatrixStackLoadIdentity();
    ccMatrixStackMultiply(&ortho);
    // Modelview stays selected at the end, because visiting a node multiplies its transform onto
    // the current stack.
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    ccMatrixStackLoadIdentity();
  }

  void TearDown() override {
    using namespace cocos2d;
    ArmatureTest::TearDown();
    // The caches are emptied while the context is still alive, since deleting textures and shader
    // programs makes GL calls; the context goes last.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
    gl_.reset();
  }

  // A texture of one colour registered as the sprite frame frameName.
  cocos2d::CCTexture2D* solidFrame(const char* frameName, Pixel colour, int width = 8, int height = 8) {
    using namespace cocos2d;
    // Four bytes per pixel, so the default 8 x 8 frame takes 256. The cast comes first so that the
    // whole product is computed as size_t.
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) std::copy(colour.begin(), colour.end(), pixels.begin() + i);
    auto* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, width, height, CCSize(width, height));
    // Nearest filtering keeps the edges of the square from blending.
    texture->setAliasTexParameters();
    // Balances the new above. The sprite frame retains the texture and the cache retains the
    // frame, so the returned pointer stays valid while the frame is cached.
    texture->autorelease();
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, width, height));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, frameName);
    return texture;
  }

  // A second frame from the same texture.
  void frameOf(cocos2d::CCTexture2D* texture, const char* frameName, int size = 8) {
    using namespace cocos2d;
    // The rectangle starts at the texture's corner, so size should not exceed the texture's width
    // or height.
    CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, size, size));
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, frameName);
  }

  // Draw calls made by one visit of the node; the view is cleared first.
  unsigned int drawCalls(cocos2d::CCNode* node) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The counter is global and keeps running, so the result is the difference across the visit.
    const unsigned int before = cocos2d::g_uNumberOfDraws;
    node->visit();
    // GL keeps an error until it is read, so this also reports one raised before the visit.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return cocos2d::g_uNumberOfDraws - before;
  }

  Pixel pixel(int x, int y) { return gl_->pixel(x, y); }

  // Returns an assertion result instead of a bool, so a failed EXPECT_TRUE prints both colours.
  static ::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
    if (HeadlessGL::near(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(actual[0]) << "," << int(actual[1]) << ","
                                         << int(actual[2]) << "," << int(actual[3]) << "), want (" << int(expected[0])
                                         << "," << int(expected[1]) << "," << int(expected[2]) << ","
                                         << int(expected[3]) << ")";
  }

  // frames of 1/60 s through the armature's own update.
  static void step(CCArmature* armature, int frames = 1) {
    // Calls update directly rather than through the scheduler, so the armature need not be in a
    // running scene. Two frames advance it by 1/30 s.
    for (int i = 0; i < frames; ++i) armature->update(1.0f / 60);
  }

  // Set only between SetUp and TearDown; pixel and drawCalls need it to be there.
  std::unique_ptr<HeadlessGL> gl_;
};

constexpr HeadlessGL::Pixel kRed = {255, 0, 0, 255};
constexpr HeadlessGL::Pixel kGreen = {0, 255, 0, 255};
constexpr HeadlessGL::Pixel kBlue = {0, 0, 255, 255};
// Equals the colour drawCalls clears to, so it marks a pixel that nothing has drawn on.
constexpr HeadlessGL::Pixel kClear = {0, 0, 0, 0};

}  // namespace cocostudio::testing
