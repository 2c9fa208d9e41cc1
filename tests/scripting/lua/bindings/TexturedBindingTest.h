#pragma once

// Binding tests that need a director (a 32 × 32 headless view), and those that
// also need a texture: a white 8 × 8 image whose path is the Lua global `file`
// and whose cached texture is `t`.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {

class DirectorBindingTest : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(32, 32, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
  }
  void TearDown() override {
    run("collectgarbage('collect')");
    CCTextureCache::purgeSharedTextureCache();
    gl_.reset();
    BindingTest::TearDown();
  }

  // Writes a PNG of one grey level into the scratch folder; returns its path.
  std::string writeImage(const char* name, int width, int height, unsigned char level = 255) {
    std::vector<unsigned char> rgba(size_t(width) * height * 4, level);
    CCImage* picture = new CCImage();
    EXPECT_TRUE(picture->initWithRawData(rgba.data(), int(rgba.size()), width, height, 8, true));
    const std::string file = folder_.path(name);
    EXPECT_TRUE(picture->saveToFile(file.c_str(), false));
    picture->release();
    return file;
  }

  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

class TexturedBindingTest : public DirectorBindingTest {
 protected:
  void SetUp() override {
    DirectorBindingTest::SetUp();
    if (HasFatalFailure()) return;
    run("file = '" + writeImage("white.png", 8, 8) + "' t = CCTextureCache:sharedTextureCache():addImage(file)");
  }
  void TearDown() override {
    run("t = nil");
    DirectorBindingTest::TearDown();
  }
};

}  // namespace cocos2d::testing
