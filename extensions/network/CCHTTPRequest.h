#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "cocos2dx/base/CCObject.h"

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
// Peers are verified (setting "network.http.caFile"), only http and https are
// spoken, also after redirects, and the body is bounded by
// "network.http.maxBodyBytes".
class CCHTTPRequest : public CCObject {
 public:
  static CCHTTPRequest* createWithUrl(CCHTTPRequestDelegate* delegate, const char* url,
                                      int method = kCCHTTPRequestMethodGET);
  // The request owns the handler id and releases it when it dies.
  static CCHTTPRequest* createWithUrl(int listener, const char* url, int method = kCCHTTPRequestMethodGET);
  ~CCHTTPRequest() override;

  // The set-up calls log and change nothing once the request has started.
  void setRequestUrl(const char* url);
  std::string getRequestUrl() const { return url_; }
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

  int getState() const { return state_.load(); }
  // The results: empty or 0 while the worker may still write them, which
  // ends before the final event.
  int getResponseStatusCode() const { return isReady() ? static_cast<int>(statusCode_) : 0; }
  std::string getResponseHeadersString() const;
  std::string getResponseString() const;
  const char* getResponseData() const { return isReady() ? body_.data() : ""; }
  size_t getResponseDataLength() const { return isReady() ? body_.size() : 0; }
  std::string getCookieString() const { return isReady() ? cookies_ : std::string(); }
  // 0 (with a log line) when the file cannot be written.
  size_t saveResponseData(const char* filename) const;
  int getErrorCode() const { return isReady() ? errorCode_ : 0; }
  std::string getErrorMessage() const { return isReady() ? errorMessage_ : std::string(); }

  void update(float dt) override;

  // How events reach a Lua listener; the Lua bindings install it.
  typedef void (*LuaEventSender)(int listener, const CCHTTPRequestEvent& event);
  static void setLuaEventSender(LuaEventSender sender);

 private:
  struct FormPart {
    std::string name;
    std::string value;  // the content, or the file path
    std::string contentType;
    bool isFile;
  };

  CCHTTPRequest(CCHTTPRequestDelegate* delegate, int listener, const char* url, int method);
  bool canChange(const char* operation) const;
  bool isReady() const { return workerFlag_.load() != 1; }
  void performTransfer();
  void send(const char* name, bool withProgress);
  void appendBody(const char* bytes, size_t count);

  static size_t writeBody(char* bytes, size_t size, size_t count, void* request);
  static size_t writeHeader(char* bytes, size_t size, size_t count, void* request);
  static int storeProgress(void* request, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

  std::string url_;
  CCHTTPRequestDelegate* delegate_;
  int listener_;
  std::atomic<int> workerFlag_{0};
  std::atomic<int> state_{kCCHTTPRequestStateIdle};
  int method_;
  std::map<std::string, std::string> postFields_;
  std::vector<std::string> requestHeaders_;
  std::vector<FormPart> formParts_;
  std::string postBody_;
  bool hasPostBody_ = false;
  std::string cookieString_;
  bool hasCookieString_ = false;
  int acceptEncoding_ = -1;
  long timeoutSeconds_ = 10;
  bool finalEventSent_ = false;

  int errorCode_ = 0;
  std::string errorMessage_;
  long long statusCode_ = 0;
  std::vector<std::string> responseHeaders_;
  std::string body_;
  std::string cookies_;
  size_t bodyLimit_ = 0;
  std::string caFile_;
  size_t headerBytes_ = 0;
  bool overLimit_ = false;
  std::atomic<double> dltotal_{0}, dlnow_{0}, ultotal_{0}, ulnow_{0};
};

}  // namespace cocos2d::extra
