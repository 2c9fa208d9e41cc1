#include "extensions/websocket/WebSocket.h"

#include <libwebsockets.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/websocket/WsThreadHelper.h"

namespace cocos2d::extension {

namespace {

void logFromLibrary(int level, const char* line) {
  (void)level;
  // A certificate that does not verify is said by its socket, which names its URL.
  if (std::strncmp(line, "SSL error: ", 11) == 0) return;
  // The library's lines end with a newline of their own.
  const size_t length = std::strlen(line);
  CCLog("libwebsockets: %.*s", static_cast<int>(length > 0 && line[length - 1] == '\n' ? length - 1 : length), line);
}

void routeLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { lws_set_log_level(LLL_ERR, logFromLibrary); });
}

WebSocketData* copyPayload(const char* bytes, size_t length, bool isBinary) {
  auto* data = new WebSocketData;
  // A text payload ends with a zero byte that its length does not count.
  data->bytes = new char[length + (isBinary ? 0 : 1)];
  if (length > 0) std::memcpy(data->bytes, bytes, length);
  if (!isBinary) data->bytes[length] = '\0';
  data->len = static_cast<int64_t>(length);
  data->isBinary = isBinary;
  return data;
}

int64_t payloadBytes(const WebSocketMessage* message) { return message->obj != nullptr ? message->obj->len : 0; }

// The scheme a URL names before "://" (letters, then letters, digits, '+',
// '-' or '.'), or "" when it names none: "h:9/?to=http://x" names none.
std::string schemeOf(const std::string& url) {
  const size_t mark = url.find("://");
  if (mark == std::string::npos || mark == 0 || std::isalpha(static_cast<unsigned char>(url[0])) == 0) return "";
  for (size_t i = 1; i < mark; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') return "";
  }
  return url.substr(0, mark);
}

// Schemes are told in any letter case: "WS://" is "ws://".
std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The Host and Origin headers name an IPv6 address in brackets.
std::string hostAsNamed(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// The protocol names as the handshake offers them.
std::string joinedProtocols(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

std::atomic<WebSocket::ConnectStep> s_connectStep{nullptr};
std::atomic<size_t> s_liveSockets{0};

// The library's words for a failed connection, but for its TLS failures,
// which it gives as an OpenSSL code it has already cleared
// ("connect SSL err 1: error:00000001:lib(0)::reason(1)").
std::string libraryConnectionError(const char* text, size_t length) {
  const std::string said(text, strnlen(text, length));
  if (said.rfind("connect SSL err", 0) == 0) return "the TLS handshake with the server failed";
  return said;
}

}  // namespace

struct WebSocketCallbackWrapper {
  static int onSocketCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
    lws_context* context = wsi != nullptr ? lws_get_context(wsi) : nullptr;
    auto* ws = context != nullptr ? static_cast<WebSocket*>(lws_context_user(context)) : nullptr;
    if (ws == nullptr) return 0;
    return ws->onSocketEvent(wsi, static_cast<int>(reason), user, in, len);
  }
};

// A library timer on the service thread: the peer's silence is measured in
// real time, as the transfers' time-outs are, whatever the frames do.
struct WebSocket::ServiceTimer {
  lws_sorted_usec_list_t entry{};
  WebSocket* ws = nullptr;
  void (WebSocket::*expire)() = nullptr;

  static void expired(lws_sorted_usec_list_t* entry) {
    ServiceTimer* timer = lws_container_of(entry, ServiceTimer, entry);
    (timer->ws->*timer->expire)();
  }
};

WebSocket::WebSocket()
    : m_handshakeTimer(std::make_unique<ServiceTimer>()), m_closeTimer(std::make_unique<ServiceTimer>()) {
  m_handshakeTimer->ws = this;
  m_handshakeTimer->expire = &WebSocket::giveUpConnecting;
  m_closeTimer->ws = this;
  m_closeTimer->expire = &WebSocket::giveUpClosing;
  ++s_liveSockets;
}

WebSocket::~WebSocket() {
  close();
  waitForServiceThread();
  if (m_helper != nullptr) {
    if (CCScheduler* scheduler = directorScheduler()) scheduler->unscheduleAllForTarget(m_helper);
    m_helper->m_ws = nullptr;
    m_helper->release();
  }
  delete[] m_protocols;
  --s_liveSockets;
}

