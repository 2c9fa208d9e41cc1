#include "scripting/lua/engine/CCLuaStack.h"

#include <sys/time.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "cocos2dx/script/ccMistakes.h"
#include "external/extra/crypto/xxtea.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaArchiveLoader.h"
#include "scripting/lua/engine/LuaScriptPlace.h"
#include "scripting/lua/environment/LuaEnvironment.h"
#include "scripting/lua/tolua/tolua_additions.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace cocos2d {

namespace {

const char kTraceback[] = "__G__TRACKBACK__";

// The key of each function keyOfHandlerFunction was asked about, by the
// function. Its keys are weak: a function's entry goes as the function is
// collected, before its memory can hold another.
const char kFunctionKeys[] = "varnowe_function_keys";

// Counted for the whole run, across stacks, so that no key names two
// functions; a double counts every key a run could give exactly.
std::uint64_t lastFunctionKey = 0;

// Leaves the function keys on the top, made on first use.
void pushFunctionKeys(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kFunctionKeys);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kFunctionKeys);
}

// Main thread only, like every Lua call.
std::unordered_map<lua_State*, CCLuaStack*>& stateRegistry() {
  static auto* registry = new std::unordered_map<lua_State*, CCLuaStack*>();
  return *registry;
}

cc_timeval startTime = {0, 0};

bool systemClock(cc_timeval* now) {
  timeval tv;
  if (gettimeofday(&tv, nullptr) != 0) return false;
  now->tv_sec = tv.tv_sec;
  now->tv_usec = static_cast<int32_t>(tv.tv_usec);
  return true;
}

CCLuaStack::Clock currentClock = systemClock;

// Lua numbers outside the int range (and NaN) have no int value; they are
// clamped instead of being cast, which would be undefined.
int numberToInt(lua_Number n) {
  if (std::isnan(n)) return 0;
  if (n >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
  if (n <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
  return static_cast<int>(n);
}

// Pushes the scripts' message handler below the value at position `below`
// (absolute). Returns its absolute index, or 0 when the scripts define none.
// Pushes the object's userdata, or nil for a null object or an unregistered
// class (which pushes nothing): callers count on one value.
void pushEngineObject(lua_State* L, CCObject* object, const char* typeName) {
  const int top = lua_gettop(L);
  if (object != nullptr) toluafix_push_ccobject(L, object->objectId, &object->luaId, object, typeName);
  if (lua_gettop(L) == top) lua_pushnil(L);
}

int insertTraceback(lua_State* L, int below) {
  pushRawGlobal(L, kTraceback);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  lua_insert(L, below);
  return below;
}

// One protected call a level, without a message handler, so that its error is
// Lua's own text.
int probeNesting(lua_State* L) {
  auto* levelsLeft = static_cast<int*>(lua_touserdata(L, 1));
  if (--*levelsLeft > 0 && lua_cpcall(L, probeNesting, levelsLeft) != 0) lua_error(L);
  return 0;
}

// Whether calls `levels` levels deeper than here fail on Lua's limit of
// nested C calls. Lua raises that error only at the limit itself.
bool nestingFailsWithin(lua_State* L, int levels) {
  int levelsLeft = levels;
  if (lua_cpcall(L, probeNesting, &levelsLeft) == 0) return false;
  const char* message = lua_tostring(L, -1);
  const bool atLimit = message != nullptr && std::strcmp(message, "C stack overflow") == 0;
  lua_pop(L, 1);
  return atLimit;
}

// A call from here that failed ran into the limit, or the bound calls inside
// it did.
bool atNestedCallLimit(lua_State* L) { return nestingFailsWithin(L, 10); }

// A listener call takes two nested C calls, three when its body runs in a
// pcall, and a few more while its body reads fields through metamethods; the
// room left near the limit takes a few of them and the message handler of an
// error. The engine's calls nest at least two C calls each: below the depth
// probed from, the limit is far.
constexpr int kNestedCallRoom = 16;
constexpr int kProbedFromDepth = 8;

// Without a message handler of the scripts' own, an error would vanish: it is
// logged here once, with the chunk and line Lua put in front of it.
void logScriptError(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  CCLog("[LUA ERROR] %s", message != nullptr ? message : "(an error value that is not a string)");
}

int luaPrint(lua_State* L) {
  float seconds = 0.0f;
  cc_timeval now;
  if (currentClock(&now)) {
    if (startTime.tv_sec == 0 && startTime.tv_usec == 0) {
      startTime = now;
    } else {
      seconds = static_cast<float>(now.tv_sec - startTime.tv_sec) +
                static_cast<float>(now.tv_usec - startTime.tv_usec) / 1000000.0f;
    }
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "[%.4f] ", static_cast<double>(seconds));
  std::string line = stamp;

  const int count = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) line += "  ";
    switch (lua_type(L, i)) {
      case LUA_TNIL:
        line += "nil";
        break;
      case LUA_TBOOLEAN:
        line += lua_toboolean(L, i) ? "true" : "false";
        break;
      case LUA_TNUMBER:
      case LUA_TSTRING: {
        // A copy keeps lua_tolstring from turning the argument into a string.
        lua_pushvalue(L, i);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        line.append(text, length);
        lua_pop(L, 1);
        break;
      }
      case LUA_TLIGHTUSERDATA:
        line += "lightuserdata";
        break;
      default:
        line += lua_typename(L, lua_type(L, i));
        break;
    }
  }
  CCLuaLog(line.c_str());
  return 0;
}

