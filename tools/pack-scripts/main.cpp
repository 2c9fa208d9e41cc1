// pack-scripts: a folder of Lua scripts -> one zip archive whose entries are
// the scripts' module names ("ui/title.lua" -> "ui.title"), enciphered and
// signed with the engine's own XXTEA code so that the player loads it.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <minizip/zip.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "app/ios/ScriptCipher.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "external/extra/crypto/xxtea.h"

namespace fs = std::filesystem;

namespace {

// Scripts are small; anything larger is a mistake in the source folder.
constexpr std::uintmax_t kMaxScriptBytes = 64u * 1024 * 1024;

const char* kUsage =
    "usage: pack-scripts [--settings FILE] [--key KEY] [--signature SIGN] [--plain] FOLDER ARCHIVE\n"
    "  Packs every .lua file under FOLDER into ARCHIVE, each under its module name.\n"
    "  The archive is enciphered with the script cipher of the settings (defaults:\n"
    "  key \"tofuplinsa\", signature \"KRET\"); --plain writes it unenciphered.\n";

// The module is the entry name in the archive; the path is where the source is read from, and it
// also breaks ties in the sort and names the file in messages.
struct Script {
  std::string module;
  fs::path path;
};

bool readFile(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  // An empty file sets the fail bit of text, not of in, so it still counts as read and gives empty
  // bytes.
  text << in.rdbuf();
  *bytes = text.str();
  return !in.bad();
}

// Writes to a neighbour named path plus ".partial" and renames it over path, so an older file at
// path stays whole while the new bytes are written. Both names share a folder, which keeps the
// rename within one file system.
bool writeFileAtomically(const fs::path& path, const unsigned char* bytes, size_t length) {
  fs::path partial = path;
  partial += ".partial";
  {
    // The inner block closes the stream, and so flushes its buffer, before the rename below.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(partial, path, error);
  if (error) fs::remove(partial, error);
  return !error;
}

// "a/b.lua" -> "a.b"; empty for files that are no scripts.
std::string moduleName(const fs::path& relative) {
  // A file named just ".lua" has no extension by the rules of std::filesystem, so it yields no
  // module either.
  if (relative.extension() != ".lua") return "";
  std::string name = relative.generic_string();
  // Drops the four characters of ".lua": "ui/title.lua" has 12, and the first 8, "ui/title",
  // remain.
  name.erase(name.size() - 4);
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

bool collectScripts(const fs::path& folder, std::vector<Script>* scripts) {
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error), end;
  if (error) {
    std::fprintf(stderr, "pack-scripts: cannot read folder \"%s\": %s\n", folder.c_str(), error.message().c_str());
    return false;
  }
  for (; walk != end; walk.increment(error)) {
    if (error) {
      std::fprintf(stderr, "pack-scripts: cannot walk \"%s\": %s\n", folder.c_str(), error.message().c_str());
      return false;
    }
    // Folders are walked into but never packed themselves, even one whose name ends in ".lua".
    if (!walk->is_regular_file()) continue;
    std::string module = moduleName(fs::relative(walk->path(), folder));
    if (!module.empty()) scripts->push_back({module, walk->path()});
  }
  // A stable order makes the same folder give the same archive.
  std::sort(scripts->begin(), scripts->end(), [](const Script& a, const Script& b) {
    // Equal module names end up side by side, which modulesAreDistinct relies on. The path breaks
    // ties, since the order of a directory walk is unspecified.
    return a.module != b.module ? a.module < b.module : a.path < b.path;
  });
  return true;
}

// "sub/m.lua" and "sub.m.lua" are both module "sub.m": the player would run
// one of them and never the other, so the folder is refused.
bool modulesAreDistinct(const std::vector<Script>& scripts) {
  // Needs the sorted list from collectScripts. The loop runs on after a clash, so one run reports
  // them all.
  bool distinct = true;
  for (size_t i = 1; i < scripts.size(); ++i) {
    if (scripts[i].module != scripts[i - 1].module) continue;
    // Steps back to the start of the run of equal names, so each clash is reported against the
    // same file. With one module at indexes 4, 5 and 6, index 5 pairs with 4, and index 6 goes
    // from 5 back to 4.
    size_t first = i - 1;
    while (first > 0 && scripts[first - 1].module == scripts[i].module) --first;
    std::fprintf(stderr, "pack-scripts: \"%s\" and \"%s\" are both module \"%s\"; rename one of them\n",
                 scripts[first].path.c_str(), scripts[i].path.c_str(), scripts[i].module.c_str());
    distinct = false;
  }
  return distinct;
}

// Compiles without running, so a syntax error stops the build, not the game.
bool checkSyntax(lua_State* L, const Script& script, const std::string& source) {
  // Leaves either the compiled chunk or an error message on the stack. The path serves as chunk
  // name, so the message tells which file is at fault.
  int status = luaL_loadbuffer(L, source.data(), source.size(), script.path.c_str());
  if (status != 0) std::fprintf(stderr, "pack-scripts: %s\n", lua_tostring(L, -1));
  // Clears the stack for the next script, as one state serves them all. The message must be
  // printed before this, because its text belongs to Lua.
  lua_settop(L, 0);
  return status == 0;
}

bool writeZip(const fs::path& zipPath, const std::vector<Script>& scripts) {
  zipFile zip = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) {
    std::fprintf(stderr, "pack-scripts: cannot create \"%s\"\n", zipPath.c_str());
    return false;
  }
  lua_State* L = luaL_newstate();
  bool ok = L != nullptr;
  for (const Script& script : scripts) {
    if (!ok) break;
    std::string source;
    std::error_code error;
    // On failure file_size returns the largest uintmax_t, so the size test already refuses the
    // file. The limit also keeps the cast of the size to unsigned below from cutting it short.
    if (fs::file_size(script.path, error) > kMaxScriptBytes || error || !readFile(script.path, &source)) {
      std::fprintf(stderr, "pack-scripts: cannot read \"%s\"\n", script.path.c_str());
      ok = false;
      break;
    }
    if (!checkSyntax(L, script, source)) {
      ok = false;
      break;
    }
    // A fixed date: the same scripts give the same bytes.
    zip_fileinfo info;
    // The zeroed month means January, as minizip counts months from 0. A zero dosDate makes
    // minizip take the date from tmz_date.
    std::memset(&info, 0, sizeof info);
    info.tmz_date.tm_year = 1980;
    info.tmz_date.tm_mday = 1;
    ok = zipOpenNewFileInZip(zip, script.module.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_BEST_COMPRESSION) == ZIP_OK &&
         zipWriteInFileInZip(zip, source.data(), static_cast<unsigned>(source.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
    if (!ok) std::fprintf(stderr, "pack-scripts: cannot add \"%s\" to the archive\n", script.module.c_str());
  }
  if (L != nullptr) lua_close(L);
  // Closed even after a failure, to release the handle; main removes the file either way.
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

// The player runs "main". Without it, an entry "scripts.main" means the
// game's folder was packed instead of its scripts folder; that folder (the
// entry nearest the top, then the first by name) is named in a warning.
void warnOfMainOneFolderDown(const std::vector<Script>& scripts) {
  const std::string suffix = ".main";
  const Script* nearest = nullptr;
  auto depth = [](const std::string& module) { return std::count(module.begin(), module.end(), '.'); };
  for (const Script& script : scripts) {
    // "main" can sort after other matches, such as "app.main", so nothing is printed until the
    // whole list has been seen.
    if (script.module == "main") return;
    const std::string& module = script.module;
    if (module.size() <= suffix.size() || module.compare(module.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // Depth counts dots: "scripts.main" has 1 and beats "game.scripts.main" with 2. The strict
    // comparison keeps the earlier of two equals, which is the first by name in the sorted list.
    if (nearest == nullptr || depth(module) < depth(nearest->module)) nearest = &script;
  }
  if (nearest == nullptr) return;
  const fs::path instead = nearest->path.parent_path().lexically_normal();
  std::fprintf(stderr,
               "pack-scripts: warning: the archive holds \"%s\" but no \"main\", the module the player runs: pack the "
               "folder \"%s\" instead\n",
               nearest->module.c_str(), instead.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::string settingsFile, key, signature;
  bool haveKey = false, haveSignature = false, plain = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    bool needsValue = argument == "--settings" || argument == "--key" || argument == "--signature";
    // Guards the ++i below, which takes the next argument as the value whatever it looks like:
    // "--key --plain" sets the key to "--plain".
    if (needsValue && i + 1 >= argc) {
      std::fprintf(stderr, "pack-scripts: option %s needs a value\n%s", argument.c_str(), kUsage);
      return 2;
    }
    if (argument == "--settings")
      settingsFile = argv[++i];
    else if (argument == "--key")
      key = argv[++i], haveKey = true;
    else if (argument == "--signature")
      signature = argv[++i], haveSignature = true;
    else if (argument == "--plain")
      plain = true;
    else if (argument == "--help" || argument == "-h")
      return std::fputs(kUsage, stdout), 0;
    else if (argument.compare(0, 2, "--") == 0) {
      std::fprintf(stderr, "pack-scripts: unknown option \"%s\"\n%s", argument.c_str(), kUsage);
      return 2;
    } else
      positional.push_back(argument);
  }
  if (positional.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  cocos2d::HostSettings& settings = cocos2d::HostSettings::shared();
  if (!settingsFile.empty() && !settings.loadFile(settingsFile)) return 1;
  ScriptCipher cipher = ScriptCipher::fromSettings(settings);
  // The flags tell an option given as empty from one left out: an empty --key replaces the key of
  // the settings and is then refused below, unless --plain is given.
  if (haveKey) cipher.key = key;
  if (haveSignature) cipher.signature = signature;
  if (!plain && (cipher.key.empty() || cipher.signature.empty())) {
    std::fprintf(stderr, "pack-scripts: the cipher needs a key and a signature (or use --plain)\n");
    return 2;
  }

  const fs::path folder = positional[0];
  const fs::path output = positional[1];
  std::vector<Script> scripts;
  if (!collectScripts(folder, &scripts) || !modulesAreDistinct(scripts)) return 1;
  if (scripts.empty()) {
    std::fprintf(stderr, "pack-scripts: no .lua files under \"%s\"\n", folder.c_str());
    return 1;
  }

  // The zip is built beside the output and read back whole, because minizip writes to a file while
  // the cipher needs the bytes in memory.
  fs::path unsignedZip = output;
  unsignedZip += ".unsigned";
  std::string archive;
  bool zipped = writeZip(unsignedZip, scripts) && readFile(unsignedZip, &archive);
  std::error_code ignored;
  // Runs before the result is looked at, so the intermediate zip goes away on failure too.
  fs::remove(unsignedZip, ignored);
  if (!zipped) return 1;

  bool written = false;
  if (plain) {
    written = writeFileAtomically(output, reinterpret_cast<const unsigned char*>(archive.data()), archive.size());
  } else {
    uint32_t cipherLength = 0;
    unsigned char* enciphered =
        xxtea_encrypt(reinterpret_cast<const unsigned char*>(archive.data()), static_cast<uint32_t>(archive.size()),
                      reinterpret_cast<const unsigned char*>(cipher.key.data()),
                      static_cast<uint32_t>(cipher.key.size()), &cipherLength);
    // A null result leaves written false and ends in the error below.
    if (enciphered != nullptr) {
      // The signature stays readable in front of the enciphered bytes: 4 bytes of signature and
      // 100 of cipher text make a file of 104. The append takes an explicit length because cipher
      // text may hold zero bytes.
      std::string signedArchive = cipher.signature;
      signedArchive.append(reinterpret_cast<const char*>(enciphered), cipherLength);
      free(enciphered);
      written = writeFileAtomically(output, reinterpret_cast<const unsigned char*>(signedArchive.data()),
                                    signedArchive.size());
    }
  }
  if (!written) {
    std::fprintf(stderr, "pack-scripts: cannot write \"%s\"\n", output.c_str());
    return 1;
  }
  // Only a warning: the archive is already written and the exit status stays 0.
  warnOfMainOneFolderDown(scripts);
  std::printf("pack-scripts: %zu scripts -> %s\n", scripts.size(), output.c_str());
  return 0;
}
