/*
 * Exercises the loading of armature data through a background job and its delivery on the frame. A
 * test writes a data file to the scratch directory, requests it, waits for decoding to end and
 * then runs frames, in which the manager reports progress to the receiver. The receiver stores the
 * value, frame number and thread of one call at the same index of its vectors, so the checks can
 * match them up. Its retain count also serves as a measure of how many jobs are still pending.
 */
#include <string>
#include <thread>
#include <vector>

#include "ArmatureTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"

namespace cocostudio::testing {
namespace {

// Records each progress call with the frame it came in and its thread.
class Receiver : public cocos2d::CCObject {
 public:
  // Takes a pointer to the counter rather than its value, so a call records the frame that is
  // current when it arrives. The counter must outlive the last call.
  explicit Receiver(const int* frame) : frame_(frame) {}
  void onProgress(float progress) {
    progresses.push_back(progress);
    frames.push_back(*frame_);
    threads.push_back(std::this_thread::get_id());
  }
  std::vector<float> progresses;
  std::vector<int> frames;
  std::vector<std::thread::id> threads;

 private:
  const int* frame_;
};

class Loader : public ArmatureTest {
 protected:
  void SetUp() override {
    ArmatureTest::SetUp();
    // Starts with a retain count of 1, owned by the fixture, so any count above that belongs to
    // the loader.
    receiver_ = new Receiver(&frame_);
  }

  void TearDown() override {
    ArmatureTest::TearDown();
    // Read only after the base teardown, so a reference that is still held then fails the test.
    // The release below gives up the fixture's own.
    EXPECT_EQ(receiver_->retainCount(), 1u) << "no job holds the target any more";
    receiver_->release();
  }

  std::string jsonFile(const std::string& name, const std::string& armature, const std::string& extra = "") {
    // The extra text lands between the end of the armature_data list and the closing brace, so it
    // must start with a comma, as in ,"config_file_path":["sheet.png"].
    return scratch_.write(name, cocos2d::testing::bytesOf(R"({"armature_data":[{"name":")" + armature +
                                                          R"(","bone_data":[{"name":"b"}]}])" + extra + "}"));
  }

  void request(const std::string& path) {
    manager_->addArmatureFileInfoAsyncCallFunc(path, receiver_, schedule_selector(Receiver::onProgress));
  }

  void tick() {
    // Raised before the frame runs, so calls made inside that frame record its number; the first
    // tick is frame 1.
    ++frame_;
    frame();
  }

  // Frames until the receiver has heard count progress calls, at most limit frames.
  void tickUntil(size_t count, int limit = 10) {
    // Waiting first keeps the limited number of frames from being used up while files are still
    // being decoded. The count is the total heard since the test began, not the number of new
    // calls.
    CCDataReaderHelper::sharedDataReaderHelper()->waitForDecoding();
    for (int i = 0; i < limit && receiver_->progresses.size() < count; ++i) tick();
  }

  Receiver* receiver_ = nullptr;
  int frame_ = 0;
};

TEST_F(Loader, ProgressRisesOneFilePerFrameOnTheMainThread) {
  const std::vector<std::string> paths = {jsonFile("a.json", "a"), jsonFile("b.json", "b"), jsonFile("c.json", "c")};
  for (const std::string& path : paths) request(path);
  // One reference from the fixture and one for each of the three requests.
  EXPECT_EQ(receiver_->retainCount(), 4u) << "each pending job holds the target";
  CCDataReaderHelper::sharedDataReaderHelper()->waitForDecoding();
  EXPECT_TRUE(receiver_->progresses.empty()) << "nothing completes off the frame";

  tickUntil(3);
  ASSERT_EQ(receiver_->progresses.size(), 3u);
  const float expected[] = {1.0f / 3, 2.0f / 3, 1.0f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(receiver_->progresses[i], expected[i]) << i;
    // Compared with the first recorded frame, so the test does not fix which frame the first file
    // completes in.
    EXPECT_EQ(receiver_->frames[i], receiver_->frames[0] + int(i)) << "one file per frame";
    EXPECT_EQ(receiver_->threads[i], std::this_thread::get_id());
  }
  for (const char* name : {"a", "b", "c"}) EXPECT_NE(manager_->getArmatureData(name), nullptr) << name;
  EXPECT_EQ(CCDataReaderHelper::sharedDataReaderHelper()->pendingCount(), 0u);
}

TEST_F(Loader, ALoadedPathReportsTheProgressOfThePendingBatchAtOnce) {
  const std::string loaded = jsonFile("loaded.json", "loaded");
  // Loading in the foreground first makes the request below find the path loaded; its progress
  // call arrives inside the request, with no tick.
  manager_->addArmatureFileInfo(loaded);
  request(loaded);
  ASSERT_EQ(receiver_->progresses.size(), 1u);
  EXPECT_FLOAT_EQ(receiver_->progresses[0], 1.0f) << "nothing pending";

  std::vector<std::string> paths;
  for (const char* name : {"p", "q", "r", "s"}) paths.push_back(jsonFile(std::string(name) + ".json", name));
  for (const std::string& path : paths) request(path);
  // One call has been heard already, so a total of 3 means that two of the four files are done.
  tickUntil(3);
  ASSERT_EQ(receiver_->progresses.size(), 3u) << "two of four completed";
  request(paths[0]);
  ASSERT_EQ(receiver_->progresses.size(), 4u);
  // Two of four done gives 2 / 4 = 0.5. The repeated path adds nothing to the batch, or the value
  // would be lower.
  EXPECT_FLOAT_EQ(receiver_->progresses[3], 0.5f);
  // Four calls so far plus the two files still pending make 6.
  tickUntil(6);
  EXPECT_FLOAT_EQ(receiver_->progresses.back(), 1.0f);
}

