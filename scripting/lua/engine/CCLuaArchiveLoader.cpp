#include "scripting/lua/engine/CCLuaArchiveLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/engine/CCLuaStack.h"

namespace cocos2d {

int loadChunkFromBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName) {
  if (chunk == nullptr || chunkSize < 0) chunkSize = 0;
  CCLuaStack* stack = CCLuaStack::stackForState(L);
  std::vector<unsigned char> plain;
  if (stack != nullptr && stack->decipherIfSigned(reinterpret_cast<const unsigned char*>(chunk),
                                                  static_cast<unsigned long>(chunkSize), &plain)) {
    // Ciphertext that does not decipher loads as an empty chunk.
    const char* bytes = plain.empty() ? "" : reinterpret_cast<const char*>(plain.data());
    return luaL_loadbuffer(L, bytes, plain.size(), chunkName);
  }
  return luaL_loadbuffer(L, chunk != nullptr ? chunk : "", static_cast<size_t>(chunkSize), chunkName);
}

namespace {

// A name as messages show it: a NUL byte, which no file name holds and C
// strings end at, written as \0.
std::string shownName(const std::string& name) {
  std::string shown;
  for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown;
}

int appendDump(lua_State*, const void* bytes, size_t size, void* out) {
  try {
    static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// Compiling is most of an archive's load. Workers compile in states of their
// own and hand back binary chunks, which the main state loads far faster than
// source; the main state itself is only touched on the calling thread.
void compileChunks(std::vector<CCLuaPendingChunk>& chunks, size_t first, size_t step) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) return;
  for (size_t i = first; i < chunks.size(); i += step) {
    CCLuaPendingChunk& chunk = chunks[i];
    const char* bytes = chunk.source.empty() ? "" : reinterpret_cast<const char*>(chunk.source.data());
    if (luaL_loadbuffer(L, bytes, chunk.source.size(), chunk.name.c_str()) == 0) {
      chunk.ok = lua_dump(L, appendDump, &chunk.compiled) == 0;
      if (!chunk.ok) chunk.error = "not enough memory";
    } else {
      const char* message = lua_tostring(L, -1);
      chunk.error = message != nullptr ? message : "(no message)";
    }
    lua_settop(L, 0);
  }
  lua_close(L);
}

void compileAll(std::vector<CCLuaPendingChunk>& chunks) {
  constexpr size_t kChunksPerWorker = 16;
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>({4, cores, chunks.size() / kChunksPerWorker});
  if (workers < 2) {
    compileChunks(chunks, 0, 1);
    return;
  }
  std::vector<std::thread> threads;
  try {
    for (size_t w = 1; w < workers; ++w) threads.emplace_back(compileChunks, std::ref(chunks), w, workers);
  } catch (const std::system_error&) {
    // No thread to be had: this one compiles the rest as well.
    for (std::thread& thread : threads) thread.join();
    for (CCLuaPendingChunk& chunk : chunks) chunk.compiled.clear(), chunk.error.clear(), chunk.ok = false;
    compileChunks(chunks, 0, 1);
    return;
  }
  compileChunks(chunks, 0, workers);
  for (std::thread& thread : threads) thread.join();
}

// Reads, deciphers and compiles each entry. A bad entry is skipped with a log
// line and the walk goes on; the archive as a whole may inflate to no more
// than its budget, and no two entries may share data (a few bytes of
// directory could otherwise inflate one large entry many times).
std::vector<CCLuaPendingChunk> prepareEntries(CCZipFile* zip, const CCLuaCipher& cipher, uint64_t budget,
                                              const std::string& archiveName) {
  const char* archive = archiveName.c_str();
  std::set<std::string> seen;
  std::map<uint64_t, uint64_t> taken;  // data ranges read so far, begin -> end
  std::vector<CCLuaPendingChunk> chunks;
  std::string name;
  for (bool more = zip->goToFirstEntry(&name); more; more = zip->goToNextEntry(&name)) {
    if (name.empty()) {
      ccSayOnceOfFile(archive, ccFormat("CCLuaLoadChunksFromZIP: %s: an entry without a name is skipped",
                                        ccQuoted(archive).c_str()));
      continue;
    }
    if (!seen.insert(name).second) {
      ccSayOnceOfFile(archive, ccFormat("CCLuaLoadChunksFromZIP: %s: entry %s appears again; the repeat is skipped",
                                        ccQuoted(archive).c_str(), ccQuoted(name).c_str()));
      continue;
    }
    uint64_t claimed = 0;
    if (!zip->getInflatedSize(name, &claimed)) continue;
    // Size-0 entries are folders (or nothing to run).
    if (claimed == 0) continue;
    uint64_t begin = 0;
    uint64_t end = 0;
    if (!zip->getDataRange(name, &begin, &end)) {
      ccSayOnceOfFile(archive, ccFormat("CCLuaLoadChunksFromZIP: %s: entry %s is damaged", ccQuoted(archive).c_str(),
                                        ccQuoted(name).c_str()));
      continue;
    }
    auto after = taken.upper_bound(begin);
    const bool overlaps = (after != taken.end() && after->first < std::max(end, begin + 1)) ||
                          (after != taken.begin() && std::prev(after)->second > begin);
    if (overlaps) {
      ccSayOnceOfFile(archive,
                      ccFormat("CCLuaLoadChunksFromZIP: %s: entry %s shares its data with another entry; skipped",
                               ccQuoted(archive).c_str(), ccQuoted(name).c_str()));
      continue;
    }
    if (claimed > budget) {
      ccSayOnceOfFile(archive,
                      ccFormat("CCLuaLoadChunksFromZIP: %s: entry %s would take the archive past its inflate budget "
                               "(archive.inflate.max.bytes); the rest of the archive is skipped",
                               ccQuoted(archive).c_str(), ccQuoted(name).c_str()));
      break;
    }
    budget -= claimed;
    taken[begin] = std::max(end, begin + 1);

    unsigned long size = 0;
    unsigned char* raw = zip->getFileData(name, &size);
    ByteBuffer bytes(raw, size);
    if (bytes.size() == 0) continue;
    if (bytes.size() > static_cast<unsigned long>(INT_MAX)) {
      CCLog("[LUA ERROR] module %s of %s is too large", ccQuoted(name).c_str(), ccQuoted(archive).c_str());
      continue;
    }
    CCLuaPendingChunk chunk;
    chunk.name = name;
    // Ciphertext that does not decipher loads as an empty chunk.
    if (!cipher.decipherIfSigned(bytes.data(), bytes.size(), &chunk.source))
      chunk.source.assign(bytes.data(), bytes.data() + bytes.size());
    chunks.push_back(std::move(chunk));
  }

  compileAll(chunks);
  return chunks;
}

CCLuaPreparedArchive prepareArchive(const std::string& fullPath, const CCLuaCipher& cipher, uint64_t budget) {
  CCLuaPreparedArchive prepared;
  unsigned long size = 0;
  unsigned char* raw = CCFileUtils::sharedFileUtils()->getFileData(fullPath.c_str(), "rb", &size);
  ByteBuffer file(raw, size);
  // An archive that is there but gives no bytes says why; a missing one is the launch's to name.
  if (!file) {
    if (CCFileUtils::sharedFileUtils()->isFileExist(fullPath)) ccSayFileNotRead("script archive", fullPath);
    return prepared;
  }

  std::vector<unsigned char> plain;
  const unsigned char* archive = file.data();
  unsigned long archiveSize = file.size();
  const bool deciphered = cipher.decipherIfSigned(file.data(), file.size(), &plain);
  if (deciphered) {
    file = ByteBuffer();
    archive = plain.data();
    archiveSize = plain.size();
  }
  // Not autoreleased: this may run on a worker thread. It goes before its bytes.
  CCZipFile* zip = archive != nullptr ? CCZipFile::newWithBuffer(archive, archiveSize) : nullptr;
  if (zip == nullptr) {
    // The signature matched, so the likely cause is the packer's key; with the
    // cipher on, an archive it did not match may carry another signature.
    if (deciphered)
      ccSayOnceOfFile(
          fullPath,
          ccFormat(
              "CCLuaLoadChunksFromZIP: %s is signed but does not decipher into a zip archive; it may have been packed "
              "with another key (setting script.cipher.key)",
              ccQuoted(ccNormalizedPath(fullPath)).c_str()));
    else if (cipher.on)
      ccSayOnceOfFile(
          fullPath,
          ccFormat(
              "CCLuaLoadChunksFromZIP: %s is not a readable archive: it is neither a zip archive nor signed with the "
              "script cipher's signature; it may have been packed under another signature (setting "
              "script.cipher.signature)",
              ccQuoted(ccNormalizedPath(fullPath)).c_str()));
    else
      ccSayOnceOfFile(fullPath, ccFormat("CCLuaLoadChunksFromZIP: %s is not a readable archive", fullPath.c_str()));
    return prepared;
  }
  prepared.readable = true;
  prepared.chunks = prepareEntries(zip, cipher, budget, fullPath);
  zip->release();
  return prepared;
}

// Stores each compiled chunk in the table at preloadIndex and its name in
// stored. Runs inside the engine's protected call: it holds no C++ object of
// its own.
void storeChunks(lua_State* L, int preloadIndex, std::vector<CCLuaPendingChunk>& chunks, const std::string& archiveName,
                 std::set<std::string>* stored) {
  for (CCLuaPendingChunk& chunk : chunks) {
    if (chunk.ok) {
      if (luaL_loadbuffer(L, chunk.compiled.data(), chunk.compiled.size(), chunk.name.c_str()) == 0) {
        // Raw: a metamethod of preload could raise past the chunks held here.
        lua_pushlstring(L, chunk.name.data(), chunk.name.size());
        lua_insert(L, -2);
        lua_rawset(L, preloadIndex);
        stored->insert(chunk.name);
        continue;
      }
      chunk.error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "(no message)";
      lua_pop(L, 1);
    }
    CCLog("[LUA ERROR] module %s of %s does not compile: %s", ccQuoted(chunk.name).c_str(),
          ccQuoted(archiveName).c_str(), chunk.error.c_str());
  }
}

}  // namespace

