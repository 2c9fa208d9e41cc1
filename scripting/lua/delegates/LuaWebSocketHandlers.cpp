#include "scripting/lua/delegates/LuaWebSocketHandlers.h"

#include <string>

#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaStack.h"
#include "scripting/lua/tolua/tolua_additions.h"

extern "C" {
#include <lauxlib.h>
// The runtime's: gives a userdata that now has a peer table the metatable that fits it.
void tolua_match_peer(lua_State* L, int index);
}

namespace cocos2d {

namespace {

// The key of a socket's listeners in its peer table: a light userdata, which
// no script can make, so no field a script sets takes its place.
const char kListenersKey = 0;

// Leaves the listeners table of the socket userdata at index on the top;
// made, with the peer table, when make is true, else nil where there is none.
void pushListeners(lua_State* L, int index, bool make) {
  index = tolua_absindex(L, index);
  lua_getfenv(L, index);
  if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
    lua_pop(L, 1);
    if (!make) {
      lua_pushnil(L);
      return;
    }
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfenv(L, index);
    tolua_match_peer(L, index);
  }
  lua_pushlightuserdata(L, const_cast<char*>(&kListenersKey));
  lua_rawget(L, -2);
  if (!lua_istable(L, -1) && make) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kListenersKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);
}

}  // namespace

void LuaWebSocketHandlers::registerScriptHandler(lua_State* L, int socketIndex, int functionIndex, int kind) {
  functionIndex = tolua_absindex(L, functionIndex);
  pushListeners(L, socketIndex, true);
  lua_pushvalue(L, functionIndex);
  lua_rawseti(L, -2, kind);
  lua_pop(L, 1);
}

void LuaWebSocketHandlers::unregisterScriptHandler(lua_State* L, int socketIndex, int kind) {
  pushListeners(L, socketIndex, false);
  if (lua_istable(L, -1)) {
    lua_pushnil(L);
    lua_rawseti(L, -2, kind);
  }
  lua_pop(L, 1);
}

bool LuaWebSocketHandlers::pushListener(int kind) {
  if (m_state == nullptr) return false;
  const void* socket = m_socket;
  // A push may step the collector, which runs finalizers: inside the engine's protected call.
  luaEngineCall(m_state, 0, 1, [socket, kind](lua_State* L) {
    luaL_getmetatable(L, "WebSocket");
    if (!lua_istable(L, -1)) {
      lua_pushnil(L);
      return;
    }
    // The socket's one userdata, without making one: none once it is collected.
    tolua_pushubox(L, -1);
    lua_pushlightuserdata(L, const_cast<void*>(socket));
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
      lua_pushnil(L);
      return;
    }
    pushListeners(L, -1, false);
    if (lua_istable(L, -1)) lua_rawgeti(L, -1, kind);
  });
  if (lua_isfunction(m_state, -1)) return true;
  lua_pop(m_state, 1);
  return false;
}

void LuaWebSocketHandlers::callWithText(int kind, const char* text) {
  CCLuaStack* stack = m_state != nullptr ? CCLuaStack::stackForState(m_state) : nullptr;
  if (stack == nullptr || !pushListener(kind)) return;
  stack->pushString(text);
  stack->executeFunction(1);
}

void LuaWebSocketHandlers::onOpen() { callWithText(kWebSocketScriptHandlerOpen, ""); }

void LuaWebSocketHandlers::onClose() { callWithText(kWebSocketScriptHandlerClose, ""); }

void LuaWebSocketHandlers::onMessage(const char* bytes, int length, bool isBinary) {
  if (bytes == nullptr || length < 0) return;
  if (!isBinary) {
    // The socket's buffer need not end with a zero byte.
    const std::string text(bytes, static_cast<size_t>(length));
    callWithText(kWebSocketScriptHandlerMessage, text.c_str());
    return;
  }
  CCLuaStack* stack = m_state != nullptr ? CCLuaStack::stackForState(m_state) : nullptr;
  if (stack == nullptr || !pushListener(kWebSocketScriptHandlerMessage)) return;
  stack->pushString(bytes, length);
  stack->pushInt(length);
  stack->executeFunction(2);
}

void LuaWebSocketHandlers::onError(int code) {
  const char* text = code == 0 ? "timeout" : code == 1 ? "connection" : "unknown";
  callWithText(kWebSocketScriptHandlerError, text);
}

}  // namespace cocos2d
