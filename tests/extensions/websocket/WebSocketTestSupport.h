#pragma once

// A scheduler of its own on the director, stepped by hand in frames of 1/60 s,
// and an echo server per test. Waiting is by polling with a deadline.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "support/SchedulerScope.h"
#include "tests/extensions/websocket/WebSocketEchoServer.h"

namespace cocos2d::testing {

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

  // Waits for the other threads without stepping a frame.
  template <typename Condition>
  bool until(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  std::string url(const std::string& path = "/") const {
    return "ws://127.0.0.1:" + std::to_string(server->port()) + path;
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

 private:
  int m_fd = -1;
  int m_port = 0;
};

}  // namespace cocos2d::testing
