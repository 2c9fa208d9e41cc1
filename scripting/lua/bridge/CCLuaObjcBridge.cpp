#include "scripting/lua/bridge/CCLuaObjcBridge.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bridge/CCLuaNativeBridge.h"
#include "scripting/lua/bridge/NativeClassRegistry.h"

namespace cocos2d {

namespace {

// Deeper nesting than this is a cycle or a mistake; it is refused, not followed.
constexpr int kMaxNesting = 64;

// What the platform would raise as an exception while preparing a call.
class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

int answerFailure(lua_State* L, int code) {
  lua_pushboolean(L, 0);
  lua_pushinteger(L, code);
  return 2;
}

std::string luaText(lua_State* L, int index) {
  size_t length = 0;
  lua_pushvalue(L, index);  // a copy keeps numbers numbers
  const char* text = lua_tolstring(L, -1, &length);
  std::string result = text != nullptr ? std::string(text, length) : std::string();
  lua_pop(L, 1);
  return result;
}

// Selectors are identifiers joined by colons.
bool isSelector(const std::string& name) {
  if (name.empty() || name[0] == ':' || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word && c != ':') return false;
  }
  return true;
}

// Whole numbers in the int range pass as ints; every other number passes as a
// number, so nothing is cut to 32 bits.
NativeValue numberToNative(lua_Number n) {
  if (std::isfinite(n) && std::trunc(n) == n && n >= static_cast<lua_Number>(INT_MIN) &&
      n <= static_cast<lua_Number>(INT_MAX))
    return NativeValue(static_cast<int>(n));
  return NativeValue(static_cast<double>(n));
}

// Converts the value at `index`; function ids retained on the way are listed
// in `retained`, so that a call that fails before it is made can give them back.
NativeValue luaToNative(lua_State* L, int index, int depth, std::vector<int>* retained);

NativeValue tableToNative(lua_State* L, int index, int depth, std::vector<int>* retained) {
  if (depth > kMaxNesting) throw BridgeError("argument table nested more than 64 levels deep");
  if (!lua_checkstack(L, 4)) throw BridgeError("no Lua stack space to convert the argument table");

  bool allNumbers = true;
  size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    if (lua_type(L, -2) != LUA_TNUMBER) allNumbers = false;
    ++count;
    lua_pop(L, 1);
  }

  if (allNumbers) {
    // Placed by key, so the order is the sequence's whatever the traversal gives.
    // Count keys, each a whole number in 1..count, are exactly the sequence.
    NativeValue::Array array(count);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
      const lua_Number key = lua_tonumber(L, -2);
      if (!(std::trunc(key) == key && key >= 1 && key <= static_cast<lua_Number>(count))) {
        const std::string text = luaText(L, -2);
        lua_pop(L, 2);
        throw BridgeError("index " + text + " beyond bounds: the table is not a sequence 1.." + std::to_string(count));
      }
      array[static_cast<size_t>(key) - 1] = luaToNative(L, lua_gettop(L), depth + 1, retained);
      lua_pop(L, 1);
    }
    return NativeValue(std::move(array));
  }

  NativeValue::Dictionary dictionary;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    const int keyType = lua_type(L, -2);
    if (keyType != LUA_TNUMBER && keyType != LUA_TSTRING) {
      const std::string type = lua_typename(L, keyType);
      lua_pop(L, 2);
      throw BridgeError("dictionary key of type " + type + " has no text form");
    }
    std::string key = luaText(L, -2);
    dictionary[key] = luaToNative(L, lua_gettop(L), depth + 1, retained);
    lua_pop(L, 1);
  }
  return NativeValue(std::move(dictionary));
}

NativeValue luaToNative(lua_State* L, int index, int depth, std::vector<int>* retained) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return NativeValue(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      return numberToNative(lua_tonumber(L, index));
    case LUA_TSTRING: {
      std::string text = luaText(L, index);
      if (text == "__nil__") return NativeValue::null();
      return NativeValue(std::move(text));
    }
    case LUA_TNIL:
      return NativeValue::null();
    case LUA_TTABLE:
      return tableToNative(L, index, depth, retained);
    case LUA_TFUNCTION: {
      const int id = CCLuaNativeBridge::retainLuaFunction(L, index, nullptr);
      retained->push_back(id);
      return NativeValue(id);
    }
    default:
      // The platform's containers take no nil entry: a value with no native
      // form fails the call instead of vanishing from it.
      throw BridgeError(std::string("a ") + lua_typename(L, lua_type(L, index)) + " has no native form");
  }
}