size_t WebSocket::liveSockets() { return s_liveSockets; }

void WebSocket::parseUrl(const std::string& url) {
  std::string rest = url;
  const std::string scheme = lowerCase(schemeOf(url));
  if (scheme == "ws" || scheme == "wss") {
    rest.erase(0, scheme.size() + 3);
    if (scheme == "wss") m_isSecure = true;
  }
  const size_t slash = rest.find('/');
  const std::string authority = rest.substr(0, slash);
  m_path = slash == std::string::npos ? "/" : "/" + rest.substr(slash + 1);
  // A host in brackets is an IPv6 address, colons and all: "[::1]:8765".
  const size_t bracket = authority.find(']');
  const bool bracketed = !authority.empty() && authority[0] == '[' && bracket != std::string::npos;
  const size_t hostEnd = bracketed ? bracket + 1 : authority.find(':');
  m_host = bracketed ? authority.substr(1, bracket - 1) : authority.substr(0, hostEnd);
  m_port = m_isSecure ? 443 : 80;
  if (hostEnd < authority.size()) {
    // ':' then digits, as far as they go; anything else leaves no usable port.
    const char* digits = authority.c_str() + hostEnd + 1;
    char* end = nullptr;
    errno = 0;
    const long port = authority[hostEnd] == ':' ? std::strtol(digits, &end, 10) : 0;
    m_port = (end != nullptr && end != digits && errno == 0 && port > 0 && port <= 65535) ? static_cast<int>(port) : 0;
  }
}

std::string WebSocket::handshakeTooLong(const std::string& host, const std::string& path,
                                        const std::string& protocols) {
  const std::string named = hostAsNamed(host);
  const auto over = [](const char* what, size_t bytes, size_t most) {
    return std::string(what) + " " + std::to_string(bytes) + " bytes, more than the " + std::to_string(most) +
           " the library's handshake takes; the socket does not connect";
  };
  if (path.size() > kMaxPathBytes) return over("the URL's path is", path.size(), kMaxPathBytes);
  if (named.size() > kMaxHostBytes) return over("the URL's host is", named.size(), kMaxHostBytes);
  // The library keeps each with a zero byte: the address it connects to, the
  // path, the host and the origin (both as named), and the protocols.
  const size_t kept = host.size() + path.size() + 2 * named.size() + protocols.size() + 5;
  if (kept > kMaxHandshakeBytes)
    return over("the URL's host and path with the protocols come to", kept, kMaxHandshakeBytes);
  return "";
}

void WebSocket::setConnectStep(ConnectStep step) { s_connectStep = step; }

void WebSocket::buildProtocolTable(const std::vector<std::string>* protocols) {
  if (protocols != nullptr) {
    for (const std::string& name : *protocols)
      if (!name.empty()) m_protocolNames.push_back(name);
  }
  if (m_protocolNames.empty()) m_protocolNames.push_back("default-protocol");
  m_protocols = new lws_protocols[m_protocolNames.size() + 1]();
  for (size_t i = 0; i < m_protocolNames.size(); ++i) {
    m_protocols[i].name = m_protocolNames[i].c_str();
    m_protocols[i].callback = &WebSocketCallbackWrapper::onSocketCallback;
  }
}

