#pragma once

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d::extension {

// Updates resources from a server: fetches a version file, and when its text
// differs from "current-version-code" downloads a zip package on a thread of
// its own, extracts it into the storage folder and puts that folder in front
// of the search paths. Peers are verified; entries that would leave the
// storage folder are refused; entries land in a staging folder and move into
// place only when all of them were extracted, so a failed update keeps the
// old files. With the setting "assets.requireHttpsForCode", the version file
// and the package are fetched over https only, redirects included, and Lua
// code (scripts, bytecode, script archives) only from such a package.
class AssetsManager {
 public:
  enum ErrorCode {
    kCreateFile = 0,
    kNetwork = 1,
    kNoNewVersion = 2,
    kUncompress = 3,
  };

  // Queued by the update thread, handled one per frame on the main thread.
  class Helper : public CCObject {
   public:
    enum Kind { kSucceeded = 0, kRecordDownloadedVersion = 1, kProgress = 2, kError = 3 };
    struct Message {
      Kind kind;
      int value;
    };

    explicit Helper(AssetsManager* manager);
    ~Helper() override;
    void sendMessage(const Message& message);
    void update(float dt) override;
    // The manager is gone: queued messages are dropped unhandled.
    void forgetManager();
    // Schedules the frame update once a scheduler runs.
    void ensureScheduled();

   private:
    void handleUpdateSucceeded();

    AssetsManager* manager_;
    bool scheduled_ = false;
    std::mutex mutex_;
    std::list<Message> messages_;
  };

  AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                const char* storagePath = nullptr);
  // Aborts a running transfer and waits for the update thread.
  virtual ~AssetsManager();

  // Blocks the calling thread for at most the setting "assets.timeoutSeconds".
  // While an update runs it checks nothing and is false: the update thread
  // reads what a check writes. So the setters below change nothing then.
  virtual bool checkUpdate();
  virtual void update();

  const char* getPackageUrl() const { return packageUrl_.c_str(); }
  void setPackageUrl(const char* url);
  const char* getVersionFileUrl() const { return versionFileUrl_.c_str(); }
  void setVersionFileUrl(const char* url);
  const char* getStoragePath() const { return storagePath_.c_str(); }
  void setStoragePath(const char* path);
  std::string getVersion();
  void deleteVersion();
  void setConnectionTimeout(unsigned int seconds);
  unsigned int getConnectionTimeout() const { return connectionTimeout_; }

  // The manager owns the handler id and releases it when replaced or destroyed.
  void registerScriptHandler(int handler);
  void unregisterScriptHandler();

  bool isUpdating() const { return updating_.load(); }

  // The error texts given to Lua.
  static const char* errorText(int code);
  // The name checks of the extraction: false for names that could leave the
  // storage folder or that the file system cannot hold.
  static bool isSafeEntryName(const std::string& name);

 private:
  friend class Helper;

  void runUpdateThread();
  // The error code, or -1 when the package arrived.
  int downloadPackage();
  // Logs and is true while the update thread runs.
  bool refusedWhileUpdating(const char* operation) const;
  // Reads the settings a check and an update go by; on the main thread.
  void prepareTransfers();
  // With code required over https, a URL that is not https is never asked
  // (any peer on the way could answer, or redirect to an https server of its
  // own): logs, queues errorNetwork and is true.
  bool refusedAsInsecure(const char* what, const std::string& url);
  bool uncompressPackage();
  void prependStoragePath();
  void callHandler(const char* text);
  std::string temporaryPackagePath() const;

  static size_t writeVersion(char* bytes, size_t size, size_t count, void* manager);
  static size_t writePackage(char* bytes, size_t size, size_t count, void* manager);
  static int reportProgress(void* manager, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

  std::string storagePath_;
  std::string version_;
  std::string packageUrl_;
  std::string versionFileUrl_;
  std::string downloadedVersion_;
  Helper* helper_;
  std::thread thread_;
  std::atomic<bool> updating_{false};
  std::atomic<bool> abort_{false};
  unsigned int connectionTimeout_ = 0;
  ScriptHandler scriptHandler_;

  // Read on the main thread when an update starts.
  std::string caFile_;
  long long sizeLimit_ = 0;
  long long inflateLimit_ = 0;
  long timeoutSeconds_ = 30;
  bool requireHttpsForCode_ = false;
  bool secureSource_ = false;
  void* packageFile_ = nullptr;
  long long packageBytes_ = 0;
  int lastPercent_ = -1;
};

}  // namespace cocos2d::extension
