#pragma once

// A test over the engine with a director (64 x 64), an action manager of its
// own stepped by hand, and scene files written into a scratch folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cocos2dx/node/CCActionManager.h"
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

  void frames(int count, float dt = 1.0f / 60) {
    for (int i = 0; i < count; ++i) actions_->update(dt);
  }

  CCActionManager* actions_ = nullptr;
  ScratchFolder folder_;

 private:
  CCActionManager* previousActions_ = nullptr;
};

}  // namespace cocos2d::testing
