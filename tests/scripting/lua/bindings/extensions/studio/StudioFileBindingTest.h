#pragma once

// Studio snippets that read files: a scratch folder as the only search path,
// written by the test, and the null audio device. The shared readers and
// the action manager are purged after each test.

#include <filesystem>
#include <string>
#include <vector>

#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/SceneReader.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {

class StudioFileBindingTest : public StudioBindingTest {
 protected:
  void SetUp() override {
    CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Null);
    StudioBindingTest::SetUp();
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    savedPaths_ = files->getSearchPaths();
    files->setSearchPaths({folder.path("")});
  }

  void TearDown() override {
    extension::SceneReader::purge();
    cocostudio::ActionManager::purge();
    cocostudio::GUIReader::purge();
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths_);
    StudioBindingTest::TearDown();
    CocosDenshion::OpenALDevice::clearKind();
  }

  std::string put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    return folder.write(name, bytesOf(text));
  }

  static void step(float seconds) { CCDirector::sharedDirector()->getScheduler()->update(seconds); }

  ScratchFolder folder;

 private:
  std::vector<std::string> savedPaths_;
};

}  // namespace cocos2d::testing
