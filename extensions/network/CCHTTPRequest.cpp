/*
 * Runs an HTTP transfer with libcurl on a detached thread and reports its progress and outcome
 * from the main thread. The request object collects the set-up in a shared Transfer block, start()
 * freezes that set-up and launches Transfer::perform, and the scheduler then calls update() on
 * each tick. Two atomics in the block coordinate the threads: state says what became of the
 * request, while workerFlag says whether the worker may still be writing. The final event waits
 * for the flag, and the result getters return empty values until then. Cancelling or destroying
 * the request just changes state, which the worker notices in its progress callback.
 */
#include "extensions/network/CCHTTPRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/network/NetworkTransfer.h"

namespace cocos2d::extra {

namespace {

// Shared by all requests. While it is null, send() drops the events for Lua listeners; delegates
// are still called.
CCHTTPRequest::LuaEventSender luaEventSender = nullptr;

// Constructing a std::string from a null pointer is undefined, so C strings from callers pass
// through here.
std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

constexpr size_t kBodyStep = 32768;

}  // namespace

// Held by shared_ptr from both the request and the worker, so it outlives whichever ends first.
// The set-up fields are written before the thread starts and only read afterwards. The response
// fields belong to the worker until workerFlag becomes 2. The atomics may be touched from both
// sides at any time.
struct CCHTTPRequest::Transfer {
  struct FormPart {
    std::string name;
    std::string value;  // the content, or the file path
    std::string contentType;
    bool isFile;
  };

  std::string url;
  int method = kCCHTTPRequestMethodGET;
  // 0 before start, 1 while the worker runs, 2 once its results are complete. It never goes back
  // to 0, which is why a request cannot be reused.
  std::atomic<int> workerFlag{0};
  std::atomic<int> state{kCCHTTPRequestStateIdle};
  // Keyed by name: adding a name again replaces its value, and the fields are sent in sorted
  // order, not in the order they were added.
  std::map<std::string, std::string> postFields;
  std::vector<std::string> requestHeaders;
  std::vector<FormPart> formParts;
  std::string postBody;
  bool hasPostBody = false;
  std::string cookieString;
  bool hasCookieString = false;
  // Negative means that no encoding is requested at all, which differs from asking for "identity".
  int acceptEncoding = -1;
  long timeoutSeconds = 10;

  int errorCode = 0;
  std::string errorMessage;
  long long statusCode = 0;
  std::vector<std::string> responseHeaders;
  std::string body;
  std::string cookies;
  size_t bodyLimit = 0;
  std::string caFile;
  // Counted apart from the body but held to the same limit, so endless headers are stopped too.
  size_t headerBytes = 0;
  bool overLimit = false;
  std::atomic<double> dltotal{0}, dlnow{0}, ultotal{0}, ulnow{0};

  void appendBody(const char* bytes, size_t count);
  static void perform(std::shared_ptr<Transfer> transfer);
  static size_t writeBody(char* bytes, size_t size, size_t count, void* transfer);
  static size_t writeHeader(char* bytes, size_t size, size_t count, void* transfer);
  static int storeProgress(void* transfer, long long dltotal, long long dlnow, long long ultotal, long long ulnow);
};

void CCHTTPRequest::setLuaEventSender(LuaEventSender sender) { luaEventSender = sender; }

CCHTTPRequest::CCHTTPRequest(CCHTTPRequestDelegate* delegate, int listener, const char* url, int method)
    : delegate_(delegate), listener_(listener), transfer_(std::make_shared<Transfer>()) {
  transfer_->url = textOrEmpty(url);
  transfer_->method = method;
}

// The result is autoreleased: the caller has to retain it, or start it so that the scheduler holds
// it, for it to outlast the current pool.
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
  // A worker still running sees this and aborts its transfer: nobody is left to hear it.
  transfer_->state.store(kCCHTTPRequestStateCleared);
}

bool CCHTTPRequest::canChange(const char* operation) const {
  // The flag also stays nonzero after the transfer has ended, so the set-up remains closed for
  // good.
  if (transfer_->workerFlag.load() == 0) return true;
  ccSayOnceOf(this, "%s: the request has started already; nothing changed", operation);
  return false;
}

void CCHTTPRequest::setRequestUrl(const char* url) {
  if (canChange("setRequestUrl")) transfer_->url = textOrEmpty(url);
}

