/*
 * Checks how CCTextureCache loads, shares and drops textures, both directly and through its loader
 * thread. Test images are made in memory, saved to a scratch folder and requested by path. An
 * asynchronous request is decoded off the main thread, then handed to a Receiver or a script
 * handler by a scheduler callback, so tests wait for decoding first and tick frames afterwards.
 * Retain counts are used throughout to show who still holds the cache, the receiver and the
 * textures.
 */
#include <thread>
#include <vector>

#include "TextureFixture.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/RecordingScriptEngine.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// An image of one colour made in memory.
class SolidImage : public CCImage {
 public:
  // Fills the buffer with four bytes per pixel in R, G, B, A order and passes it to adoptPixels,
  // which takes it over; nothing here deletes it. The sizes are widened to size_t before they are
  // multiplied, so the byte count is not computed in int.
  SolidImage(int width, int height, ccColor4B color) {
    auto* pixels = new unsigned char[size_t(width) * size_t(height) * 4];
    for (int i = 0; i < width * height; ++i) {
      pixels[4 * i] = color.r;
      pixels[4 * i + 1] = color.g;
      pixels[4 * i + 2] = color.b;
      pixels[4 * i + 3] = color.a;
    }
    adoptPixels(pixels, width, height, false);
  }
};

// Records what the texture cache hands back, on which thread and in which frame.
class Receiver : public CCObject {
 public:
  // Keeps a pointer to the fixture's frame counter rather than a copy, so each callback records
  // the frame in which it runs. The counter must outlive the receiver.
  explicit Receiver(const unsigned int* frame) : frame_(frame) {}
  void onTexture(CCObject* texture) {
    textures.push_back(dynamic_cast<CCTexture2D*>(texture));
    // The cast gives null for an object of another type, which would look like a failed load.
    // Comparing with the original pointer tells the two apart: a null texture passes, a wrong type
    // does not.
    EXPECT_EQ(textures.back(), texture);
    threads.push_back(std::this_thread::get_id());
    frames.push_back(*frame_);
  }
  std::vector<CCTexture2D*> textures;
  std::vector<std::thread::id> threads;
  std::vector<unsigned int> frames;

 private:
  const unsigned int* frame_;
};

class TextureCacheTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    cache_ = CCTextureCache::sharedTextureCache();
    receiver_ = new Receiver(&frame_);
  }

  void TearDown() override {
    // While loads are pending, the scheduler holds a reference to the cache for its per-frame
    // callback. Unscheduling first lets the purge destroy the cache, which in turn lets go of the
    // receiver before the test gives up its own reference.
    scheduler()->unscheduleAllForTarget(cache_);
    CCTextureCache::purgeSharedTextureCache();
    receiver_->release();
    TextureTest::TearDown();
  }

  static CCScheduler* scheduler() { return CCDirector::sharedDirector()->getScheduler(); }

  // One frame of the virtual clock.
  void tick() {
    // The counter goes up before the update, so callbacks made during the first tick see frame 1.
    ++frame_;
    scheduler()->update(1.0f / 60);
  }

  // Returns the full path, which is also the key under which the cache stores the texture.
  std::string writeImage(const std::string& name, ccColor4B color, int width = 2, int height = 2) {
    SolidImage image(width, height, color);
    std::string path = scratch_.path(name);
    EXPECT_TRUE(image.saveToFile(path.c_str(), false)) << path;
    return path;
  }

  void requestAsync(const std::string& path) {
    cache_->addImageAsync(path.c_str(), receiver_, callfuncO_selector(Receiver::onTexture));
  }

  ScratchFolder scratch_;
  CCTextureCache* cache_ = nullptr;
  Receiver* receiver_ = nullptr;
  unsigned int frame_ = 0;
};

TEST_F(TextureCacheTest, AddImageKeepsOneTexturePerFullPath) {
  std::string path = writeImage("one.png", {255, 0, 0, 255});
  // The search path is what lets the bare name "one.png" resolve to the file in the scratch
  // folder.
  CCFileUtils::sharedFileUtils()->addSearchPath(scratch_.path("").c_str());

  CCTexture2D* first = cache_->addImage(path.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getPixelsWide(), 2u);
  EXPECT_EQ(cache_->addImage(path.c_str()), first);
  EXPECT_EQ(cache_->addImage("one.png"), first) << "a relative name resolving to the same full path";
  EXPECT_EQ(cache_->textureForKey("one.png"), first);
  EXPECT_STREQ(cache_->keyForTexture(first), path.c_str());
  EXPECT_EQ(first->retainCount(), 1u) << "only the cache holds it";

  // Drops the shared file utilities together with the search path added above, so that later tests
  // do not find files through it.
  CCFileUtils::purgeFileUtils();
}