bool WebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
  if (m_helper != nullptr) return false;
  routeLibraryLog();
  m_delegate = &delegate;
  m_url = url;
  const float timeout = HostSettings::shared().values().websocketHandshakeTimeoutSeconds;
  if (timeout > 0) m_handshakeTimeout = timeout;
  const std::string scheme = schemeOf(url);
  if (url.find('\0') != std::string::npos) {
    // The library reads the host and path up to a NUL: it would reach another address.
    m_urlRefused = true;
    say("the URL holds a NUL byte; the socket does not connect");
  } else if (scheme.empty()) {
    logFaultOnce(kFaultNoScheme, "the URL names no scheme; it is taken as ws://" + url);
  } else if (lowerCase(scheme) != "ws" && lowerCase(scheme) != "wss") {
    // Read as a host and port, such a URL would try a host named after its scheme.
    m_urlRefused = true;
    say("its scheme, " + scheme + "://, is neither ws:// nor wss://; the socket does not connect");
  }
  buildProtocolTable(protocols);
  if (!m_urlRefused) {
    parseUrl(url);
    const std::string tooLong = handshakeTooLong(m_host, m_path, joinedProtocols(m_protocolNames));
    m_urlRefused = m_host.empty() || m_port == 0 || !tooLong.empty();
    if (m_host.empty())
      say("the URL names no host; the socket does not connect");
    else if (m_port == 0)
      say("the URL's port is not a number from 1 to 65535; the socket does not connect");
    else if (!tooLong.empty())
      say(tooLong);
  }
  m_helper = new WsThreadHelper(this);
  try {
    m_helper->m_thread = std::thread(&WsThreadEntry::entry, m_helper);
  } catch (const std::system_error& error) {
    say(std::string("cannot start the service thread: ") + error.what());
    failWithoutThread();
    return false;
  }
  return true;
}

void WebSocket::failWithoutThread() {
  m_readyState = kStateClosing;
  m_closeQueued = true;
  queueToMainThread(WebSocketMessage::kError);
  queueToMainThread(WebSocketMessage::kClose);
}

void WebSocket::setPendingEventLimits(size_t events, int64_t bytes) {
  m_maxPendingEvents = events > 0 ? events : 1;
  m_maxPendingBytes = bytes > 0 ? bytes : 1;
}

void WebSocket::wakeServiceThread() {
  std::lock_guard<std::mutex> lock(m_contextMutex);
  if (m_context != nullptr) lws_cancel_service(m_context);
}

void WebSocket::giveUpConnecting() {
  State expected = kStateConnecting;
  if (!m_readyState.compare_exchange_strong(expected, kStateClosing)) return;
  say("the peer gave no handshake within " + ccFormat("%g", static_cast<double>(m_handshakeTimeout)) + " s; giving up");
  queueToMainThread(WebSocketMessage::kError);
  // The library's wait would last until its next timer: woken, the service
  // loop finds the state closing and destroys the context, which tells the close.
  wakeServiceThread();
}

void WebSocket::resumeReadingWhenDrained() {
  if (m_reading != kReadingPaused) return;
  if (m_helper->holdsAtLeast(m_maxPendingEvents / 2 + 1, m_maxPendingBytes / 2 + 1)) return;
  Reading expected = kReadingPaused;
  if (m_reading.compare_exchange_strong(expected, kReadingAsked)) wakeServiceThread();
}

void WebSocket::waitForServiceThread() {
  if (m_helper != nullptr && m_helper->m_thread.joinable()) m_helper->m_thread.join();
}

void WebSocket::logFaultOnce(Fault fault, const std::string& what) {
  const unsigned bit = 1u << fault;
  if ((m_faultsLogged.fetch_or(bit) & bit) != 0) return;
  say(what);
}

// Sockets made again and again for the same address are told of once.
void WebSocket::say(const std::string& what) const {
  // A long URL is named by its first bytes, cut where a character begins:
  // the log takes lines of at most 100 KB, and a reader needs no more.
  size_t shown = m_url.size();
  if (shown > kShownUrlBytes) {
    shown = kShownUrlBytes;
    while (shown > 0 && (static_cast<unsigned char>(m_url[shown]) & 0xC0) == 0x80) --shown;
  }
  // A NUL byte shown as \0, where it would end the line.
  std::string url;
  for (size_t i = 0; i < shown; ++i) url += m_url[i] == '\0' ? std::string("\\0") : std::string(1, m_url[i]);
  if (shown < m_url.size()) url += "…";
  ccSayOnceOfSource("", "WebSocket " + url + ": " + what);
}

bool WebSocket::isOpenToSend() {
  const State state = m_readyState;
  if (state == kStateOpen) return true;
  if (state == kStateConnecting)
    logFaultOnce(kFaultSentBeforeOpen,
                 "a message sent while the socket is connecting is dropped: send once it is open");
  else
    logFaultOnce(kFaultSentAfterClose, "a message sent after the socket failed or closed is dropped");
  return false;
}