void CCHTTPRequest::addRequestHeader(const char* header) {
  if (canChange("addRequestHeader")) transfer_->requestHeaders.push_back(textOrEmpty(header));
}

void CCHTTPRequest::addPOSTValue(const char* key, const char* value) {
  if (canChange("addPOSTValue")) transfer_->postFields[textOrEmpty(key)] = textOrEmpty(value);
}

void CCHTTPRequest::setPOSTData(const char* data, size_t length) {
  if (!canChange("setPOSTData")) return;
  // Raw data and named fields exclude each other, and perform() prefers the fields, so they are
  // dropped here. This happens even when the data turns out to be null or empty.
  transfer_->postFields.clear();
  if (data == nullptr) {
    // Null counts as the empty text, whatever length comes with it.
    if (length != 0) ccSayOnceOf(this, "CCHTTPRequest.setPOSTData: no data for %zu bytes; no body set", length);
    return;
  }
  // A length of 0 asks for measuring, so binary data with zero bytes needs its length given:
  // "a\0b" with 0 sends one byte, with 3 it sends all three.
  if (length == 0) length = std::strlen(data);
  if (length == 0) return;
  transfer_->postBody.assign(data, length);
  transfer_->hasPostBody = true;
}

void CCHTTPRequest::addFormFile(const char* name, const char* filePath, const char* contentType) {
  if (canChange("addFormFile"))
    transfer_->formParts.push_back({textOrEmpty(name), textOrEmpty(filePath), textOrEmpty(contentType), true});
}

void CCHTTPRequest::addFormContents(const char* name, const char* value) {
  if (canChange("addFormContents")) transfer_->formParts.push_back({textOrEmpty(name), textOrEmpty(value), "", false});
}

void CCHTTPRequest::setCookieString(const char* cookie) {
  if (!canChange("setCookieString")) return;
  transfer_->cookieString = textOrEmpty(cookie);
  transfer_->hasCookieString = true;
}

void CCHTTPRequest::setAcceptEncoding(int type) {
  if (canChange("setAcceptEncoding")) transfer_->acceptEncoding = type;
}

void CCHTTPRequest::setTimeout(int seconds) {
  // Used for both the connect phase and the whole transfer. In libcurl a total timeout of 0 means
  // no limit.
  if (canChange("setTimeout")) transfer_->timeoutSeconds = seconds;
}

bool CCHTTPRequest::start() {
  Transfer& transfer = *transfer_;
  if (transfer.workerFlag.load() != 0) {
    ccSayOnceOf(this, "CCHTTPRequest.start: %s was started before; a request serves one transfer",
                transfer.url.c_str());
    return false;
  }
  CCScheduler* scheduler = directorScheduler();
  if (scheduler == nullptr) {
    CCLog("CCHTTPRequest.start: no scheduler runs, so %s would never report", transfer.url.c_str());
    return false;
  }
  if (transfer.url.find("://") == std::string::npos)
    ccSayOnceHere("CCHTTPRequest %s: the URL names no scheme; it is fetched as http://%s", transfer.url.c_str(),
                  transfer.url.c_str());
  // A request cancelled before start keeps that state. The worker then aborts at its first
  // progress call, and update() reports "cancelled" as usual.
  if (transfer.state.load() == kCCHTTPRequestStateIdle) transfer.state.store(kCCHTTPRequestStateInProgress);
  // Raised before the thread exists: set later, it could overwrite the 2 of a quick worker, and
  // the final event would never come.
  transfer.workerFlag.store(1);
  const HostSettingValues& settings = HostSettings::shared().values();
  // Both settings are copied into the block, so the worker does not read the host settings while
  // it runs.
  transfer.bodyLimit = static_cast<size_t>(settings.networkHttpMaxBodyBytes);
  transfer.caFile = settings.networkHttpCaFile;
  prepareCurl();
  // The thread receives its own copy of the shared pointer, not the request, so the request can be
  // destroyed during the transfer.
  std::thread(&Transfer::perform, transfer_).detach();
  // The scheduler holds the request from now until the final event.
  scheduler->scheduleUpdateForTarget(this, 0, false);
  return true;
}

