#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/CCTime.h"
#include "scripting/lua/engine/CCLuaValue.h"

extern "C" {
#include <lua.h>
}

namespace cocos2d {

class CCArray;
class CCLuaArchivePreparation;

// The script cipher as it stands at one moment, for work away from the stack.
struct CCLuaCipher {
  bool on = false;
  std::vector<unsigned char> key;
  std::vector<unsigned char> sign;

  // True when on and data begins with the signature; *plain is then the
  // deciphered rest (empty when it does not decipher).
  bool decipherIfSigned(const unsigned char* data, unsigned long length, std::vector<unsigned char>* plain) const;
  bool operator==(const CCLuaCipher& other) const { return on == other.on && key == other.key && sign == other.sign; }
};

// An archive whose chunks went into package.preload: its path, normalised,
// and the names of the modules stored from it in its last load.
struct CCLuaLoadedArchive {
  std::string path;
  std::set<std::string> modules;
};

// Owns the one Lua 5.1 state and is the only way native code reaches it:
// pushes values, makes protected calls through the scripts' message handler
// "__G__TRACKBACK__", loads script archives and holds the script cipher.
class CCLuaStack : public CCObject {
 public:
  // Opens the state, the standard libraries, the registry tables and every
  // module; autoreleased.
  static CCLuaStack* create();
  // The stack that owns a state, or null.
  static CCLuaStack* stackForState(lua_State* L);

  ~CCLuaStack() override;

  bool init();
  lua_State* getLuaState() const { return m_state; }

  // Only kind 1 does anything: it runs the debugger module "ldt_debugger".
  virtual void startDebugger(int kind, const char* host, int port, const char* key, const char* extra);
  // package.path gets ";<path>/?.lua" appended.
  virtual void addSearchPath(const char* path);
  // Inserted at package.loaders[2]; later entries move up.
  virtual void addLoader(lua_CFunction func);

  virtual void removeScriptObject(CCObject* object);
  virtual void removeScriptHandler(int handler);
  // -1 when the id names no function; the function stays on the stack.
  virtual int duplicateScriptHandler(int handler);

  // Errors reach the scripts' __G__TRACKBACK__ when they define one; without
  // it each is logged once as "[LUA ERROR] " and Lua's message.
  virtual int executeString(const char* codes);
  virtual int executeScriptFile(const char* filename);
  // The arguments are already pushed.
  virtual int executeGlobalFunction(const char* functionName, int numArgs);

  virtual void clean();
  virtual void setTop(int top);
  virtual void pushCopy(int index);
  virtual void pushInt(int value);
  virtual void pushFloat(float value);
  virtual void pushBoolean(bool value);
  // Null pushes nil.
  virtual void pushString(const char* value);
  virtual void pushString(const char* value, int length);
  virtual void pushNil();
  // Pushes the object's one userdata, typed by its dynamic class when that class
  // is registered, else as typeName; null pushes nil.
  virtual void pushObject(CCObject* object, const char* typeName);
  virtual void pushScriptValue(const CCLuaScriptValue& value);
  virtual void pushScriptValueDict(const CCLuaScriptValueDict& dict);
  virtual void pushScriptValueArray(const CCLuaScriptValueArray& array);
  // False (nothing pushed) when the id names no function.
  virtual bool pushHandlerFunction(int handler);

  // Calls the function below the numArgs arguments in protected mode. The
  // result is the returned value as an int: numbers truncated, true 1; errors,
  // nil, false and other values 0.
  virtual int executeFunction(int numArgs);
  // Whether the last executeString, executeScriptFile or executeFunction
  // failed to load or raised an error.
  bool lastCallFailed() const { return m_lastCallFailed; }
  // Whether the last executeFunction returned and answered nothing or nil.
  bool lastCallAnsweredNothing() const { return m_lastCallAnsweredNothing; }
  // Where the function a handler id names was written ("main.lua:12"); "" for none.
  std::string placeOfHandler(int handler);
  virtual int executeHandler(int handler, int numArgs);
  // Appends the numResults results to results, the last returned value first.
  // function names the function in the log ("the kNumberOfCellsInTableView
  // function") when an answer is of no type results can hold.
  virtual int executeHandlerWithResults(int handler, int numArgs, int numResults, CCArray* results,
                                        const char* function = nullptr);
  // Reads a handler's results where it left them, the first returned at
  // index first and the last on the top, before they are dropped.
  typedef void (*ResultReader)(lua_State* L, int first, void* data);
  // As executeHandlerWithResults, but read is handed the results instead:
  // nothing is made of them, so a question asked once a row costs nothing
  // that outlives it. An answer of no type results can hold is logged alike.
  virtual int executeHandlerReadingResults(int handler, int numArgs, int numResults, ResultReader read, void* data,
                                           const char* function = nullptr);
  // The reader of executeHandlerWithResults: appends to the CCArray data.
  static void appendResults(lua_State* L, int first, void* array);
  // Whether the calls running now nest so near Lua's limit of nested C calls
  // that a few more listener calls would reach it. Probed only once the
  // engine's own calls nest a few deep.
  bool nestedCallsNearTheLimit();
  // What tells the function a handler id names apart from every other for
  // the whole run: the same for every id of one function, another for each
  // other, one made later where a collected one was among them (an address
  // alone would name both). Null when the id names no function.
  const void* keyOfHandlerFunction(int handler);
  // Where a registered handler's function, by its key, was written
  // ("main.lua:12"); empty when no handler holds it.
  std::string whereHandlerFunctionIs(const void* key);