void WebSocket::sendTextMsg(const std::string& text) {
  if (!isOpenToSend()) return;
  const size_t length = std::strlen(text.c_str());
  auto* message = new WebSocketMessage;
  message->what = WebSocketMessage::kTextToSend;
  message->obj = copyPayload(text.data(), length, false);
  m_helper->sendMessageToServiceThread(message);
}

void WebSocket::send(const unsigned char* bytes, unsigned int length) {
  if ((bytes == nullptr && length > 0) || !isOpenToSend()) return;
  auto* message = new WebSocketMessage;
  message->what = WebSocketMessage::kBinaryToSend;
  message->obj = copyPayload(reinterpret_cast<const char*>(bytes), length, true);
  m_helper->sendMessageToServiceThread(message);
}

void WebSocket::close() {
  if (m_helper != nullptr) {
    if (CCScheduler* scheduler = directorScheduler()) scheduler->unscheduleAllForTarget(m_helper);
  }
  if (m_closeTold) return;
  const State state = m_readyState;
  if (state == kStateClosing || state == kStateClosed) {
    // The connection ended on its own and its close was still waiting for a
    // frame: the delegate hears it now, as it would have.
    waitForServiceThread();
    if (m_helper != nullptr && m_helper->dropQueueHoldingClose() && m_delegate != nullptr) m_delegate->onClose(this);
    return;
  }
  if (state == kStateOpen && m_helper != nullptr) {
    // The service thread sends what was sent before, then a close frame, and
    // ends; nothing here waits for the peer to take them.
    m_closeDeadline = std::chrono::steady_clock::now() + m_closeWait;
    m_closeAsked = true;
  }
  m_readyState = kStateClosed;
  m_closeTold = true;
  if (m_helper == nullptr) return;
  // A connecting thread may be in the host's name lookup, which no wake-up
  // cuts short: it ends on its own once the lookup returns. Whatever the
  // thread queues, a close of its own included, is told no more: the helper
  // is no longer scheduled.
  if (!m_closeAsked) m_helper->m_quit = true;
  wakeServiceThread();
  m_helper->dropQueueHoldingClose();
  if (m_delegate != nullptr) m_delegate->onClose(this);
}

// A thread that never started (or was waited for) is not joinable.
bool WebSocket::hasServiceThreadEnded() const {
  return m_helper == nullptr || m_helper->m_ended || !m_helper->m_thread.joinable();
}

void WebSocket::giveUpClosing() {
  if (m_closeFrameSent) return;
  m_closeGivenUp = true;
  say("the peer did not take all that was sent before close() within " +
      ccFormat("%g", static_cast<double>(m_closeWait.count()) / 1000) +
      " s; the connection ends without the rest and without a close frame");
  // The library's wait would last until its next timer.
  wakeServiceThread();
}

size_t WebSocket::pendingEvents() const {
  if (m_helper == nullptr) return 0;
  std::lock_guard<std::mutex> lock(m_helper->m_mainThreadMutex);
  return m_helper->m_mainThreadQueue.size();
}

void WebSocket::queueToMainThread(int what, WebSocketData* data) {
  auto* message = new WebSocketMessage;
  message->what = what;
  message->obj = data;
  m_helper->sendMessageToMainThread(message);
}