void CCHTTPRequest::cancel() {
  // The delegate hears nothing more, not even of the cancellation. A Lua listener still gets
  // "cancelled" once the worker has stopped.
  delegate_ = nullptr;
  int expected = kCCHTTPRequestStateInProgress;
  // The exchange succeeds only from the expected state, so a request that has already completed or
  // failed keeps its outcome. A failed exchange overwrites expected, which is therefore set anew
  // for the idle case.
  if (!transfer_->state.compare_exchange_strong(expected, kCCHTTPRequestStateCancelled)) {
    expected = kCCHTTPRequestStateIdle;
    transfer_->state.compare_exchange_strong(expected, kCCHTTPRequestStateCancelled);
  }
}

void CCHTTPRequest::Transfer::appendBody(const char* bytes, size_t count) {
  // The extra byte leaves room for a terminator. Into an empty body, 1000 bytes need 1001, which
  // rounds up to one step of 32768.
  const size_t needed = body.size() + count + 1;
  if (body.capacity() < needed) {
    // Whole steps, at least doubling: a large body is copied a logarithmic number of times.
    size_t capacity = (needed + kBodyStep - 1) / kBodyStep * kBodyStep;
    if (capacity < body.capacity() * 2) capacity = body.capacity() * 2;
    // Growth stops at the limit: with a limit of 50000, a body that needs 33001 bytes would round
    // up to 65536 but reserves 50001.
    if (capacity > bodyLimit + 1) capacity = needed > bodyLimit + 1 ? needed : bodyLimit + 1;
    body.reserve(capacity);
  }
  body.append(bytes, count);
}

size_t CCHTTPRequest::Transfer::writeBody(char* bytes, size_t size, size_t count, void* data) {
  auto* transfer = static_cast<Transfer*>(data);
  const size_t total = size * count;
  // A body of exactly bodyLimit bytes is accepted. The bytes are counted as libcurl delivers them,
  // after any content decoding.
  if (transfer->body.size() + total > transfer->bodyLimit) {
    transfer->overLimit = true;
    // Returning fewer bytes than were delivered makes libcurl abort with a write error; overLimit
    // lets perform() give the real reason.
    return 0;
  }
  transfer->appendBody(bytes, total);
  return total;
}

size_t CCHTTPRequest::Transfer::writeHeader(char* bytes, size_t size, size_t count, void* data) {
  auto* transfer = static_cast<Transfer*>(data);
  const size_t total = size * count;
  transfer->headerBytes += total;
  if (transfer->headerBytes > transfer->bodyLimit) {
    transfer->overLimit = true;
    return 0;
  }
  // The line is cut at an embedded zero byte, yet the full count is returned, since a smaller one
  // would abort the transfer. The line end stays in the text.
  const size_t text = ::strnlen(bytes, total);
  transfer->responseHeaders.emplace_back(bytes, text);
  return total;
}

int CCHTTPRequest::Transfer::storeProgress(void* data, long long dltotal, long long dlnow, long long ultotal,
                                           long long ulnow) {
  auto* transfer = static_cast<Transfer*>(data);
  transfer->dltotal.store(static_cast<double>(dltotal));
  transfer->dlnow.store(static_cast<double>(dlnow));
  transfer->ultotal.store(static_cast<double>(ultotal));
  transfer->ulnow.store(static_cast<double>(ulnow));
  const int state = transfer->state.load();
  // A nonzero result makes libcurl abort. A cancel or a destroyed request therefore takes effect
  // at the next progress call, not at once.
  return state == kCCHTTPRequestStateCancelled || state == kCCHTTPRequestStateCleared ? 1 : 0;
}

