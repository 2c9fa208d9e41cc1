// The WebSocket class for scripts: objects are LuaWebSocket, owned by their
// userdata; methods do nothing for a nil self.

#include <cstdio>
#include <string>
#include <typeinfo>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/delegates/LuaWebSocket.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

namespace {

using extension::WebSocket;

// tolua_error jumps: nothing with a destructor may be alive here.
int raiseArgumentError(lua_State* L, const char* name, tolua_Error* error) {
  char text[128];
  std::snprintf(text, sizeof text, "#ferror in function '%s'.", name);
  tolua_error(L, text, error);
  return 0;
}

#define CHECK_ARGUMENTS(NAME, CHECKS) \
  tolua_Error tolua_err;              \
  if (!(CHECKS)) return raiseArgumentError(L, NAME, &tolua_err)

bool isClassCall(lua_State* L, tolua_Error* error) { return tolua_isusertable(L, 1, "WebSocket", 0, error) != 0; }
bool isMethodCall(lua_State* L, tolua_Error* error) { return tolua_isusertype(L, 1, "WebSocket", 0, error) != 0; }

WebSocket* self(lua_State* L) { return static_cast<WebSocket*>(tolua_tousertype(L, 1, nullptr)); }

// nil is the empty text.
std::string text(lua_State* L, int index) {
  size_t size = 0;
  const char* bytes = lua_isnil(L, index) ? nullptr : lua_tolstring(L, index, &size);
  return bytes != nullptr ? std::string(bytes, size) : std::string();
}

// Sockets scripts let go whose service threads still send what was sent
// before their close, or still look their host up: deleting one would wait
// for its peer or the name server, so it is deleted once its thread has
// ended, and the state's end waits for those sending all at once. Main
// thread only. Never destroyed: a socket still looking its host up as the
// process ends stays listed, not lost.
std::vector<LuaWebSocket*>& socketsStillClosing() {
  static auto* sockets = new std::vector<LuaWebSocket*>;
  return *sockets;
}

// As the state ends, the sockets still sending are waited for; one still in
// its host's lookup, which no close cuts short, is left to end on its own
// and is deleted with those of a later state, or never, as the process ends.
void deleteClosedSockets(bool stateEnds) {
  std::vector<LuaWebSocket*>& sockets = socketsStillClosing();
  std::vector<LuaWebSocket*> kept;
  for (LuaWebSocket* socket : sockets) {
    if (socket->hasServiceThreadEnded() || (stateEnds && !socket->isLookingUpHost())) {
      socket->waitForServiceThread();
      delete socket;
    } else {
      kept.push_back(socket);
    }
  }
  sockets.swap(kept);
}

int pushNewSocket(lua_State* L, const std::string& url, const std::vector<std::string>* protocols) {
  deleteClosedSockets(false);
  auto* socket = new LuaWebSocket(L);
  // A socket that cannot start tells its error handler later; it is returned all the same.
  socket->init(*socket, url, protocols);
  tolua_pushusertype(L, static_cast<WebSocket*>(socket), "WebSocket");
  tolua_register_gc(L, lua_gettop(L));
  return 1;
}

int create(lua_State* L) {
  CHECK_ARGUMENTS("create",
                  isClassCall(L, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  return pushNewSocket(L, text(L, 2), nullptr);
}

int createByAProtocol(lua_State* L) {
  CHECK_ARGUMENTS("createByAProtocol", isClassCall(L, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                           tolua_isstring(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  const std::vector<std::string> protocols{text(L, 3)};
  return pushNewSocket(L, text(L, 2), &protocols);
}

int createByProtocolArray(lua_State* L) {
  CHECK_ARGUMENTS("createByProtocolArray", isClassCall(L, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                               tolua_isusertype(L, 3, "CCArray", 0, &tolua_err) &&
                                               tolua_isnoobj(L, 4, &tolua_err));
  std::vector<std::string> protocols;
  if (auto* array = static_cast<CCArray*>(tolua_tousertype(L, 3, nullptr))) {
    for (unsigned int i = 0; i < array->count(); ++i) {
      CCObject* element = array->objectAtIndex(i);
      if (element == nullptr) break;
      if (auto* name = dynamic_cast<CCString*>(element))
        protocols.emplace_back(name->getCString());
      else
        ccSayOnceHere("WebSocket.createByProtocolArray: element %u is not a CCString; skipped", i + 1);
    }
  }
  return pushNewSocket(L, text(L, 2), &protocols);
}

int getReadyState(lua_State* L) {
  CHECK_ARGUMENTS("getReadyState", isMethodCall(L, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  WebSocket* socket = self(L);
  lua_pushnumber(L, socket != nullptr ? socket->getReadyState() : -1);
  return 1;
}

// An empty text or nil sends nothing: said once per URL.
bool hasSomethingToSend(lua_State* L, WebSocket* socket, const std::string& given, const char* function) {
  if (!given.empty()) return true;
  const std::string what = lua_isnil(L, 2) ? "nil" : "an empty text";
  socket->logFaultOnce(WebSocket::kFaultNothingToSend,
                       std::string(function) + " was given " + what + "; nothing is sent");
  return false;
}

int sendTextMsg(lua_State* L) {
  CHECK_ARGUMENTS("sendTextMsg", isMethodCall(L, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                     tolua_isnoobj(L, 3, &tolua_err));
  WebSocket* socket = self(L);
  const std::string message = text(L, 2);
  if (socket != nullptr && hasSomethingToSend(L, socket, message, "sendTextMsg")) socket->sendTextMsg(message);
  return 0;
}

int sendBinaryStringMsg(lua_State* L) {
  CHECK_ARGUMENTS("sendBinaryStringMsg", isMethodCall(L, &tolua_err) && tolua_isstring(L, 2, 0, &tolua_err) &&
                                             tolua_isnoobj(L, 3, &tolua_err));
  WebSocket* socket = self(L);
  const std::string data = text(L, 2);
  if (socket != nullptr && hasSomethingToSend(L, socket, data, "sendBinaryStringMsg"))
    socket->send(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned int>(data.size()));
  return 0;
}

int close(lua_State* L) {
  CHECK_ARGUMENTS("close", isMethodCall(L, &tolua_err) && tolua_isnoobj(L, 2, &tolua_err));
  if (WebSocket* socket = self(L)) socket->close();
  return 0;
}

int registerScriptHandler(lua_State* L) {
  CHECK_ARGUMENTS("registerScriptHandler", isMethodCall(L, &tolua_err) &&
                                               toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &tolua_err) &&
                                               tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  if (dynamic_cast<LuaWebSocket*>(self(L)) == nullptr) return 0;
  LuaWebSocketHandlers::registerScriptHandler(L, 1, 2, luaNumberTo<int>(lua_tonumber(L, 3)));
  return 0;
}

int unregisterScriptHandler(lua_State* L) {
  CHECK_ARGUMENTS("unregisterScriptHandler", isMethodCall(L, &tolua_err) && tolua_isnumber(L, 2, 0, &tolua_err) &&
                                                 tolua_isnoobj(L, 3, &tolua_err));
  if (dynamic_cast<LuaWebSocket*>(self(L)) != nullptr)
    LuaWebSocketHandlers::unregisterScriptHandler(L, 1, luaNumberTo<int>(lua_tonumber(L, 2)));
  return 0;
}

int sendBinaryMsg(lua_State* L) {
  CHECK_ARGUMENTS("sendBinaryMsg", isMethodCall(L, &tolua_err) && tolua_istable(L, 2, 0, &tolua_err) &&
                                       tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  WebSocket* socket = self(L);
  const int length = luaNumberTo<int>(lua_tonumber(L, 3));
  if (socket == nullptr || length <= 0) return 0;
  if (length > WebSocket::kDefaultMaxMessageSize) {
    ccSayOnceHere("WebSocket.sendBinaryMsg: length %d passes %lld bytes; nothing sent", length,
                  static_cast<long long>(WebSocket::kDefaultMaxMessageSize));
    return 0;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    lua_rawgeti(L, 2, i + 1);
    bytes[static_cast<size_t>(i)] = luaNumberTo<unsigned char>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  socket->send(bytes.data(), static_cast<unsigned int>(bytes.size()));
  return 0;
}

#undef CHECK_ARGUMENTS

// A socket collected closes at once, as close() does, and is deleted once
// its thread ends: sockets collected together send their last messages side
// by side, none waiting for another's peer or name server.
int collect(lua_State* L) {
  deleteClosedSockets(false);
  auto* socket = dynamic_cast<LuaWebSocket*>(static_cast<WebSocket*>(tolua_tousertype(L, 1, nullptr)));
  if (socket == nullptr) return 0;
  socket->closeUnheard();
  if (socket->hasServiceThreadEnded())
    delete socket;
  else
    socketsStillClosing().push_back(socket);
  return 0;
}

// Finalizers run newest first, and this one's userdata is made before any
// socket: at the state's end it runs after every socket's collector, and
// waits for their closes together, each at most its close wait (but for
// those still looking their host up).
int waitForClosingSockets(lua_State*) {
  deleteClosedSockets(true);
  return 0;
}

void keepClosingSocketsUntilTheStateEnds(lua_State* L) {
  const char* const key = "WebSocket: sockets still closing";
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  const bool made = !lua_isnil(L, -1);
  lua_pop(L, 1);
  // One is enough; another would let the first be collected while the state runs.
  if (made) return;
  lua_newuserdata(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, waitForClosingSockets);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, key);
}

}  // namespace

void registerWebSocketLuaBindings(lua_State* L) {
  keepClosingSocketsUntilTheStateEnds(L);
  tolua_open(L);
  tolua_usertype(L, "WebSocket");
  toluafix_add_type_mapping(ccHashTypeName(typeid(WebSocket)), "WebSocket");
  tolua_usertype(L, "CCArray");
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);

  tolua_constant(L, "kStateConnecting", WebSocket::kStateConnecting);
  tolua_constant(L, "kStateOpen", WebSocket::kStateOpen);
  tolua_constant(L, "kStateClosing", WebSocket::kStateClosing);
  tolua_constant(L, "kStateClosed", WebSocket::kStateClosed);
  tolua_constant(L, "kWebSocketScriptHandlerOpen", kWebSocketScriptHandlerOpen);
  tolua_constant(L, "kWebSocketScriptHandlerMessage", kWebSocketScriptHandlerMessage);
  tolua_constant(L, "kWebSocketScriptHandlerClose", kWebSocketScriptHandlerClose);
  tolua_constant(L, "kWebSocketScriptHandlerError", kWebSocketScriptHandlerError);

  tolua_cclass(L, "WebSocket", "WebSocket", "", collect);
  luaRecordClassLayout<WebSocket>("WebSocket");
  tolua_beginmodule(L, "WebSocket");
  tolua_function(L, "create", luaGuarded<create>);
  tolua_function(L, "createByAProtocol", luaGuarded<createByAProtocol>);
  tolua_function(L, "createByProtocolArray", luaGuarded<createByProtocolArray>);
  tolua_function(L, "getReadyState", luaGuarded<getReadyState>);
  tolua_function(L, "sendTextMsg", luaGuarded<sendTextMsg>);
  tolua_function(L, "sendBinaryStringMsg", luaGuarded<sendBinaryStringMsg>);
  tolua_function(L, "close", luaGuarded<close>);
  tolua_function(L, "registerScriptHandler", luaGuarded<registerScriptHandler>);
  tolua_function(L, "unregisterScriptHandler", luaGuarded<unregisterScriptHandler>);
  tolua_function(L, "sendBinaryMsg", luaGuarded<sendBinaryMsg>);
  tolua_endmodule(L);

  tolua_endmodule(L);
}

}  // namespace cocos2d
