#include "extensions/network/CCHTTPRequest.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "extensions/network/NetworkTransfer.h"

namespace cocos2d::extra {

namespace {

CCHTTPRequest::LuaEventSender luaEventSender = nullptr;

std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

constexpr size_t kBodyStep = 32768;

}  // namespace

void CCHTTPRequest::setLuaEventSender(LuaEventSender sender) { luaEventSender = sender; }

CCHTTPRequest::CCHTTPRequest(CCHTTPRequestDelegate* delegate, int listener, const char* url, int method)
    : url_(textOrEmpty(url)), delegate_(delegate), listener_(listener), method_(method) {}

CCHTTPRequest* CCHTTPRequest::createWithUrl(CCHTTPRequestDelegate* delegate, const char* url, int method) {
  auto* request = new CCHTTPRequest(delegate, 0, url, method);
  request->autorelease();
  return request;
}

CCHTTPRequest* CCHTTPRequest::createWithUrl(int listener, const char* url, int method) {
  auto* request = new CCHTTPRequest(nullptr, listener, url, method);
  request->autorelease();
  return request;
}

CCHTTPRequest::~CCHTTPRequest() {
  state_.store(kCCHTTPRequestStateCleared);
  if (listener_ != 0) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) engine->releaseHandler(listener_);
  }
}

bool CCHTTPRequest::canChange(const char* operation) const {
  if (workerFlag_.load() == 0) return true;
  CCLog("CCHTTPRequest.%s: the request has started already; nothing changed", operation);
  return false;
}

void CCHTTPRequest::setRequestUrl(const char* url) {
  if (canChange("setRequestUrl")) url_ = textOrEmpty(url);
}

void CCHTTPRequest::addRequestHeader(const char* header) {
  if (canChange("addRequestHeader")) requestHeaders_.push_back(textOrEmpty(header));
}

void CCHTTPRequest::addPOSTValue(const char* key, const char* value) {
  if (canChange("addPOSTValue")) postFields_[textOrEmpty(key)] = textOrEmpty(value);
}

void CCHTTPRequest::setPOSTData(const char* data, size_t length) {
  if (!canChange("setPOSTData")) return;
  postFields_.clear();
  if (data == nullptr) {
    // Null counts as the empty text, whatever length comes with it.
    if (length != 0) CCLog("CCHTTPRequest.setPOSTData: no data for %zu bytes; no body set", length);
    return;
  }
  if (length == 0) length = std::strlen(data);
  if (length == 0) return;
  postBody_.assign(data, length);
  hasPostBody_ = true;
}

void CCHTTPRequest::addFormFile(const char* name, const char* filePath, const char* contentType) {
  if (canChange("addFormFile"))
    formParts_.push_back({textOrEmpty(name), textOrEmpty(filePath), textOrEmpty(contentType), true});
}

void CCHTTPRequest::addFormContents(const char* name, const char* value) {
  if (canChange("addFormContents")) formParts_.push_back({textOrEmpty(name), textOrEmpty(value), "", false});
}

void CCHTTPRequest::setCookieString(const char* cookie) {
  if (!canChange("setCookieString")) return;
  cookieString_ = textOrEmpty(cookie);
  hasCookieString_ = true;
}

void CCHTTPRequest::setAcceptEncoding(int type) {
  if (canChange("setAcceptEncoding")) acceptEncoding_ = type;
}

void CCHTTPRequest::setTimeout(int seconds) {
  if (canChange("setTimeout")) timeoutSeconds_ = seconds;
}

bool CCHTTPRequest::start() {
  if (workerFlag_.load() != 0) {
    CCLog("CCHTTPRequest.start: %s was started before; a request serves one transfer", url_.c_str());
    return false;
  }
  CCScheduler* scheduler = directorScheduler();
  if (scheduler == nullptr) {
    CCLog("CCHTTPRequest.start: no scheduler runs, so %s would never report", url_.c_str());
    return false;
  }
  if (state_.load() == kCCHTTPRequestStateIdle) state_.store(kCCHTTPRequestStateInProgress);
  workerFlag_.store(1);
  retain();
  const HostSettingValues& settings = HostSettings::shared().values();
  bodyLimit_ = static_cast<size_t>(settings.networkHttpMaxBodyBytes);
  caFile_ = settings.networkHttpCaFile;
  prepareCurl();
  std::thread(&CCHTTPRequest::performTransfer, this).detach();
  scheduler->scheduleUpdateForTarget(this, 0, false);
  return true;
}

