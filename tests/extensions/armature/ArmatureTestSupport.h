#pragma once

// Armature data decoded from texts the tests write, with a data manager and
// a scheduler of the test's own, both gone after each test.

#include <gtest/gtest.h>

#include <string>

#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "support/SchedulerScope.h"
#include "support/ScratchFolder.h"

namespace cocostudio::testing {

class ArmatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_.install();
    manager_ = CCArmatureDataManager::sharedArmatureDataManager();
  }

  void TearDown() override {
    CCArmatureDataManager::purge();
    scope_.uninstall();
  }

  void decodeXml(const std::string& text, const std::string& filename = "test.xml") {
    DecodeContext context;
    context.filename = filename;
    CCDataReaderHelper::addDataFromCache(text.data(), text.size(), &context);
  }

  void decodeJson(const std::string& text, const std::string& filename = "test.json") {
    DecodeContext context;
    context.filename = filename;
    context.baseFilePath = filename.substr(0, filename.find_last_of('/') + 1);
    CCDataReaderHelper::addDataFromJsonCache(text.data(), text.size(), &context);
  }

  // One frame of the virtual clock.
  void frame() { scope_.scheduler->update(1.0f / 60); }

  cocos2d::testing::SchedulerScope scope_;
  cocos2d::testing::ScratchFolder scratch_;
  CCArmatureDataManager* manager_ = nullptr;
};

}  // namespace cocostudio::testing
