// CCHTTPRequest and the request half of CCNetwork. Results go on the calling
// Lua state; events reach listeners on the engine's state.

#include "scripting/lua/bindings/extensions/network/LuaNetworkBindings.h"

#include <cstdio>
#include <string>
#include <typeinfo>

#include "cocos2dx/base/ccTypeNameHash.h"
#include "extensions/network/CCHTTPRequest.h"
#include "extensions/network/CCNetwork.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaTextArguments.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

namespace {

using extra::CCHTTPRequest;
using extra::CCHTTPRequestEvent;

// tolua_error jumps: nothing with a destructor may be alive here.
int raiseArgumentError(lua_State* L, const char* name, tolua_Error* error) {
  // A plain array needs no destructor, and snprintf cuts a name that is too long instead of
  // writing past the end. The leading "#f" makes tolua_error add which argument failed and which
  // type was expected, taken from error.
  char text[128];
  std::snprintf(text, sizeof text, "#ferror in function '%s'.", name);
  tolua_error(L, text, error);
  // Present for the return type, so that a binding can write "return raiseArgumentError(...)" and
  // leave in one statement.
  return 0;
}

// Fetches the object behind argument 1 after the type check. The check alone is not enough,
// because tolua++ accepts nil where an object is expected, and the pointer is then null.
// engineName is used only in the error text.
CCHTTPRequest* selfOf(lua_State* L, const char* engineName) {
  auto* request = static_cast<CCHTTPRequest*>(tolua_tousertype(L, 1, nullptr));
  if (request == nullptr) {
    char text[128];
    std::snprintf(text, sizeof text, "invalid 'self' in function '%s'", engineName);
    // This text has no "#" prefix, so tolua_error needs no type details and the error argument can
    // be null.
    tolua_error(L, text, nullptr);
  }
  return request;
}

// Nil becomes a null pointer, and a number is turned into text in its stack slot. Lua owns the
// characters, so the pointer may be used only while the value stays on the stack.
const char* optionalText(lua_State* L, int index) { return lua_isnil(L, index) ? nullptr : lua_tostring(L, index); }

// Passes the length explicitly, so text with a zero byte inside reaches Lua whole: "a\0b" arrives
// as three bytes.
void pushText(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// For calls on the class itself: argument 1 is the class table, so the script's own arguments
// start at 2. The macro declares tolua_err in the function's scope, which lets CHECKS refer to it
// and limits its use to once per function.
#define CLASS_CALL_CHECK(TYPE, NAME, CHECKS) \
  tolua_Error tolua_err;                     \
  if (!tolua_isusertable(L, 1, TYPE, 0, &tolua_err) || !(CHECKS)) return raiseArgumentError(L, NAME, &tolua_err)

// For calls on an object: argument 1 must be a CCHTTPRequest instance. The checks run left to
// right and stop at the first failure, so tolua_err describes that argument.
#define METHOD_CHECK(NAME, CHECKS)                                          \
  tolua_Error tolua_err;                                                    \
  if (!tolua_isusertype(L, 1, "CCHTTPRequest", 0, &tolua_err) || !(CHECKS)) \
  return raiseArgumentError(L, NAME, &tolua_err)

// Argument rule shared by createWithUrl and createHTTPRequest: a listener function that is not
// nil, a URL, and a method number that may be left out (the 1 marks it optional). Index 5 must be
// empty, so a surplus argument is an error.
bool listenerUrlMethod(lua_State* L, tolua_Error* e) {
  return !tolua_isvaluenil(L, 2, e) && toluafix_check_function(L, 2, "LUA_FUNCTION", 0, e) &&
         tolua_isstring(L, 3, 0, e) && tolua_isnumber(L, 4, 1, e) && tolua_isnoobj(L, 5, e);
}

int createWithUrl(lua_State* L) {
  CLASS_CALL_CHECK("CCHTTPRequest", "createWithUrl", listenerUrlMethod(L, &tolua_err));
  // Stored only after all the checks, so a rejected call leaves no stored function behind. The C++
  // side works with the resulting number, as sendEvent does when it runs a listener.
  const int listener = toluafix_store_function(L, 2, 0);
  // A method that is left out becomes 0, the default given to tolua_tonumber.
  CCHTTPRequest* request =
      CCHTTPRequest::createWithUrl(listener, optionalText(L, 3), luaNumberTo<int>(tolua_tonumber(L, 4, 0)));
  luaPushEngineObject(L, request, "CCHTTPRequest");
  return 1;
}

int createHTTPRequest(lua_State* L) {
  CLASS_CALL_CHECK("CCNetwork", "createHTTPRequest", listenerUrlMethod(L, &tolua_err));
  const int listener = toluafix_store_function(L, 2, 0);
  CCHTTPRequest* request =
      CCHTTPRequest::createWithUrl(listener, optionalText(L, 3), luaNumberTo<int>(tolua_tonumber(L, 4, 0)));
  // Unlike createWithUrl, this starts the request before the script receives it. The script gets
  // only the request object, not the bool that start answers.
  request->start();
  luaPushEngineObject(L, request, "CCHTTPRequest");
  return 1;
}

// A method of one text argument and no result.
template <void (CCHTTPRequest::*operation)(const char*)>
int textSetter(lua_State* L, const char* name) {
  // One name serves both the argument error and the self error. The engine method is a template
  // argument, so each instance is bound to its method at compile time.
  METHOD_CHECK(name, tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  CCHTTPRequest* request = selfOf(L, name);
  (request->*operation)(optionalText(L, 2));
  return 0;
}

// Lua calls functions that take only a lua_State, and luaGuarded takes such a function as its
// template argument. These one-line functions supply that shape around the two-argument template.
int setRequestUrl(lua_State* L) { return textSetter<&CCHTTPRequest::setRequestUrl>(L, "setRequestUrl"); }
int addRequestHeader(lua_State* L) { return textSetter<&CCHTTPRequest::addRequestHeader>(L, "addRequestHeader"); }
int setCookieString(lua_State* L) { return textSetter<&CCHTTPRequest::setCookieString>(L, "setCookieString"); }

// A method without arguments whose text result is pushed.
template <std::string (CCHTTPRequest::*operation)() const>
int textGetter(lua_State* L, const char* name) {
  METHOD_CHECK(name, tolua_isnoobj(L, 2, &tolua_err));
  CCHTTPRequest* request = selfOf(L, name);
  // The returned string is a temporary that lives until the end of this statement, by which time
  // Lua has made its own copy.
  pushText(L, (request->*operation)());
  return 1;
}

int getRequestUrl(lua_State* L) { return textGetter<&CCHTTPRequest::getRequestUrl>(L, "getRequestUrl"); }
int getCookieString(lua_State* L) { return textGetter<&CCHTTPRequest::getCookieString>(L, "getCookieString"); }
int getResponseHeadersString(lua_State* L) {
  return textGetter<&CCHTTPRequest::getResponseHeadersString>(L, "getResponseHeadersString");
}
int getResponseString(lua_State* L) { return textGetter<&CCHTTPRequest::getResponseString>(L, "getResponseString"); }
int getErrorMessage(lua_State* L) { return textGetter<&CCHTTPRequest::getErrorMessage>(L, "getErrorMessage"); }

template <int (CCHTTPRequest::*operation)() const>
int numberGetter(lua_State* L, const char* name) {
  METHOD_CHECK(name, tolua_isnoobj(L, 2, &tolua_err));
  CCHTTPRequest* request = selfOf(L, name);
  // The int becomes a Lua number, which is a double by default and holds any 32-bit value exactly.
  lua_pushnumber(L, (request->*operation)());
  return 1;
}

int getState(lua_State* L) { return numberGetter<&CCHTTPRequest::getState>(L, "getState"); }
int getResponseStatusCode(lua_State* L) {
  return numberGetter<&CCHTTPRequest::getResponseStatusCode>(L, "getResponseStatusCode");
}
int getErrorCode(lua_State* L) { return numberGetter<&CCHTTPRequest::getErrorCode>(L, "getErrorCode"); }

int addPOSTValue(lua_State* L) {
  // tolua_isstring lets nil pass, and optionalText then turns it into a null pointer for the
  // request.
  METHOD_CHECK("addPOSTValue", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isstring(L, 3, 0, &tolua_err) &&
                                   tolua_isnoobj(L, 4, &tolua_err));
  selfOf(L, "addPOSTValue")->addPOSTValue(optionalText(L, 2), optionalText(L, 3));
  return 0;
}

int setPOSTData(lua_State* L) {
  METHOD_CHECK("setPOSTData", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  CCHTTPRequest* request = selfOf(L, "setPOSTData");
  // Starts at 0 because the nil branch never calls lua_tolstring, so nil is passed on as a null
  // pointer with length 0.
  size_t length = 0;
  const char* data = lua_isnil(L, 2) ? nullptr : lua_tolstring(L, 2, &length);
  // The length comes from Lua and not from a search for a terminator, so binary data goes through
  // whole: "a\0b" is passed with length 3.
  request->setPOSTData(data, length);
  return 0;
}

int addFormFile(lua_State* L) {
  METHOD_CHECK("addFormFile", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isstring(L, 3, 0, &tolua_err) &&
                                  tolua_isstring(L, 4, 1, &tolua_err) && tolua_isnoobj(L, 5, &tolua_err));
  CCHTTPRequest* request = selfOf(L, "addFormFile");
  // A nil path ends the call here, before the request is touched.
  if (luaNilSaid(L, 3, "CCHTTPRequest:addFormFile", "filePath", "does nothing", true)) return 0;
  // The argument count separates a missing type from an explicit nil. With three values on the
  // stack the type is application/octet-stream; with four, the last being nil, the request
  // receives a null pointer.
  const char* contentType = lua_gettop(L) < 4 ? "application/octet-stream" : optionalText(L, 4);
  request->addFormFile(optionalText(L, 2), optionalText(L, 3), contentType);
  return 0;
}

int addFormContents(lua_State* L) {
  METHOD_CHECK("addFormContents", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isstring(L, 3, 0, &tolua_err) &&
                                      tolua_isnoobj(L, 4, &tolua_err));
  selfOf(L, "addFormContents")->addFormContents(optionalText(L, 2), optionalText(L, 3));
  return 0;
}

int setAcceptEncoding(lua_State* L) {
  METHOD_CHECK("setAcceptEncoding", tolua_isnumber(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  // The check has already required a number at index 2, so the default of 0 is not used.
  selfOf(L, "setAcceptEncoding")->setAcceptEncoding(luaNumberTo<int>(tolua_tonumber(L, 2, 0)));
  return 0;
}

int setTimeout(lua_State* L) {
  METHOD_CHECK("setTimeout", tolua_isnumber(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  selfOf(L, "setTimeout")->setTimeout(luaNumberTo<int>(tolua_tonumber(L, 2, 0)));
  return 0;
}

int start(lua_State* L) {
  METHOD_CHECK("start", tolua_isnoobj(L, 2, &tolua_err));
  // The request's own answer goes back to the script as a boolean, unlike in createHTTPRequest.
  lua_pushboolean(L, selfOf(L, "start")->start() ? 1 : 0);
  return 1;
}

int cancel(lua_State* L) {
  METHOD_CHECK("cancel", tolua_isnoobj(L, 2, &tolua_err));
  selfOf(L, "cancel")->cancel();
  return 0;
}

int getResponseData(lua_State* L) {
  METHOD_CHECK("getResponseData", tolua_isnoobj(L, 2, &tolua_err));
  CCHTTPRequest* request = selfOf(L, "getResponseDataLua");
  // Lua copies the bytes, so the script's string does not depend on the request's buffer
  // afterwards. The explicit length keeps zero bytes in binary responses.
  lua_pushlstring(L, request->getResponseData(), request->getResponseDataLength());
  return 1;
}

int getResponseDataLength(lua_State* L) {
  METHOD_CHECK("getResponseDataLength", tolua_isnoobj(L, 2, &tolua_err));
  // The explicit cast is from an unsigned size to a Lua number; a double holds such whole numbers
  // exactly up to 2^53.
  lua_pushnumber(L, static_cast<lua_Number>(selfOf(L, "getResponseDataLength")->getResponseDataLength()));
  return 1;
}

int saveResponseData(lua_State* L) {
  METHOD_CHECK("saveResponseData", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  CCHTTPRequest* request = selfOf(L, "saveResponseData");
  // Without a file name nothing is saved and the script gets 0, so a caller always receives a
  // number.
  if (luaNilSaid(L, 2, "CCHTTPRequest:saveResponseData", "filename", "answers 0", true)) {
    lua_pushnumber(L, 0);
    return 1;
  }
  lua_pushnumber(L, static_cast<lua_Number>(request->saveResponseData(lua_tostring(L, 2))));
  return 1;
}

#undef CLASS_CALL_CHECK
#undef METHOD_CHECK

// Expects the table on top of the stack. The push moves it to -2, and lua_setfield removes the
// value again, so the table is back on top for the next field.
void setNumber(lua_State* L, const char* field, float value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, field);
}

// The event table, keys in byte order as the host's value dictionaries push them.
void sendEvent(int listener, const CCHTTPRequestEvent& event) {
  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  // Without an engine there is no Lua state to run the listener on, so the event is dropped.
  if (engine == nullptr) return;
  CCLuaStack* stack = engine->getLuaStack();
  lua_State* S = stack->getLuaState();
  // Remembered so that the engine's stack can be put back to this height, whatever the steps below
  // leave on it.
  const int top = lua_gettop(S);
  // Builds the event table on the engine's state as the one argument that executeHandler then
  // passes to the listener.
  luaEngineCall(S, 0, 1, [&event](lua_State* L) {
    lua_newtable(L);
    // Progress fields are set in two parts to keep the key order: dlnow, dltotal, name, request,
    // ulnow, ultotal. An event without progress has only name and request, so a listener finds nil
    // for the other four.
    if (event.hasProgress) {
      setNumber(L, "dlnow", event.dlnow);
      setNumber(L, "dltotal", event.dltotal);
    }
    lua_pushstring(L, event.name);
    lua_setfield(L, -2, "name");
    luaPushEngineObject(L, event.request, "CCHTTPRequest");
    lua_setfield(L, -2, "request");
    if (event.hasProgress) {
      setNumber(L, "ulnow", event.ulnow);
      setNumber(L, "ultotal", event.ultotal);
    }
  });
  stack->executeHandler(listener, 1);
  // Removes what the handler call left, so repeated events do not make the engine's stack grow.
  lua_settop(S, top);
}

// Adds to the table on top of the stack, so it must be called between the tolua_beginmodule and
// tolua_endmodule of the class it belongs to.
void function(lua_State* L, const char* name, lua_CFunction body) { tolua_function(L, name, body); }

}  // namespace

void registerNetworkLuaBindings(lua_State* L) {
  // The sender is set for the class, not for L: sendEvent looks up the engine's state for each
  // event, so a listener does not run on the state used for registering.
  CCHTTPRequest::setLuaEventSender(&sendEvent);

  // Prepares the tolua++ tables in the registry, which the type and class calls below depend on,
  // so it has to come first.
  tolua_open(L);
  tolua_usertype(L, "CCNetwork");
  // Ties the hash of the C++ run-time type to its Lua type name. The name must match the one given
  // to tolua_usertype above it.
  toluafix_add_type_mapping(ccHashTypeName(typeid(extra::CCNetwork)), "CCNetwork");
  tolua_usertype(L, "CCHTTPRequest");
  toluafix_add_type_mapping(ccHashTypeName(typeid(CCHTTPRequest)), "CCHTTPRequest");
  // Declared here because CCHTTPRequest names CCObject as its base class below.
  tolua_usertype(L, "CCObject");
  toluafix_add_type_mapping(ccHashTypeName(typeid(CCObject)), "CCObject");
  tolua_module(L, nullptr, 0);
  // A null name opens the global table, so the constants and both classes become globals.
  tolua_beginmodule(L, nullptr);

  // The constants are set before a class table is opened, so scripts write kCCHTTPRequestMethodGET
  // without a class name in front.
  tolua_constant(L, "kCCHTTPRequestMethodGET", extra::kCCHTTPRequestMethodGET);
  tolua_constant(L, "kCCHTTPRequestMethodPOST", extra::kCCHTTPRequestMethodPOST);
  tolua_constant(L, "kCCHTTPRequestAcceptEncodingIdentity", extra::kCCHTTPRequestAcceptEncodingIdentity);
  tolua_constant(L, "kCCHTTPRequestAcceptEncodingGzip", extra::kCCHTTPRequestAcceptEncodingGzip);
  tolua_constant(L, "kCCHTTPRequestAcceptEncodingDeflate", extra::kCCHTTPRequestAcceptEncodingDeflate);
  tolua_constant(L, "kCCHTTPRequestStateIdle", extra::kCCHTTPRequestStateIdle);
  tolua_constant(L, "kCCHTTPRequestStateCleared", extra::kCCHTTPRequestStateCleared);
  tolua_constant(L, "kCCHTTPRequestStateInProgress", extra::kCCHTTPRequestStateInProgress);
  tolua_constant(L, "kCCHTTPRequestStateCompleted", extra::kCCHTTPRequestStateCompleted);
  tolua_constant(L, "kCCHTTPRequestStateCancelled", extra::kCCHTTPRequestStateCancelled);
  tolua_constant(L, "kCCHTTPRequestStateFailed", extra::kCCHTTPRequestStateFailed);

  // The arguments are the Lua name, the C++ type name, the base and the collector. With a null
  // collector tolua++ is given no function to destroy such an object.
  tolua_cclass(L, "CCHTTPRequest", "CCHTTPRequest", "CCObject", nullptr);
  luaRecordClassLayout<CCHTTPRequest>("CCHTTPRequest");
  tolua_beginmodule(L, "CCHTTPRequest");
  // luaGuarded wraps the bodies so that a C++ exception becomes a Lua error instead of passing
  // through Lua's own calls.
  function(L, "createWithUrl", luaGuarded<createWithUrl>);
  function(L, "setRequestUrl", luaGuarded<setRequestUrl>);
  function(L, "getRequestUrl", luaGuarded<getRequestUrl>);
  function(L, "addRequestHeader", luaGuarded<addRequestHeader>);
  function(L, "addPOSTValue", luaGuarded<addPOSTValue>);
  function(L, "setPOSTData", luaGuarded<setPOSTData>);
  function(L, "addFormFile", luaGuarded<addFormFile>);
  function(L, "addFormContents", luaGuarded<addFormContents>);
  function(L, "setCookieString", luaGuarded<setCookieString>);
  function(L, "getCookieString", luaGuarded<getCookieString>);
  function(L, "setAcceptEncoding", luaGuarded<setAcceptEncoding>);
  function(L, "setTimeout", luaGuarded<setTimeout>);
  function(L, "start", luaGuarded<start>);
  function(L, "cancel", luaGuarded<cancel>);
  function(L, "getState", luaGuarded<getState>);
  function(L, "getResponseStatusCode", luaGuarded<getResponseStatusCode>);
  function(L, "getResponseHeadersString", luaGuarded<getResponseHeadersString>);
  function(L, "getResponseString", luaGuarded<getResponseString>);
  function(L, "getResponseData", luaGuarded<getResponseData>);
  function(L, "getResponseDataLength", luaGuarded<getResponseDataLength>);
  function(L, "saveResponseData", luaGuarded<saveResponseData>);
  function(L, "getErrorCode", luaGuarded<getErrorCode>);
  function(L, "getErrorMessage", luaGuarded<getErrorMessage>);
  tolua_endmodule(L);

  tolua_cclass(L, "CCNetwork", "CCNetwork", "", nullptr);
  luaRecordClassLayout<extra::CCNetwork>("CCNetwork");
  tolua_beginmodule(L, "CCNetwork");
  function(L, "createHTTPRequest", luaGuarded<createHTTPRequest>);
  tolua_endmodule(L);

  // Closes the global table opened first. The three begin calls need three end calls, or later
  // registrations would land in the wrong table.
  tolua_endmodule(L);
}

// The same registration in the shape of a lua_CFunction, so that Lua itself can call it, for
// example through lua_pushcfunction and lua_call.
int openNetworkLuaBindings(lua_State* L) {
  registerNetworkLuaBindings(L);
  return 1;
}

}  // namespace cocos2d