void CCHTTPRequest::cancel() {
  delegate_ = nullptr;
  int expected = kCCHTTPRequestStateInProgress;
  if (!state_.compare_exchange_strong(expected, kCCHTTPRequestStateCancelled)) {
    expected = kCCHTTPRequestStateIdle;
    state_.compare_exchange_strong(expected, kCCHTTPRequestStateCancelled);
  }
}

void CCHTTPRequest::appendBody(const char* bytes, size_t count) {
  const size_t needed = body_.size() + count + 1;
  if (body_.capacity() < needed) {
    // Whole steps, at least doubling: a large body is copied a logarithmic number of times.
    size_t capacity = (needed + kBodyStep - 1) / kBodyStep * kBodyStep;
    if (capacity < body_.capacity() * 2) capacity = body_.capacity() * 2;
    if (capacity > bodyLimit_ + 1) capacity = needed > bodyLimit_ + 1 ? needed : bodyLimit_ + 1;
    body_.reserve(capacity);
  }
  body_.append(bytes, count);
}

size_t CCHTTPRequest::writeBody(char* bytes, size_t size, size_t count, void* data) {
  auto* request = static_cast<CCHTTPRequest*>(data);
  const size_t total = size * count;
  if (request->body_.size() + total > request->bodyLimit_) {
    request->overLimit_ = true;
    return 0;
  }
  request->appendBody(bytes, total);
  return total;
}

size_t CCHTTPRequest::writeHeader(char* bytes, size_t size, size_t count, void* data) {
  auto* request = static_cast<CCHTTPRequest*>(data);
  const size_t total = size * count;
  request->headerBytes_ += total;
  if (request->headerBytes_ > request->bodyLimit_) {
    request->overLimit_ = true;
    return 0;
  }
  const size_t text = ::strnlen(bytes, total);
  request->responseHeaders_.emplace_back(bytes, text);
  return total;
}

int CCHTTPRequest::storeProgress(void* data, long long dltotal, long long dlnow, long long ultotal, long long ulnow) {
  auto* request = static_cast<CCHTTPRequest*>(data);
  request->dltotal_.store(static_cast<double>(dltotal));
  request->dlnow_.store(static_cast<double>(dlnow));
  request->ultotal_.store(static_cast<double>(ultotal));
  request->ulnow_.store(static_cast<double>(ulnow));
  return request->state_.load() == kCCHTTPRequestStateCancelled ? 1 : 0;
}