// Taken by value: this reference keeps the block alive until the worker returns, even if the
// request is gone.
void CCHTTPRequest::Transfer::perform(std::shared_ptr<Transfer> shared) {
  Transfer& t = *shared;
  CURL* curl = curl_easy_init();
  // Stands as the outcome if no handle could be created, so that case ends as an ordinary failure.
  CURLcode result = CURLE_FAILED_INIT;
  curl_slist* headers = nullptr;
  curl_mime* form = nullptr;
  if (curl != nullptr) {
    setSafeTransferOptions(curl, t.caFile);
    curl_easy_setopt(curl, CURLOPT_URL, t.url.c_str());
    // Without a scheme the library would guess one from the host's name ("ftp.…").
    curl_easy_setopt(curl, CURLOPT_DEFAULT_PROTOCOL, "http");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "libcurl");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, t.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, t.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::writeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::storeProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // An empty file name reads no cookies but turns on the cookie engine, without which the cookie
    // list queried below would be empty.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    if (t.hasCookieString) curl_easy_setopt(curl, CURLOPT_COOKIE, t.cookieString.c_str());
    if (t.acceptEncoding >= 0) {
      const char* encoding = t.acceptEncoding == kCCHTTPRequestAcceptEncodingDeflate ? "deflate"
                             : t.acceptEncoding == kCCHTTPRequestAcceptEncodingGzip  ? "gzip"
                                                                                     : "identity";
      curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, encoding);
    }

    // One source of the body is chosen: named fields first, then raw data, then an empty body for
    // a plain POST. Either of the first two makes the request a POST even if it was created as
    // GET.
    if (!t.postFields.empty()) {
      std::string fields;
      for (const auto& [name, value] : t.postFields) {
        // Names and values are percent-encoded, and each pair ends in "&": a=1 and b="x y" become
        // "a=1&b=x%20y&". The smart pointers return the buffers to libcurl's own free function.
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
      // libcurl has to copy here because fields dies with this block. The size is set first, since
      // it tells libcurl how much to copy.
      curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, fields.c_str());
    } else if (t.hasPostBody) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
      // Not copied: postBody lives in the shared block and does not change after start.
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, t.postBody.data());
    } else if (t.method == kCCHTTPRequestMethodPOST) {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      // Without any data set, libcurl would ask its read callback for the body, which by default
      // reads standard input.
      curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, "");
    }
    for (const std::string& line : t.requestHeaders) headers = curl_slist_append(headers, line.c_str());
    // Set after the body options, the form parts take over: the request becomes a multipart POST.
    if (!t.formParts.empty()) {
      form = curl_mime_init(curl);
      for (const FormPart& part : t.formParts) {
        curl_mimepart* field = curl_mime_addpart(form);
        curl_mime_name(field, part.name.c_str());
        if (part.isFile) {
          // libcurl is given the path and reads the file itself during the transfer, so the file
          // has to remain in place until then.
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
    // Stays 0 when no response arrived, for example after a failed connection.
    t.statusCode = status;
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &cookies) == CURLE_OK && cookies != nullptr) {
      for (curl_slist* line = cookies; line != nullptr; line = line->next) {
        // One cookie per line, in the tab-separated Netscape cookie file format that libcurl uses.
        t.cookies += line->data;
        t.cookies += '\n';
      }
      curl_slist_free_all(cookies);
    }
    curl_easy_cleanup(curl);
  }
  // Freed after the handle, which refers to both without owning them. Null is accepted by both
  // calls, so the case without a handle needs no branch.
  curl_mime_free(form);
  curl_slist_free_all(headers);

  t.errorCode = static_cast<int>(result);
  if (result == CURLE_OK) {
    t.errorMessage.clear();
  } else if (t.overLimit) {
    t.errorMessage = "response larger than network.http.maxBodyBytes (" + std::to_string(t.bodyLimit) + " bytes)";
  } else {
    t.errorMessage = curl_easy_strerror(result);
  }
  // A cancelled request stays cancelled.
  int expected = kCCHTTPRequestStateInProgress;
  // Moves on only from "in progress", so even a transfer that succeeded is reported as cancelled
  // if the cancel came first.
  t.state.compare_exchange_strong(expected,
                                  result == CURLE_OK ? kCCHTTPRequestStateCompleted : kCCHTTPRequestStateFailed);
  // Has to be the last write: a main thread that reads 2 here also sees the results stored before
  // it. With this set earlier, getters could read a string still being changed.
  t.workerFlag.store(2);
}

void CCHTTPRequest::send(const char* name, bool withProgress) {
  if (!listener_ || luaEventSender == nullptr) return;
  const Transfer& transfer = *transfer_;
  // The event lives on this stack frame, so the sender may use it only during the call.
  CCHTTPRequestEvent event{name,
                           withProgress,
                           static_cast<float>(transfer.dltotal.load()),
                           static_cast<float>(transfer.dlnow.load()),
                           static_cast<float>(transfer.ultotal.load()),
                           static_cast<float>(transfer.ulnow.load()),
                           this};
  luaEventSender(listener_.id(), event);
}

