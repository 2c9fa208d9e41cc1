/*
 * Checks how CDSoundEngine keeps its table of sound records: how the table grows, what empty,
 * failed and out-of-range records answer, and what happens to a record that is unloaded while it
 * plays. Some tests address records by sound id, others go through a CDBufferManager, which maps
 * file paths to ids and loads into the same engine. The sounds are tones written to a scratch
 * folder or arrays of samples. The two batch tests load in the background and have to wait for the
 * loads before they judge the final table.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "CocosDenshion/AudioTestSupport.h"
#include "CocosDenshion/engine/CDBufferManager.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "support/CapturedStdout.h"

namespace CocosDenshion::testing {
namespace {

class BufferTableTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    engine_ = std::make_shared<CDSoundEngine>();
    ASSERT_TRUE(engine_->functioning());
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the engine lets go of its OpenAL objects before the base class
    // takes down what they live on.
    engine_.reset();
    LoopbackTest::TearDown();
  }

  std::shared_ptr<CDSoundEngine> engine_;
};

// Ids 0 to 63 fill the table exactly, so the total is still 64 after the loop; id 64 is the first
// that does not fit and adds 16 records.
TEST_F(BufferTableTest, SixtyFifthEffectGrowsTheTableToEightyRecords) {
  CDBufferManager manager(engine_.get());
  std::string file = tone("a.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 100});
  // One file under 65 names: the manager keys by path.
  for (int i = 0; i < 64; ++i) {
    std::string alias = scratch_.path("alias" + std::to_string(i) + ".wav");
    std::filesystem::copy_file(file, alias);
    ASSERT_EQ(manager.bufferForFile(alias, true), i);
  }
  EXPECT_EQ(engine_->bufferTotal(), 64);
  EXPECT_EQ(manager.bufferForFile(file, true), 64);
  EXPECT_EQ(engine_->bufferTotal(), 80);
  EXPECT_TRUE(engine_->validateBufferId(64));
  // Record 65 exists after the growth but nothing was loaded into it, so being inside the table
  // does not make an id valid.
  EXPECT_FALSE(engine_->validateBufferId(65));
  EXPECT_NE(engine_->playSound(64, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
}

// A freed id is handed out before a fresh one. Ids 0 to 4 are taken and 3 is released, so files[5]
// gets 3; files[3] then finds no gap and gets 5.
TEST_F(BufferTableTest, ReleasedIdIsTheNextOneGiven) {
  CDBufferManager manager(engine_.get());
  std::vector<std::string> files;
  for (int i = 0; i < 6; ++i) files.push_back(tone("t" + std::to_string(i) + ".wav"));
  for (int i = 0; i < 5; ++i) ASSERT_EQ(manager.bufferForFile(files[static_cast<std::size_t>(i)], true), i);
  manager.releaseBufferForFile(files[3]);
  EXPECT_FALSE(engine_->validateBufferId(3));
  // With false the manager just looks the path up, so a forgotten file answers -1 and takes no id.
  EXPECT_EQ(manager.bufferForFile(files[3], false), -1);
  EXPECT_EQ(manager.bufferForFile(files[5], true), 3);
  EXPECT_EQ(manager.bufferForFile(files[3], true), 5);
}

// A failed load must not use up its id or be remembered against the path: the same name gets id 0
// once the file exists.
TEST_F(BufferTableTest, MissingFileKeepsItsIdForTheNextLoadAndIsTriedAgain) {
  CDBufferManager manager(engine_.get());
  std::string later = scratch_.path("later.wav");
  EXPECT_EQ(manager.bufferForFile(later, true), -1);
  EXPECT_EQ(engine_->bufferSizeInBytes(0), -1) << "a failed record";
  writeTone(later, Tone{});
  EXPECT_EQ(manager.bufferForFile(later, true), 0);
  EXPECT_TRUE(engine_->validateBufferId(0));
}

// One sample layout; bytesPerFrame is the channel count times the bytes of one sample, so stereo16
// has 2 * 2 = 4.
struct FormatCase {
  const char* name;
  int channels;
  int subtype;
  int bytesPerFrame;
};

// Stereo16 holds 11025 * 4 = 44100 bytes, and 44100 / (22050 * 4) gives 0.5 s. The four cases
// share record 1, so loading over a filled record must replace its size and format.
TEST_F(BufferTableTest, WaveFormatsGiveTheirDurationFromSizeAndRate) {
  const int frames = 11025;
  for (auto [name, channels, subtype, bytesPerFrame] :
       {FormatCase{"mono8", 1, SF_FORMAT_PCM_U8, 1}, FormatCase{"mono16", 1, SF_FORMAT_PCM_16, 2},
        FormatCase{"stereo8", 2, SF_FORMAT_PCM_U8, 2}, FormatCase{"stereo16", 2, SF_FORMAT_PCM_16, 4}}) {
    std::string path = tone(std::string(name) + ".wav", Tone{channels, SF_FORMAT_WAV | subtype, 22050, frames});
    ASSERT_TRUE(engine_->loadBuffer(1, path)) << name;
    EXPECT_EQ(engine_->bufferSizeInBytes(1), frames * bytesPerFrame) << name;
    EXPECT_EQ(engine_->bufferFrequencyInHertz(1), 22050) << name;
    EXPECT_FLOAT_EQ(engine_->bufferDurationInSeconds(1), 0.5f) << name;
  }
}

// Id 7 lies in the table but is empty, while -1 and 1 << 20 lie outside it; the getters answer the
// same for both, so callers need no range check first.
TEST_F(BufferTableTest, EmptyAndFailedRecordsAnswerMinusOne) {
  EXPECT_EQ(engine_->bufferSizeInBytes(7), -1);
  EXPECT_EQ(engine_->bufferFrequencyInHertz(7), -1);
  EXPECT_EQ(engine_->bufferDurationInSeconds(7), -1.0f);
  EXPECT_FALSE(engine_->loadBufferFromData(7, nullptr, CD_FORMAT_MONO16, 0, kRate));
  EXPECT_EQ(engine_->bufferSizeInBytes(7), -1);
  EXPECT_EQ(engine_->bufferSizeInBytes(-1), -1);
  EXPECT_EQ(engine_->bufferSizeInBytes(1 << 20), -1);
  EXPECT_FALSE(engine_->unloadBuffer(1 << 20));
}

TEST_F(BufferTableTest, FailedRecordIsClearedByTheNextUpload) {
  short samples[64] = {};
  EXPECT_FALSE(engine_->loadBufferFromData(2, samples, 0x1234, sizeof samples, kRate)) << "OpenAL refuses the format";
  EXPECT_NE(engine_->lastErrorCode(), AL_NO_ERROR);
  EXPECT_FALSE(engine_->validateBufferId(2));
  EXPECT_TRUE(engine_->loadBufferFromData(2, samples, CD_FORMAT_MONO16, sizeof samples, kRate));
  EXPECT_EQ(engine_->bufferSizeInBytes(2), static_cast<int>(sizeof samples));
}

// OpenAL will not delete a buffer that is still attached to a source, so unloading has to stop and
// detach its sources first. The effect loops, which rules out that it merely ended by itself.
TEST_F(BufferTableTest, UnloadingStopsTheSourcesThatPlayTheBuffer) {
  ASSERT_TRUE(engine_->loadBuffer(0, tone("long.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, kRate})));
  unsigned int id = engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
  ASSERT_GT(render(kFramesPerRefresh).both(), 0.05f);
  EXPECT_TRUE(engine_->unloadBuffer(0));
  ALint state = 0;
  alGetSourcei(id, AL_SOURCE_STATE, &state);
  EXPECT_NE(state, AL_PLAYING);
  EXPECT_LT(render(kFramesPerRefresh).both(), kSilence);
  EXPECT_EQ(engine_->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), CD_NOT_PLAYED);
}

// CD_BUFFERS_MAX is the first id refused, and the refusal must come before the table grows, hence
// the unchanged total.
TEST_F(BufferTableTest, SoundIdsPastTheLimitAreRefusedWithALogLine) {
  short samples[4] = {};
  CapturedStdout log;
  EXPECT_FALSE(engine_->loadBufferFromData(CD_BUFFERS_MAX, samples, CD_FORMAT_MONO16, sizeof samples, kRate));
  EXPECT_NE(log.text().find("past the"), std::string::npos);
  EXPECT_EQ(engine_->bufferTotal(), CD_BUFFERS_START);
}

// Records every progress value the batch reports.
class RecordingEngine : public CDSoundEngine {
 public:
  // The inner block frees the lock before the base class runs. The base call has to stay, or
  // asynchLoadProgress() would not advance.
  void setAsynchLoadProgress(float progress) override {
    {
      std::lock_guard<std::mutex> lock(lock_);
      reported_.push_back(progress);
    }
    CDSoundEngine::setAsynchLoadProgress(progress);
  }
  // Returns a copy made under the lock, so the caller can compare it while the batch may still be
  // adding values.
  std::vector<float> reported() {
    std::lock_guard<std::mutex> lock(lock_);
    return reported_;
  }

 private:
  std::mutex lock_;
  std::vector<float> reported_;
};

// Four requests give steps of 1/4. Both 0 and 1 are reported twice, and comparing whole vectors
// pins the repeats as well as the order.
TEST_F(BufferTableTest, BatchOfFourReportsQuartersThenPostsCompletion) {
  engine_.reset();
  auto engine = std::make_shared<RecordingEngine>();
  std::vector<float> atCompletion;
  // The observer writes to locals of this test, so it is removed before they go out of scope.
  DefaultNotificationCenter::defaultCenter().addObserver(
      this, kCDN_AsynchLoadComplete, [&atCompletion, &engine] { atCompletion = engine->reported(); });
  std::vector<CDBufferLoadRequest> batch;
  for (int i = 0; i < 4; ++i) batch.push_back({i, tone("b" + std::to_string(i) + ".wav")});
  engine->loadBuffersAsynchronously(batch);
  engine->waitForAsynchronousLoads();
  DefaultNotificationCenter::defaultCenter().removeObserver(this);

  std::vector<float> expected = {0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
  EXPECT_EQ(engine->reported(), expected);
  EXPECT_EQ(atCompletion, expected) << "the notification comes after the last progress";
  EXPECT_EQ(engine->asynchLoadProgress(), 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(engine->validateBufferId(i)) << i;
}

// Ids 60 to 259 start inside the first 64 records and run past them, so the table has to move
// while records in use are being read.
TEST_F(BufferTableTest, BatchGrowingTheTableWhileTheMainThreadPlays) {
  std::string file = tone("grow.wav", Tone{1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 200});
  ASSERT_TRUE(engine_->loadBuffer(0, file));
  std::vector<CDBufferLoadRequest> batch;
  for (int id = 60; id < 260; ++id) batch.push_back({id, file});
  engine_->loadBuffersAsynchronously(batch);
  // Play and ask about records while the table grows under the batch; the
  // sanitizers catch any read of a record that moved.
  int played = 0;
  // The body runs at least once, so record 0, loaded beforehand, is played even if the batch has
  // already finished.
  do {
    for (int id = 0; id < 270; id += 7) {
      // Both result codes are at or above CD_NOT_PLAYED, so the less-than test counts real source
      // ids and nothing else.
      if (engine_->playSound(id, 0, 1.0f, 0.0f, 1.0f, false) < CD_NOT_PLAYED) ++played;
      engine_->bufferSizeInBytes(id);
    }
  } while (engine_->asynchLoadProgress() < 1.0f);
  engine_->waitForAsynchronousLoads();
  EXPECT_GT(played, 0);
  // The highest id, 259, needs 260 records; growing from 64 in steps of 16 reaches that at 64 + 13
  // * 16 = 272.
  EXPECT_EQ(engine_->bufferTotal(), 272);
  for (int id = 60; id < 260; ++id) ASSERT_TRUE(engine_->validateBufferId(id)) << id;
}

}  // namespace
}  // namespace CocosDenshion::testing