CCLuaArchivePreparation::CCLuaArchivePreparation(std::string fullPath, CCLuaCipher cipher, uint64_t inflateBudget)
    : fullPath_(std::move(fullPath)), cipher_(std::move(cipher)), inflateBudget_(inflateBudget) {
  try {
    thread_ = std::thread([this] { result_ = prepareArchive(fullPath_, cipher_, inflateBudget_); });
  } catch (const std::system_error&) {
    // No thread to be had: prepared here and now.
    result_ = prepareArchive(fullPath_, cipher_, inflateBudget_);
  }
}

CCLuaArchivePreparation::~CCLuaArchivePreparation() {
  if (thread_.joinable()) thread_.join();
}

CCLuaPreparedArchive& CCLuaArchivePreparation::result() {
  if (thread_.joinable()) thread_.join();
  return result_;
}

int CCLuaLoadChunksFromZIP(lua_State* L) {
  const int argc = lua_gettop(L);
  if (argc < 1) return 0;
  if (lua_type(L, argc) != LUA_TSTRING) {
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
  }
  size_t length = 0;
  const char* text = lua_tolstring(L, argc, &length);
  const std::string path(text, length);
  lua_settop(L, 0);
  if (path.find('\0') != std::string::npos) {
    ccSayOnceHere("CCLuaLoadChunksFromZIP: %s holds a NUL byte, which no file name does",
                  ccQuoted(shownName(path)).c_str());
    lua_pushboolean(L, 0);
    return 1;
  }

  const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
  CCLuaStack* stack = CCLuaStack::stackForState(L);
  const CCLuaCipher cipher = stack != nullptr ? stack->cipher() : CCLuaCipher();
  std::unique_ptr<CCLuaArchivePreparation> preparation =
      stack != nullptr ? stack->takeArchivePreparation(fullPath) : nullptr;
  // A preparation made under another cipher read other bytes: this load reads afresh.
  CCLuaPreparedArchive archive = preparation != nullptr && preparation->cipher() == cipher
                                     ? std::move(preparation->result())
                                     : prepareArchive(fullPath, cipher, ccArchiveInflateBudget());
  preparation.reset();

  bool loaded = false;
  if (archive.readable) {
    std::set<std::string> stored;
    luaEngineCall(L, 0, 0, [&archive, &fullPath, &stored, &loaded](lua_State* S) {
      pushRawGlobal(S, "package");
      if (!lua_istable(S, -1)) return;
      pushRawField(S, -1, "preload");
      if (!lua_istable(S, -1)) return;
      storeChunks(S, lua_gettop(S), archive.chunks, fullPath, &stored);
      loaded = true;
    });
    if (loaded && stack != nullptr) stack->recordLoadedArchive(fullPath, std::move(stored));
  }
  lua_pushboolean(L, loaded);
  return 1;
}

