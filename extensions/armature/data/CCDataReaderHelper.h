#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCScheduler;
}

namespace cocostudio {

// One asynchronous request, owned by the loader from the request until its
// completion step on the main thread.
struct LoaderJob {
  std::string filename;
  // The file resolved on the main thread; the loader thread reads this path.
  std::string fullPath;
  std::string fileContent;
  bool readFailed = false;
  int configType = 0;  // 0 XML, 1 JSON, 2 binary
  std::string baseFilePath;
  cocos2d::CCObject* target = nullptr;  // retained while the job lives
  cocos2d::SEL_SCHEDULE selector = nullptr;
  bool autoLoadSpriteFile = false;
  std::string imagePath;
  std::string plistPath;
};

// What one file's decoding carries along.
struct DecodeContext {
  LoaderJob* loaderJob = nullptr;
  // Sprite-sheet base paths for the main thread (asynchronous loads only).
  std::deque<std::string> spriteSheetQueue;
  float contentScale = 1.0f;
  // The path as the caller passed it: everything registers under it.
  std::string filename;
  // filename up to and including its last '/', or empty.
  std::string baseFilePath;
  float xmlVersion = 0;
  float dataFormatVersion = 0;
};

// Reads armature data files, at once or on one loader thread whose results
// complete on the main thread, one file per frame. A file loads at most once
// until it is forgotten.
class CCDataReaderHelper : public cocos2d::CCObject {
 public:
  static CCDataReaderHelper* sharedDataReaderHelper();
  // Ends and joins the loader thread; queued and finished jobs are dropped
  // and their targets released without a progress call.
  static void purge();

  ~CCDataReaderHelper() override;

  void addDataFromFile(const std::string& filePath);
  void addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath, const std::string& filePath,
                            cocos2d::CCObject* target, cocos2d::SEL_SCHEDULE selector);
  void removeConfigFile(const std::string& filePath);
  void addDataAsyncCallBack(float dt);

  // The decoders; each registers what it reads with the data manager under
  // the context's filename. Malformed input registers nothing or part, with
  // a log line.
  static void addDataFromCache(const char* text, size_t length, DecodeContext* context);
  static void addDataFromJsonCache(const char* text, size_t length, DecodeContext* context);
  static void addDataFromBinaryCache(const unsigned char* bytes, size_t length, DecodeContext* context);

  // Asynchronous jobs requested and not yet completed.
  uint64_t pendingCount() const { return pending_; }
  // Blocks until the loader thread has decoded every queued job.
  void waitForDecoding();

 private:
  CCDataReaderHelper() = default;

  void startLoader();
  void loaderLoop();
  void stopLoader();
  float progress() const;
  static void dropJob(LoaderJob* job);

  std::vector<std::string> loadedFiles_;

  std::thread loader_;
  std::mutex requestLock_;
  std::condition_variable wake_;     // a new job or quit
  std::condition_variable decoded_;  // undecoded fell to 0
  std::deque<LoaderJob*> requests_;
  unsigned int undecoded_ = 0;  // under requestLock_
  bool quit_ = false;
  std::mutex resultLock_;
  std::deque<DecodeContext*> results_;

  uint64_t pending_ = 0;
  uint64_t total_ = 0;
  cocos2d::CCScheduler* scheduler_ = nullptr;  // retained while the completion step is scheduled
};

}  // namespace cocostudio