// The class of a bound userdata, else the Lua type, of the value at index.
std::string typeNameOf(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index)) {
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "userdata";
    lua_pop(L, 1);
    return name;
  }
  return lua_typename(L, lua_type(L, index));
}

// The answer at index is left out; the line names the function by what it
// answers, where it was written and what it answered. Said once per handler:
// a table asks for a size once for each cell.
void logAnswerThatIsNoObject(lua_State* L, int index, int handler, const char* function) {
  const std::string type = typeNameOf(L, index);
  toluafix_get_function(L, handler);
  std::string where = lua_isfunction(L, -1) ? luaFunctionPlace(L, -1) : "no function";
  lua_pop(L, 1);
  CCLog("%s (%s) answered a %s, which is no engine object: taken as no answer (said once per registered function)",
        function != nullptr ? function : "a script function", where.c_str(), type.c_str());
}

// Only an engine object may be retained: a size, a point or another library's
// userdata read as one would be written to.
bool isNoEngineObject(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TNIL:
      return false;
    default:
      return tolua_toengineobject(L, index) == nullptr;
  }
}

// The answer at index as an object to hand over, or null for nil and for
// what isNoEngineObject refuses.
CCObject* answerAsObject(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return CCBool::create(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      return CCDouble::create(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return CCString::create(std::string(text, length));
    }
    case LUA_TNIL:
      return nullptr;
    default:
      return static_cast<CCObject*>(tolua_toengineobject(L, index));
  }
}

// A Lua string literal for any text: the debugger line carries outside text.
std::string quoteLua(const char* text) {
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += static_cast<char>(*p);
    } else if (*p < 32 || *p == 127) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03u", static_cast<unsigned>(*p));
      out += escaped;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out + "\"";
}

}  // namespace

void pushRawGlobal(lua_State* L, const char* name) { pushRawField(L, LUA_GLOBALSINDEX, name); }

void pushRawField(lua_State* L, int index, const char* name) {
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(L) + index + 1;
  lua_pushstring(L, name);
  lua_rawget(L, index);
}

CCLuaStack* CCLuaStack::create() {
  auto* stack = new CCLuaStack();
  stack->init();
  stack->autorelease();
  return stack;
}

CCLuaStack* CCLuaStack::stackForState(lua_State* L) {
  auto& registry = stateRegistry();
  auto found = registry.find(L);
  return found != registry.end() ? found->second : nullptr;
}

void CCLuaStack::setClock(Clock clock) { currentClock = clock != nullptr ? clock : systemClock; }

CCLuaStack::~CCLuaStack() {
  if (m_state != nullptr) {
    stateRegistry().erase(m_state);
    lua_close(m_state);
    m_state = nullptr;
  }
  clearCipherKeyAndSign();
}