TEST_F(TextureCacheTest, UndecodableAndMissingFilesGiveNullAndStayUncached) {
  std::string bad = scratch_.write("bad.png", bytesOf("not an image at all"));
  // A file that exists but cannot be decoded, a path with no file and a null path all give null.
  // None may leave an entry behind, because a cached failure would be handed out for later
  // requests.
  EXPECT_EQ(cache_->addImage(bad.c_str()), nullptr);
  EXPECT_EQ(cache_->addImage(scratch_.path("missing.png").c_str()), nullptr);
  EXPECT_EQ(cache_->addImage(nullptr), nullptr);
  EXPECT_EQ(cache_->textureForKey(bad.c_str()), nullptr);
  EXPECT_EQ(cache_->snapshotTextures()->count(), 0u);
}

TEST_F(TextureCacheTest, ExtensionIsFoundAnywhereInTheLowerCasedPath) {
  // A folder named like a PNG holding a JPEG, and an upper-case extension.
  std::filesystem::create_directory(scratch_.path("dir.png"));
  // This path contains both ".png" and ".jpg", so a search through the whole path meets the
  // folder's ending as well as the file's. The image has to load all the same.
  std::string jpegInPngFolder = writeImage("dir.png/photo.jpg", {0, 0, 255, 255});
  std::string upperCase = writeImage("PHOTO.JPG", {0, 255, 0, 255});
  EXPECT_NE(cache_->addImage(jpegInPngFolder.c_str()), nullptr);
  EXPECT_NE(cache_->addImage(upperCase.c_str()), nullptr);
}

TEST_F(TextureCacheTest, PvrAndEtcFilesGoToTheirLoaders) {
  const std::string pvr = fixture("rgba8888.v2.pvr");
  CCTexture2D* texture = cache_->addImage(pvr.c_str());
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(cache_->addImage(pvr.c_str()), texture);
  EXPECT_EQ(cache_->textureForKey(pvr.c_str()), texture);

  const std::string etc = fixture("texture.pkm");
  EXPECT_EQ(cache_->addImage(etc.c_str()), nullptr) << "ETC never loads here";
  EXPECT_EQ(cache_->textureForKey(etc.c_str()), nullptr);

  // The loader thread only decodes images: a PVR file fails asynchronously.
  const std::string otherPvr = fixture("rgb565.v2.pvr");
  requestAsync(otherPvr);
  cache_->waitForAsyncDecoding();
  // Three frames are more than the one request needs: the first starts the timer and the second
  // delivers. The spare one shows that the callback is not repeated.
  for (int frame = 0; frame < 3; ++frame) tick();
  ASSERT_EQ(receiver_->textures.size(), 1u);
  EXPECT_EQ(receiver_->textures[0], nullptr);
}

TEST_F(TextureCacheTest, RemovingTextures) {
  CCTexture2D* kept = cache_->addImage(writeImage("kept.png", {255, 0, 0, 255}).c_str());
  CCTexture2D* unused = cache_->addImage(writeImage("unused.png", {0, 255, 0, 255}).c_str());
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(unused, nullptr);
  // With this the texture has two references, the cache's and the test's. A texture counts as
  // unused when the cache's is the last one, which is why the other image is dropped below and
  // this one stays.
  kept->retain();  // a sprite using it

  cache_->removeUnusedTextures();
  EXPECT_EQ(cache_->textureForKey(scratch_.path("kept.png").c_str()), kept);
  EXPECT_EQ(cache_->textureForKey(scratch_.path("unused.png").c_str()), nullptr);

  cache_->removeTexture(kept);
  EXPECT_EQ(cache_->textureForKey(scratch_.path("kept.png").c_str()), nullptr);
  EXPECT_EQ(cache_->keyForTexture(kept), nullptr);
  // Removing the texture takes away the cache's reference but does not destroy it, so an owner can
  // go on using it until its own release.
  EXPECT_EQ(kept->retainCount(), 1u);
  kept->release();

  CCTexture2D* again = cache_->addImage(scratch_.path("kept.png").c_str());
  ASSERT_NE(again, nullptr);
  cache_->removeTextureForKey(scratch_.path("kept.png").c_str());
  EXPECT_EQ(cache_->snapshotTextures()->count(), 0u);
}

