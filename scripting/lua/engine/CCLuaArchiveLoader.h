#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "scripting/lua/engine/CCLuaStack.h"

namespace cocos2d {

// The global CCLuaLoadChunksFromZIP(path): stores every non-empty entry of a
// zip archive (itself possibly signed, each entry possibly signed) as a chunk in
// package.preload under the entry name. Returns one boolean; entries that fail
// to load are skipped.
int CCLuaLoadChunksFromZIP(lua_State* L);

// One archive entry on its way into package.preload: its plain source, then
// either its compiled chunk (Lua's binary form, made from that source in this
// process, never read from outside) or the compiler's message.
struct CCLuaPendingChunk {
  std::string name;
  std::vector<unsigned char> source;
  std::string compiled;
  std::string error;
  bool ok = false;
};

// An archive read, deciphered, inflated and compiled: all of a load but
// storing the chunks, which needs the Lua state.
struct CCLuaPreparedArchive {
  // False when the file could not be read or is no zip archive.
  bool readable = false;
  std::vector<CCLuaPendingChunk> chunks;
};

// Prepares an archive on a thread of its own, started when it is made (or,
// when no thread can be had, at once); its log lines are written as it goes.
class CCLuaArchivePreparation {
 public:
  CCLuaArchivePreparation(std::string fullPath, CCLuaCipher cipher, uint64_t inflateBudget);
  // Waits for the thread.
  ~CCLuaArchivePreparation();
  CCLuaArchivePreparation(const CCLuaArchivePreparation&) = delete;
  CCLuaArchivePreparation& operator=(const CCLuaArchivePreparation&) = delete;

  const std::string& fullPath() const { return fullPath_; }
  const CCLuaCipher& cipher() const { return cipher_; }
  // Waits for the thread.
  CCLuaPreparedArchive& result();

 private:
  std::string fullPath_;
  CCLuaCipher cipher_;
  uint64_t inflateBudget_;
  CCLuaPreparedArchive result_;
  std::thread thread_;
};

// The player's launch line for the archives it loaded ahead of plain scripts
// (full paths, the game's archive first; one not recorded as loaded, or
// given as "", is left out): each with its module count and, when the game's archive is loaded
// but no archive holds "main", where the plain "main" that runs instead is.
// Empty when none was loaded.
std::string ccArchivesLaunchLine(const CCLuaStack& stack, const std::vector<std::string>& fullPaths);

// The plain main.lua that `require 'main'` finds, in the resource root or
// else the current folder, as a full path; "" when neither holds one.
std::string ccPlainMainScript();

// package.loaders[2]: finds module a.b as a/b.lua along package.path through
// the file utilities. A file found that does not compile answers the line
// "\n\terror loading module 'a.b' from file '<path>':\n\t\t<the compiler's
// message>". With the global DEBUG_DISABLE_QUICK_LUA_LOADER set it only tries
// the name as a file path.
int scriptModuleLoader(lua_State* L);

// Adds scriptModuleLoader at package.loaders[2], and puts in place of Lua's
// require one that reads module names whole (Lua's would cut a name at a NUL
// byte): a name holding a NUL is not found, with the places a missing module
// lists.
void installScriptModuleLoader(lua_State* L);

}  // namespace cocos2d