std::string ccArchivesLaunchLine(const CCLuaStack& stack, const std::vector<std::string>& fullPaths) {
  std::string list;
  size_t loaded = 0;
  // Without the game's archive, the launch says already that "main" is a plain script.
  bool holdsMain = fullPaths.empty() || stack.loadedArchive(fullPaths.front()) == nullptr;
  for (const std::string& fullPath : fullPaths) {
    const CCLuaLoadedArchive* archive = stack.loadedArchive(fullPath);
    if (archive == nullptr) continue;
    const size_t count = archive->modules.size();
    list += (loaded++ == 0 ? "\"" : ", \"") + archive->path + "\" (" + std::to_string(count) +
            (count == 1 ? " module)" : " modules)");
    holdsMain = holdsMain || archive->modules.count("main") != 0;
  }
  if (loaded == 0) return "";
  std::string line =
      std::string("launch: script archive") + (loaded == 1 ? "" : "s") + " loaded ahead of plain scripts: " + list;
  if (holdsMain) return line;
  const std::string main = ccPlainMainScript();
  if (main.empty()) return line + "; no archive holds \"main\", the module the player runs";
  return line + "; no archive holds \"main\", so the plain scripts run instead, from \"" + main +
         "\" (the archive's modules still come first)";
}

std::string ccPlainMainScript() {
  // The engine's searcher looks for main.lua as any resource, and Lua's own
  // (its "./?.lua") in the current folder.
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  std::string main = files->fullPathForFilename("main.lua");
  if (!files->isAbsolutePath(main) || !files->isFileExist(main)) main = CCFileUtils::currentFolder() + "/main.lua";
  return files->isFileExist(main) ? ccNormalizedPath(main) : "";
}