TEST_F(TextureCacheTest, AddUIImage) {
  SolidImage image(4, 4, {10, 20, 30, 255});
  CCTexture2D* keyed = cache_->addUIImage(&image, "ui-key");
  ASSERT_NE(keyed, nullptr);
  EXPECT_EQ(cache_->addUIImage(nullptr, "ui-key"), keyed) << "a cached key needs no image";
  EXPECT_EQ(cache_->textureForKey("ui-key"), keyed);

  // Without a key nothing is cached, so each call makes a new texture, and the caller owns it and
  // has to release it.
  CCTexture2D* loose1 = cache_->addUIImage(&image, nullptr);
  CCTexture2D* loose2 = cache_->addUIImage(&image, nullptr);
  ASSERT_NE(loose1, nullptr);
  EXPECT_NE(loose1, loose2);
  EXPECT_EQ(cache_->keyForTexture(loose1), nullptr);
  loose1->release();
  loose2->release();

  EXPECT_EQ(cache_->addUIImage(nullptr, "other-key"), nullptr);
  EXPECT_EQ(cache_->textureForKey("other-key"), nullptr) << "nothing empty is cached";
}

TEST_F(TextureCacheTest, AsyncRequestsCompleteOnSuccessiveFramesOnTheMainThread) {
  const std::vector<std::string> paths = {writeImage("a.png", {255, 0, 0, 255}),
                                          writeImage("b.jpg", {0, 255, 0, 255}, 4, 2),
                                          writeImage("c.png", {0, 0, 255, 255}, 8, 8)};
  for (const std::string& path : paths) requestAsync(path);
  // One reference from the test and one for each of the three requests, so a target cannot be
  // destroyed while a callback to it is pending.
  EXPECT_EQ(receiver_->retainCount(), 4u) << "each pending request holds the target";
  EXPECT_EQ(cache_->pendingAsyncLoads(), 3u);

  // Waiting for the decoder removes the thread's timing from the test: afterwards, the number of
  // ticks alone decides when textures arrive.
  cache_->waitForAsyncDecoding();
  EXPECT_TRUE(receiver_->textures.empty()) << "nothing completes off the frame";

  // Three images need four frames, one to start the timer and one for each delivery, so they
  // arrive in frames 2, 3 and 4.
  for (int frame = 1; frame <= 4; ++frame) tick();
  ASSERT_EQ(receiver_->textures.size(), 3u);
  // A new timer's first tick only starts its clock.
  EXPECT_EQ(receiver_->frames[0], 2u);
  // Each image has its own width, so a texture delivered for the wrong request would be noticed.
  const unsigned int widths[] = {2, 4, 8};
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(receiver_->frames[i], receiver_->frames[0] + i) << "one image per frame, in request order";
    EXPECT_EQ(receiver_->threads[i], std::this_thread::get_id());
    ASSERT_NE(receiver_->textures[i], nullptr);
    EXPECT_EQ(receiver_->textures[i], cache_->textureForKey(paths[i].c_str()));
    EXPECT_EQ(receiver_->textures[i]->getPixelsWide(), widths[i]);
  }

  drawWhole(receiver_->textures[1]);
  EXPECT_TRUE(pixelIs(texel(0, 0, 1, 1), {0, 255, 0, 255}, 2));

  EXPECT_EQ(cache_->pendingAsyncLoads(), 0u);
  EXPECT_EQ(receiver_->retainCount(), 1u);
  // Once the queue is empty the scheduler gives up its reference, which leaves the one held by the
  // shared instance.
  EXPECT_EQ(cache_->retainCount(), 1u) << "the per-frame callback is unscheduled";
}

