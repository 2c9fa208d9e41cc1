#pragma once

struct lua_State;

namespace cocos2d {

// Handler kinds of a Lua WebSocket, the constants the WebSocket binding registers.
enum {
  kWebSocketScriptHandlerOpen = 0,
  kWebSocketScriptHandlerMessage = 1,
  kWebSocketScriptHandlerClose = 2,
  kWebSocketScriptHandlerError = 3,
};

// The Lua side of a WebSocket connection: one listener per kind, and what
// each socket event calls. The listeners live in the socket's own userdata
// (its peer table, under a key no script can make), not in the registry: a
// listener that names its socket is then a cycle the collector frees with
// the socket, where a root would keep both, and the connection, for the
// run. Events find the listeners through the socket's userdata, so once
// the collector has taken it, or after stopHearing, they call nothing.
// LuaWebSocket, which is its own socket delegate, keeps one and forwards its
// delegate operations here.
class LuaWebSocketHandlers {
 public:
  // socket: the address the socket's userdata was pushed with, in the state L.
  LuaWebSocketHandlers(lua_State* L, const void* socket) : m_state(L), m_socket(socket) {}
  LuaWebSocketHandlers(const LuaWebSocketHandlers&) = delete;
  LuaWebSocketHandlers& operator=(const LuaWebSocketHandlers&) = delete;

  // The function at functionIndex becomes the kind's listener of the socket
  // whose userdata is at socketIndex, replacing the kind's last; nil removes it.
  static void registerScriptHandler(lua_State* L, int socketIndex, int functionIndex, int kind);
  static void unregisterScriptHandler(lua_State* L, int socketIndex, int kind);

  // No listener is called any more: the socket is being collected, or its
  // state is ending.
  void stopHearing() { m_state = nullptr; }

  // The open and close listeners get "".
  void onOpen();
  void onClose();
  // Text reaches the listener as one string; raw bytes as (bytes, length),
  // zero bytes kept.
  void onMessage(const char* bytes, int length, bool isBinary);
  // Code 0 gives "timeout", 1 "connection", any other "unknown".
  void onError(int code);

 private:
  // Leaves the kind's listener on the top of the state's stack and answers
  // true; false, with nothing left, when the socket has none or is gone.
  bool pushListener(int kind);
  void callWithText(int kind, const char* text);

  lua_State* m_state;
  const void* m_socket;
};

}  // namespace cocos2d
