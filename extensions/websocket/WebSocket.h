#pragma once

// A WebSocket client connection over libwebsockets, one service thread per
// connection; events reach the delegate on the main thread, one per frame.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lws;
struct lws_client_connect_info;
struct lws_context;
struct lws_protocols;
struct ssl_ctx_st;

namespace cocos2d::extension {

class WsThreadHelper;

// One message's payload. A text payload carries one zero byte after its length.
struct WebSocketData {
  char* bytes = nullptr;
  int64_t len = 0;
  int32_t issued = 0;  // bytes already written
  bool isBinary = false;
};

struct WebSocketMessage {
  enum Kind {
    kTextToSend = 0,
    kBinaryToSend = 1,
    kOpen = 2,
    kReceived = 3,
    kError = 4,
    kClose = 5,
  };
  int32_t what = 0;
  WebSocketData* obj = nullptr;
};

class WebSocket {
 public:
  enum State {
    kStateConnecting = 0,
    kStateOpen = 1,
    kStateClosing = 2,
    kStateClosed = 3,
  };

  enum ErrorCode {
    kErrorTimeout = 0,
    kErrorConnectionFailure = 1,
    kErrorUnknown = 2,
  };

  // Frames never carry more payload than this.
  static constexpr int kFramePayload = 4096;
  static constexpr int64_t kDefaultMaxMessageSize = 16 * 1024 * 1024;
  // Events waiting for the main thread, at most; at either limit the socket
  // is read no further until the main thread has taken half of them.
  static constexpr size_t kDefaultMaxPendingEvents = 4096;
  static constexpr int64_t kDefaultMaxPendingBytes = 2 * kDefaultMaxMessageSize;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void onOpen(WebSocket* ws) = 0;
    virtual void onMessage(WebSocket* ws, const WebSocketData& data) = 0;
    virtual void onClose(WebSocket* ws) = 0;
    virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
  };

  WebSocket();
  // Closes first and waits for the service thread, so it never outlives us:
  // for an open socket, until its close frame is written or its close wait
  // after the close has passed; for one still looking its host up, until the
  // lookup ends. A class derived from it waits first (waitForServiceThread)
  // where its own members or its delegate calls matter to the thread.
  virtual ~WebSocket();

