#include "scripting/lua/delegates/LuaWebSocket.h"

namespace cocos2d {

LuaWebSocket::LuaWebSocket(lua_State* L) : m_handlers(L, static_cast<extension::WebSocket*>(this)) {}

// The service thread ends before any part of this is torn down: the base's
// destructor would wait for it only after this one had run, and the base
// would tell a delegate that is already gone.
LuaWebSocket::~LuaWebSocket() {
  closeUnheard();
  waitForServiceThread();
}

void LuaWebSocket::closeUnheard() {
  m_handlers.stopHearing();
  close();
}

void LuaWebSocket::onOpen(extension::WebSocket*) { m_handlers.onOpen(); }

void LuaWebSocket::onMessage(extension::WebSocket*, const extension::WebSocketData& data) {
  m_handlers.onMessage(data.bytes, static_cast<int>(data.len), data.isBinary);
}

void LuaWebSocket::onClose(extension::WebSocket*) { m_handlers.onClose(); }

void LuaWebSocket::onError(extension::WebSocket*, const extension::WebSocket::ErrorCode& error) {
  m_handlers.onError(static_cast<int>(error));
}

}  // namespace cocos2d