bool CCLuaStack::init() {
  if (!currentClock(&startTime)) startTime = {0, 0};

  m_state = luaL_newstate();
  stateRegistry()[m_state] = this;

  const struct {
    const char* name;
    lua_CFunction open;
  } libraries[] = {
      {"", luaopen_base},
      {LUA_LOADLIBNAME, luaopen_package},
      {LUA_TABLIBNAME, luaopen_table},
      {LUA_IOLIBNAME, luaopen_io},
      {LUA_OSLIBNAME, luaopen_os},
      {LUA_STRLIBNAME, luaopen_string},
      {LUA_MATHLIBNAME, luaopen_math},
      {LUA_DBLIBNAME, luaopen_debug},
  };
  for (const auto& library : libraries) {
    lua_pushcfunction(m_state, library.open);
    lua_pushstring(m_state, library.name);
    lua_call(m_state, 1, 0);
  }

  toluafix_open(m_state);
  // The binding modules open the tolua runtime first; opening it here too (a
  // second open does nothing) gives the registry its tables before them.
  tolua_open(m_state);

  openLuaEnvironment(m_state, luaPrint);
  luaPrepareEngineCalls(m_state);

  lua_settop(m_state, 0);
  return true;
}

void CCLuaStack::startDebugger(int kind, const char* host, int port, const char* key, const char* extra) {
  m_debuggerKind = kind;
  if (kind != 1) return;
  luaEngineCall(m_state, 0, 0, [](lua_State* L) {
    lua_pushboolean(L, 1);
    lua_setglobal(L, "DEBUG_DISABLE_QUICK_LUA_LOADER");
  });

  std::string code = "require('ldt_debugger')(";
  code += quoteLua(host != nullptr ? host : "127.0.0.1");
  code += ", " + std::to_string(port < 1 ? 10000 : port) + ", ";
  code += quoteLua(key != nullptr ? key : "rbfclldig");
  code += ", nil, nil, ";
  code += quoteLua(extra != nullptr ? extra : "");
  code += ")";
  executeString(code.c_str());
}

void CCLuaStack::addSearchPath(const char* path) {
  if (path == nullptr) return;
  luaEngineCall(m_state, 0, 0, [path](lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return;
    lua_getfield(L, -1, "path");
    if (!lua_isstring(L, -1)) {
      lua_pop(L, 1);
      lua_pushliteral(L, "");
    }
    lua_pushliteral(L, ";");
    lua_pushstring(L, path);
    lua_pushliteral(L, "/?.lua");
    lua_concat(L, 4);
    lua_setfield(L, -2, "path");
  });
}

void CCLuaStack::addLoader(lua_CFunction func) {
  if (func == nullptr) return;
  luaEngineCall(m_state, 0, 0, [func](lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return;
    lua_getfield(L, -1, "loaders");
    if (!lua_istable(L, -1)) return;
    const int loaders = lua_gettop(L);
    for (int i = static_cast<int>(lua_objlen(L, loaders)); i >= 2; --i) {
      lua_rawgeti(L, loaders, i);
      lua_rawseti(L, loaders, i + 1);
    }
    lua_pushcfunction(L, func);
    lua_rawseti(L, loaders, 2);
  });
}

void CCLuaStack::removeScriptObject(CCObject* object) {
  if (object == nullptr) return;
  const uint64_t refid = object->luaId;
  luaEngineCall(m_state, 0, 0, [refid](lua_State* L) { toluafix_remove_ccobject(L, refid); });
}

void CCLuaStack::removeScriptHandler(int handler) {
  luaEngineCall(m_state, 0, 0, [handler](lua_State* L) { toluafix_remove_function(L, handler); });
}

int CCLuaStack::duplicateScriptHandler(int handler) {
  if (!pushHandlerFunction(handler)) return -1;
  int duplicate = -1;
  luaEngineCall(m_state, 1, 1, [&duplicate](lua_State* L) { duplicate = toluafix_store_function(L, 1, 0); });
  return duplicate;
}

int CCLuaStack::executeString(const char* codes) {
  if (codes == nullptr) codes = "";
  if (loadChunkFromBuffer(m_state, codes, static_cast<int>(std::strlen(codes)), "") != 0) {
    logScriptError(m_state);
    lua_pop(m_state, 1);
    m_lastCallFailed = true;
    return 0;
  }
  return executeFunction(0);
}