namespace {

// Pushes text that C++ strings hold, inside the engine's protected call: an
// error there (a finalizer's) would jump past them.
void pushText(lua_State* L, const std::string& text) {
  luaEngineCall(L, 0, 1, [&text](lua_State* S) { lua_pushlstring(S, text.data(), text.size()); });
}

// An archive zipped by hand names its entries after their files, from the
// folder it was made in ("scripts/main.lua"), and one packed from the folder
// above the scripts after their modules there ("scripts.main"): an entry that
// ends as the module's file or module name would, or null.
const std::string* entryNamedLike(const std::set<std::string>& modules, const std::string& module) {
  std::string file = module;
  std::replace(file.begin(), file.end(), '.', '/');
  file += ".lua";
  for (const std::string& entry : modules) {
    auto endsWith = [&entry](const std::string& end, bool whole) {
      if (entry.size() < end.size() || entry.compare(entry.size() - end.size(), end.size(), end) != 0) return false;
      return whole ? entry.size() == end.size() : entry.size() > end.size();
    };
    if (endsWith(file, true) || endsWith("/" + file, false) || endsWith("." + module, false)) return &entry;
  }
  return nullptr;
}

// The not-found line of an archive that lacks the module: for "main", which
// the player runs, or a module it holds under another name, with what it
// holds (that one first) and the packer's way of naming modules.
std::string archiveLacks(const CCLuaLoadedArchive& archive, const std::string& module) {
  std::string line = "\n\tno module '" + shownName(module) + "' in archive '" + archive.path + "'";
  const std::string* like = entryNamedLike(archive.modules, module);
  if ((like == nullptr && module != "main") || archive.modules.empty()) return line;
  constexpr size_t kNamed = 3;
  std::vector<const std::string*> named;
  if (like != nullptr) named.push_back(like);
  for (auto entry = archive.modules.begin(); entry != archive.modules.end() && named.size() < kNamed; ++entry)
    if (&*entry != like) named.push_back(&*entry);
  line += ", which holds ";
  for (size_t i = 0; i < named.size(); ++i) line += (i == 0 ? "\"" : ", \"") + shownName(*named[i]) + "\"";
  const std::string more = ccMoreOf(static_cast<unsigned int>(archive.modules.size() - named.size()), "module");
  if (!more.empty()) line += " " + more;
  std::string file = shownName(module);
  std::replace(file.begin(), file.end(), '.', '/');
  return line + ": tools/pack-scripts, given the folder that holds " + file + ".lua, stores it as '" +
         shownName(module) + "'";
}

// require joins its searchers' messages: each says where it looked, one
// "\n\tno ..." line per place, as Lua's own searchers do. This one tells the
// archives loaded, then the files it tried; nothing when it has no line.
int pushNotFound(lua_State* L, const std::string& module, const std::string& fileLines) {
  std::string lines;
  if (CCLuaStack* stack = CCLuaStack::stackForState(L))
    for (const CCLuaLoadedArchive& archive : stack->loadedArchives())
      if (archive.modules.count(module) == 0) lines += archiveLacks(archive, module);
  lines += fileLines;
  if (lines.empty()) return 0;
  pushText(L, lines);
  return 1;
}

// Why a script file that is there was not read, as its searcher's line says.
std::string whyNotRead(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "it is not a regular file";
  const auto bytes = static_cast<unsigned long long>(status.st_size);
  const std::string size = "its " + std::to_string(bytes) + " bytes are more than ";
  if (bytes > ccFileReadLimit()) return size + "file.read.max.bytes (" + std::to_string(ccFileReadLimit()) + ")";
  if (bytes > static_cast<unsigned long long>(INT_MAX)) return size + "a chunk may hold";
  return "it cannot be read";
}

// Pushes package[field] as a string when it is one (or a number), else an
// empty string. May step the collector: called while no C++ object is alive.
void pushPackageText(lua_State* L, const char* field) {
  pushRawGlobal(L, "package");
  if (lua_istable(L, -1)) {
    pushRawField(L, -1, field);
    lua_remove(L, -2);
    if (lua_isstring(L, -1)) {
      lua_tostring(L, -1);
      return;
    }
  }
  lua_pop(L, 1);
  lua_pushliteral(L, "");
}

// The string at index (pushPackageText's), read without a conversion.
std::string stringAt(lua_State* L, int index) {
  size_t length = 0;
  const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
  return text != nullptr ? std::string(text, length) : std::string();
}

// The lines Lua's own file searchers give for a path list (package.path or
// package.cpath): each template, '?' replaced by the name with its dots made
// slashes.
std::string templateLines(const std::string& templates, std::string name) {
  std::replace(name.begin(), name.end(), '.', '/');
  std::string lines;
  size_t begin = 0;
  while (begin < templates.size()) {
    size_t end = templates.find(';', begin);
    if (end == std::string::npos) end = templates.size();
    std::string entry = templates.substr(begin, end - begin);
    begin = end + 1;
    if (entry.empty()) continue;
    for (size_t mark = entry.find('?'); mark != std::string::npos; mark = entry.find('?', mark + name.size()))
      entry.replace(mark, 1, name);
    lines += "\n\tno file '" + entry + "'";
  }
  return lines;
}

// require's answer to a name (at index 1, the only value on the stack) that
// holds a NUL byte: not found, with the places any missing module lists.
int nulNameNotFound(lua_State* L) {
  luaL_where(L, 1);
  lua_pushcfunction(L, scriptModuleLoader);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  if (!lua_isstring(L, -1)) {
    lua_pop(L, 1);
    lua_pushliteral(L, "");
  }
  lua_tostring(L, -1);
  pushPackageText(L, "path");
  pushPackageText(L, "cpath");
  {
    // Destroyed before lua_error, which does not return; the Lua values they
    // are made of were read above.
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    const std::string shown = shownName(std::string(name, length));
    std::string message = "module '" + shown + "' not found:\n\tno field package.preload['" + shown + "']";
    message += stringAt(L, -3);
    const std::string cpath = stringAt(L, -1);
    message += templateLines(stringAt(L, -2), shown) + templateLines(cpath, shown);
    const size_t dot = shown.find('.');
    if (dot != std::string::npos) message += templateLines(cpath, shown.substr(0, dot));
    lua_pop(L, 3);
    pushText(L, message);
  }
  lua_concat(L, 2);
  return lua_error(L);
}

// What package.loaded holds for a module while it loads.
const char kLoading = 0;

// Lua 5.1's require, step for step, but with the name read as a Lua string:
// Lua's own reads it as a C string, so "main\0x" would find main, loaded or
// not. In C, as Lua's is, so its errors name the line that called it.
// Upvalue 1: the package table.
int requireModule(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  lua_settop(L, 1);
  if (std::memchr(name, '\0', length) != nullptr) return nulNameNotFound(L);
  void* const loading = const_cast<char*>(&kLoading);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, 2, name);
  if (lua_toboolean(L, -1)) {
    if (lua_touserdata(L, -1) == loading) luaL_error(L, "loop or previous error loading module '%s'", name);
    return 1;
  }
  lua_getfield(L, lua_upvalueindex(1), "loaders");
  if (!lua_istable(L, -1)) luaL_error(L, "'package.loaders' must be a table");
  lua_pushliteral(L, "");
  for (int i = 1;; ++i) {
    lua_rawgeti(L, -2, i);
    if (lua_isnil(L, -1)) luaL_error(L, "module '%s' not found:%s", name, lua_tostring(L, -2));
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    if (lua_isfunction(L, -1)) break;
    if (lua_isstring(L, -1))
      lua_concat(L, 2);
    else
      lua_pop(L, 1);
  }
  lua_pushlightuserdata(L, loading);
  lua_setfield(L, 2, name);
  lua_pushstring(L, name);
  lua_call(L, 1, 1);
  if (!lua_isnil(L, -1)) lua_setfield(L, 2, name);
  lua_getfield(L, 2, name);
  if (lua_touserdata(L, -1) == loading) {
    lua_pushboolean(L, 1);
    lua_pushvalue(L, -1);
    lua_setfield(L, 2, name);
  }
  return 1;
}

}  // namespace