void pushNative(lua_State* L, const NativeValue& value, int depth) {
  if (depth > kMaxNesting || !lua_checkstack(L, 4)) throw BridgeError("result nested too deeply");
  switch (value.kind()) {
    case NativeValue::kNil:
      lua_pushnil(L);
      break;
    case NativeValue::kNull:
      lua_pushstring(L, "<null>");  // the null object's description
      break;
    case NativeValue::kBool:
      lua_pushboolean(L, value.boolValue());
      break;
    case NativeValue::kInt:
      lua_pushinteger(L, value.intValue());
      break;
    case NativeValue::kNumber:
      lua_pushnumber(L, value.numberValue());
      break;
    case NativeValue::kString:
      lua_pushlstring(L, value.stringValue().data(), value.stringValue().size());
      break;
    case NativeValue::kArray: {
      lua_createtable(L, static_cast<int>(value.arrayValue().size()), 0);
      int i = 0;
      for (const NativeValue& element : value.arrayValue()) {
        pushNative(L, element, depth + 1);
        lua_rawseti(L, -2, ++i);
      }
      break;
    }
    case NativeValue::kDictionary:
      lua_createtable(L, 0, static_cast<int>(value.dictionaryValue().size()));
      for (const auto& entry : value.dictionaryValue()) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        pushNative(L, entry.second, depth + 1);
        lua_rawset(L, -3);
      }
      break;
  }
}

size_t countNameParts(const std::string& name) {
  size_t parts = 1;
  for (char c : name)
    if (c == ':') ++parts;
  return parts;
}

void releaseAll(const std::vector<int>& ids) {
  for (int id : ids) CCLuaNativeBridge::releaseLuaFunctionById(id);
}

int callStaticMethod(lua_State* L) {
  if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2)) {
    ccSayOnceHere("callStaticMethod: expects a class name, a method name and one value");
    return answerFailure(L, kCCLuaBridgeErrorInvalidParameters);
  }
  const std::string className = luaText(L, 1);
  const std::string methodName = luaText(L, 2);

  NativeClassRegistry& registry = NativeClassRegistry::shared();
  if (std::memchr(className.data(), 0, className.size()) != nullptr || !registry.hasClass(className)) {
    ccSayOnceHere("callStaticMethod: no native class %s", className.c_str());
    return answerFailure(L, kCCLuaBridgeErrorClassNotFound);
  }

  const bool withTable = lua_istable(L, 3);
  const std::string selector = withTable ? methodName + ":" : methodName;
  if (!isSelector(selector)) {
    ccSayOnceHere("callStaticMethod: %s is no method name", methodName.c_str());
    return answerFailure(L, kCCLuaBridgeErrorMethodNotFound);
  }
  const NativeClassRegistry::Entry* entry = registry.findMethod(className, selector);
  if (entry == nullptr) {
    ccSayOnceHere("callStaticMethod: %s has no method %s", className.c_str(), selector.c_str());
    return answerFailure(L, kCCLuaBridgeErrorMethodSignature);
  }
  // A copy: the method may change the registry while it runs.
  const NativeClassRegistry::Entry method = *entry;

  std::vector<int> retained;
  NativeValue::Array arguments;
  try {
    if (withTable) {
      NativeValue converted = luaToNative(L, 3, 0, &retained);
      // No method name has zero parts, so an empty table as an array could
      // never be called: it is the empty dictionary the script means.
      if (converted.kind() == NativeValue::kArray && converted.arrayValue().empty())
        converted = NativeValue(NativeValue::Dictionary());
      if (converted.kind() == NativeValue::kArray) {
        const size_t parts = countNameParts(methodName);
        const size_t given = converted.arrayValue().size();
        if (parts != given) {
          ccSayOnceHere(parts > given ? "Arguments are too much in %s~" : "Arguments are too less in %s~",
                        methodName.c_str());
          releaseAll(retained);
          return answerFailure(L, kCCLuaBridgeErrorInvalidParameters);
        }
        arguments = converted.arrayValue();
        // The platform passes a null object as nil.
        for (NativeValue& argument : arguments)
          if (argument.kind() == NativeValue::kNull) argument = NativeValue();
      } else {
        arguments.push_back(std::move(converted));
      }
    }
  } catch (const std::exception& error) {
    ccSayOnceHere("EXCEPTION THROW: %s", error.what());
    releaseAll(retained);
    return answerFailure(L, kCCLuaBridgeErrorExceptionOccurred);
  }
  // Arguments the selector names but the call does not give arrive as nil.
  arguments.resize(countNameParts(selector) - 1);

  const int top = lua_gettop(L);
  try {
    const NativeValue result = method.call(arguments);
    lua_settop(L, top);
    lua_pushboolean(L, 1);
    switch (method.resultType) {
      case 'v':
        lua_pushnil(L);
        break;
      case '@':
        pushNative(L, result, 0);
        break;
      case 'c':
        lua_pushboolean(L, result.intValue() != 0 || result.boolValue());
        break;
      case 'i':
        lua_pushinteger(L, result.intValue());
        break;
      case 'f':
        lua_pushnumber(L, static_cast<float>(result.numberValue()));
        break;
      default:
        ccSayOnceHere("not support return type = %c", method.resultType);
        lua_pushnil(L);
        break;
    }
  } catch (const std::exception& error) {
    ccSayOnceHere("EXCEPTION THROW: %s", error.what());
    lua_settop(L, top);
    return answerFailure(L, kCCLuaBridgeErrorExceptionOccurred);
  }
  return 2;
}

}  // namespace

void registerLuaObjcBridge(lua_State* L) {
  CCLuaNativeBridge::setLuaState(L);
  lua_newtable(L);
  lua_pushcfunction(L, callStaticMethod);
  lua_setfield(L, -2, "callStaticMethod");
  lua_setglobal(L, "CCLuaObjcBridge");
}

}  // namespace cocos2d
