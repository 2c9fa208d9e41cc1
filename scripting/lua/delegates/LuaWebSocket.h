#pragma once

#include "extensions/websocket/WebSocket.h"
#include "scripting/lua/delegates/LuaWebSocketHandlers.h"

namespace cocos2d {

// A WebSocket that is its own delegate and calls one Lua handler per event
// kind. Destroying it releases its handler ids and closes without telling Lua.
class LuaWebSocket : public extension::WebSocket::Delegate, public extension::WebSocket {
 public:
  LuaWebSocket() = default;
  ~LuaWebSocket() override;

  // Releases the handler ids, then closes: Lua hears nothing more.
  void closeUnheard();

  // Replaces (and releases) the kind's handler id; the socket owns the new one.
  void registerScriptHandler(int handler, int kind);
  void unregisterScriptHandler(int kind);
  int getScriptHandler(int kind) const { return m_handlers.getScriptHandler(kind); }

  void onOpen(extension::WebSocket* ws) override;
  void onMessage(extension::WebSocket* ws, const extension::WebSocketData& data) override;
  void onClose(extension::WebSocket* ws) override;
  void onError(extension::WebSocket* ws, const extension::WebSocket::ErrorCode& error) override;

 private:
  LuaWebSocketHandlers m_handlers;
};

}  // namespace cocos2d
