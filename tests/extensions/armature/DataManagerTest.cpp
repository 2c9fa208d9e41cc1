/*
 * Drives the armature data manager through small JSON and XML files written to a scratch
 * directory. A test adds a file by its path, looks records up by armature name, then drops them by
 * path or by name and looks again. The two keys matter: a path marks a file as loaded and tells
 * which records it owns, while a name finds the record that was stored last.
 */
#include <string>

#include "ArmatureTestSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocostudio::testing {
namespace {

class DataManager : public ArmatureTest {
 protected:
  // The armature name is pasted into the JSON unescaped, so it must need no escaping. The returned
  // path is the key for later add and remove calls.
  std::string armatureFile(const std::string& name, const std::string& armature) {
    return scratch_.write(name, cocos2d::testing::bytesOf(R"({"armature_data":[{"name":")" + armature +
                                                          R"(","bone_data":[{"name":"b"}]}]})"));
  }
};

TEST_F(DataManager, LookupsOfUnknownNamesGiveNothing) {
  EXPECT_EQ(manager_->getArmatureData("none"), nullptr);
  EXPECT_EQ(manager_->getAnimationData("none"), nullptr);
  EXPECT_EQ(manager_->getTextureData("none"), nullptr);
}

TEST_F(DataManager, AFileUnloadsOnlyTheRecordsItStillOwns) {
  const std::string first = armatureFile("first.json", "hero");
  const std::string second = armatureFile("second.json", "hero");
  manager_->addArmatureFileInfo(first);
  CCArmatureData* fromFirst = manager_->getArmatureData("hero");
  ASSERT_NE(fromFirst, nullptr);
  manager_->addArmatureFileInfo(second);
  CCArmatureData* fromSecond = manager_->getArmatureData("hero");
  EXPECT_NE(fromSecond, fromFirst) << "a later record of the same name replaces the earlier";
  // The first file still lists "hero" after losing the record, so unloading it cannot go by the
  // listed name alone.
  EXPECT_EQ(manager_->getRelativeData(first)->armatures.size(), 1u);

  manager_->removeArmatureFileInfo(first);
  EXPECT_EQ(manager_->getArmatureData("hero"), fromSecond) << "the other file's record stays";
  manager_->removeArmatureFileInfo(second);
  EXPECT_EQ(manager_->getArmatureData("hero"), nullptr);
}

TEST_F(DataManager, AFileLoadsOnceUntilItIsUnloaded) {
  const std::string path = armatureFile("hero.json", "hero");
  manager_->addArmatureFileInfo(path);
  EXPECT_TRUE(manager_->isAutoLoadSpriteFile());
  // Dropping the record by name leaves the path marked as loaded, which is why the next add brings
  // nothing back.
  manager_->removeArmatureData("hero");
  manager_->addArmatureFileInfo(path);
  EXPECT_EQ(manager_->getArmatureData("hero"), nullptr) << "not read a second time";

  manager_->removeArmatureFileInfo(path);
  manager_->addArmatureFileInfo(path);
  EXPECT_NE(manager_->getArmatureData("hero"), nullptr);
}

TEST_F(DataManager, UnloadingAPathNeverLoadedLeavesNoEntry) {
  manager_->removeArmatureFileInfo("never.json");
  manager_->addArmatureFileInfo("", "", armatureFile("x.json", "x"));
  EXPECT_FALSE(manager_->isAutoLoadSpriteFile());
  EXPECT_NE(manager_->getArmatureData("x"), nullptr);
}

TEST_F(DataManager, AnUnreadableFileIsReadAgainOnTheNextRequest) {
  // This names a file that does not exist yet. The failed first add must not mark the path as
  // loaded, or the second would be skipped.
  const std::string path = scratch_.path("late.json");
  manager_->addArmatureFileInfo(path);
  EXPECT_EQ(manager_->getArmatureData("late"), nullptr);
  armatureFile("late.json", "late");
  manager_->addArmatureFileInfo(path);
  EXPECT_NE(manager_->getArmatureData("late"), nullptr);
}

TEST_F(DataManager, AnUpperCaseXmlExtensionIsReadButDecodedByNothingAndSaysSo) {
  // The content is well-formed XML; the capitals in the extension alone keep it from a reader.
  const std::string path =
      scratch_.write("hero.XML", cocos2d::testing::bytesOf("<s><armatures><armature name=\"hero\"/></armatures></s>"));
  ::CapturedStdout log;
  manager_->addArmatureFileInfo(path);
  EXPECT_EQ(manager_->getArmatureData("hero"), nullptr);
  EXPECT_EQ(manager_->getArmatureDatas()->count(), 0u);
  EXPECT_EQ(cocos2d::testing::occurrences(log.text(),
                                          "armature data " + cocos2d::ccQuoted(path) + ": no reader takes its name"),
            1)
      << log.text();
}

TEST_F(DataManager, AFileOfAKnownExtensionLogsNothingOfItsName) {
  ::CapturedStdout log;
  manager_->addArmatureFileInfo(armatureFile("hero.ExportJson", "hero"));
  EXPECT_NE(manager_->getArmatureData("hero"), nullptr);
  EXPECT_EQ(log.text().find("no reader takes its name"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace cocostudio::testing
