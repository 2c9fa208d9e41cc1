// Sockets destroyed while their service threads still serve their closes,
// built into the ThreadSanitizer binary (tests/cocos2dx/base/threads): a race
// fails the run. No director runs here, so no event reaches a delegate.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "extensions/websocket/WebSocket.h"
#include "tests/extensions/websocket/WebSocketTestSupport.h"

namespace cocos2d::testing {
namespace {

using extension::WebSocket;
using extension::WebSocketData;

// A socket that is its own delegate and closes in its destructor, as the Lua
// socket was made: a class derived from the socket, whose destructor runs
// (and rewrites the vtable pointer) before the base's waits for the thread.
class SelfHeardSocket : public WebSocket::Delegate, public WebSocket {
 public:
  ~SelfHeardSocket() override { close(); }
  void onOpen(WebSocket*) override {}
  void onMessage(WebSocket*, const WebSocketData&) override {}
  void onClose(WebSocket*) override {}
  void onError(WebSocket*, const WebSocket::ErrorCode&) override {}
};

// Sockets with more queued than a peer that reads nothing takes, dropped one after another
// as a game's are as its state ends: each destructor runs while its thread
// still sends, until the close wait ends.
TEST(WebSocketThreads, SocketsDestroyedWhileTheirThreadsSendToAPeerThatReadsNothing) {
  WebSocketEchoServer server;
  ASSERT_TRUE(server.ok());
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
  std::vector<std::unique_ptr<SelfHeardSocket>> sockets;
  for (int i = 0; i < 4; ++i) {
    sockets.push_back(std::make_unique<SelfHeardSocket>());
    sockets.back()->setCloseWait(std::chrono::milliseconds(200));
    ASSERT_TRUE(sockets.back()->init(*sockets.back(), url));
  }
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& each : sockets)
      if (each->getReadyState() != WebSocket::kStateOpen) return false;
    return true;
  }));
  server.pause();
  for (const auto& each : sockets) each->sendTextMsg(WebSocketScope::moreThanTheBuffersTake());
  sockets.clear();
  server.resume();
}

}  // namespace
}  // namespace cocos2d::testing