int scriptModuleLoader(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  // What it reads of Lua it reads first, while it holds no C++ object; later
  // calls into Lua go through the engine's protected call.
  pushRawGlobal(L, "DEBUG_DISABLE_QUICK_LUA_LOADER");
  const bool standardOnly = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  pushPackageText(L, "path");

  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  const std::string module(text, length);
  // No file name holds a NUL byte: such a name is only listed, never looked up.
  const bool holdsNul = module.find('\0') != std::string::npos;
  std::string name = shownName(module);

  if (standardOnly) {
    if (!holdsNul) {
      bool loaded = false;
      luaEngineCall(L, 0, 1, [&name, &loaded](lua_State* S) {
        loaded = luaL_loadfile(S, name.c_str()) == 0;
        if (!loaded) lua_pushnil(S);
      });
      if (loaded) return 1;
      lua_pop(L, 1);
    }
    return pushNotFound(L, module, "");
  }

  const std::string suffix = ".lua";
  if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.erase(name.size() - suffix.size());
  for (char& c : name)
    if (c == '.') c = '/';
  name += suffix;

  const std::string searchPath = stringAt(L, 2);
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  std::vector<std::string> placesTold;
  std::string fileLines;
  // Names each place a candidate was looked for once: "no file" where none
  // is, and, when a file was found there but not read (found), that file
  // with the reason, leaving out other places that hold a file.
  const auto tellPlaces = [&](const std::string& candidate, const std::string& found) {
    for (const std::string& place : files->placesLookedFor(candidate)) {
      if (std::find(placesTold.begin(), placesTold.end(), place) != placesTold.end()) continue;
      if (!found.empty() && place == found) {
        fileLines += "\n\tfile '" + place + "' not read: " + whyNotRead(place);
      } else if (!found.empty() && files->isFileExist(place)) {
        continue;
      } else {
        fileLines += "\n\tno file '" + place + "'";
      }
      placesTold.push_back(place);
    }
  };
  size_t begin = 0;
  while (begin <= searchPath.size()) {
    size_t end = searchPath.find(';', begin);
    if (end == std::string::npos) end = searchPath.size();
    std::string entry = searchPath.substr(begin, end - begin);
    begin = end + 1;

    if (entry.compare(0, 2, "./") == 0) entry.erase(0, 2);
    const size_t mark = entry.find("?.lua");
    const std::string candidate = (mark == std::string::npos ? entry : entry.substr(0, mark)) + name;
    const std::string fullPath = holdsNul ? std::string() : files->fullPathForFilename(candidate.c_str());
    if (holdsNul || !files->isFileExist(fullPath)) {
      // Absolute candidates are Lua's own places, which its searcher names next.
      tellPlaces(candidate, "");
      continue;
    }

    unsigned long size = 0;
    unsigned char* raw = files->getFileData(fullPath.c_str(), "rb", &size);
    const ByteBuffer bytes(raw, size);
    if (!bytes || bytes.size() > static_cast<unsigned long>(INT_MAX)) {
      // Found but not read: said why, named among the places, and the search goes on.
      if (!bytes) ccSayFileNotRead("script", fullPath);
      tellPlaces(candidate, ccNormalizedPath(fullPath));
      continue;
    }
    if (loadChunkFromBuffer(L, bytes.chars(), static_cast<int>(bytes.size()), fullPath.c_str()) != 0) {
      // A line of its own among the searchers' lines, worded as Lua's file
      // searcher words it: the module was found, and why it does not load.
      const char* moduleName = module.c_str();
      const char* path = fullPath.c_str();
      luaEngineCall(L, 1, 1, [moduleName, path](lua_State* S) {
        lua_pushfstring(S, "\n\terror loading module '%s' from file '%s':\n\t\t%s", moduleName, path,
                        lua_tostring(S, 1));
      });
    }
    return 1;
  }
  return pushNotFound(L, module, fileLines);
}

void installScriptModuleLoader(lua_State* L) {
  CCLuaStack* stack = CCLuaStack::stackForState(L);
  if (stack == nullptr) return;
  stack->addLoader(scriptModuleLoader);
  lua_getglobal(L, "package");
  if (lua_istable(L, -1)) {
    lua_pushcclosure(L, requireModule, 1);
    lua_setglobal(L, "require");
  } else {
    lua_pop(L, 1);
  }
}

}  // namespace cocos2d
