// The static service classes CCCrypto, CCNative and the reachability half of
// CCNetwork, and the cipher-aware reader CZHelperFunc. Every function is a
// class function; results go on the calling Lua state, so coroutines can call them.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/native/CCNative.h"
#include "extensions/network/CCNetwork.h"
#include "external/extra/crypto/CCCrypto.h"
#include "external/extra/crypto/xxtea.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaTextArguments.h"
#include "scripting/lua/bindings/extensions/extra/LuaExtraBindings.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/engine/CZHelperFunc.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

namespace {

using extra::CCCrypto;
using extra::CCNative;
using extra::CCNetwork;

// tolua_error jumps: nothing with a destructor may be alive here.
int raiseArgumentError(lua_State* L, const char* name, tolua_Error* error) {
  // A plain stack array holds the message because the jump out of tolua_error would skip a
  // destructor. The leading "#f" tells tolua that this is an argument error, so it adds the
  // argument index and the expected type recorded in error; the rest is the text shown.
  char text[128];
  std::snprintf(text, sizeof text, "#ferror in function '%s'.", name);
  tolua_error(L, text, error);
  // Not reached, since tolua_error does not return; it gives the function an int result so that
  // CLASS_CALL_CHECK can use it in a return statement.
  return 0;
}

// Lua calls these functions with a colon, so index 1 holds the class table itself and the real
// arguments start at index 2. A call with a dot shifts the arguments down by one and fails here.
bool isClassCall(lua_State* L, const char* type, tolua_Error* error) {
  return tolua_isusertable(L, 1, type, 0, error) != 0;
}

// A (string, length) pair from Lua: the length must lie within the string.
bool sizedString(lua_State* L, int index, const char* function, const char** data, int* length) {
  // A nil argument leaves data null and size 0; the test below turns that into a refusal.
  size_t size = 0;
  *data = lua_tolstring(L, index, &size);
  const lua_Number given = lua_tonumber(L, index + 1);
  // Written as !(given >= 0) so that NaN fails too, as it would pass a plain given < 0. The range
  // is tested on the Lua number, before the cast to int. For a 5-byte string, 3 selects the first
  // three bytes, 5 the whole string, 6 and -1 are refused, and 2.7 is cut to 2.
  if (*data == nullptr || !(given >= 0) || given > static_cast<lua_Number>(size)) {
    ccSayOnceHere("%s: length %.17g does not fit a string of %zu bytes", function, given, size);
    return false;
  }
  *length = static_cast<int>(given);
  return true;
}

// An empty result reaches Lua as nil, not as "", and so does a zero or negative length from a
// failed operation. The bytes are copied into a Lua string, so the caller may free its buffer once
// this returns. The 1 is the count of Lua results.
int pushBytesOrNil(lua_State* L, const void* bytes, int length) {
  if (bytes != nullptr && length > 0)
    lua_pushlstring(L, static_cast<const char*>(bytes), static_cast<size_t>(length));
  else
    lua_pushnil(L);
  return 1;
}

// Declares tolua_err in the calling function, where the CHECKS expression refers to it by name, so
// it can stand once per function. It must come before any object with a destructor, as a failed
// check jumps out. The class check runs first, and CHECKS is skipped when that fails, so the error
// describes the first mismatch.
#define CLASS_CALL_CHECK(TYPE, NAME, CHECKS) \
  tolua_Error tolua_err;                     \
  if (!isClassCall(L, TYPE, &tolua_err) || !(CHECKS)) return raiseArgumentError(L, NAME, &tolua_err)

int cryptoGetAES256KeyLength(lua_State* L) {
  CLASS_CALL_CHECK("CCCrypto", "getAES256KeyLength", tolua_isnoobj(L, 2, &tolua_err));
  lua_pushnumber(L, CCCrypto::getAES256KeyLength());
  return 1;
}

// Layout shared by the AES and XXTEA calls: data, data length, key, key length at indexes 2 to 5,
// and nothing at 6. The && chain stops at the first mismatch, leaving e to describe that argument.
bool dataKeyArguments(lua_State* L, tolua_Error* e) {
  return tolua_isstring(L, 2, 0, e) && tolua_isnumber(L, 3, 0, e) && tolua_isstring(L, 4, 0, e) &&
         tolua_isnumber(L, 5, 0, e) && tolua_isnoobj(L, 6, e);
}

// Body of both AES directions. A wrong argument type raises a Lua error, while a length that does
// not fit its string, or a cipher result of zero or less, answers nil. The name appears in both
// messages.
int cipherAES(lua_State* L, bool isDecrypt, const char* name) {
  CLASS_CALL_CHECK("CCCrypto", name, dataKeyArguments(L, &tolua_err));
  const char* data = nullptr;
  const char* key = nullptr;
  int dataLength = 0;
  int keyLength = 0;
  if (!sizedString(L, 2, name, &data, &dataLength) || !sizedString(L, 4, name, &key, &keyLength)) {
    lua_pushnil(L);
    return 1;
  }
  // Created after the argument check, which may jump. The buffer has 32 bytes more than the input,
  // so 20 bytes of data get 52 bytes of output space, and that capacity is passed to the cipher
  // along with the pointer.
  std::vector<unsigned char> output(static_cast<size_t>(dataLength) + 32);
  const int length = CCCrypto::cipherAES256(isDecrypt, data, dataLength, output.data(), static_cast<int>(output.size()),
                                            key, keyLength);
  return pushBytesOrNil(L, output.data(), length);
}

int cryptoEncryptAES256(lua_State* L) { return cipherAES(L, false, "encryptAES256"); }
int cryptoDecryptAES256(lua_State* L) { return cipherAES(L, true, "decryptAES256"); }

int cipherXXTEA(lua_State* L, bool isDecrypt, const char* name) {
  CLASS_CALL_CHECK("CCCrypto", name, dataKeyArguments(L, &tolua_err));
  const char* data = nullptr;
  const char* key = nullptr;
  int dataLength = 0;
  int keyLength = 0;
  if (!sizedString(L, 2, name, &data, &dataLength) || !sizedString(L, 4, name, &key, &keyLength)) {
    lua_pushnil(L);
    return 1;
  }
  // Starts at 0, so a call that returns null without setting it still leads to nil.
  uint32_t length = 0;
  auto* in = reinterpret_cast<const unsigned char*>(data);
  auto* k = reinterpret_cast<const unsigned char*>(key);
  // The XXTEA functions hand back a buffer that the caller must release with free, not delete,
  // hence the explicit deleter. It is released on return, after pushBytesOrNil has copied it into
  // Lua.
  std::unique_ptr<unsigned char, decltype(&std::free)> result(
      isDecrypt ? xxtea_decrypt(in, dataLength, k, keyLength, &length)
                : xxtea_encrypt(in, dataLength, k, keyLength, &length),
      &std::free);
  return pushBytesOrNil(L, result.get(), static_cast<int>(length));
}

int cryptoEncryptXXTEA(lua_State* L) { return cipherXXTEA(L, false, "encryptXXTEA"); }
int cryptoDecryptXXTEA(lua_State* L) { return cipherXXTEA(L, true, "decryptXXTEA"); }

int cryptoEncodeBase64(lua_State* L) {
  CLASS_CALL_CHECK(
      "CCCrypto", "encodeBase64",
      tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnumber(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  const char* data = nullptr;
  int length = 0;
  if (!sizedString(L, 2, "encodeBase64", &data, &length)) {
    lua_pushnil(L);
    return 1;
  }
  std::vector<char> text(static_cast<size_t>(base64EncodedLength(length)));
  // The encoder's count includes the closing zero byte, which the -1 takes off: 3 input bytes make
  // 4 characters, a count of 5 and 4 written. Empty input ends at 0 and so gives nil.
  const int written = base64Encode(text.data(), reinterpret_cast<const unsigned char*>(data), length) - 1;
  return pushBytesOrNil(L, text.data(), written);
}

int cryptoDecodeBase64(lua_State* L) {
  CLASS_CALL_CHECK("CCCrypto", "decodeBase64", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  const char* text = lua_tostring(L, 2);
  std::vector<unsigned char> bytes(static_cast<size_t>(base64DecodedLength(text)));
  // The count returned by the decoder, not the size of the vector, decides how much goes to Lua,
  // as the buffer size is worked out before decoding. A count of 0 gives nil.
  const int length = base64Decode(bytes.data(), text);
  return pushBytesOrNil(L, bytes.data(), length);
}

int cryptoMD5(lua_State* L) {
  CLASS_CALL_CHECK(
      "CCCrypto", "MD5",
      tolua_isstring(L, 2, 0, &tolua_err) && tolua_isboolean(L, 3, 0, &tolua_err) && tolua_isnoobj(L, 4, &tolua_err));
  // The string check lets nil through: it digests as the empty text.
  const char* input = lua_tostring(L, 2);
  if (input == nullptr) ccSayOnceHere("CCCrypto.MD5: no input text (nil); the digest is that of the empty text");
  const bool raw = lua_toboolean(L, 3) != 0;
  unsigned char digest[16];
  // The length comes from strlen, so the digest covers the text up to its first zero byte; unlike
  // the cipher calls, no length is taken from Lua.
  CCCrypto::digestMD5(input, input != nullptr ? static_cast<int>(std::strlen(input)) : 0, digest);
  // The raw form is 16 bytes that may include zeros, so it is pushed with an explicit size. The
  // other form is zero-terminated hexadecimal text, two characters a byte, 32 in all.
  if (raw) {
    lua_pushlstring(L, reinterpret_cast<const char*>(digest), sizeof digest);
  } else {
    // hexDigest returns an array that the caller owns; the char[] form of unique_ptr releases it
    // with delete[] after Lua has copied the text.
    std::unique_ptr<char[]> hex(CCCrypto::hexDigest(digest, 16));
    lua_pushstring(L, hex.get());
  }
  return 1;
}

int cryptoMD5File(lua_State* L) {
  CLASS_CALL_CHECK("CCCrypto", "MD5File", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  // The string check above accepts nil, so a nil path is dealt with here, before the file is
  // tried.
  if (luaNilSaid(L, 2, "CCCrypto:MD5File", "path", "answers nil", true)) {
    lua_pushnil(L);
    return 1;
  }
  const char* path = lua_tostring(L, 2);
  unsigned char digest[16];
  // A file that cannot be read is reported and answered with nil rather than a Lua error, so
  // scripts must test the result. The digest array is not used in that case.
  if (!CCCrypto::digestMD5File(path, digest)) {
    ccSayFileNotRead("CCCrypto.MD5File: file", path != nullptr ? path : "");
    lua_pushnil(L);
    return 1;
  }
  std::unique_ptr<char[]> hex(CCCrypto::hexDigest(digest, 16));
  lua_pushstring(L, hex.get());
  return 1;
}

// Optional text: nil gives null.
const char* optionalText(lua_State* L, int index) { return lua_isnil(L, index) ? nullptr : lua_tostring(L, index); }

// Shared body for operations with neither arguments nor results. The operation runs after the
// check has passed, so a call with an extra argument raises an error and has no effect.
int nativeNoArgument(lua_State* L, const char* name, void (*operation)()) {
  CLASS_CALL_CHECK("CCNative", name, tolua_isnoobj(L, 2, &tolua_err));
  operation();
  return 0;
}

int nativeShowActivityIndicator(lua_State* L) {
  return nativeNoArgument(L, "showActivityIndicator", &CCNative::showActivityIndicator);
}
int nativeHideActivityIndicator(lua_State* L) {
  return nativeNoArgument(L, "hideActivityIndicator", &CCNative::hideActivityIndicator);
}
int nativeCancelAlert(lua_State* L) { return nativeNoArgument(L, "cancelAlert", &CCNative::cancelAlert); }
int nativeVibrate(lua_State* L) { return nativeNoArgument(L, "vibrate", &CCNative::vibrate); }

int nativeCreateAlert(lua_State* L) {
  CLASS_CALL_CHECK("CCNative", "createAlert",
                   tolua_isstring(L, 2, 0, &tolua_err) && tolua_isstring(L, 3, 0, &tolua_err) &&
                       tolua_isstring(L, 4, 0, &tolua_err) && tolua_isnoobj(L, 5, &tolua_err));
  // Each of the three texts may be nil in Lua and then arrives as a null pointer, which is
  // distinct from an empty string.
  CCNative::createAlert(optionalText(L, 2), optionalText(L, 3), optionalText(L, 4));
  return 0;
}

int nativeAddAlertButton(lua_State* L) {
  CLASS_CALL_CHECK("CCNative", "addAlertButton",
                   tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  lua_pushnumber(L, CCNative::addAlertButton(optionalText(L, 2)));
  return 1;
}

int nativeShowAlert(lua_State* L) {
  // Unlike the optional texts, the listener is required: nil is ruled out first, then the value
  // must be a function.
  CLASS_CALL_CHECK("CCNative", "showAlert",
                   !tolua_isvaluenil(L, 2, &tolua_err) &&
                       toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  // C++ cannot hold a Lua function directly, so it is stored and represented by an integer
  // handler. tellLuaListener takes such a handler when a button is clicked.
  CCNative::showAlert(toluafix_store_function(L, 2, 0));
  return 0;
}

int nativeGetOpenUDID(lua_State* L) {
  CLASS_CALL_CHECK("CCNative", "getOpenUDID", tolua_isnoobj(L, 2, &tolua_err));
  const std::string id = CCNative::getOpenUDID();
  // Pushed with its size while id is still alive; Lua keeps its own copy.
  lua_pushlstring(L, id.data(), id.size());
  return 1;
}

int nativeOpenURL(lua_State* L) {
  CLASS_CALL_CHECK("CCNative", "openURL", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  CCNative::openURL(optionalText(L, 2));
  return 0;
}

int nativeGetInputText(lua_State* L) {
  CLASS_CALL_CHECK("CCNative", "getInputText",
                   tolua_isstring(L, 2, 0, &tolua_err) && tolua_isstring(L, 3, 0, &tolua_err) &&
                       tolua_isstring(L, 4, 0, &tolua_err) && tolua_isnoobj(L, 5, &tolua_err));
  const std::string text = CCNative::getInputText(optionalText(L, 2), optionalText(L, 3), optionalText(L, 4));
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int nativeGetDeviceName(lua_State* L) {
  CLASS_CALL_CHECK("CCNative", "getDeviceName", tolua_isnoobj(L, 2, &tolua_err));
  const std::string name = CCNative::getDeviceName();
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

// Shared body for the queries that take no argument and answer true or false.
int networkBoolean(lua_State* L, const char* name, bool (*query)()) {
  CLASS_CALL_CHECK("CCNetwork", name, tolua_isnoobj(L, 2, &tolua_err));
  lua_pushboolean(L, query() ? 1 : 0);
  return 1;
}

int networkIsLocalWiFiAvailable(lua_State* L) {
  return networkBoolean(L, "isLocalWiFiAvailable", &CCNetwork::isLocalWiFiAvailable);
}
int networkIsInternetConnectionAvailable(lua_State* L) {
  return networkBoolean(L, "isInternetConnectionAvailable", &CCNetwork::isInternetConnectionAvailable);
}

int networkIsHostNameReachable(lua_State* L) {
  CLASS_CALL_CHECK("CCNetwork", "isHostNameReachable",
                   tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  lua_pushboolean(L, CCNetwork::isHostNameReachable(optionalText(L, 2)) ? 1 : 0);
  return 1;
}

int networkGetInternetConnectionStatus(lua_State* L) {
  CLASS_CALL_CHECK("CCNetwork", "getInternetConnectionStatus", tolua_isnoobj(L, 2, &tolua_err));
  // Goes to Lua as a plain number, to be compared with the kCCNetworkStatus constants that
  // registerExtraLuaBindings defines.
  lua_pushnumber(L, CCNetwork::getInternetConnectionStatus());
  return 1;
}

int helperGetFileData(lua_State* L) {
  CLASS_CALL_CHECK("CZHelperFunc", "getFileData",
                   tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  if (luaNilSaid(L, 2, "CZHelperFunc:getFileData", "path", "answers nil", true)) {
    lua_pushnil(L);
    return 1;
  }
  const char* path = lua_tostring(L, 2);
  unsigned long size = 0;
  // The loaded array belongs to this function and is released with delete[] on each way out. The
  // size is written by the loader.
  std::unique_ptr<unsigned char[]> bytes(CZHelperFunc::loadFileData(path, "rb", &size));
  // A null buffer means nil for the script. A loaded file of size 0 with a buffer gives ""
  // instead, since this path does not go through pushBytesOrNil.
  if (!bytes) {
    ccSayFileNotRead("CZHelperFunc.getFileData: file", path != nullptr ? path : "");
    lua_pushnil(L);
    return 1;
  }
  lua_pushlstring(L, reinterpret_cast<const char*>(bytes.get()), size);
  return 1;
}

#undef CLASS_CALL_CHECK

// The listener is told on the engine's state, where its handler lives.
void tellLuaListener(int handler, int buttonIndex) {
  CCLuaEngine* engine = CCLuaEngine::existingEngine();
  // Without an engine there is no Lua state to run the handler on, so the click is dropped.
  if (engine == nullptr) return;
  CCLuaStack* stack = engine->getLuaStack();
  lua_State* S = stack->getLuaState();
  // Builds the event table on the engine's state and leaves it on top as the handler's argument.
  // Each lua_setfield pops its value, so the table is back at -1 before the next push. A click
  // with index 2 gives { action = "clicked", buttonIndex = 2 }.
  luaEngineCall(S, 0, 1, [buttonIndex](lua_State* L) {
    lua_newtable(L);
    lua_pushstring(L, "clicked");
    lua_setfield(L, -2, "action");
    lua_pushnumber(L, buttonIndex);
    lua_setfield(L, -2, "buttonIndex");
  });
  // The 1 counts the event table pushed just above.
  stack->executeHandler(handler, 1);
}

// Adds body to the table on top of the stack, so it must be called between tolua_beginmodule and
// tolua_endmodule; the open module decides which class gets the function.
void function(lua_State* L, const char* name, lua_CFunction body) { tolua_function(L, name, body); }

}  // namespace

void registerExtraLuaBindings(lua_State* L) {
  extra::CCNativeIOS* native = extra::CCNativeIOS::sharedInstance();
  // Connects clicks to Lua before a script can reach CCNative.showAlert. The pointer is set on the
  // shared instance, so registering again merely stores the same function.
  native->luaClick = &tellLuaListener;

  tolua_open(L);
  // The type names must exist before tolua_cclass below refers to them. Each mapping ties the hash
  // of the C++ type name to the Lua name.
  tolua_usertype(L, "CCNetwork");
  toluafix_add_type_mapping(ccHashTypeName(typeid(extra::CCNetwork)), "CCNetwork");
  tolua_usertype(L, "CCCrypto");
  toluafix_add_type_mapping(ccHashTypeName(typeid(extra::CCCrypto)), "CCCrypto");
  tolua_usertype(L, "CCNative");
  toluafix_add_type_mapping(ccHashTypeName(typeid(extra::CCNative)), "CCNative");
  tolua_module(L, nullptr, 0);
  // A null name opens the global table, so the classes that follow become globals.
  tolua_beginmodule(L, nullptr);

  // The empty base name means no Lua parent class, and the null collector means Lua deletes
  // nothing for this type, which offers class functions alone.
  tolua_cclass(L, "CCCrypto", "CCCrypto", "", nullptr);
  luaRecordClassLayout<extra::CCCrypto>("CCCrypto");
  tolua_beginmodule(L, "CCCrypto");
  function(L, "getAES256KeyLength", luaGuarded<cryptoGetAES256KeyLength>);
  function(L, "encryptAES256", luaGuarded<cryptoEncryptAES256>);
  function(L, "decryptAES256", luaGuarded<cryptoDecryptAES256>);
  function(L, "encryptXXTEA", luaGuarded<cryptoEncryptXXTEA>);
  function(L, "decryptXXTEA", luaGuarded<cryptoDecryptXXTEA>);
  function(L, "encodeBase64", luaGuarded<cryptoEncodeBase64>);
  function(L, "decodeBase64", luaGuarded<cryptoDecodeBase64>);
  function(L, "MD5", luaGuarded<cryptoMD5>);
  function(L, "MD5File", luaGuarded<cryptoMD5File>);
  tolua_endmodule(L);

  tolua_cclass(L, "CCNative", "CCNative", "", nullptr);
  luaRecordClassLayout<extra::CCNative>("CCNative");
  tolua_beginmodule(L, "CCNative");
  function(L, "showActivityIndicator", luaGuarded<nativeShowActivityIndicator>);
  function(L, "hideActivityIndicator", luaGuarded<nativeHideActivityIndicator>);
  function(L, "createAlert", luaGuarded<nativeCreateAlert>);
  function(L, "addAlertButton", luaGuarded<nativeAddAlertButton>);
  function(L, "showAlert", luaGuarded<nativeShowAlert>);
  function(L, "cancelAlert", luaGuarded<nativeCancelAlert>);
  function(L, "getOpenUDID", luaGuarded<nativeGetOpenUDID>);
  function(L, "openURL", luaGuarded<nativeOpenURL>);
  function(L, "getInputText", luaGuarded<nativeGetInputText>);
  function(L, "getDeviceName", luaGuarded<nativeGetDeviceName>);
  function(L, "vibrate", luaGuarded<nativeVibrate>);
  tolua_endmodule(L);

  // The CCNative module is closed and CCNetwork is not yet open, so these constants become
  // globals, not fields of a class.
  tolua_constant(L, "kCCNetworkStatusNotReachable", extra::kCCNetworkStatusNotReachable);
  tolua_constant(L, "kCCNetworkStatusReachableViaWiFi", extra::kCCNetworkStatusReachableViaWiFi);
  tolua_constant(L, "kCCNetworkStatusReachableViaWWAN", extra::kCCNetworkStatusReachableViaWWAN);

  tolua_cclass(L, "CCNetwork", "CCNetwork", "", nullptr);
  luaRecordClassLayout<extra::CCNetwork>("CCNetwork");
  tolua_beginmodule(L, "CCNetwork");
  function(L, "isLocalWiFiAvailable", luaGuarded<networkIsLocalWiFiAvailable>);
  function(L, "isInternetConnectionAvailable", luaGuarded<networkIsInternetConnectionAvailable>);
  function(L, "isHostNameReachable", luaGuarded<networkIsHostNameReachable>);
  function(L, "getInternetConnectionStatus", luaGuarded<networkGetInternetConnectionStatus>);
  tolua_endmodule(L);

  // Closes the global table opened at the start. Each tolua_beginmodule needs its tolua_endmodule,
  // or later registrations would land in the wrong table and the Lua stack would stay unbalanced.
  tolua_endmodule(L);
}

// Registered apart from the other classes with its own open function, so it repeats the whole
// sequence: open, type name, mapping, global module, class. It does not depend on
// registerExtraLuaBindings having run.
void registerCZHelperFuncLuaBindings(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "CZHelperFunc");
  toluafix_add_type_mapping(ccHashTypeName(typeid(CZHelperFunc)), "CZHelperFunc");
  tolua_module(L, nullptr, 0);
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "CZHelperFunc", "CZHelperFunc", "", nullptr);
  luaRecordClassLayout<CZHelperFunc>("CZHelperFunc");
  tolua_beginmodule(L, "CZHelperFunc");
  function(L, "getFileData", luaGuarded<helperGetFileData>);
  tolua_endmodule(L);
  tolua_endmodule(L);
}

// Has the signature of a lua_CFunction, so the registration can be run as a call from Lua.
int openExtraLuaBindings(lua_State* L) {
  registerExtraLuaBindings(L);
  return 1;
}

int openCZHelperFuncLuaBindings(lua_State* L) {
  registerCZHelperFuncLuaBindings(L);
  return 1;
}

}  // namespace cocos2d
