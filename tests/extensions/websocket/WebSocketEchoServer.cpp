/*
 * Runs loopback peers for WebSocket client tests: an echo server that answers and records, a
 * listener that stays silent, a relay that holds back bytes, and a gate that holds the client's
 * connect step. The library calls one callback on the server's own thread, which forwards to the
 * server object found through the context. Received data gathers in the connection's session, goes
 * into records the tests copy under a mutex, and its replies wait in a queue until the connection
 * is writable. Pausing parks that thread between two service calls. The relay builds on the silent
 * listener, and the gate keeps its state at file level.
 */
#include "tests/extensions/websocket/WebSocketTestSupport.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>

namespace cocos2d::testing {

namespace {

struct OutgoingFrame {
  // The flags are library write modes combined with bits such as LWS_WRITE_NO_FIN, hence an int
  // that is cast back when written.
  std::string bytes;
  int flags;
};

// Per connection; the library allocates and zeroes it, so it holds pointers only.
struct Session {
  std::deque<OutgoingFrame>* out;
  std::string* message;
  // Bytes of the current frame received so far; zero means the next piece starts a new frame.
  size_t frameLength;
  bool frameFirst;
  bool frameBinary;
  // Acted on only once the queue is empty, so replies queued earlier still go out first.
  bool closeAfterWrite;
};

int serverCallback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  lws_context* context = lws_get_context(wsi);
  auto* server = context != nullptr ? static_cast<WebSocketEchoServer*>(lws_context_user(context)) : nullptr;
  if (server == nullptr) return 0;
  return server->onEvent(wsi, static_cast<int>(reason), user, in, len);
}

// The library sizes its per-connection memory from the Session size given here, and the entry with
// a null name ends the table.
const lws_protocols kProtocols[] = {
    {"default-protocol", serverCallback, sizeof(Session), 65536, 0, nullptr, 0},
    {"chat", serverCallback, sizeof(Session), 65536, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

WebSocketEchoServer::WebSocketEchoServer(const std::string& certificate, const std::string& key, const char* address) {
  lws_set_log_level(LLL_ERR | LLL_WARN, nullptr);
  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.port = 0;
  info.iface = address;
  info.protocols = kProtocols;
  info.gid = -1;
  info.uid = -1;
  // serverCallback finds the server through this pointer, and events can already arrive while the
  // context is being created.
  info.user = this;
  if (!certificate.empty()) {
    // The certificate is loaded here rather than by the library, which would
    // keep its copies past lws_context_destroy.
    m_certificate = certificate;
    m_key = key;
    info.options |= LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_DISABLE_OS_CA_CERTS |
                    LWS_SERVER_OPTION_CREATE_VHOST_SSL_CTX;
    // Unused, but the library makes one otherwise, and cannot free it once
    // another context has set TLS up since (two servers at once).
    m_clientTls = SSL_CTX_new(TLS_client_method());
    info.provided_client_ssl_ctx = m_clientTls;
  }
  // The certificate paths must be set before this call, because the callback that loads them runs
  // inside it.
  m_context = lws_create_context(&info);
  // No thread exists on this path, ok() stays false, and the destructor takes its short way out.
  if (m_context == nullptr) return;
  m_port = lws_get_vhost_listen_port(lws_get_vhost_by_name(m_context, "default"));
  m_thread = std::thread([this] {
    while (!m_stop) {
      {
        // The lock ends with this block, before the service call, so pause() can take it while
        // that call waits for an event.
        std::unique_lock<std::mutex> lock(m_pauseMutex);
        if (m_pauseAsked) {
          m_paused = true;
          m_pauseChanged.notify_all();
          // Stopping also ends this wait, so a server destroyed while paused does not hang in
          // join().
          m_pauseChanged.wait(lock, [this] { return !m_pauseAsked || m_stop; });
          m_paused = false;
        }
      }
      lws_service(m_context, 0);
    }
  });
}

WebSocketEchoServer::~WebSocketEchoServer() {
  if (m_context == nullptr) {
    SSL_CTX_free(m_clientTls);
    return;
  }
  {
    // The flag is atomic, yet it is set under the mutex: otherwise the thread could test its wait
    // condition, miss the notification and then sleep for good.
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    m_stop = true;
  }
  m_pauseChanged.notify_all();
  lws_cancel_service(m_context);
  if (m_thread.joinable()) m_thread.join();
  // Only after the join, since the thread uses the context. Closing what is still connected can
  // call back into this object, so its members must still exist.
  lws_context_destroy(m_context);
  SSL_CTX_free(m_clientTls);
}

// The getters return copies made under the lock, because the server thread may append at the same
// time.
std::vector<WebSocketEchoServer::Frame> WebSocketEchoServer::frames() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_frames;
}

std::vector<std::string> WebSocketEchoServer::messages() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages;
}

std::vector<std::string> WebSocketEchoServer::protocols() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_protocols;
}