TEST_F(Loader, UnreadableFilesStillReportProgressAndLoadLater) {
  // Only names the file without writing it, so the first request finds nothing to read. The same
  // path is used again once the file exists.
  const std::string path = scratch_.path("later.json");
  request(path);
  tickUntil(1);
  ASSERT_EQ(receiver_->progresses.size(), 1u);
  EXPECT_FLOAT_EQ(receiver_->progresses[0], 1.0f);
  jsonFile("later.json", "later");
  request(path);
  tickUntil(2);
  EXPECT_NE(manager_->getArmatureData("later"), nullptr) << "the failed read left it out of the loaded files";
}

TEST_F(Loader, AsynchronousXmlFindsItsArmatureOnTheLoaderThread) {
  const std::string path = scratch_.write(
      "hero.xml", cocos2d::testing::bytesOf("<s><armatures><armature name=\"hero\"><b name=\"body\"/></armature>"
                                            "</armatures><animations><animation name=\"hero\"><mov name=\"m\">"
                                            "<b name=\"body\"><f dr=\"2\"/></b></mov></animation></animations></s>"));
  request(path);
  tickUntil(1);
  CCAnimationData* animation = manager_->getAnimationData("hero");
  ASSERT_NE(animation, nullptr);
  ASSERT_NE(animation->getMovement("m"), nullptr);
  EXPECT_NE(animation->getMovement("m")->getMovementBoneData("body"), nullptr);
}

TEST_F(Loader, SpriteSheetsOfAnAsynchronousLoadBelongToNoDataFile) {
  cocos2d::CCFileUtils::sharedFileUtils()->addSearchPath(scratch_.path("").c_str());
  const std::string path = jsonFile("sheets.json", "sheets", R"(,"config_file_path":["sheet.png","../../../x.png"])");
  request(path);
  tickUntil(1);
  // Drops the search path added above, so that it does not reach later tests.
  cocos2d::CCFileUtils::purgeFileUtils();
  // The sheets are found under the empty name and not under the path of the data file, which the
  // last check shows to have none.
  const std::vector<std::string>& plists = manager_->getRelativeData("")->plistFiles;
  ASSERT_EQ(plists.size(), 1u) << "the sheet outside the resources is skipped";
  EXPECT_EQ(plists[0], scratch_.path("sheet.plist"));
  EXPECT_TRUE(manager_->getRelativeData(path)->plistFiles.empty());
}

// A sheet whose list is missing is named with the data file and its key,
// rather than left to the line of its image; a sheet that is there loads.
TEST_F(Loader, AMissingSheetIsNamedWithTheKeyThatNamesIt) {
  cocos2d::CCFileUtils::sharedFileUtils()->addSearchPath(scratch_.path("").c_str());
  const std::string path = jsonFile("sheets.json", "sheets", R"(,"config_file_path":["gone.plist"])");
  ::CapturedStdout log;
  request(path);
  tickUntil(1);
  cocos2d::CCFileUtils::purgeFileUtils();
  const std::string text = log.text();
  EXPECT_NE(text.find("armature data " + cocos2d::ccQuoted(path) + ": \"config_file_path\" names the sprite sheet " +
                      cocos2d::ccQuoted(scratch_.path("gone.plist")) + ", which cannot be read"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("gone.png"), std::string::npos) << text;
}

TEST_F(Loader, PurgeMidwayDropsQueuedJobsAndReleasesTheirTargets) {
  std::vector<std::string> paths;
  // With one file completed per frame, the two ticks below finish at most two of the 40, so the
  // purge meets jobs that are still waiting.
  for (int i = 0; i < 40; ++i) paths.push_back(jsonFile("m" + std::to_string(i) + ".json", "m" + std::to_string(i)));
  for (const std::string& path : paths) request(path);
  tick();
  tick();
  CCArmatureDataManager::purge();
  EXPECT_EQ(receiver_->retainCount(), 1u);
  // May be 0, 1 or 2, because the ticks do not wait for decoding; later checks therefore compare
  // with this number.
  const size_t heard = receiver_->progresses.size();
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(receiver_->progresses.size(), heard) << "nothing completes after the purge";

  // The purge ended the manager the fixture pointed to, so the new one must be fetched before the
  // next request.
  manager_ = CCArmatureDataManager::sharedArmatureDataManager();
  request(paths.back());
  tickUntil(heard + 1);
  EXPECT_NE(manager_->getArmatureData("m39"), nullptr) << "a new loader starts after the purge";
}

}  // namespace
}  // namespace cocostudio::testing
