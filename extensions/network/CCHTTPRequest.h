#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d::extra {

enum {
  kCCHTTPRequestMethodGET = 0,
  kCCHTTPRequestMethodPOST = 1,
};

enum {
  kCCHTTPRequestAcceptEncodingIdentity = 0,
  kCCHTTPRequestAcceptEncodingGzip = 1,
  kCCHTTPRequestAcceptEncodingDeflate = 2,
};

enum {
  kCCHTTPRequestStateIdle = 0,
  kCCHTTPRequestStateCleared = 1,
  kCCHTTPRequestStateInProgress = 2,
  kCCHTTPRequestStateCompleted = 3,
  kCCHTTPRequestStateCancelled = 4,
  kCCHTTPRequestStateFailed = 5,
};

class CCHTTPRequest;

class CCHTTPRequestDelegate {
 public:
  virtual ~CCHTTPRequestDelegate() = default;
  virtual void onRequestCompleted(CCHTTPRequest* request) = 0;
  virtual void onRequestFailed(CCHTTPRequest* request) = 0;
};

// What a Lua listener is told; the progress numbers only with "inprogress".
struct CCHTTPRequestEvent {
  const char* name;
  bool hasProgress;
  float dltotal, dlnow, ultotal, ulnow;
  CCHTTPRequest* request;
};

// One HTTP or HTTPS transfer on a detached worker thread of its own. The
// worker alone touches the transfer and the response until it sets the
// worker flag to finished; the main thread polls state and flag every frame.
// What the worker reads and writes lives in a block the two share, so the
// request itself is held only by its owners and by the scheduler that ticks
// it: when the scheduler drops it (the director purged, a script's unschedule)
// it goes, and the worker, told through the state, ends on its own.
// Peers are verified (setting "network.http.caFile"), only http and https are
// spoken, also after redirects (a URL without a scheme is fetched as http,
// with a log line), and the body is bounded by "network.http.maxBodyBytes".
class CCHTTPRequest : public CCObject {
 public:
  static CCHTTPRequest* createWithUrl(CCHTTPRequestDelegate* delegate, const char* url,
                                      int method = kCCHTTPRequestMethodGET);
  // The request owns the handler id and releases it when it dies.
  static CCHTTPRequest* createWithUrl(int listener, const char* url, int method = kCCHTTPRequestMethodGET);
  ~CCHTTPRequest() override;

  // The set-up calls log and change nothing once the request has started.
  void setRequestUrl(const char* url);
  std::string getRequestUrl() const;
  void addRequestHeader(const char* header);
  void addPOSTValue(const char* key, const char* value);
  // length 0: up to the first zero byte; null data is the empty text.
  void setPOSTData(const char* data, size_t length = 0);
  void addFormFile(const char* name, const char* filePath, const char* contentType = "application/octet-stream");
  void addFormContents(const char* name, const char* value);
  void setCookieString(const char* cookie);
  void setAcceptEncoding(int type);
  void setTimeout(int seconds);

  // false (with a log line) for a second start or without a scheduler.
  bool start();
  void cancel();

  int getState() const;
  // The results: empty or 0 while the worker may still write them, which
  // ends before the final event.
  int getResponseStatusCode() const;
  std::string getResponseHeadersString() const;
  std::string getResponseString() const;
  const char* getResponseData() const;
  size_t getResponseDataLength() const;
  std::string getCookieString() const;
  // 0 (with a log line) when the file cannot be written.
  size_t saveResponseData(const char* filename) const;
  int getErrorCode() const;
  std::string getErrorMessage() const;

  void update(float dt) override;

  // How events reach a Lua listener; the Lua bindings install it.
  typedef void (*LuaEventSender)(int listener, const CCHTTPRequestEvent& event);
  static void setLuaEventSender(LuaEventSender sender);

 private:
  struct Transfer;

  CCHTTPRequest(CCHTTPRequestDelegate* delegate, int listener, const char* url, int method);
  bool canChange(const char* operation) const;
  bool isReady() const;
  void send(const char* name, bool withProgress);

  CCHTTPRequestDelegate* delegate_;
  ScriptHandler listener_;
  bool finalEventSent_ = false;
  std::shared_ptr<Transfer> transfer_;
};

}  // namespace cocos2d::extra
