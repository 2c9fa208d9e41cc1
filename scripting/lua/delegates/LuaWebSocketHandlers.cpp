#include "scripting/lua/delegates/LuaWebSocketHandlers.h"

#include <string>

#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

namespace {

// While the engine goes down its stack is gone and nothing is left to release.
void releaseHandler(int handler) {
  if (handler == 0) return;
  if (CCLuaEngine* engine = CCLuaEngine::existingEngine()) engine->releaseHandler(handler);
}

}  // namespace

void LuaWebSocketHandlers::registerScriptHandler(int handler, int kind) {
  auto found = m_handlers.find(kind);
  if (found != m_handlers.end() && found->second == handler) return;
  unregisterScriptHandler(kind);
  m_handlers[kind] = handler;
}

void LuaWebSocketHandlers::unregisterScriptHandler(int kind) {
  auto found = m_handlers.find(kind);
  if (found == m_handlers.end()) return;
  const int handler = found->second;
  m_handlers.erase(found);
  releaseHandler(handler);
}

void LuaWebSocketHandlers::releaseAll() {
  std::map<int, int> handlers;
  handlers.swap(m_handlers);
  for (const auto& entry : handlers) releaseHandler(entry.second);
}

int LuaWebSocketHandlers::getScriptHandler(int kind) const {
  auto found = m_handlers.find(kind);
  return found != m_handlers.end() ? found->second : 0;
}

void LuaWebSocketHandlers::callWithText(int kind, const char* text) {
  const int handler = getScriptHandler(kind);
  if (handler == 0) return;
  CCLuaEngine::defaultEngine()->dispatchEvent(handler, text, nullptr, nullptr);
}

void LuaWebSocketHandlers::onOpen() { callWithText(kWebSocketScriptHandlerOpen, ""); }

void LuaWebSocketHandlers::onClose() { callWithText(kWebSocketScriptHandlerClose, ""); }

void LuaWebSocketHandlers::onMessage(const char* bytes, int length, bool isBinary) {
  const int handler = getScriptHandler(kWebSocketScriptHandlerMessage);
  if (handler == 0 || bytes == nullptr || length < 0) return;
  if (!isBinary) {
    // The socket's buffer need not end with a zero byte.
    const std::string text(bytes, static_cast<size_t>(length));
    callWithText(kWebSocketScriptHandlerMessage, text.c_str());
    return;
  }
  CCLuaStack* stack = CCLuaEngine::defaultEngine()->getLuaStack();
  if (!stack->pushHandlerFunction(handler)) return;
  stack->pushString(bytes, length);
  stack->pushInt(length);
  stack->executeFunction(2);
}

void LuaWebSocketHandlers::onError(int code) {
  const char* text = code == 0 ? "timeout" : code == 1 ? "connection" : "unknown";
  callWithText(kWebSocketScriptHandlerError, text);
}

}  // namespace cocos2d
