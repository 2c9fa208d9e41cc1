#pragma once

// Binding tests that need a director and a texture: a 32 × 32 headless view,
// and a white 8 × 8 image whose path is the Lua global `file` and whose
// cached texture is `t`.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {

class TexturedBindingTest : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(32, 32, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    CCImage* picture = new CCImage();
    EXPECT_TRUE(picture->initWithRawData(rgba.data(), int(rgba.size()), 8, 8, 8, true));
    const std::string file = folder_.path("white.png");
    EXPECT_TRUE(picture->saveToFile(file.c_str(), false));
    picture->release();
    run("file = '" + file + "' t = CCTextureCache:sharedTextureCache():addImage(file)");
  }
  void TearDown() override {
    run("t = nil collectgarbage('collect')");
    CCTextureCache::purgeSharedTextureCache();
    gl_.reset();
    BindingTest::TearDown();
  }

  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

}  // namespace cocos2d::testing