  // protocols null or empty: the one protocol "default-protocol". False when
  // the service thread did not start; the delegate then hears onError and onClose.
  // A URL without a scheme is taken as "ws://", with a log line; one of
  // another scheme than ws:// or wss:// (in any letter case), holding a NUL
  // byte, or too long for the library's handshake (handshakeTooLong), never
  // connects: a log line, then onError and onClose at later frames, as for a
  // peer that cannot be reached.
  bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols = nullptr);

  // Both only while open; a message sent before the socket opens, or after
  // it closed, is dropped with a log line. Text ends at its first zero byte.
  void sendTextMsg(const std::string& text);
  void send(const unsigned char* bytes, unsigned int length);

  // What a script can get wrong with a socket; each is logged once per socket, and once per URL and cause.
  enum Fault {
    kFaultNoScheme,
    kFaultSentBeforeOpen,
    kFaultSentAfterClose,
    kFaultNothingToSend,
    kFaultMessageCut,
  };
  // "WebSocket <url>: <what>", the first time the fault is met. Any thread.
  void logFaultOnce(Fault fault, const std::string& what);
  // "WebSocket <url>: <what>": every line of a socket names its URL as given,
  // past kShownUrlBytes by its first bytes and "…".
  void say(const std::string& what) const;
  static constexpr size_t kShownUrlBytes = 200;

  // Delivers onClose at once (no queued event after it) when connecting or
  // open, and returns without waiting for the peer or for the host's name
  // lookup. The service thread of an open socket then writes what was sent
  // before and a close frame, and ends once they are written or the close
  // wait has passed, whichever comes first; that of a connecting socket ends
  // as soon as its lookup returns.
  void close();
  static constexpr std::chrono::milliseconds kDefaultCloseWait{1000};
  void setCloseWait(std::chrono::milliseconds wait) { m_closeWait = wait; }
  State getReadyState() const { return m_readyState.load(); }
  // True when no service thread runs any more (or none was started):
  // destroying the socket then waits for nothing.
  bool hasServiceThreadEnded() const;
  // Waits for the service thread to end (main thread): after close(), at
  // most the close wait, or for a socket still looking its host up, as long
  // as the system's resolver takes.
  void waitForServiceThread();
  // True while the service thread is in the library's connect call, which
  // looks the host up and blocks as long as the name server keeps silent.
  bool isLookingUpHost() const { return m_lookingUpHost.load(); }

  // The library call that looks the host up and begins the connection, on
  // the service thread; tests put one in front that holds the lookup. Null
  // puts the library's back.
  typedef lws* (*ConnectStep)(const lws_client_connect_info* info);
  static void setConnectStep(ConnectStep step);
  // The sockets made and not yet destroyed, in the whole process.
  static size_t liveSockets();

  // Why the library's handshake has no room for this URL and protocol list,
  // in the words of the socket's log line; "" when it has. It writes the
  // request line in 2,048 bytes and the Host and Origin lines in 128 each,
  // and keeps the address, path, host, origin and protocols with the
  // server's answer in 4,096: past these it sends a request cut short, or
  // fails and keeps what it had allocated.
  static std::string handshakeTooLong(const std::string& host, const std::string& path, const std::string& protocols);
  static constexpr size_t kMaxPathBytes = 2032;
  static constexpr size_t kMaxHostBytes = 110;
  static constexpr size_t kMaxHandshakeBytes = 3072;

  // Splits a "ws://" or "wss://" URL (in any letter case) into host, port and
  // path; init does it too. A host in brackets is an IPv6 address: "[::1]:8765".
  void parseUrl(const std::string& url);
  const std::string& getHost() const { return m_host; }
  int getPort() const { return m_port; }
  const std::string& getPath() const { return m_path; }
  bool isSecure() const { return m_isSecure; }

  // A received message larger than this ends the connection with an error.
  // Takes effect for connections started afterwards.
  void setMaxMessageSize(int64_t bytes) { m_maxMessageSize = bytes; }
  // The limits of the events waiting for the main thread (counted, and their
  // payload bytes). Take effect for connections started afterwards.
  void setPendingEventLimits(size_t events, int64_t bytes);
  // For "wss://": the certificates to trust instead of the system's. The
  // peer's certificate and host name are always checked.
  void setCaFile(const std::string& path) { m_caFile = path; }

  // Events waiting for the main thread.
  size_t pendingEvents() const;

  // Library callback target (service thread).
  int onSocketEvent(lws* wsi, int reason, void* user, void* in, size_t len);

 protected:
  virtual void onMainThreadMessage(WebSocketMessage* message);

 private:
  friend class WsThreadHelper;
  friend struct WsThreadEntry;

  // The service thread calls nothing virtual of the socket: a derived
  // class's destructor rewrites the object's vtable pointer while the thread
  // may still be serving a close.
  void onServiceThreadStarted();
  void onServiceThreadLoop();

  void buildProtocolTable(const std::vector<std::string>* protocols);
  // Service thread: the library context and its one vhost; null on failure.
  lws_context* createContext();
  ssl_ctx_st* newTlsContext() const;
  void freeTlsContext();
  void destroyContext();
  void queueToMainThread(int what, WebSocketData* data = nullptr);
  // Main thread: whether a message can go now; logs why not.
  bool isOpenToSend();
  // Service thread: a message the connection ended in the middle of.
  void dropCutMessage();
  // The library's answer: -1 once the queue is written and close() asked for a close frame.
  int onWriteable(lws* wsi);
  void onReceive(lws* wsi, const char* in, size_t len);
  void failWithoutThread();
  // Service thread: the connection still connecting when its time-out ends fails.
  void giveUpConnecting();
  // Service thread: what the peer has not taken when the close wait ends is dropped.
  void giveUpClosing();
  // Main thread: reading paused at the limits resumes once half is taken.
  void resumeReadingWhenDrained();
  void wakeServiceThread();

  std::atomic<State> m_readyState{kStateConnecting};
  // As given to init, for the log.
  std::string m_url;
  // A scheme other than ws:// and wss://, no host or no port, a NUL byte or
  // no room in the handshake: the socket never connects.
  bool m_urlRefused = false;
  std::atomic<bool> m_lookingUpHost{false};
  // Service thread: why the server's certificate did not verify (an
  // X509_V_ERR_ code), 0 while nothing failed.
  long m_certificateError = 0;
  std::atomic<unsigned> m_faultsLogged{0};
  std::string m_host;
  int m_port = 80;
  std::string m_path;
  bool m_isSecure = false;
  std::string m_caFile;
  int64_t m_maxMessageSize = kDefaultMaxMessageSize;
  size_t m_maxPendingEvents = kDefaultMaxPendingEvents;
  int64_t m_maxPendingBytes = kDefaultMaxPendingBytes;
  // Seconds of the setting "websocket.handshakeTimeoutSeconds", read by init.
  float m_handshakeTimeout = 60;
  struct ServiceTimer;
  std::unique_ptr<ServiceTimer> m_handshakeTimer;
  // The service thread pauses reading at the limits; the main thread asks it
  // to read again; the service thread reads again.
  enum Reading { kReading, kReadingPaused, kReadingAsked };
  std::atomic<Reading> m_reading{kReading};

  // Receive assembly: a message grows over its fragments until the final one.
  std::vector<char> m_received;
  bool m_receivedBinary = false;
  bool m_receiveFailed = false;
  // The protocols of the table each report their end; one close is told.
  bool m_closeQueued = false;

  // close() of an open socket asks for the queue and a close frame by the
  // deadline; the service thread serves the connection until it has handed
  // the frame to the library, or gives up at the deadline.
  std::chrono::milliseconds m_closeWait = kDefaultCloseWait;
  std::chrono::steady_clock::time_point m_closeDeadline;
  std::atomic<bool> m_closeAsked{false};
  std::unique_ptr<ServiceTimer> m_closeTimer;
  bool m_closeTimed = false;
  bool m_closeGivenUp = false;
  std::atomic<bool> m_closeFrameSent{false};
  // Main thread: close() told the delegate; a later close() does nothing.
  bool m_closeTold = false;

  WsThreadHelper* m_helper = nullptr;
  lws* m_wsi = nullptr;
  lws_context* m_context = nullptr;
  // A secure socket's TLS context, given to the library and freed after its context.
  ssl_ctx_st* m_tls = nullptr;
  // Guards m_context against the main thread's wake-up calls.
  std::mutex m_contextMutex;
  Delegate* m_delegate = nullptr;

  std::vector<std::string> m_protocolNames;
  lws_protocols* m_protocols = nullptr;
};

}  // namespace cocos2d::extension