TEST_F(TextureCacheTest, AsyncRequestForACachedPathCallsBackAtOnce) {
  ScopedRecordingScriptEngine engine;
  std::string path = writeImage("cached.png", {255, 255, 0, 255});
  CCTexture2D* texture = cache_->addImage(path.c_str());
  ASSERT_NE(texture, nullptr);

  requestAsync(path);
  // The second form takes a script handler number instead of a target and selector; its result is
  // seen as an event in the recording engine.
  cache_->addImageAsync(path.c_str(), 42);

  // No tick and no wait come before this check: for a cached path, both callbacks have run by the
  // time the requests return.
  ASSERT_EQ(receiver_->textures.size(), 1u);
  EXPECT_EQ(receiver_->textures[0], texture);
  auto events = engine->callsOf("dispatchEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].handler, 42);
  EXPECT_EQ(events[0].text, "addImageAsync");
  EXPECT_EQ(events[0].argument, texture);
  EXPECT_EQ(events[0].className, "CCTexture2D");
  EXPECT_EQ(cache_->pendingAsyncLoads(), 0u);
  EXPECT_EQ(cache_->retainCount(), 1u) << "nothing scheduled";
}

// A load that fails must still call back, with null, or the requester would wait for ever. The
// three paths cover a file that cannot be decoded, one that does not exist and one whose extension
// is not recognised; a fourth request reports through a script handler.
TEST_F(TextureCacheTest, FailedAsyncLoadsReportNullAndLeaveNothingBehind) {
  ScopedRecordingScriptEngine engine;
  const std::vector<std::string> paths = {scratch_.write("broken.png", bytesOf("garbage")), scratch_.path("absent.png"),
                                          writeImage("unknown.extension", {1, 2, 3, 255})};
  for (const std::string& path : paths) requestAsync(path);
  cache_->addImageAsync(paths[0].c_str(), 7);
  cache_->waitForAsyncDecoding();
  // Four requests at one per frame, plus the frame that starts the timer, make five.
  for (int frame = 0; frame < 5; ++frame) tick();

  ASSERT_EQ(receiver_->textures.size(), 3u);
  for (CCTexture2D* texture : receiver_->textures) EXPECT_EQ(texture, nullptr);
  auto events = engine->callsOf("dispatchEvent");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].handler, 7);
  EXPECT_EQ(events[0].argument, nullptr);
  for (const std::string& path : paths) EXPECT_EQ(cache_->textureForKey(path.c_str()), nullptr) << path;
  EXPECT_EQ(cache_->pendingAsyncLoads(), 0u);
  EXPECT_EQ(receiver_->retainCount(), 1u);
  EXPECT_EQ(cache_->retainCount(), 1u);
}

TEST_F(TextureCacheTest, AsyncLoadOfAPathCachedMeanwhileDeliversTheCachedTexture) {
  std::string path = writeImage("twice.png", {9, 9, 9, 255});
  requestAsync(path);
  requestAsync(path);
  cache_->waitForAsyncDecoding();
  // Both requests are decoded but not yet delivered when this call fills the cache. Delivery has
  // to look the path up again and hand over the cached texture, or one path would end up with two
  // textures.
  CCTexture2D* loaded = cache_->addImage(path.c_str());
  for (int frame = 0; frame < 3; ++frame) tick();
  ASSERT_EQ(receiver_->textures.size(), 2u);
  EXPECT_EQ(receiver_->textures[0], loaded);
  EXPECT_EQ(receiver_->textures[1], loaded);
}

TEST_F(TextureCacheTest, DestroyingTheCacheStopsTheLoaderAndDropsPendingRequests) {
  for (int i = 0; i < 6; ++i) requestAsync(writeImage("pending" + std::to_string(i) + ".png", {0, 0, 0, 255}));
  // One tick starts the timer but leaves the queue waiting, so the cache is destroyed with
  // requests still pending.
  tick();
  scheduler()->unscheduleAllForTarget(cache_);
  CCTextureCache::purgeSharedTextureCache();
  EXPECT_LE(receiver_->textures.size(), 1u);
  EXPECT_EQ(receiver_->retainCount(), 1u) << "the targets of dropped requests are released";

  // A new cache starts a new loader.
  cache_ = CCTextureCache::sharedTextureCache();
  requestAsync(scratch_.path("pending0.png"));
  cache_->waitForAsyncDecoding();
  // The count is taken before ticking because the first cache may already have delivered a
  // texture; the check then concerns the new request alone.
  size_t before = receiver_->textures.size();
  tick();
  tick();
  ASSERT_EQ(receiver_->textures.size(), before + 1);
  EXPECT_NE(receiver_->textures.back(), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
