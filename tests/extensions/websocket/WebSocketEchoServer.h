#pragma once

// A WebSocket server on a loopback address (127.0.0.1 unless told; a port the
// system picks), served by a thread of its own. It echoes each whole message
// and knows a few commands: "fragments" answers one text message in three
// frames, "burst" three messages at once, "flood N" N messages as fast as they
// go, "close" closes from the server side, "cut" sends the first frame of a
// message and closes, and a text beginning with "sink" gets no answer. It
// records the frames it receives, and the status of each close frame. Paused,
// it serves nothing: a client's handshake waits, so the client stays
// connecting for as long as a test needs.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct lws;
struct lws_context;
struct ssl_ctx_st;

namespace cocos2d::testing {

class WebSocketEchoServer {
 public:
  struct Frame {
    size_t length;
    bool first;
    bool final;
    bool binary;
  };

  // With a certificate and key, the server speaks TLS. It listens on the
  // address given ("::1" for IPv6).
  explicit WebSocketEchoServer(const std::string& certificate = "", const std::string& key = "",
                               const char* address = "127.0.0.1");
  ~WebSocketEchoServer();

  bool ok() const { return m_context != nullptr && m_port > 0; }
  int port() const { return m_port; }

  std::vector<Frame> frames() const;
  std::vector<std::string> messages() const;
  // Protocol names the connections agreed on, in order.
  std::vector<std::string> protocols() const;
  // The path (with its query) each connection asked for, in order.
  std::vector<std::string> paths() const;
  int closedConnections() const;
  // The status code of each close frame a client sent, in order (1005: none given).
  std::vector<int> closeCodes() const;

  // Returns once the server thread has stopped serving; resume() lets it go on.
  void pause();
  void resume();

  // Library callback (server thread).
  int onEvent(lws* wsi, int reason, void* user, void* in, size_t len);

 private:
  std::string m_certificate;
  std::string m_key;
  lws_context* m_context = nullptr;
  ssl_ctx_st* m_clientTls = nullptr;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;

  std::mutex m_pauseMutex;
  std::condition_variable m_pauseChanged;
  bool m_pauseAsked = false;
  bool m_paused = false;

  mutable std::mutex m_mutex;
  std::vector<Frame> m_frames;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_protocols;
  std::vector<std::string> m_paths;
  std::vector<int> m_closeCodes;
  int m_closed = 0;
};

}  // namespace cocos2d::testing