void CCHTTPRequest::performTransfer() {
  CURL* curl = curl_easy_init();
  CURLcode result = CURLE_FAILED_INIT;
  curl_slist* headers = nullptr;
  curl_mime* form = nullptr;
  if (curl != nullptr) {
    setSafeTransferOptions(curl, caFile_);
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeoutSeconds_);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds_);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CCHTTPRequest::writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &CCHTTPRequest::writeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CCHTTPRequest::storeProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    if (hasCookieString_) curl_easy_setopt(curl, CURLOPT_COOKIE, cookieString_.c_str());
    if (acceptEncoding_ >= 0) {
      const char* encoding = acceptEncoding_ == kCCHTTPRequestAcceptEncodingDeflate ? "deflate"
                             : acceptEncoding_ == kCCHTTPRequestAcceptEncodingGzip  ? "gzip"
                                                                                    : "identity";
      curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, encoding);
    }

    if (!postFields_.empty()) {
      std::string fields;
      for (const auto& [name, value] : postFields_) {
        std::unique_ptr<char, decltype(&curl_free)> escapedName(
            curl_easy_escape(curl, name.data(), static_cast<int>(name.size())), &curl_free);
        std::unique_ptr<char, decltype(&curl_free)> escapedValue(
            curl_easy_escape(curl, value.data(), static_cast<int>(value.size())), &curl_free);
        if (escapedName) fields += escapedName.get();
        fields += '=';
        if (escapedValue) fields += escapedValue.get();
        fields += '&';
      }
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(fields.size()));
      curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, fields.c_str());
    } else if (hasPostBody_) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody_.data());
    } else if (method_ == kCCHTTPRequestMethodPOST) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    for (const std::string& line : requestHeaders_) headers = curl_slist_append(headers, line.c_str());
    if (!formParts_.empty()) {
      form = curl_mime_init(curl);
      for (const FormPart& part : formParts_) {
        curl_mimepart* field = curl_mime_addpart(form);
        curl_mime_name(field, part.name.c_str());
        if (part.isFile) {
          curl_mime_filedata(field, part.value.c_str());
          curl_mime_type(field, part.contentType.c_str());
        } else {
          curl_mime_data(field, part.value.data(), part.value.size());
        }
      }
      curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    result = curl_easy_perform(curl);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    statusCode_ = status;
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK && cookies != nullptr) {
      for (curl_slist* line = cookies; line != nullptr; line = line->next) {
        cookies_ += line->data;
        cookies_ += '\n';
      }
      curl_slist_free_all(cookies);
    }
    curl_easy_cleanup(curl);
  }
  curl_mime_free(form);
  curl_slist_free_all(headers);

  errorCode_ = static_cast<int>(result);
  if (result == CURLE_OK) {
    errorMessage_.clear();
  } else if (overLimit_) {
    errorMessage_ = "response larger than network.http.maxBodyBytes (" + std::to_string(bodyLimit_) + " bytes)";
  } else {
    errorMessage_ = curl_easy_strerror(result);
  }
  // A cancelled request stays cancelled.
  int expected = kCCHTTPRequestStateInProgress;
  state_.compare_exchange_strong(expected,
                                 result == CURLE_OK ? kCCHTTPRequestStateCompleted : kCCHTTPRequestStateFailed);
  workerFlag_.store(2);
}

void CCHTTPRequest::send(const char* name, bool withProgress) {
  if (listener_ == 0 || luaEventSender == nullptr) return;
  CCHTTPRequestEvent event{name,
                           withProgress,
                           static_cast<float>(dltotal_.load()),
                           static_cast<float>(dlnow_.load()),
                           static_cast<float>(ultotal_.load()),
                           static_cast<float>(ulnow_.load()),
                           this};
  luaEventSender(listener_, event);
}

void CCHTTPRequest::update(float) {
  // Nothing to tell before start (a script may call this on any object).
  if (workerFlag_.load() == 0) return;
  const int state = state_.load();
  if (state == kCCHTTPRequestStateInProgress) {
    send("inprogress", true);
    return;
  }
  // The worker still writes the response: the final event waits, so a listener never reads it half-made.
  if (workerFlag_.load() == 1) return;
  if (CCScheduler* scheduler = directorScheduler()) scheduler->unscheduleAllForTarget(this);
  if (finalEventSent_) return;
  finalEventSent_ = true;
  // The worker is done, so the reference start took ends with the events; until
  // then it keeps this alive for a listener that drops the last script reference.
  if (delegate_ != nullptr) {
    if (state == kCCHTTPRequestStateCompleted)
      delegate_->onRequestCompleted(this);
    else
      delegate_->onRequestFailed(this);
  }
  const char* name = state == kCCHTTPRequestStateCompleted   ? "completed"
                     : state == kCCHTTPRequestStateCancelled ? "cancelled"
                                                             : "failed";
  send(name, false);
  release();
}

std::string CCHTTPRequest::getResponseHeadersString() const {
  std::string joined;
  if (!isReady()) return joined;
  for (const std::string& line : responseHeaders_) joined += line;
  return joined;
}

std::string CCHTTPRequest::getResponseString() const { return isReady() ? std::string(body_.c_str()) : std::string(); }

size_t CCHTTPRequest::saveResponseData(const char* filename) const {
  std::FILE* file = filename != nullptr ? std::fopen(filename, "wb") : nullptr;
  if (file == nullptr) {
    CCLog("CCHTTPRequest.saveResponseData: cannot write %s", filename != nullptr ? filename : "(null)");
    return 0;
  }
  const size_t length = getResponseDataLength();
  const bool written = length == 0 || std::fwrite(body_.data(), 1, length, file) == length;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    CCLog("CCHTTPRequest.saveResponseData: writing %s failed", filename);
    return 0;
  }
  return length;
}

}  // namespace cocos2d::extra
