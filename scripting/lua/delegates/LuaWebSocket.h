#pragma once

#include "extensions/websocket/WebSocket.h"
#include "scripting/lua/delegates/LuaWebSocketHandlers.h"

struct lua_State;

namespace cocos2d {

// A WebSocket that is its own delegate and calls one Lua listener per event
// kind, kept in its userdata (LuaWebSocketHandlers). Destroying it closes
// without telling Lua and waits for the service thread before anything of
// it goes.
class LuaWebSocket : public extension::WebSocket::Delegate, public extension::WebSocket {
 public:
  // The socket's userdata is pushed in L as its WebSocket.
  explicit LuaWebSocket(lua_State* L);
  ~LuaWebSocket() override;

  // Lua hears nothing more; then closes.
  void closeUnheard();

  void onOpen(extension::WebSocket* ws) override;
  void onMessage(extension::WebSocket* ws, const extension::WebSocketData& data) override;
  void onClose(extension::WebSocket* ws) override;
  void onError(extension::WebSocket* ws, const extension::WebSocket::ErrorCode& error) override;

 private:
  LuaWebSocketHandlers m_handlers;
};

}  // namespace cocos2d