int CCLuaStack::executeScriptFile(const char* filename) {
  if (filename == nullptr) return 0;
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::string fullPath = files->fullPathForFilename(filename);
  unsigned long size = 0;
  unsigned char* raw = files->getFileData(fullPath.c_str(), "rb", &size);
  const ByteBuffer data(raw, size);
  // A script that is there but gives no bytes says why; a missing one is the caller's to name.
  if (!data) {
    if (files->isFileExist(fullPath)) ccSayFileNotRead("script", fullPath);
    return 0;
  }
  // Lua chunks are limited to int sizes.
  if (data.size() > static_cast<unsigned long>(INT_MAX)) {
    ccSayOnceOfFile(fullPath, ccFormat("executeScriptFile: %s is too large to load", fullPath.c_str()));
    return 0;
  }
  const int status = loadChunkFromBuffer(m_state, data.chars(), static_cast<int>(data.size()), fullPath.c_str());
  if (status != 0) {
    logScriptError(m_state);
    lua_pop(m_state, 1);
    m_lastCallFailed = true;
    return 0;
  }
  return executeFunction(0);
}

int CCLuaStack::executeGlobalFunction(const char* functionName, int numArgs) {
  const char* name = functionName != nullptr ? functionName : "";
  luaEngineCall(m_state, 0, 1, [name](lua_State* L) { lua_getglobal(L, name); });
  if (!lua_isfunction(m_state, -1)) {
    lua_pop(m_state, 1);
    return 0;
  }
  if (numArgs > 0) lua_insert(m_state, -(numArgs + 1));
  return executeFunction(numArgs);
}

void CCLuaStack::clean() { lua_settop(m_state, 0); }

void CCLuaStack::setTop(int top) { lua_settop(m_state, top); }

void CCLuaStack::pushCopy(int index) { lua_pushvalue(m_state, index); }

void CCLuaStack::pushInt(int value) { lua_pushinteger(m_state, value); }

void CCLuaStack::pushFloat(float value) { lua_pushnumber(m_state, value); }

void CCLuaStack::pushBoolean(bool value) { lua_pushboolean(m_state, value); }

void CCLuaStack::pushString(const char* value) {
  if (value == nullptr)
    lua_pushnil(m_state);
  else
    luaEngineCall(m_state, 0, 1, [value](lua_State* L) { lua_pushstring(L, value); });
}

void CCLuaStack::pushString(const char* value, int length) {
  if (value == nullptr || length < 0)
    lua_pushnil(m_state);
  else
    luaEngineCall(m_state, 0, 1,
                  [value, length](lua_State* L) { lua_pushlstring(L, value, static_cast<size_t>(length)); });
}

void CCLuaStack::pushNil() { lua_pushnil(m_state); }

void CCLuaStack::pushObject(CCObject* object, const char* typeName) {
  if (object == nullptr) {
    lua_pushnil(m_state);
    return;
  }
  luaEngineCall(m_state, 0, 1, [object, typeName](lua_State* L) { pushEngineObject(L, object, typeName); });
}

void CCLuaStack::pushScriptValue(const CCLuaScriptValue& value) {
  luaEngineCall(m_state, 0, 1, [this, &value](lua_State*) { pushScriptValueUnprotected(value); });
}

void CCLuaStack::pushScriptValueUnprotected(const CCLuaScriptValue& value) {
  switch (value.getType()) {
    case kScriptValueInt:
      lua_pushinteger(m_state, value.intValue());
      break;
    case kScriptValueFloat:
      lua_pushnumber(m_state, value.floatValue());
      break;
    case kScriptValueBoolean:
      lua_pushboolean(m_state, value.booleanValue());
      break;
    case kScriptValueString:
      lua_pushstring(m_state, value.stringValue().c_str());
      break;
    case kScriptValueDict:
      pushScriptValueDictUnprotected(value.dictValue());
      break;
    case kScriptValueArray:
      pushScriptValueArrayUnprotected(value.arrayValue());
      break;
    case kScriptValueObject:
      pushEngineObject(m_state, value.ccobjectValue(), value.getObjectTypename().c_str());
      break;
  }
}

