#pragma once

// A scheduler of its own on the director, stepped by hand in frames of 1/60 s,
// and an echo server per test. Waiting is by polling with a deadline.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "extensions/websocket/WebSocket.h"
#include "support/SchedulerScope.h"
#include "tests/extensions/websocket/WebSocketEchoServer.h"

namespace cocos2d::testing {

// Waits for the other threads until the condition holds; false after 30 s.
template <typename Condition>
bool waitUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The threads the process runs now.
size_t threadsOfThisProcess();

// The host's lookup held, as a name server that never answers holds it:
// each socket's service thread that reaches the library's connect call
// waits there until release(), then connects. For its lifetime.
class HeldLookup {
 public:
  HeldLookup();
  ~HeldLookup();
  HeldLookup(const HeldLookup&) = delete;
  HeldLookup& operator=(const HeldLookup&) = delete;
  // The service threads waiting in their lookup.
  size_t waiting() const;
  void release();

 private:
  static lws* connect(const lws_client_connect_info* info);
};

class WebSocketScope : public SchedulerScope {
 public:
  void setUp() {
    install();
    server = std::make_unique<WebSocketEchoServer>();
  }

  void tearDown() {
    server.reset();
    uninstall();
  }

  void frame() { scheduler->update(1.0f / 60); }

  // Steps frames until the condition holds; false after the deadline.
  template <typename Condition>
  bool framesUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      frame();
      std::this_thread::yield();
    }
    return true;
  }

  // Runs the work on a thread of its own: true when it ended while the
  // lookup was held. Work that waits for a lookup ends once it is released.
  template <typename Work>
  bool endsWhileTheLookupIsHeld(HeldLookup& lookup, Work work) {
    std::atomic<bool> ended{false};
    std::thread worker([&] {
      work();
      ended = true;
    });
    const bool inTime = until([&] { return ended.load(); });
    lookup.release();
    worker.join();
    return inTime;
  }

  // Waits for the other threads without stepping a frame.
  template <typename Condition>
  bool until(Condition condition) {
    return waitUntil(condition);
  }

  std::string url(const std::string& path = "/") const {
    return "ws://127.0.0.1:" + std::to_string(server->port()) + path;
  }

  // A text to send a paused server, more than the system's buffers on both
  // ends of a connection take (about 4 MiB here), so that a close after it
  // waits for the server to read; the server takes it without an answer.
  static const std::string& moreThanTheBuffersTake() {
    static const std::string text = "sink" + std::string(6 << 20, 'b');
    return text;
  }

  // Runs the work on a thread of its own: true when it ended before the
  // deadline. Work that waits for a paused server ends once it reads again.
  template <typename Work>
  bool endsWhileTheServerIsPaused(Work work) {
    std::atomic<bool> ended{false};
    std::thread worker([&] {
      work();
      ended = true;
    });
    const bool inTime = until([&] { return ended.load(); });
    server->resume();
    worker.join();
    return inTime;
  }

  std::unique_ptr<WebSocketEchoServer> server;
};

// A port on which nothing listens: the system gave it out and it was freed.
int closedPort();

// Whether a socket can be bound to the IPv6 loopback address ::1.
bool hasIPv6Loopback();

// A peer that takes connections (the system completes them for its backlog)
// and never says a word.
class SilentPeer {
 public:
  SilentPeer();
  ~SilentPeer();
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  int port() const { return m_port; }
  // Accepts the connections waiting, without waiting for more, and keeps
  // them open; how many it has accepted in all.
  size_t accepted();
  // The connections accepted so far, after accepting those waiting.
  std::vector<int> taken();

 private:
  int m_fd = -1;
  int m_port = 0;
  std::vector<int> m_accepted;
};

// A peer in front of a local server: it takes connections and holds them,
// reading nothing, until pass() lets them through to the server, both ways.
class HoldingRelay {
 public:
  explicit HoldingRelay(int serverPort) : m_serverPort(serverPort) {}
  ~HoldingRelay();
  HoldingRelay(const HoldingRelay&) = delete;
  HoldingRelay& operator=(const HoldingRelay&) = delete;
  int port() const { return m_peer.port(); }
  // The connections taken that have sent something: a TLS client's first
  // handshake bytes, say.
  size_t spoken();
  // Joins each connection taken to one of its own to the server, and carries
  // their bytes on a thread of its own until the relay goes.
  void pass();

 private:
  SilentPeer m_peer;
  int m_serverPort;
  std::vector<int> m_toServer;
  int m_stop[2] = {-1, -1};
  std::thread m_thread;
};

}  // namespace cocos2d::testing
