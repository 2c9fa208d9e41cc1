#pragma once

// A test over the engine with a director (64 x 64), an action manager of its
// own stepped by hand, and scene files written into a scratch folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/CCImage.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCNodeLoaderLibrary.h"
#include "extensions/builder_reader/SceneFileWriter.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {

// "(x, y)" with up to four significant digits, for comparisons that read well.
inline std::string text(float x, float y) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%.4g, %.4g)", double(x), double(y));
  return buffer;
}
inline std::string text(const CCPoint& point) { return text(point.x, point.y); }
inline std::string text(const CCSize& size) { return text(size.width, size.height); }

class BuilderTest : public EngineTest {
 protected:
  BuilderTest() : EngineTest(64, 64) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    actions_ = new CCActionManager();
    previousActions_ = director_->getActionManager();
    previousActions_->retain();
    director_->setActionManager(actions_);
  }

  void TearDown() override {
    actions_->removeAllActions();
    director_->setActionManager(previousActions_);
    previousActions_->release();
    actions_->release();
    extension::CCBReader::setResolutionScale(1.0f);
    EngineTest::TearDown();
  }

  // Writes name (relative to the scratch folder) and answers its full path.
  std::string write(const std::string& name, const scene_file::Bytes& bytes) { return folder_.write(name, bytes); }
  std::string path(const std::string& name) const { return folder_.path(name); }

  // A reader over the shared library, kept until the test ends.
  extension::CCBReader* reader() {
    auto* made = new extension::CCBReader(extension::CCNodeLoaderLibrary::sharedLibrary());
    made->autorelease();
    return made;
  }

  CCNode* load(const std::string& name) { return reader()->load(path(name).c_str()); }

  // A width x height PNG of one opaque colour in the scratch folder; answers its full path.
  std::string writeImage(const std::string& name, int width, int height, unsigned char r, unsigned char g,
                         unsigned char b) {
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = r;
      pixels[i + 1] = g;
      pixels[i + 2] = b;
      pixels[i + 3] = 255;
    }
    CCImage* image = new CCImage();
    EXPECT_TRUE(image->initWithRawData(pixels.data(), int(pixels.size()), width, height, 8, true));
    EXPECT_TRUE(image->saveToFile(path(name).c_str(), false));
    image->release();
    return path(name);
  }

  void frames(int count, float dt = 1.0f / 60) {
    for (int i = 0; i < count; ++i) actions_->update(dt);
  }

  CCActionManager* actions_ = nullptr;
  ScratchFolder folder_;

 private:
  CCActionManager* previousActions_ = nullptr;
};

}  // namespace cocos2d::testing