// Each nesting level takes a few stack slots; outside a protected call a
// raised error would end the process, so a level too deep becomes nil.
bool CCLuaStack::reserveForNesting() {
  if (lua_checkstack(m_state, 4)) return true;
  ccSayOnceHere("script value nested too deeply; pushed as nil");
  lua_pushnil(m_state);
  return false;
}

void CCLuaStack::pushScriptValueDict(const CCLuaScriptValueDict& dict) {
  luaEngineCall(m_state, 0, 1, [this, &dict](lua_State*) { pushScriptValueDictUnprotected(dict); });
}

void CCLuaStack::pushScriptValueArray(const CCLuaScriptValueArray& array) {
  luaEngineCall(m_state, 0, 1, [this, &array](lua_State*) { pushScriptValueArrayUnprotected(array); });
}

// Inside the engine's protected call, whose frame m_state's indices then name.
void CCLuaStack::pushScriptValueDictUnprotected(const CCLuaScriptValueDict& dict) {
  if (!reserveForNesting()) return;
  lua_newtable(m_state);
  for (const auto& entry : dict) {
    lua_pushstring(m_state, entry.first.c_str());
    pushScriptValueUnprotected(entry.second);
    lua_rawset(m_state, -3);
  }
}

void CCLuaStack::pushScriptValueArrayUnprotected(const CCLuaScriptValueArray& array) {
  if (!reserveForNesting()) return;
  lua_newtable(m_state);
  int index = 1;
  for (const auto& element : array) {
    pushScriptValueUnprotected(element);
    lua_rawseti(m_state, -2, index++);
  }
}

bool CCLuaStack::pushHandlerFunction(int handler) {
  luaEngineCall(m_state, 0, 1, [handler](lua_State* L) { toluafix_get_function(L, handler); });
  if (lua_isfunction(m_state, -1)) return true;
  lua_pop(m_state, 1);
  return false;
}

int CCLuaStack::executeFunction(int numArgs) {
  ++m_callDepth;
  int result = 0;
  bool failed = false;
  bool nothing = false;
  const int functionIndex = lua_gettop(m_state) - numArgs;
  if (numArgs < 0 || functionIndex < 1 || !lua_isfunction(m_state, functionIndex)) {
    lua_settop(m_state, functionIndex > 1 ? functionIndex - 1 : 0);
  } else {
    // The function and its arguments move into the engine's protected call,
    // which the message handler's look-up and the result's reading need too.
    const bool ended = luaEngineCall(m_state, numArgs + 1, 0, [numArgs, &result, &failed, &nothing](lua_State* L) {
      const int traceback = insertTraceback(L, 1);
      if (luaProtectedCall(L, numArgs, 1, traceback) != 0) {
        // A message handler of the scripts' own has already seen the error.
        if (traceback == 0) logScriptError(L);
        failed = true;
      } else if (lua_isboolean(L, -1)) {
        result = lua_toboolean(L, -1);
      } else if (lua_isnumber(L, -1)) {
        result = numberToInt(lua_tonumber(L, -1));
      } else {
        nothing = lua_isnil(L, -1);
      }
    });
    if (!ended) failed = true;
  }
  --m_callDepth;
  if (failed && atNestedCallLimit(m_state)) ScriptListenerRun::nestedCallsReachedTheLimit();
  // Set last: calls nested in this one have set them already.
  m_lastCallFailed = failed;
  m_lastCallAnsweredNothing = !failed && nothing;
  return result;
}

std::string CCLuaStack::placeOfHandler(int handler) {
  if (!pushHandlerFunction(handler)) return std::string();
  std::string place = luaFunctionPlace(m_state, -1);
  lua_pop(m_state, 1);
  return place;
}

int CCLuaStack::executeHandler(int handler, int numArgs) {
  if (!pushHandlerFunction(handler)) return 0;
  if (numArgs > 0) lua_insert(m_state, -(numArgs + 1));
  return executeFunction(numArgs);
}

int CCLuaStack::executeHandlerWithResults(int handler, int numArgs, int numResults, CCArray* results,
                                          const char* function) {
  if (results == nullptr) return 0;
  return executeHandlerReadingResults(handler, numArgs, numResults, appendResults, results, function);
}

