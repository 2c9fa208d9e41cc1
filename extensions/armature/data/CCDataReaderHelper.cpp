/*
 * Reads armature data files and decodes them, either at once on the caller's thread or on one
 * loader thread. An async request becomes a LoaderJob in requests_; loaderLoop reads and decodes
 * it and puts a DecodeContext in results_; a scheduled callback on the main thread then adds
 * sprite frames, reports progress and frees both. requestLock_ guards requests_ and undecoded_,
 * while resultLock_ guards results_. The counters pending_ and total_ and the list loadedFiles_
 * belong to the main thread and take no lock.
 */
#include "extensions/armature/data/CCDataReaderHelper.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <system_error>

#include "cocos2dx/base/CCData.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/ios/CCThreadAutoreleaseScope.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/data/ArmatureDecoding.h"
#include "extensions/armature/data/CCArmatureDataManager.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

CCDataReaderHelper* sharedHelper = nullptr;

enum ConfigType { kXml = 0, kJson = 1, kBinary = 2, kUnknown = -1 };

// Exact, case-sensitive extensions.
int configTypeOf(const std::string& path) {
  // The last dot counts even inside a folder name: "v1.2/hero" gives ".2/hero", which matches
  // nothing and ends as kUnknown.
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return kUnknown;
  const std::string extension = path.substr(dot);
  if (extension == ".xml") return kXml;
  if (extension == ".json" || extension == ".ExportJson") return kJson;
  if (extension == ".csb") return kBinary;
  return kUnknown;
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/hero.json" gives
// "ui/", and "hero.json" gives an empty string.
std::string baseFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The loader thread opens files by this path; a relative one would make the
// file utilities consult their path cache from that thread.
std::string absolutePathOf(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char folder[PATH_MAX];
  // If the working folder cannot be read, the path is passed on still relative.
  if (getcwd(folder, sizeof(folder)) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

void decode(int configType, const std::string& content, DecodeContext* context) {
  switch (configType) {
    case kXml:
      CCDataReaderHelper::addDataFromCache(content.data(), content.size(), context);
      break;
    case kJson:
      CCDataReaderHelper::addDataFromJsonCache(content.data(), content.size(), context);
      break;
    case kBinary:
      CCDataReaderHelper::addDataFromBinaryCache(reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                                                 context);
      break;
    default:
      break;
  }
}

}  // namespace

CCDataReaderHelper* CCDataReaderHelper::sharedDataReaderHelper() {
  if (sharedHelper == nullptr) {
    sharedHelper = new CCDataReaderHelper();
    ccRegisterSharedPurge(purge);
  }
  return sharedHelper;
}

// Clears the shared pointer first, so later callers get a new reader. The loader is stopped
// explicitly rather than left to the destructor, because a running callback may hold a reference
// that delays destruction.
void CCDataReaderHelper::purge() {
  decoding::forgetOlderRuleReports();
  CCDataReaderHelper* helper = sharedHelper;
  sharedHelper = nullptr;
  if (helper == nullptr) return;
  helper->stopLoader();
  helper->release();
}

CCDataReaderHelper::~CCDataReaderHelper() {
  // Destroying a std::thread that is still joinable ends the process, so the join must happen
  // here. After a purge this second call finds nothing left to stop.
  stopLoader();
  if (sharedHelper == this) sharedHelper = nullptr;
}

// Loads on the calling thread and returns when decoding is done. A path already listed returns at
// once, even if its async load is still under way.
void CCDataReaderHelper::addDataFromFile(const std::string& filePath) {
  if (std::find(loadedFiles_.begin(), loadedFiles_.end(), filePath) != loadedFiles_.end()) return;
  loadedFiles_.push_back(filePath);

  const int configType = configTypeOf(filePath);
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::string fullPath = files->fullPathForFilename(filePath.c_str());
  unsigned long size = 0;
  unsigned char* bytes = files->getFileData(fullPath.c_str(), configType == kBinary ? "rb" : "r", &size);
  if (bytes == nullptr) {
    // Left out of the loaded files, so that a later request reads it again.
    // Its line alone tells a name asked in another letter case ("camel.JSON"
    // for camel.json), whose ending no reader takes either.
    ccSayFileNotRead("armature data", filePath);
    removeConfigFile(filePath);
    return;
  }
  // Comes after the read check, so this message concerns files that exist; a missing file with an
  // odd ending gets just the not-read line.
  if (configType == kUnknown)
    ccSayOnceOfFile(
        filePath,
        ccFormat("armature data %s: no reader takes its name, which ends in none of .json, .ExportJson, .xml or .csb "
                 "(in that letter case); nothing is read from it",
                 ccQuoted(filePath).c_str()));
  DecodeContext context;
  context.filename = filePath;
  context.baseFilePath = baseFolderOf(filePath);
  decode(configType, std::string(reinterpret_cast<const char*>(bytes), size), &context);
  delete[] bytes;
}

// The share of queued files whose callback has begun. With three files queued the callbacks report
// 1/3, 2/3 and 1. Queueing more can lower it: one of two done is 1/2, and a third request makes it
// 1/3. The first test avoids dividing by zero when nothing is queued.
float CCDataReaderHelper::progress() const {
  if (pending_ == 0 && total_ == 0) return 1.0f;
  return static_cast<float>(total_ - pending_) / static_cast<float>(total_);
}

void CCDataReaderHelper::addDataFromFileAsync(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& filePath, CCObject* target, SEL_SCHEDULE selector) {
  // A path is listed as soon as it is queued, so a repeat request is answered immediately with the
  // current progress, which is 0 if that file is the sole job and still loading. Its target is not
  // called again when the file finishes.
  if (std::find(loadedFiles_.begin(), loadedFiles_.end(), filePath) != loadedFiles_.end()) {
    if (target != nullptr && selector != nullptr) (target->*selector)(progress());
    return;
  }
  CCScheduler* scheduler = directorScheduler();
  if (scheduler == nullptr) {
    CCLog("armature data %s: the director has no scheduler; not loaded", ccQuoted(filePath).c_str());
    return;
  }
  if (!loader_.joinable()) {
    try {
      startLoader();
    } catch (const std::system_error& error) {
      CCLog("armature data %s: the loader thread cannot start (%s); not loaded", ccQuoted(filePath).c_str(),
            error.what());
      return;
    }
  }
  // Listed after the scheduler and thread checks, so a request refused by either can be made
  // again.
  loadedFiles_.push_back(filePath);
  // The callback is scheduled when the first job of a batch arrives and stays until the last one
  // completes.
  if (pending_ == 0) {
    // Kept until the last completion, which unschedules from this same scheduler.
    if (scheduler != scheduler_) {
      scheduler->retain();
      if (scheduler_ != nullptr) scheduler_->release();
      scheduler_ = scheduler;
    }
    scheduler->scheduleSelector(schedule_selector(CCDataReaderHelper::addDataAsyncCallBack), this, 0, false);
  }
  ++pending_;
  ++total_;
  // Keeps the target alive until its callback has run; dropJob gives this reference back.
  if (target != nullptr) target->retain();

  auto* job = new LoaderJob();
  job->filename = filePath;
  job->fullPath = absolutePathOf(CCFileUtils::sharedFileUtils()->fullPathForFilename(filePath.c_str()));
  job->baseFilePath = baseFolderOf(filePath);
  job->target = target;
  job->selector = selector;
  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  // Copied now because the flag is shared by every load: another request may change it before the
  // thread reaches this job.
  job->autoLoadSpriteFile = manager != nullptr && manager->isAutoLoadSpriteFile();
  job->imagePath = imagePath;
  job->plistPath = plistPath;
  const int configType = configTypeOf(filePath);
  // An unrecognised ending goes to the XML reader here, whereas addDataFromFile decodes nothing
  // for it.
  job->configType = configType == kUnknown ? kXml : configType;
  {
    std::lock_guard<std::mutex> lock(requestLock_);
    requests_.push_back(job);
    // Counts jobs that are queued or being decoded. An empty requests_ would not show that the
    // last job is finished, since the thread takes a job off the queue before working on it.
    ++undecoded_;
  }
  wake_.notify_one();
}

// Called when loader_ is not joinable, so no thread is reading quit_. The reset matters after a
// stop, which leaves it true and would make a new thread return at once.
void CCDataReaderHelper::startLoader() {
  quit_ = false;
  loader_ = std::thread(&CCDataReaderHelper::loaderLoop, this);
}

void CCDataReaderHelper::loaderLoop() {
  for (;;) {
    // Made afresh on each pass, so objects autoreleased for one job do not pile up until the
    // thread ends.
    CCThreadAutoreleaseScope scope;
    scope.createAutoreleasePool();
    LoaderJob* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(requestLock_);
      wake_.wait(lock, [this] { return quit_ || !requests_.empty(); });
      // Quitting wins over queued work; stopLoader frees the jobs left behind.
      if (quit_) return;
      job = requests_.front();
      requests_.pop_front();
    }
    unsigned long size = 0;
    unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(job->fullPath.c_str(),
                                                                       job->configType == kBinary ? "rb" : "r", &size);
    if (bytes != nullptr) {
      auto* data = new CCData(bytes, size);
      delete[] bytes;
      job->fileContent.assign(reinterpret_cast<const char*>(data->getBytes()), data->getSize());
      data->release();
    } else {
      // A failed read still yields a context, because the main thread must report it, count it and
      // release the target.
      job->readFailed = true;
    }

    auto* context = new DecodeContext();
    context->loaderJob = job;
    context->filename = job->filename;
    context->baseFilePath = job->baseFilePath;
    if (!job->readFailed) decode(job->configType, job->fileContent, context);
    {
      // The result is queued before undecoded_ falls, so when waitForDecoding returns the finished
      // contexts are already in results_.
      std::lock_guard<std::mutex> lock(resultLock_);
      results_.push_back(context);
    }
    bool idle;
    {
      std::lock_guard<std::mutex> lock(requestLock_);
      idle = --undecoded_ == 0;
    }
    if (idle) decoded_.notify_all();
  }
}

// Blocks until decoding is done, not until the callbacks have run; those still come one by one
// from the scheduler.
void CCDataReaderHelper::waitForDecoding() {
  std::unique_lock<std::mutex> lock(requestLock_);
  decoded_.wait(lock, [this] { return undecoded_ == 0; });
}

void CCDataReaderHelper::dropJob(LoaderJob* job) {
  if (job->target != nullptr) job->target->release();
  delete job;
}

// Joins the thread, then discards unfinished and undelivered jobs without calling their selectors.
// It may be called repeatedly.
void CCDataReaderHelper::stopLoader() {
  {
    // Set under the lock, so the thread cannot test the condition, miss the change and then sleep
    // through the notification.
    std::lock_guard<std::mutex> lock(requestLock_);
    quit_ = true;
  }
  wake_.notify_all();
  if (loader_.joinable()) loader_.join();
  // The thread is gone: what it left is the main thread's alone.
  for (LoaderJob* job : requests_) dropJob(job);
  requests_.clear();
  undecoded_ = 0;
  for (DecodeContext* context : results_) {
    dropJob(context->loaderJob);
    delete context;
  }
  results_.clear();
  // Jobs abandoned by the quit were never counted down by the thread, so anyone in waitForDecoding
  // is woken after the count is forced to zero.
  decoded_.notify_all();
  pending_ = 0;
  total_ = 0;
  if (scheduler_ != nullptr) {
    scheduler_->unscheduleSelector(schedule_selector(CCDataReaderHelper::addDataAsyncCallBack), this);
    scheduler_->release();
    scheduler_ = nullptr;
  }
}

// Delivers at most one finished file per call. The context is taken off results_ first, so a purge
// from within the selector cannot free it a second time.
void CCDataReaderHelper::addDataAsyncCallBack(float dt) {
  (void)dt;
  DecodeContext* context = nullptr;
  {
    std::lock_guard<std::mutex> lock(resultLock_);
    if (results_.empty()) return;
    context = results_.front();
    results_.pop_front();
  }
  // A progress call may purge the reader; it outlives this call.
  retain();
  LoaderJob* job = context->loaderJob;
  if (job->readFailed) {
    ccSayFileNotRead("armature data", job->filename);
    // Takes the path off the loaded list, so a later request tries the file again.
    removeConfigFile(job->filename);
  }
  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  if (manager != nullptr) {
    if (!job->imagePath.empty() && !job->plistPath.empty())
      manager->addSpriteFrameFromFile(job->plistPath, job->imagePath, "");
    for (const std::string& sheet : context->spriteSheetQueue) decoding::loadSpriteSheet(job->filename, sheet, "");
  }
  // Lowered before the selector runs, so the last file of a batch reports 1. total_ is reset
  // afterwards, since progress needs it.
  if (pending_ > 0) --pending_;
  if (job->target != nullptr && job->selector != nullptr) (job->target->*job->selector)(progress());
  dropJob(job);
  delete context;
  // Tested after the selector, which may have queued another file; pending_ is then 1 and the
  // schedule stays. If the selector purged the reader instead, scheduler_ is already null.
  if (pending_ == 0) {
    total_ = 0;
    if (scheduler_ != nullptr) {
      scheduler_->unscheduleSelector(schedule_selector(CCDataReaderHelper::addDataAsyncCallBack), this);
      scheduler_->release();
      scheduler_ = nullptr;
    }
  }
  release();
}

// Removes the latest entry for the path, and does nothing if it is not listed.
void CCDataReaderHelper::removeConfigFile(const std::string& filePath) {
  auto found = std::find(loadedFiles_.rbegin(), loadedFiles_.rend(), filePath);
  // The base of a reverse iterator points one element past it, hence the step. In a, b, c with b
  // found, found.base() is c and next(found).base() is b, the one to erase.
  if (found != loadedFiles_.rend()) loadedFiles_.erase(std::next(found).base());
}

}  // namespace cocostudio
