#include "scripting/lua/delegates/LuaWebSocket.h"

namespace cocos2d {

// Closing here, while this is still whole: the base's destructor would tell
// a delegate that is already gone.
LuaWebSocket::~LuaWebSocket() { closeUnheard(); }

void LuaWebSocket::closeUnheard() {
  m_handlers.releaseAll();
  close();
}

void LuaWebSocket::registerScriptHandler(int handler, int kind) { m_handlers.registerScriptHandler(handler, kind); }

void LuaWebSocket::unregisterScriptHandler(int kind) { m_handlers.unregisterScriptHandler(kind); }

void LuaWebSocket::onOpen(extension::WebSocket*) { m_handlers.onOpen(); }

void LuaWebSocket::onMessage(extension::WebSocket*, const extension::WebSocketData& data) {
  m_handlers.onMessage(data.bytes, static_cast<int>(data.len), data.isBinary);
}

void LuaWebSocket::onClose(extension::WebSocket*) { m_handlers.onClose(); }

void LuaWebSocket::onError(extension::WebSocket*, const extension::WebSocket::ErrorCode& error) {
  m_handlers.onError(static_cast<int>(error));
}

}  // namespace cocos2d