void CCLuaStack::appendResults(lua_State* L, int first, void* array) {
  auto* results = static_cast<CCArray*>(array);
  for (int i = lua_gettop(L); i >= first; --i)
    if (CCObject* value = answerAsObject(L, i)) results->addObject(value);
}

int CCLuaStack::executeHandlerReadingResults(int handler, int numArgs, int numResults, ResultReader read, void* data,
                                             const char* function) {
  if (read == nullptr) return 0;
  if (!pushHandlerFunction(handler)) {
    lua_settop(m_state, 0);
    return 1;
  }
  if (numArgs > 0) lua_insert(m_state, -(numArgs + 1));
  const int arguments = numArgs < 0 ? 0 : numArgs;
  int answer = 0;
  bool failed = false;
  ++m_callDepth;
  auto call = [this, handler, arguments, numResults, read, data, function, &answer, &failed](lua_State* L) {
    const int traceback = insertTraceback(L, 1);
    if (luaProtectedCall(L, arguments, numResults, traceback) != 0) {
      if (traceback == 0) logScriptError(L);
      failed = true;
      return;
    }
    if (numResults < 1) return;
    answer = 1;
    const int first = lua_gettop(L) - numResults + 1;
    for (int i = lua_gettop(L); i >= first; --i)
      if (isNoEngineObject(L, i) && m_handlersAnsweredWrongly.insert(handler).second)
        logAnswerThatIsNoObject(L, i, handler, function);
    read(L, first, data);
    lua_settop(L, first - 1);
  };
  const bool ended = luaEngineCall(m_state, arguments + 1, 0, call);
  --m_callDepth;
  if ((failed || !ended) && atNestedCallLimit(m_state)) ScriptListenerRun::nestedCallsReachedTheLimit();
  if (answer != 0) lua_settop(m_state, 0);
  return answer;
}

bool CCLuaStack::nestedCallsNearTheLimit() {
  return m_callDepth >= kProbedFromDepth && nestingFailsWithin(m_state, kNestedCallRoom);
}

const void* CCLuaStack::keyOfHandlerFunction(int handler) {
  lua_Number key = 0;
  luaEngineCall(m_state, 0, 0, [handler, &key](lua_State* L) {
    toluafix_get_function(L, handler);
    if (!lua_isfunction(L, -1)) return;
    const int function = lua_gettop(L);
    pushFunctionKeys(L);
    lua_pushvalue(L, function);
    lua_rawget(L, -2);
    key = lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (key != 0) return;
    lua_pushvalue(L, function);
    lua_pushnumber(L, static_cast<lua_Number>(++lastFunctionKey));
    lua_rawset(L, -3);
    key = static_cast<lua_Number>(lastFunctionKey);
  });
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(key));
}

std::string CCLuaStack::whereHandlerFunctionIs(const void* key) {
  std::string where;
  if (key == nullptr) return where;
  const auto wanted = static_cast<lua_Number>(reinterpret_cast<std::uintptr_t>(key));
  luaEngineCall(m_state, 0, 0, [wanted, &where](lua_State* L) {
    pushFunctionKeys(L);
    const int keys = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    if (!lua_istable(L, -1)) return;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      lua_pushvalue(L, -1);
      lua_rawget(L, keys);
      const lua_Number key = lua_tonumber(L, -1);
      lua_pop(L, 1);
      if (lua_isfunction(L, -1) && key == wanted) {
        lua_Debug info;
        // ">" takes the function off the stack.
        if (lua_getinfo(L, ">S", &info) != 0)
          where = std::string(info.short_src) + ":" + std::to_string(info.linedefined);
        return;
      }
      lua_pop(L, 1);
    }
  });
  return where;
}

bool CCLuaStack::loadChunksFromArchive(const char* archivePath) {
  const char* path = archivePath != nullptr ? archivePath : "";
  luaEngineCall(m_state, 0, 1, [path](lua_State* L) {
    lua_pushcfunction(L, CCLuaLoadChunksFromZIP);
    lua_pushstring(L, path);
    lua_call(L, 1, 1);
  });
  const bool loaded = lua_toboolean(m_state, -1) != 0;
  lua_pop(m_state, 1);
  return loaded;
}

