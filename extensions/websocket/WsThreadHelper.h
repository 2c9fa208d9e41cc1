#pragma once

// The companion of a WebSocket: its two queues and its service thread. The
// main thread drains its queue one event per frame through update().

#include <atomic>
#include <list>
#include <mutex>
#include <thread>

#include "cocos2dx/base/CCObject.h"
#include "extensions/websocket/WebSocket.h"

namespace cocos2d::extension {

class WsThreadHelper : public CCObject {
 public:
  explicit WsThreadHelper(WebSocket* ws);
  ~WsThreadHelper() override;

  // Both take ownership of the message.
  void sendMessageToMainThread(WebSocketMessage* message);
  void sendMessageToServiceThread(WebSocketMessage* message);

  void update(float dt) override;

  // Empties the main-thread queue; whether a close was in it.
  bool dropQueueHoldingClose();
  // Whether the main-thread queue holds at least this many events or bytes.
  bool holdsAtLeast(size_t events, int64_t bytes) const;

  static void freeMessage(WebSocketMessage* message);

 private:
  friend class WebSocket;
  friend struct WsThreadEntry;

  std::list<WebSocketMessage*> m_mainThreadQueue;
  std::list<WebSocketMessage*> m_serviceThreadQueue;
  // The payload bytes of the main-thread queue.
  int64_t m_mainThreadBytes = 0;
  mutable std::mutex m_mainThreadMutex;
  std::mutex m_serviceThreadMutex;
  std::thread m_thread;
  // Null once the WebSocket is gone.
  WebSocket* m_ws;
  std::atomic<bool> m_quit{false};
  // Set by the service thread as its last act.
  std::atomic<bool> m_ended{false};
};

struct WsThreadEntry {
  static void entry(WsThreadHelper* helper);
};

}  // namespace cocos2d::extension
