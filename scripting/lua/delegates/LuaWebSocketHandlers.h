#pragma once

#include <map>

namespace cocos2d {

// Handler kinds of a Lua WebSocket, the constants the WebSocket binding registers.
enum {
  kWebSocketScriptHandlerOpen = 0,
  kWebSocketScriptHandlerMessage = 1,
  kWebSocketScriptHandlerClose = 2,
  kWebSocketScriptHandlerError = 3,
};

// The Lua side of a WebSocket connection: one handler id per kind, and what
// each socket event calls. LuaWebSocket, which is its own socket delegate,
// keeps one and forwards its delegate operations here. It owns the handler
// ids it keeps: a replaced, unregistered or left-over id is released.
class LuaWebSocketHandlers {
 public:
  LuaWebSocketHandlers() = default;
  ~LuaWebSocketHandlers() { releaseAll(); }
  LuaWebSocketHandlers(const LuaWebSocketHandlers&) = delete;
  LuaWebSocketHandlers& operator=(const LuaWebSocketHandlers&) = delete;

  // Replaces the kind's handler.
  void registerScriptHandler(int handler, int kind);
  void unregisterScriptHandler(int kind);
  void releaseAll();
  // 0 when the kind has none.
  int getScriptHandler(int kind) const;

  // The open and close handlers get "".
  void onOpen();
  void onClose();
  // Text reaches the handler as one string; raw bytes as (bytes, length), zero
  // bytes kept.
  void onMessage(const char* bytes, int length, bool isBinary);
  // Code 0 gives "timeout", 1 "connection", any other "unknown".
  void onError(int code);

 private:
  void callWithText(int kind, const char* text);

  std::map<int, int> m_handlers;
};

}  // namespace cocos2d