void CCLuaStack::prepareChunksFromArchive(const char* archivePath) {
  const std::string fullPath =
      CCFileUtils::sharedFileUtils()->fullPathForFilename(archivePath != nullptr ? archivePath : "");
  m_archivePreparations.push_back(
      std::make_unique<CCLuaArchivePreparation>(fullPath, cipher(), ccArchiveInflateBudget()));
}

std::unique_ptr<CCLuaArchivePreparation> CCLuaStack::takeArchivePreparation(const std::string& fullPath) {
  for (auto it = m_archivePreparations.begin(); it != m_archivePreparations.end(); ++it) {
    if ((*it)->fullPath() != fullPath) continue;
    std::unique_ptr<CCLuaArchivePreparation> taken = std::move(*it);
    m_archivePreparations.erase(it);
    return taken;
  }
  return nullptr;
}

void CCLuaStack::recordLoadedArchive(const std::string& fullPath, std::set<std::string> modules) {
  const std::string path = ccNormalizedPath(fullPath);
  for (CCLuaLoadedArchive& archive : loadedArchives_) {
    if (archive.path != path) continue;
    archive.modules = std::move(modules);
    return;
  }
  loadedArchives_.push_back({path, std::move(modules)});
}

const CCLuaLoadedArchive* CCLuaStack::loadedArchive(const std::string& fullPath) const {
  const std::string path = ccNormalizedPath(fullPath);
  for (const CCLuaLoadedArchive& archive : loadedArchives_)
    if (archive.path == path) return &archive;
  return nullptr;
}

void CCLuaStack::setCipherKeyAndSign(const char* key, int keyLength, const char* sign, int signLength) {
  std::lock_guard<std::mutex> lock(m_cipherMutex);
  m_key.clear();
  m_sign.clear();
  if (key != nullptr && keyLength > 0 && sign != nullptr && signLength > 0) {
    m_key.assign(key, key + keyLength);
    m_sign.assign(sign, sign + signLength);
    m_cipherOn = true;
  } else {
    m_cipherOn = false;
  }
}

void CCLuaStack::clearCipherKeyAndSign() {
  std::lock_guard<std::mutex> lock(m_cipherMutex);
  m_key.clear();
  m_sign.clear();
}

bool CCLuaStack::isCipherOn() const {
  std::lock_guard<std::mutex> lock(m_cipherMutex);
  return m_cipherOn;
}

CCLuaCipher CCLuaStack::cipher() const {
  std::lock_guard<std::mutex> lock(m_cipherMutex);
  return CCLuaCipher{m_cipherOn, m_key, m_sign};
}

bool CCLuaStack::decipherIfSigned(const unsigned char* data, unsigned long length,
                                  std::vector<unsigned char>* plain) const {
  // Copied out so that a long decipherment on a loader thread holds no lock.
  return cipher().decipherIfSigned(data, length, plain);
}

bool CCLuaCipher::decipherIfSigned(const unsigned char* data, unsigned long length,
                                   std::vector<unsigned char>* plain) const {
  // Without a signature nothing can be recognised as signed, whatever the flag.
  if (!on || sign.empty() || data == nullptr || length < sign.size() ||
      std::memcmp(data, sign.data(), sign.size()) != 0)
    return false;
  plain->clear();
  const unsigned long cipherLength = length - sign.size();
  if (cipherLength > 0xFFFFFFFFul) return true;
  uint32_t plainLength = 0;
  unsigned char* bytes = xxtea_decrypt(data + sign.size(), static_cast<uint32_t>(cipherLength), key.data(),
                                       static_cast<uint32_t>(key.size()), &plainLength);
  if (bytes != nullptr) {
    plain->assign(bytes, bytes + plainLength);
    std::free(bytes);
  }
  return true;
}

bool CCLuaStack::raiseScriptAssert(const char* message) {
  if (m_callDepth == 0) return false;
  luaL_error(m_state, "ASSERT FAILED ON LUA EXECUTE: %s", message != nullptr ? message : "unknown");
  return true;
}

}  // namespace cocos2d
