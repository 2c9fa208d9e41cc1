/*
 * Compares a version text from a server with the stored one and, when they differ, downloads and
 * extracts a package on a second thread. The version check runs on the caller's thread; that
 * thread's settings and strings are then read by the update thread without a lock, which works
 * because the setters and checks refuse to run while updating_ is set. Results travel back as
 * messages in the Helper's locked queue, and the Helper's frame update stores versions, changes
 * the search paths and calls the script handler.
 */
#include "extensions/assets/AssetsManager.h"

#include "extensions/assets/PackageExtractor.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "extensions/network/NetworkTransfer.h"

namespace cocos2d::extension {

namespace {

// The first key names the version that is installed, the second a version whose package was
// downloaded. Success fills the first and empties the second, so a filled second key tells a later
// update that a package may still be waiting to be extracted.
const char kCurrentVersionKey[] = "current-version-code";
const char kDownloadedVersionKey[] = "downloaded-version-code";
const char kTemporaryPackageName[] = "cocos2dx-update-temp-package.zip";

std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

std::string withSlash(const char* path) {
  std::string text = textOrEmpty(path);
  // File names are appended directly to the storage path, so it must end in a slash. An empty path
  // stays empty: a slash there would turn a relative path into the root folder.
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

bool isHttps(const std::string& url) { return url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0; }

// Owns one curl handle and frees it on every way out of the scope. curl is null when curl could
// not create a handle, so test it before use.
struct CurlHandle {
  CURL* curl = curl_easy_init();
  ~CurlHandle() {
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

// For writing; a link planted in the package's place is replaced, never written through.
std::FILE* createPackageFile(const std::string& path) {
  std::remove(path.c_str());
  // Should a link appear between the removal and this call, O_NOFOLLOW makes the open fail instead
  // of writing to the link's target.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  std::FILE* file = ::fdopen(descriptor, "wb");
  // fdopen takes over the descriptor only when it succeeds; after a failure it must be closed here
  // or it would leak.
  if (file == nullptr) ::close(descriptor);
  return file;
}

// The network library's safe options, and an error page is no version and no package.
void setTransferOptions(CURL* curl, const std::string& caFile, bool httpsOnly) {
  extra::setSafeTransferOptions(curl, caFile, httpsOnly);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
}

}  // namespace

AssetsManager::Helper::Helper(AssetsManager* manager) : manager_(manager) { ensureScheduled(); }

// Without a scheduler the flag stays false, so the next check or update tries again. Once it is
// set, further calls do nothing and the helper is not scheduled twice.
void AssetsManager::Helper::ensureScheduled() {
  if (scheduled_) return;
  if (CCScheduler* scheduler = directorScheduler()) {
    scheduler->scheduleUpdateForTarget(this, 0, false);
    scheduled_ = true;
  }
}

AssetsManager::Helper::~Helper() = default;

// Called from the update thread as well as from checkUpdate. Messages are handled in the order
// they were queued, which the update thread relies on: the downloaded version is recorded before
// success clears it.
void AssetsManager::Helper::sendMessage(const Message& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  messages_.push_back(message);
}

void AssetsManager::Helper::forgetManager() {
  std::lock_guard<std::mutex> lock(mutex_);
  manager_ = nullptr;
  messages_.clear();
}

void AssetsManager::Helper::update(float) {
  Message message;
  {
    // The lock covers only the taking of the message. A script handler may start a check that
    // queues a message itself, and that would deadlock if the mutex were still held during the
    // call.
    std::lock_guard<std::mutex> lock(mutex_);
    if (manager_ == nullptr || messages_.empty()) return;
    message = messages_.front();
    messages_.pop_front();
  }
  CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
  switch (message.kind) {
    case kSucceeded:
      handleUpdateSucceeded();
      break;
    case kRecordDownloadedVersion:
      defaults->setStringForKey(kDownloadedVersionKey, manager_->version_);
      defaults->flush();
      break;
    case kProgress: {
      char text[16];
      std::snprintf(text, sizeof text, "%d", message.value);
      manager_->callHandler(text);
      break;
    }
    case kError:
      manager_->callHandler(errorText(message.value));
      break;
  }
}

// The handler is called last, when the version is stored, the search path set and the package
// removed, so a script that reloads its files from the handler finds the new state.
void AssetsManager::Helper::handleUpdateSucceeded() {
  CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
  defaults->setStringForKey(kCurrentVersionKey, manager_->version_);
  defaults->setStringForKey(kDownloadedVersionKey, "");
  defaults->flush();
  manager_->prependStoragePath();
  std::remove(manager_->temporaryPackagePath().c_str());
  manager_->callHandler("success");
}

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : storagePath_(withSlash(storagePath)),
      packageUrl_(textOrEmpty(packageUrl)),
      versionFileUrl_(textOrEmpty(versionFileUrl)),
      helper_(new Helper(this)) {}

// The order matters. The abort flag is what the transfer callbacks and the extraction poll, so
// setting it first keeps the join short. The thread posts to helper_, so it must have ended before
// the helper is released. forgetManager then clears the back pointer, and a helper that lives on
// for a while does nothing in its frame update.
AssetsManager::~AssetsManager() {
  abort_.store(true);
  if (thread_.joinable()) thread_.join();
  helper_->forgetManager();
  if (CCScheduler* scheduler = directorScheduler()) scheduler->unscheduleAllForTarget(helper_);
  helper_->release();
}

const char* AssetsManager::errorText(int code) {
  switch (code) {
    case kCreateFile:
      return "errorCreateFile";
    case kNetwork:
      return "errorNetwork";
    case kNoNewVersion:
      return "errorNoNewVersion";
    default:
      return "errorUncompress";
  }
}

bool AssetsManager::isSafeEntryName(const std::string& name) { return isSafePackageEntryName(name); }

// The strings and numbers behind the setters have no lock of their own. This test is what keeps
// them still while the update thread reads them, so a new setter for such a field needs it too.
bool AssetsManager::refusedWhileUpdating(const char* operation) const {
  if (!updating_.load()) return false;
  ccSayOnceHere("AssetsManager.%s: an update runs; nothing changed", operation);
  return true;
}

void AssetsManager::setPackageUrl(const char* url) {
  if (!refusedWhileUpdating("setPackageUrl")) packageUrl_ = textOrEmpty(url);
}

void AssetsManager::setVersionFileUrl(const char* url) {
  if (!refusedWhileUpdating("setVersionFileUrl")) versionFileUrl_ = textOrEmpty(url);
}

void AssetsManager::setStoragePath(const char* path) {
  if (!refusedWhileUpdating("setStoragePath")) storagePath_ = withSlash(path);
}

void AssetsManager::setConnectionTimeout(unsigned int seconds) {
  if (!refusedWhileUpdating("setConnectionTimeout")) connectionTimeout_ = seconds;
}

std::string AssetsManager::getVersion() {
  return CCUserDefault::sharedUserDefault()->getStringForKey(kCurrentVersionKey);
}

void AssetsManager::deleteVersion() { CCUserDefault::sharedUserDefault()->setStringForKey(kCurrentVersionKey, ""); }

void AssetsManager::registerScriptHandler(int handler) { scriptHandler_.reset(handler); }

void AssetsManager::unregisterScriptHandler() { scriptHandler_.reset(); }

// Without a registered handler or an installed script engine the text is dropped.
void AssetsManager::callHandler(const char* text) {
  if (!scriptHandler_) return;
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine())
    engine->dispatchEvent(scriptHandler_.id(), text, nullptr, nullptr);
}

std::string AssetsManager::temporaryPackagePath() const { return storagePath_ + kTemporaryPackageName; }

void AssetsManager::prependStoragePath() {
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  std::vector<std::string> paths = files->getSearchPaths();
  paths.insert(paths.begin(), storagePath_);
  files->setSearchPaths(paths);
}

size_t AssetsManager::writeVersion(char* bytes, size_t size, size_t count, void* data) {
  auto* manager = static_cast<AssetsManager*>(data);
  const size_t total = size * count;
  // Tested before appending, so version_ never grows past the limit. With a limit of 10 and 8
  // bytes held, a chunk of 3 makes 11 and returns 0; curl takes a count other than the one it
  // passed as a write error, and checkUpdate then reports errorNetwork.
  if (static_cast<long long>(manager->version_.size() + total) > manager->sizeLimit_) {
    CCLog("AssetsManager: the version file is larger than network.http.maxBodyBytes (%lld bytes)", manager->sizeLimit_);
    return 0;
  }
  manager->version_.append(bytes, total);
  return total;
}

// Copies the settings into fields so that the update thread need not read the shared settings
// object. It has to run before refusedAsInsecure, which goes by requireHttpsForCode_.
void AssetsManager::prepareTransfers() {
  helper_->ensureScheduled();
  const HostSettingValues& settings = HostSettings::shared().values();
  caFile_ = settings.networkHttpCaFile;
  sizeLimit_ = settings.networkHttpMaxBodyBytes;
  inflateLimit_ = settings.archiveInflateMaxBytes;
  timeoutSeconds_ = static_cast<long>(settings.assetsTimeoutSeconds);
  // To curl a time-out of 0 means no limit, so one second is the least.
  if (timeoutSeconds_ < 1) timeoutSeconds_ = 1;
  requireHttpsForCode_ = settings.assetsRequireHttpsForCode;
}

bool AssetsManager::refusedAsInsecure(const char* what, const std::string& url) {
  if (!requireHttpsForCode_ || isHttps(url)) return false;
  CCLog("AssetsManager: the %s %s is not https, which assets.requireHttpsForCode asks for; nothing fetched", what,
        url.c_str());
  helper_->sendMessage({Helper::kError, kNetwork});
  return true;
}

// True only when a version text was fetched and differs from the stored one. A refused URL, a
// failed transfer and an unchanged version each queue an error message; an empty URL, a running
// update or a missing curl handle return false without one.
bool AssetsManager::checkUpdate() {
  if (versionFileUrl_.empty() || refusedWhileUpdating("checkUpdate")) return false;
  prepareTransfers();
  if (refusedAsInsecure("version file URL", versionFileUrl_)) return false;
  extra::prepareCurl();
  CurlHandle handle;
  if (handle.curl == nullptr) return false;
  // writeVersion appends chunk by chunk, so text left from an earlier check would end up in front
  // of the new one.
  version_.clear();
  setTransferOptions(handle.curl, caFile_, requireHttpsForCode_);
  curl_easy_setopt(handle.curl, CURLOPT_URL, versionFileUrl_.c_str());
  curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, &AssetsManager::writeVersion);
  curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(handle.curl, CURLOPT_TIMEOUT, timeoutSeconds_);
  if (connectionTimeout_ != 0)
    curl_easy_setopt(handle.curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectionTimeout_));
  const CURLcode result = curl_easy_perform(handle.curl);
  if (result != CURLE_OK) {
    CCLog("AssetsManager: cannot fetch the version file %s: %s", versionFileUrl_.c_str(), curl_easy_strerror(result));
    helper_->sendMessage({Helper::kError, kNetwork});
    return false;
  }
  // The text is compared whole and untrimmed: with "1.2" stored, a file holding "1.2" and a line
  // break counts as a new version.
  if (version_ == CCUserDefault::sharedUserDefault()->getStringForKey(kCurrentVersionKey)) {
    helper_->sendMessage({Helper::kError, kNoNewVersion});
    // Files installed by an earlier run lie in the storage folder, so it joins the search paths
    // even when there is nothing to fetch.
    prependStoragePath();
    return false;
  }
  return true;
}

void AssetsManager::update() {
  if (updating_.load()) {
    ccSayOnceHere("AssetsManager.update: an update runs already");
    return;
  }
  if (versionFileUrl_.empty() || packageUrl_.find(".zip") == std::string::npos) return;
  // A finished thread stays joinable until it is joined, and assigning a new std::thread over a
  // joinable one ends the program. updating_ is already false here, so the wait is short.
  if (thread_.joinable()) thread_.join();
  prepareTransfers();
  if (refusedAsInsecure("package URL", packageUrl_) || !checkUpdate()) return;
  downloadedVersion_ = CCUserDefault::sharedUserDefault()->getStringForKey(kDownloadedVersionKey);
  abort_.store(false);
  // Set before the thread starts, so that no setter can slip in between. The thread comes last
  // because it reads the fields filled above.
  updating_.store(true);
  thread_ = std::thread(&AssetsManager::runUpdateThread, this);
}

void AssetsManager::runUpdateThread() {
  bool installed = false;
  // A package an earlier run downloaded is extracted again, unless code must
  // come over https: where it came from is no longer known. One that does not
  // extract (gone or damaged) is fetched anew, or every later update of this
  // version would fail on it.
  if (downloadedVersion_ == version_ && !requireHttpsForCode_) {
    secureSource_ = false;
    installed = uncompressPackage();
    if (!installed && !abort_.load())
      CCLog("AssetsManager: the package an earlier run downloaded does not extract; downloading it again");
  }
  // -1 stands for no error. Starting from kUncompress covers an update abandoned before the
  // download, where the branch below is skipped. If a stored package does not extract and the new
  // download fails, error goes from 3 to 1 and the handler gets "errorNetwork".
  int error = installed ? -1 : kUncompress;
  if (!installed && !abort_.load()) {
    error = downloadPackage();
    if (error < 0) {
      // Queued before the extraction, so that a package which arrived but was not installed can be
      // tried again by a later update.
      helper_->sendMessage({Helper::kRecordDownloadedVersion, 0});
      error = uncompressPackage() ? -1 : kUncompress;
    }
  }
  // Done with the fields before the last message: its handler may change them.
  updating_.store(false);
  if (error < 0)
    helper_->sendMessage({Helper::kSucceeded, 0});
  else
    helper_->sendMessage({Helper::kError, error});
}

size_t AssetsManager::writePackage(char* bytes, size_t size, size_t count, void* data) {
  auto* manager = static_cast<AssetsManager*>(data);
  const size_t total = size * count;
  if (manager->abort_.load()) return 0;
  manager->packageBytes_ += static_cast<long long>(total);
  if (manager->packageBytes_ > manager->sizeLimit_) {
    CCLog("AssetsManager: the package is larger than network.http.maxBodyBytes (%lld bytes)", manager->sizeLimit_);
    return 0;
  }
  // A full disk makes fwrite return less than total, which ends the transfer just as the 0
  // returned above does.
  return std::fwrite(bytes, 1, total, static_cast<std::FILE*>(manager->packageFile_));
}

int AssetsManager::reportProgress(void* data, long long dltotal, long long dlnow, long long, long long) {
  auto* manager = static_cast<AssetsManager*>(data);
  if (manager->abort_.load()) return 1;
  // While the total is unknown there is no percentage to tell.
  if (dltotal <= 0) return 0;
  const int percent = static_cast<int>(static_cast<double>(dlnow) / static_cast<double>(dltotal) * 100);
  // curl calls this far more often than the percentage changes, and the helper handles one message
  // per frame, so only changes are queued. 512 of 2048 bytes gives 25; more bytes within the same
  // percent add nothing.
  if (percent != manager->lastPercent_) {
    manager->lastPercent_ = percent;
    manager->helper_->sendMessage({Helper::kProgress, percent});
  }
  return 0;
}

int AssetsManager::downloadPackage() {
  std::FILE* file = createPackageFile(temporaryPackagePath());
  if (file == nullptr) {
    CCLog("AssetsManager: cannot create %s", temporaryPackagePath().c_str());
    return kCreateFile;
  }
  packageFile_ = file;
  packageBytes_ = 0;
  // No percentage equals -1, so the first one is reported even when it is 0.
  lastPercent_ = -1;
  CurlHandle handle;
  // Stays in force when no handle could be created; the function then removes the empty file and
  // returns kNetwork.
  CURLcode result = CURLE_FAILED_INIT;
  if (handle.curl != nullptr) {
    setTransferOptions(handle.curl, caFile_, requireHttpsForCode_);
    curl_easy_setopt(handle.curl, CURLOPT_URL, packageUrl_.c_str());
    curl_easy_setopt(handle.curl, CURLOPT_WRITEFUNCTION, &AssetsManager::writePackage);
    curl_easy_setopt(handle.curl, CURLOPT_WRITEDATA, this);
    // curl leaves the progress callback uncalled unless this is 0.
    curl_easy_setopt(handle.curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle.curl, CURLOPT_XFERINFOFUNCTION, &AssetsManager::reportProgress);
    curl_easy_setopt(handle.curl, CURLOPT_XFERINFODATA, this);
    // A download that stalls for the time-out ends.
    curl_easy_setopt(handle.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // There is no limit on the whole download, only on stalling: with 30, a large package may take
    // an hour, but 30 seconds at under one byte per second end it.
    curl_easy_setopt(handle.curl, CURLOPT_LOW_SPEED_TIME, timeoutSeconds_);
    if (connectionTimeout_ != 0)
      curl_easy_setopt(handle.curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectionTimeout_));
    result = curl_easy_perform(handle.curl);
    const char* scheme = nullptr;
    // The scheme is the one used last, after any redirects, not the one in packageUrl_. The
    // version file's URL must be https as well.
    secureSource_ = result == CURLE_OK && curl_easy_getinfo(handle.curl, CURLINFO_SCHEME, &scheme) == CURLE_OK &&
                    scheme != nullptr && strcasecmp(scheme, "https") == 0 && isHttps(versionFileUrl_);
  }
  packageFile_ = nullptr;
  // Closing writes out what stdio still buffers, so a write error may show only here and counts as
  // a failed download.
  const bool closed = std::fclose(file) == 0;
  if (result != CURLE_OK || !closed) {
    CCLog("AssetsManager: cannot download %s: %s", packageUrl_.c_str(),
          result != CURLE_OK ? curl_easy_strerror(result) : "the file could not be written");
    // A part of a package is nothing to extract later: it would only hold the space (up to the size cap).
    std::remove(temporaryPackagePath().c_str());
    return kNetwork;
  }
  return -1;
}

bool AssetsManager::uncompressPackage() {
  // Lua code is allowed when the setting does not ask for https, or when this run's download was
  // found secure. abort_ is passed along so that the destructor can stop a long extraction.
  return extractPackage(temporaryPackagePath(), storagePath_, !requireHttpsForCode_ || secureSource_, inflateLimit_,
                        &abort_);
}

}  // namespace cocos2d::extension