void WebSocket::onServiceThreadStarted() {
  if (m_urlRefused) {
    // As for a URL the library cannot connect to: an error, then the close.
    State expected = kStateConnecting;
    if (m_readyState.compare_exchange_strong(expected, kStateClosing)) queueToMainThread(WebSocketMessage::kError);
    return;
  }
  lws_context* context = createContext();
  {
    std::lock_guard<std::mutex> lock(m_contextMutex);
    m_context = context;
  }
  if (context == nullptr) {
    say("cannot create the connection context");
    State expected = kStateConnecting;
    if (m_readyState.compare_exchange_strong(expected, kStateClosing)) failWithoutThread();
    return;
  }

  const std::string joined = joinedProtocols(m_protocolNames);

  lws_client_connect_info connect;
  std::memset(&connect, 0, sizeof connect);
  connect.context = context;
  connect.address = m_host.c_str();
  connect.port = m_port;
  // The peer's certificate, its chain and its host name are all checked.
  connect.ssl_connection = m_isSecure ? LCCSCF_USE_SSL : 0;
  connect.path = m_path.c_str();
  const std::string named = hostAsNamed(m_host);
  connect.host = named.c_str();
  connect.origin = named.c_str();
  connect.protocol = joined.c_str();
  connect.local_protocol_name = m_protocolNames.front().c_str();
  connect.ietf_version_or_minus_one = -1;
  lws_sul_schedule(context, 0, &m_handshakeTimer->entry, &ServiceTimer::expired,
                   static_cast<lws_usec_t>(static_cast<double>(m_handshakeTimeout) * LWS_USEC_PER_SEC));
  // Marked before the close is read, as close() asks to quit before it reads
  // the mark: a close that finds no lookup running is seen here, and none begins.
  m_lookingUpHost = true;
  if (m_helper->m_quit) {
    m_lookingUpHost = false;
    return;
  }
  const ConnectStep step = s_connectStep.load();
  lws* connecting = step != nullptr ? step(&connect) : lws_client_connect_via_info(&connect);
  m_lookingUpHost = false;
  if (connecting == nullptr) {
    say("cannot connect to host " + m_host + ", port " + std::to_string(m_port));
    // The library may have reported the failure already.
    State expected = kStateConnecting;
    if (m_readyState.compare_exchange_strong(expected, kStateClosing)) queueToMainThread(WebSocketMessage::kError);
  }
}

// A secure socket brings its own TLS context, on a library context whose
// vhost is made apart: a library context asked to set TLS up itself renumbers
// the library's process-wide slots, and a socket made earlier then no longer
// finds its TLS state (its certificate check fails, and its TLS context,
// with all the system's certificates, is never freed).
lws_context* WebSocket::createContext() {
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.options = LWS_SERVER_OPTION_EXPLICIT_VHOSTS;
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = m_protocols;
  // No extension is offered: messages travel exactly as they are framed.
  info.extensions = nullptr;
  info.gid = -1;
  info.uid = -1;
  info.user = this;
  lws_context* context = lws_create_context(&info);
  if (context == nullptr) return nullptr;
  info.options = 0;
  if (m_isSecure) {
    m_tls = newTlsContext();
    // On a vhost the option only lets the given TLS context serve its connections.
    info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT;
    info.provided_client_ssl_ctx = m_tls;
  }
  if ((m_isSecure && m_tls == nullptr) || lws_create_vhost(context, &info) == nullptr) {
    lws_context_destroy(context);
    freeTlsContext();
    return nullptr;
  }
  return context;
}