void CCHTTPRequest::update(float) {
  // Nothing to tell before start (a script may call this on any object).
  if (transfer_->workerFlag.load() == 0) return;
  // Read once, so that the delegate call and the event name agree even if a callback calls
  // cancel().
  const int state = transfer_->state.load();
  if (state == kCCHTTPRequestStateInProgress) {
    send("inprogress", true);
    return;
  }
  // The worker still writes the response: the final event waits, so a listener never reads it half-made.
  if (transfer_->workerFlag.load() == 1) return;
  // Held through the events: the unschedule may drop the scheduler's reference
  // at once (a script calling this outside a tick), and a listener may drop
  // the last script reference.
  retain();
  if (CCScheduler* scheduler = directorScheduler()) scheduler->unscheduleAllForTarget(this);
  if (!finalEventSent_) {
    // Set before the callbacks, so an update() made from inside one, or by a script later, does
    // not report the end twice.
    finalEventSent_ = true;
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
  }
  release();
}

std::string CCHTTPRequest::getRequestUrl() const { return transfer_->url; }

// Not guarded by the worker flag: it can already read completed or failed shortly before the
// results can be read.
int CCHTTPRequest::getState() const { return transfer_->state.load(); }

// Also true before start, when the getters return the initial empty values.
bool CCHTTPRequest::isReady() const { return transfer_->workerFlag.load() != 1; }

int CCHTTPRequest::getResponseStatusCode() const { return isReady() ? static_cast<int>(transfer_->statusCode) : 0; }

// Points into the shared body, which no longer changes once ready; the pointer is good while the
// request lives. Use it with getResponseDataLength, as the body may contain zero bytes.
const char* CCHTTPRequest::getResponseData() const { return isReady() ? transfer_->body.data() : ""; }

size_t CCHTTPRequest::getResponseDataLength() const { return isReady() ? transfer_->body.size() : 0; }

std::string CCHTTPRequest::getCookieString() const { return isReady() ? transfer_->cookies : std::string(); }

int CCHTTPRequest::getErrorCode() const { return isReady() ? transfer_->errorCode : 0; }

std::string CCHTTPRequest::getErrorMessage() const { return isReady() ? transfer_->errorMessage : std::string(); }

std::string CCHTTPRequest::getResponseHeadersString() const {
  std::string joined;
  if (!isReady()) return joined;
  // No separator is added, because the stored lines keep their own line ends.
  for (const std::string& line : transfer_->responseHeaders) joined += line;
  return joined;
}

std::string CCHTTPRequest::getResponseString() const {
  // Going through c_str() ends the text at the first zero byte, so binary responses need
  // getResponseData instead.
  return isReady() ? std::string(transfer_->body.c_str()) : std::string();
}

size_t CCHTTPRequest::saveResponseData(const char* filename) const {
  const std::string name = filename != nullptr ? filename : "";
  const auto refused = [&name](const std::string& why) {
    ccSayOnceOfFile(
        name, ccFormat("CCHTTPRequest.saveResponseData: cannot write %s: %s", ccQuoted(name).c_str(), why.c_str()));
    return size_t(0);
  };
  if (filename == nullptr) return refused("no file is named");
  // Only a regular file is written, as only one is read: a FIFO would hold the
  // open until a reader came, and a device or a folder is no file to save.
  // Checked before the open and again on what it opened, without blocking.
  struct stat status;
  // A path that does not exist yet passes, since the open below creates it.
  if (::stat(filename, &status) == 0 && !S_ISREG(status.st_mode)) return refused(CCFileUtils::whyPathNotRead(name));
  // O_TRUNC is left out, so nothing is emptied before fstat has confirmed a regular file. With
  // O_NONBLOCK, opening a FIFO that has no reader fails at once.
  const int fd = ::open(filename, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return refused(std::strerror(errno));
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return refused(CCFileUtils::whyPathNotRead(name));
  }
  // From a successful fdopen on, the stream owns the descriptor and fclose closes it; the explicit
  // close is for the failure path.
  std::FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    // Saved before close(), which may change errno.
    const std::string why = std::strerror(errno);
    ::close(fd);
    return refused(why);
  }
  const size_t length = getResponseDataLength();
  const bool written = length == 0 || std::fwrite(transfer_->body.data(), 1, length, file) == length;
  // Closed even after a short write, and checked, because buffered bytes may reach the disk only
  // now. An empty body also returns 0, though its file has been created.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    ccSayOnceOfFile(filename,
                    ccFormat("CCHTTPRequest.saveResponseData: writing %s failed", ccQuoted(filename).c_str()));
    return 0;
  }
  return length;
}

}  // namespace cocos2d::extra