  // Loads every entry of a (possibly signed) zip archive into package.preload.
  virtual bool loadChunksFromArchive(const char* archivePath);
  // Starts reading, deciphering, inflating and compiling an archive's entries
  // on a thread of its own, for a later loadChunksFromArchive of the same file
  // (start-up does this while the GL driver loads). That load takes the
  // result, waiting for it if need be, when the cipher is still the one this
  // call saw, and then only stores the chunks; otherwise it loads afresh.
  void prepareChunksFromArchive(const char* archivePath);
  // The preparation of the archive at fullPath, taken from this stack; null
  // when there is none.
  std::unique_ptr<CCLuaArchivePreparation> takeArchivePreparation(const std::string& fullPath);
  // What the archive loader stored, in the order the archives were first
  // loaded; a later load of the same path replaces its record.
  void recordLoadedArchive(const std::string& fullPath, std::set<std::string> modules);
  const std::vector<CCLuaLoadedArchive>& loadedArchives() const { return loadedArchives_; }
  // The record of the archive at fullPath, or null.
  const CCLuaLoadedArchive* loadedArchive(const std::string& fullPath) const;

  virtual void setCipherKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
  virtual void clearCipherKeyAndSign();

  // Raises a Lua error when native code runs inside a protected call; false otherwise.
  virtual bool raiseScriptAssert(const char* message);

  // Safe from any thread. True when the cipher is on and data begins with the
  // signature; *plain is then the deciphered rest (empty when it does not
  // decipher).
  bool decipherIfSigned(const unsigned char* data, unsigned long length, std::vector<unsigned char>* plain) const;
  bool isCipherOn() const;
  // A copy of the cipher as it is now. Safe from any thread.
  CCLuaCipher cipher() const;

  // The clock that the script `print` reads (the system clock by default);
  // false from the clock means it could not be read. Null restores the default.
  typedef bool (*Clock)(cc_timeval* now);
  static void setClock(Clock clock);

 protected:
  CCLuaStack() = default;

 private:
  bool reserveForNesting();
  // The pushes above, made inside the engine's protected call.
  void pushScriptValueUnprotected(const CCLuaScriptValue& value);
  void pushScriptValueDictUnprotected(const CCLuaScriptValueDict& dict);
  void pushScriptValueArrayUnprotected(const CCLuaScriptValueArray& array);

  lua_State* m_state = nullptr;
  int m_callDepth = 0;
  bool m_lastCallFailed = false;
  bool m_lastCallAnsweredNothing = false;
  int m_debuggerKind = 0;
  // The handlers whose answer was no engine object: each is logged once.
  std::set<int> m_handlersAnsweredWrongly;

  // Read by the texture loader thread through decipherIfSigned.
  mutable std::mutex m_cipherMutex;
  bool m_cipherOn = false;
  std::vector<unsigned char> m_key;
  std::vector<unsigned char> m_sign;

  std::vector<std::unique_ptr<CCLuaArchivePreparation>> m_archivePreparations;
  std::vector<CCLuaLoadedArchive> loadedArchives_;
};

// Loads a chunk from memory, deciphering it when it is signed under the cipher
// of the state's stack. The luaL_loadbuffer status; the chunk or the error
// message is on the stack.
int loadChunkFromBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

// Pushes the global of that name, read raw. The engine reads the globals and
// package fields it looks up for itself this way: a metamethod of _G could
// raise, and the error would jump past the C++ objects alive below the read.
void pushRawGlobal(lua_State* L, const char* name);
// Pushes table[name] of the table at index, read raw.
void pushRawField(lua_State* L, int index, const char* name);

}  // namespace cocos2d