// What the library would set up: the system's certificates, with those of the
// file setCaFile names; the peer's host name is checked on each connection.
ssl_ctx_st* WebSocket::newTlsContext() const {
  SSL_CTX* tls = SSL_CTX_new(TLS_client_method());
  if (tls == nullptr) return nullptr;
  SSL_CTX_set_options(tls, SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  SSL_CTX_set_mode(tls, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
  SSL_CTX_set_default_verify_paths(tls);
  if (!m_caFile.empty() && SSL_CTX_load_verify_file(tls, m_caFile.c_str()) != 1)
    say("the certificates of " + ccQuoted(m_caFile) + " cannot be read; only the system's are trusted");
  return tls;
}

void WebSocket::freeTlsContext() {
  if (m_tls == nullptr) return;
  SSL_CTX_free(m_tls);
  m_tls = nullptr;
}

void WebSocket::destroyContext() {
  lws_context* context = nullptr;
  {
    // Forgotten first, so no wake-up from the main thread reaches a context in destruction.
    std::lock_guard<std::mutex> lock(m_contextMutex);
    context = m_context;
    m_context = nullptr;
  }
  if (context != nullptr) {
    lws_sul_cancel(&m_handshakeTimer->entry);
    lws_sul_cancel(&m_closeTimer->entry);
    lws_context_destroy(context);
    // The library never frees a TLS context it was given.
    freeTlsContext();
  }
  m_wsi = nullptr;
  // A context that never served reports no protocol's end; the close after an
  // error is owed all the same.
  if (m_readyState == kStateClosing && !m_closeQueued) {
    m_closeQueued = true;
    queueToMainThread(WebSocketMessage::kClose);
  }
}

void WebSocket::onServiceThreadLoop() {
  const State state = m_readyState;
  // After close(), the connection is served until its close frame is written
  // or the close wait ends.
  const bool sendingClose = m_closeAsked && !m_closeFrameSent && !m_closeGivenUp && m_wsi != nullptr;
  if ((state == kStateClosing || state == kStateClosed) && !sendingClose) {
    destroyContext();
    m_helper->m_quit = true;
    return;
  }
  if (m_context == nullptr) {
    m_helper->m_quit = true;
    return;
  }
  if (sendingClose && !m_closeTimed) {
    m_closeTimed = true;
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(m_closeDeadline - std::chrono::steady_clock::now());
    lws_sul_schedule(m_context, 0, &m_closeTimer->entry, &ServiceTimer::expired,
                     static_cast<lws_usec_t>(left.count() > 0 ? left.count() : 0));
  }
  // Blocks until a socket event, a timer of the library, or a wake-up from
  // send or close (lws_cancel_service).
  if (lws_service(m_context, 0) < 0) {
    State expected = kStateConnecting;
    if (m_readyState.compare_exchange_strong(expected, kStateClosing) ||
        (expected = kStateOpen, m_readyState.compare_exchange_strong(expected, kStateClosing)))
      queueToMainThread(WebSocketMessage::kError);
  }
}

int WebSocket::onSocketEvent(lws* wsi, int reason, void* user, void* in, size_t len) {
  switch (reason) {
    case LWS_CALLBACK_OPENSSL_PERFORM_SERVER_CERT_VERIFICATION:
      // The library hands the certificate store as user and whether the
      // certificate passed as len; the first failure is the one said.
      if (len == 0 && m_certificateError == 0 && user != nullptr)
        m_certificateError = X509_STORE_CTX_get_error(static_cast<X509_STORE_CTX*>(user));
      break;
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR: {
      if (m_certificateError != 0)
        say(std::string("connection error: the server's certificate is not verified: ") +
            X509_verify_cert_error_string(m_certificateError));
      else if (in != nullptr && len > 0)
        say("connection error: " + libraryConnectionError(static_cast<const char*>(in), len));
      m_wsi = nullptr;
      State expected = kStateConnecting;
      if (m_readyState.compare_exchange_strong(expected, kStateClosing) ||
          (expected = kStateOpen, m_readyState.compare_exchange_strong(expected, kStateClosing))) {
        dropCutMessage();
        queueToMainThread(WebSocketMessage::kError);
      }
      break;
    }
    case LWS_CALLBACK_CLIENT_ESTABLISHED: {
      State expected = kStateConnecting;
      if (!m_readyState.compare_exchange_strong(expected, kStateOpen)) break;
      lws_sul_cancel(&m_handshakeTimer->entry);
      m_wsi = wsi;
      queueToMainThread(WebSocketMessage::kOpen);
      lws_callback_on_writable(wsi);
      break;
    }
    case LWS_CALLBACK_CLIENT_CLOSED: {
      m_wsi = nullptr;
      m_helper->m_quit = true;
      if (m_readyState.exchange(kStateClosed) != kStateClosed) {
        dropCutMessage();
        queueToMainThread(WebSocketMessage::kClose);
      }
      break;
    }
    case LWS_CALLBACK_CLIENT_RECEIVE:
      if (m_receiveFailed) return -1;
      onReceive(wsi, static_cast<const char*>(in), len);
      if (m_receiveFailed) return -1;
      break;
    case LWS_CALLBACK_CLIENT_WRITEABLE:
      return onWriteable(wsi);
    case LWS_CALLBACK_EVENT_WAIT_CANCELLED: {
      Reading asked = kReadingAsked;
      if (m_wsi != nullptr && m_reading.compare_exchange_strong(asked, kReading)) lws_rx_flow_control(m_wsi, 1);
      // A send woke the service: ask for a writeable event on the connection.
      bool pending = false;
      {
        std::lock_guard<std::mutex> lock(m_helper->m_serviceThreadMutex);
        pending = !m_helper->m_serviceThreadQueue.empty();
      }
      if ((pending || m_closeAsked) && m_wsi != nullptr) lws_callback_on_writable(m_wsi);
      break;
    }
    case LWS_CALLBACK_PROTOCOL_DESTROY: {
      // Once per protocol of the table: the first one speaks for all.
      const State state = m_readyState;
      if (state == kStateConnecting) {
        State expected = kStateConnecting;
        if (m_readyState.compare_exchange_strong(expected, kStateClosing)) queueToMainThread(WebSocketMessage::kError);
      } else if (state == kStateClosing && !m_closeQueued) {
        m_closeQueued = true;
        queueToMainThread(WebSocketMessage::kClose);
      }
      break;
    }
    case LWS_CALLBACK_WSI_DESTROY:
      if (wsi == m_wsi) m_wsi = nullptr;
      break;
    default:
      break;
  }
  return 0;
}

void WebSocket::dropCutMessage() {
  if (m_received.empty()) return;
  logFaultOnce(kFaultMessageCut, "the connection ended " + std::to_string(m_received.size()) +
                                     " bytes into a message from the peer; those bytes are dropped");
  m_received.clear();
  m_received.shrink_to_fit();
}

void WebSocket::onReceive(lws* wsi, const char* in, size_t len) {
  // Closed, the socket tells no more events: what comes while its close is sent is dropped.
  if (m_readyState == kStateClosed) return;
  if (in != nullptr && len > 0) {
    if (static_cast<int64_t>(m_received.size() + len) > m_maxMessageSize) {
      say("a message from the peer passes " + std::to_string(m_maxMessageSize) + " bytes; closing");
      m_received.clear();
      m_received.shrink_to_fit();
      m_receiveFailed = true;
      State expected = kStateOpen;
      if (m_readyState.compare_exchange_strong(expected, kStateClosing)) queueToMainThread(WebSocketMessage::kError);
      return;
    }
    m_received.insert(m_received.end(), in, in + len);
  }
  // Fragments are assembled: the message is whole after the final one's last byte.
  if (lws_remaining_packet_payload(wsi) != 0 || !lws_is_final_fragment(wsi)) return;
  if (m_received.empty()) return;
  const bool isBinary = lws_frame_is_binary(wsi) != 0;
  queueToMainThread(WebSocketMessage::kReceived, copyPayload(m_received.data(), m_received.size(), isBinary));
  m_received.clear();
  // A peer faster than one event per frame waits in its own send buffers,
  // not in ours: what the library has read already stays with it meanwhile.
  if (m_reading == kReading && m_helper->holdsAtLeast(m_maxPendingEvents, m_maxPendingBytes)) {
    m_reading = kReadingPaused;
    lws_rx_flow_control(wsi, 0);
  }
}

int WebSocket::onWriteable(lws* wsi) {
  std::unique_lock<std::mutex> lock(m_helper->m_serviceThreadMutex);
  auto& queue = m_helper->m_serviceThreadQueue;
  if (queue.empty()) {
    if (!m_closeAsked || m_closeFrameSent) return 0;
    // All that was sent before close() is written: the library writes the
    // close frame as this callback returns, before the context goes.
    lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
    m_closeFrameSent = true;
    return -1;
  }
  WebSocketMessage* message = queue.front();
  WebSocketData* data = message->obj;
  const int64_t remaining = data->len - data->issued;
  const int n = static_cast<int>(remaining < kFramePayload ? remaining : kFramePayload);
  const bool isStart = data->issued == 0;
  const bool isEnd = data->issued + n == data->len;
  const int initial = message->what == WebSocketMessage::kTextToSend ? LWS_WRITE_TEXT : LWS_WRITE_BINARY;
  std::vector<unsigned char> frame(LWS_PRE + static_cast<size_t>(n) + 1);
  if (n > 0) std::memcpy(frame.data() + LWS_PRE, data->bytes + data->issued, static_cast<size_t>(n));
  const int written = lws_write(wsi, frame.data() + LWS_PRE, static_cast<size_t>(n),
                                static_cast<lws_write_protocol>(lws_write_ws_flags(initial, isStart, isEnd)));
  if (written < n) {
    say("writing to the peer failed");
    return 0;
  }
  if (isEnd) {
    queue.pop_front();
    WsThreadHelper::freeMessage(message);
  } else {
    data->issued += n;
  }
  // The library takes one frame per writeable event; the close frame comes after the last.
  if (!queue.empty() || m_closeAsked) lws_callback_on_writable(wsi);
  return 0;
}

void WebSocket::onMainThreadMessage(WebSocketMessage* message) {
  Delegate* delegate = m_delegate;
  if (delegate == nullptr) return;
  // The delegate may close or destroy this socket: nothing of it is read afterwards.
  switch (message->what) {
    case WebSocketMessage::kOpen:
      delegate->onOpen(this);
      break;
    case WebSocketMessage::kReceived:
      if (message->obj != nullptr) delegate->onMessage(this, *message->obj);
      break;
    case WebSocketMessage::kError: {
      const ErrorCode code = kErrorConnectionFailure;
      delegate->onError(this, code);
      break;
    }
    case WebSocketMessage::kClose:
      delegate->onClose(this);
      break;
    default:
      break;
  }
}

WsThreadHelper::WsThreadHelper(WebSocket* ws) : m_ws(ws) {
  if (CCScheduler* scheduler = directorScheduler())
    scheduler->scheduleUpdateForTarget(this, 0, false);
  else
    ws->say("no scheduler; events are not delivered");
}

WsThreadHelper::~WsThreadHelper() {
  for (WebSocketMessage* message : m_mainThreadQueue) freeMessage(message);
  for (WebSocketMessage* message : m_serviceThreadQueue) freeMessage(message);
}

void WsThreadHelper::freeMessage(WebSocketMessage* message) {
  if (message == nullptr) return;
  if (message->obj != nullptr) delete[] message->obj->bytes;
  delete message->obj;
  delete message;
}

bool WsThreadHelper::dropQueueHoldingClose() {
  std::list<WebSocketMessage*> dropped;
  {
    std::lock_guard<std::mutex> lock(m_mainThreadMutex);
    dropped.swap(m_mainThreadQueue);
    m_mainThreadBytes = 0;
  }
  bool heldClose = false;
  for (WebSocketMessage* message : dropped) {
    heldClose = heldClose || message->what == WebSocketMessage::kClose;
    freeMessage(message);
  }
  return heldClose;
}

void WsThreadHelper::sendMessageToMainThread(WebSocketMessage* message) {
  std::lock_guard<std::mutex> lock(m_mainThreadMutex);
  m_mainThreadQueue.push_back(message);
  m_mainThreadBytes += payloadBytes(message);
}

bool WsThreadHelper::holdsAtLeast(size_t events, int64_t bytes) const {
  std::lock_guard<std::mutex> lock(m_mainThreadMutex);
  return m_mainThreadQueue.size() >= events || m_mainThreadBytes >= bytes;
}

void WsThreadHelper::sendMessageToServiceThread(WebSocketMessage* message) {
  {
    std::lock_guard<std::mutex> lock(m_serviceThreadMutex);
    m_serviceThreadQueue.push_back(message);
  }
  WebSocket* ws = m_ws;
  if (ws == nullptr) return;
  std::lock_guard<std::mutex> lock(ws->m_contextMutex);
  if (ws->m_context != nullptr) lws_cancel_service(ws->m_context);
}

void WsThreadHelper::update(float dt) {
  (void)dt;
  if (m_ws != nullptr) m_ws->resumeReadingWhenDrained();
  WebSocketMessage* message = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mainThreadMutex);
    if (m_mainThreadQueue.empty()) return;
    message = m_mainThreadQueue.front();
    m_mainThreadQueue.pop_front();
    m_mainThreadBytes -= payloadBytes(message);
  }
  // The socket, and with it our last owner, may go inside the delegate call.
  retain();
  if (m_ws != nullptr) m_ws->onMainThreadMessage(message);
  freeMessage(message);
  release();
}

void WsThreadEntry::entry(WsThreadHelper* helper) {
  WebSocket* ws = helper->m_ws;
  ws->onServiceThreadStarted();
  while (!helper->m_quit) ws->onServiceThreadLoop();
  ws->destroyContext();
  helper->m_ended = true;
}

}  // namespace cocos2d::extension