std::vector<std::string> WebSocketEchoServer::paths() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_paths;
}

int WebSocketEchoServer::closedConnections() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closed;
}

std::vector<int> WebSocketEchoServer::closeCodes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_closeCodes;
}

// Must not run on the server thread, which would wait for itself. A second call while paused
// returns at once, as m_paused is still true.
void WebSocketEchoServer::pause() {
  if (m_context == nullptr) return;
  std::unique_lock<std::mutex> lock(m_pauseMutex);
  m_pauseAsked = true;
  // Wakes the service call, which may be waiting for an event.
  lws_cancel_service(m_context);
  m_pauseChanged.wait(lock, [this] { return m_paused; });
}

void WebSocketEchoServer::resume() {
  {
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    m_pauseAsked = false;
  }
  m_pauseChanged.notify_all();
}

// What user points to depends on the reason: the Session for connection events, but the TLS
// context when certificates are loaded. A nonzero result reports failure or ends the connection.
int WebSocketEchoServer::onEvent(lws* wsi, int reason, void* user, void* in, size_t len) {
  auto* session = static_cast<Session*>(user);
  switch (reason) {
    case LWS_CALLBACK_OPENSSL_LOAD_EXTRA_SERVER_VERIFY_CERTS: {
      if (m_certificate.empty()) break;
      auto* tls = static_cast<SSL_CTX*>(user);
      if (SSL_CTX_use_certificate_chain_file(tls, m_certificate.c_str()) != 1 ||
          SSL_CTX_use_PrivateKey_file(tls, m_key.c_str(), SSL_FILETYPE_PEM) != 1)
        return 1;
      break;
    }
    case LWS_CALLBACK_ESTABLISHED: {
      session->out = new std::deque<OutgoingFrame>;
      session->message = new std::string;
      // One byte more than the header for the ending zero: "/a" needs 3 bytes, the copy returns 2,
      // and the string shrinks to 2. A failed copy returns a negative number and gives an empty
      // path.
      std::string path(static_cast<size_t>(lws_hdr_total_length(wsi, WSI_TOKEN_GET_URI)) + 1, '\0');
      path.resize(static_cast<size_t>(
          std::max(0, lws_hdr_copy(wsi, &path[0], static_cast<int>(path.size()), WSI_TOKEN_GET_URI))));
      std::lock_guard<std::mutex> lock(m_mutex);
      m_protocols.push_back(lws_get_protocol(wsi)->name);
      m_paths.push_back(path);
      break;
    }
    case LWS_CALLBACK_CLOSED: {
      delete session->out;
      delete session->message;
      // The writable event checks for this null before it touches the queue.
      session->out = nullptr;
      session->message = nullptr;
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_closed;
      break;
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE: {
      const auto* status = static_cast<const unsigned char*>(in);
      std::lock_guard<std::mutex> lock(m_mutex);
      // The status is two bytes, high byte first: 3 and 232 give 3 * 256 + 232 = 1000.
      m_closeCodes.push_back(len >= 2 ? status[0] << 8 | status[1] : 1005);
      break;
    }
    // A frame may come in several pieces, and a message in several frames. A message of 10000
    // bytes sent as 4096, 4096 and 1808 adds three entries to m_frames but one to m_messages.
    case LWS_CALLBACK_RECEIVE: {
      if (session->frameLength == 0) {
        session->frameFirst = lws_is_first_fragment(wsi) != 0;
        session->frameBinary = lws_frame_is_binary(wsi) != 0;
      }
      session->frameLength += len;
      session->message->append(static_cast<const char*>(in), len);
      if (lws_remaining_packet_payload(wsi) != 0) break;
      const bool final = lws_is_final_fragment(wsi) != 0;
      const bool binary = session->frameBinary;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back({session->frameLength, session->frameFirst, final, binary});
      }
      session->frameLength = 0;
      if (!final) break;
      const std::string message = *session->message;
      session->message->clear();
      {
        // Recorded before the reply is queued, so a client that has the answer finds its message
        // in messages().
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
      }
      const int kind = binary ? LWS_WRITE_BINARY : LWS_WRITE_TEXT;
      // Commands count only as text; a binary message with the same bytes is echoed.
      if (!binary && message == "fragments") {
        // Only the first frame carries the text type; the others continue it, and the last,
        // without NO_FIN, completes "abcdefghi".
        session->out->push_back({"abc", LWS_WRITE_TEXT | LWS_WRITE_NO_FIN});
        session->out->push_back({"def", LWS_WRITE_CONTINUATION | LWS_WRITE_NO_FIN});
        session->out->push_back({"ghi", LWS_WRITE_CONTINUATION});
      } else if (!binary && message == "burst") {
        for (const char* text : {"one", "two", "three"}) session->out->push_back({text, LWS_WRITE_TEXT});
      } else if (!binary && message.rfind("flood ", 0) == 0) {
        // As fast as the connection takes them: eight digits each, counting up.
        const int count = std::atoi(message.c_str() + 6);
        for (int i = 0; i < count; ++i) {
          char text[16];
          std::snprintf(text, sizeof text, "%08d", i);
          session->out->push_back({text, LWS_WRITE_TEXT});
        }
      } else if (!binary && message == "close") {
        session->closeAfterWrite = true;
      } else if (!binary && message == "cut") {
        session->out->push_back({"abc", LWS_WRITE_TEXT | LWS_WRITE_NO_FIN});
        session->closeAfterWrite = true;
      } else if (!binary && message.rfind("sink", 0) == 0) {
        // Kept, not answered.
      } else {
        session->out->push_back({message, kind});
      }
      lws_callback_on_writable(wsi);
      break;
    }
    // Writes one frame per event and asks for another while work remains.
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      if (session->out == nullptr) break;
      if (session->out->empty()) {
        if (!session->closeAfterWrite) break;
        lws_close_reason(wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
        // The negative result makes the library close the connection, with the status set just
        // before.
        return -1;
      }
      OutgoingFrame frame = session->out->front();
      session->out->pop_front();
      // The library writes the frame header into the LWS_PRE bytes in front of the payload, so
      // that room must belong to the buffer.
      std::vector<unsigned char> buffer(LWS_PRE + frame.bytes.size() + 1);
      std::memcpy(buffer.data() + LWS_PRE, frame.bytes.data(), frame.bytes.size());
      if (lws_write(wsi, buffer.data() + LWS_PRE, frame.bytes.size(), static_cast<lws_write_protocol>(frame.flags)) <
          static_cast<int>(frame.bytes.size()))
        return -1;
      // The close needs an event of its own: after "cut", "abc" leaves the queue empty, and the
      // next event closes.
      if (!session->out->empty() || session->closeAfterWrite) lws_callback_on_writable(wsi);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Listening is enough for clients to connect, as the system completes connections before accept().
// Port 0 lets the system choose, and getsockname() tells which it chose.
SilentPeer::SilentPeer() {
  m_fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(m_fd, 8) != 0 ||
      getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return;
  m_port = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer() {
  for (const int fd : m_accepted) ::close(fd);
  if (m_fd >= 0) ::close(m_fd);
}

// Takes in whatever connections are waiting, without blocking, and returns the total so far.
size_t SilentPeer::accepted() {
  pollfd waiting{m_fd, POLLIN, 0};
  while (m_fd >= 0 && poll(&waiting, 1, 0) > 0) {
    const int fd = accept(m_fd, nullptr, nullptr);
    if (fd < 0) break;
    m_accepted.push_back(fd);
  }
  return m_accepted.size();
}

// The descriptors still belong to this object, which closes them; callers must not.
std::vector<int> SilentPeer::taken() {
  accepted();
  return m_accepted;
}

// Peeking leaves the byte in place, so pass() can still relay the client's first bytes whole.
size_t HoldingRelay::spoken() {
  size_t count = 0;
  char byte = 0;
  for (const int fd : m_peer.taken())
    if (recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0) ++count;
  return count;
}

// Works once, and only for clients connected by now; later ones are not relayed.
void HoldingRelay::pass() {
  if (m_thread.joinable() || pipe(m_stop) != 0) return;
  const std::vector<int> clients = m_peer.taken();
  for (size_t i = 0; i < clients.size(); ++i) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(m_serverPort));
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0) connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Pushed even when it is -1, so that m_toServer[i] stays the partner of clients[i]; poll()
    // ignores negative descriptors.
    m_toServer.push_back(fd);
  }
  m_thread = std::thread([this, clients] {
    // Entry i and i + 1 are the two ends of one connection; the last is the stop pipe.
    std::vector<pollfd> ends;
    for (size_t i = 0; i < clients.size(); ++i) {
      ends.push_back({clients[i], POLLIN, 0});
      ends.push_back({m_toServer[i], POLLIN, 0});
    }
    ends.push_back({m_stop[0], POLLIN, 0});
    char buffer[65536];
    while (poll(ends.data(), ends.size(), -1) > 0 && ends.back().revents == 0) {
      for (size_t i = 0; i + 1 < ends.size(); ++i) {
        if (ends[i].revents == 0) continue;
        const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
        // Even entries pair with the next, odd ones with the previous: 2 writes to 3, and 3 to 2.
        const int to = ends[i % 2 == 0 ? i + 1 : i - 1].fd;
        if (got <= 0) {
          // An end that closed closes the other's writing; neither is read again.
          shutdown(to, SHUT_WR);
          // Makes poll() skip this entry: 7 becomes -8, and even 0 becomes negative. The
          // descriptor itself stays open until its owner closes it.
          ends[i].fd = -ends[i].fd - 1;
          continue;
        }
        for (ssize_t sent = 0; sent < got;) {
          const ssize_t wrote = write(to, buffer + sent, static_cast<size_t>(got - sent));
          if (wrote <= 0) break;
          sent += wrote;
        }
      }
    }
  });
}

HoldingRelay::~HoldingRelay() {
  if (m_thread.joinable()) {
    const char stop = 0;
    // The byte wakes the endless poll(). The thread must end before the descriptors it uses are
    // closed.
    if (write(m_stop[1], &stop, 1) == 1) m_thread.join();
  }
  for (const int fd : m_toServer)
    if (fd >= 0) ::close(fd);
  for (const int fd : m_stop)
    if (fd >= 0) ::close(fd);
}

// Binds a port the system picks and frees it without listening, so a connection to it is refused
// unless something else takes the port meanwhile. Returns 0 on failure.
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

namespace {

std::mutex s_lookupMutex;
std::condition_variable s_lookupChanged;
bool s_lookupHeld = false;
size_t s_lookupsWaiting = 0;

}  // namespace

HeldLookup::HeldLookup() {
  {
    std::lock_guard<std::mutex> lock(s_lookupMutex);
    // Set before the step is installed, so no thread slips through unheld.
    s_lookupHeld = true;
  }
  extension::WebSocket::setConnectStep(&HeldLookup::connect);
}

// Once every thread held has left, so a lookup held next holds only its own.
HeldLookup::~HeldLookup() {
  // Must come first, or the wait below would never end.
  release();
  extension::WebSocket::setConnectStep(nullptr);
  std::unique_lock<std::mutex> lock(s_lookupMutex);
  s_lookupChanged.wait(lock, [] { return s_lookupsWaiting == 0; });
}

lws* HeldLookup::connect(const lws_client_connect_info* info) {
  {
    std::unique_lock<std::mutex> lock(s_lookupMutex);
    ++s_lookupsWaiting;
    s_lookupChanged.notify_all();
    s_lookupChanged.wait(lock, [] { return !s_lookupHeld; });
    --s_lookupsWaiting;
  }
  s_lookupChanged.notify_all();
  // Called without the mutex, so threads released together do not connect one after another and
  // waiting() is not blocked.
  return lws_client_connect_via_info(info);
}

size_t HeldLookup::waiting() const {
  std::lock_guard<std::mutex> lock(s_lookupMutex);
  return s_lookupsWaiting;
}

void HeldLookup::release() {
  {
    std::lock_guard<std::mutex> lock(s_lookupMutex);
    s_lookupHeld = false;
  }
  s_lookupChanged.notify_all();
}

// Linux lists one entry per thread here. Errors do not throw; they end the count, giving 0 if the
// folder cannot be opened.
size_t threadsOfThisProcess() {
  std::error_code error;
  size_t count = 0;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error))
    ++count;
  return count;
}

bool hasIPv6Loopback() {
  const int fd = socket(AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  // A socket alone proves little, as IPv6 may be supported with no loopback address set up;
  // binding to ::1 tests the address.
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

}  // namespace cocos2d::testing
