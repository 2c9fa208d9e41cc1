/*
 * Unpacks a zip file into a staging folder and moves the entries into the storage folder once all
 * of them have been written. Each entry passes the name check before a path is built from it, and
 * its inflated bytes count towards one limit for the whole package. An error before the moves
 * begin leaves the files in place untouched, and failures go through one local function that logs
 * and clears the staging folder.
 */
#include "extensions/assets/PackageExtractor.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d::extension {

namespace {

constexpr size_t kMaxEntryName = 512;
constexpr size_t kReadChunk = 8192;

// Only text is lowered, so suffix must be given in lower case: "MAIN.LUA" ends with ".lua".
bool endsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - length + i])) != suffix[i]) return false;
  return true;
}

bool isLuaCodeName(const std::string& name) {
  return endsWith(name, ".lua") || endsWith(name, ".luac") || endsWith(name, ".zip");
}

// Every folder on the way to path, mode 0755 under the process's mask.
bool makeFolders(const std::string& path) {
  // The search starts at 1 to skip the slash of an absolute path. For "a/b/c" the loop makes "a"
  // and "a/b", and the part after the last slash is handled below. An existing folder is no error.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat info;
  const std::string last = !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
  return last.empty() || (::stat(last.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ||
         ::mkdir(last.c_str(), 0755) == 0;
}

// A name without a slash gives an empty parent. The callers add a slash, and makeFolders accepts
// the resulting "/" without creating anything.
std::string parentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

bool isSafePackageEntryName(const std::string& name) {
  if (name.empty() || name.size() >= kMaxEntryName || name.front() == '/') return false;
  if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    // Only a whole part between slashes counts: "a/../b" is refused, "a..b/c" passes. A final
    // slash leaves an empty last part, which is allowed because folder entries end that way.
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

namespace {

// Closes the archive on every return of extractPackage. zip is null when the file could not be
// opened.
struct ZipFile {
  unzFile zip;
  explicit ZipFile(const std::string& path) : zip(unzOpen64(path.c_str())) {}
  ~ZipFile() {
    if (zip != nullptr) unzClose(zip);
  }
};

bool isBytecode(const char* bytes, size_t count) { return count >= 4 && std::memcmp(bytes, "\x1bLua", 4) == 0; }

}  // namespace

// storagePath must be empty or end in a slash, since names are appended to it directly. abort may
// be null; it is read once before each entry, so an entry already begun is finished first.
bool extractPackage(const std::string& package, const std::string& storagePath, bool allowLuaCode,
                    long long inflateLimit, const std::atomic<bool>* abort) {
  // Named without its final slash wherever it is removed: through "folder/" a
  // link planted in its place would be followed and its target emptied.
  const std::string stagingFolder = storagePath + "cocos2dx-update-staging";
  const std::string staging = stagingFolder + "/";
  std::error_code ignored;
  std::filesystem::remove_all(stagingFolder, ignored);
  auto fail = [&](const char* what, const std::string& name) {
    CCLog("AssetsManager: %s: %s", what, name.c_str());
    std::filesystem::remove_all(stagingFolder, ignored);
    return false;
  };

  ZipFile archive(package);
  unz_global_info64 global;
  if (archive.zip == nullptr || unzGetGlobalInfo64(archive.zip, &global) != UNZ_OK)
    return fail("cannot open the package", package);
  // Made new, so that nothing found in its place is written through.
  if (!makeFolders(storagePath) || ::mkdir(stagingFolder.c_str(), 0755) != 0)
    return fail("cannot create the staging folder", staging);

  std::vector<std::string> files;
  std::vector<std::string> folders;
  long long inflated = 0;
  std::vector<char> buffer(kReadChunk);
  int status = unzGoToFirstFile(archive.zip);
  while (status == UNZ_OK) {
    if (abort != nullptr && abort->load()) return fail("the update was abandoned", package);
    char rawName[kMaxEntryName + 1];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive.zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK)
      return fail("cannot read an entry of the package", package);
    // The size is the name's real length, even when rawName received only part of it. Without this
    // test the string below would be read past the end of the buffer.
    if (info.size_filename >= kMaxEntryName) return fail("an entry name is too long", package);
    // Built with its length, so that a zero byte inside the name is kept and the name check can
    // refuse it.
    const std::string name(rawName, info.size_filename);
    if (!isSafePackageEntryName(name)) return fail("refused entry name", name);
    if (name.back() == '/') {
      if (!makeFolders(staging + name)) return fail("cannot create the folder", name);
      folders.push_back(name);
    } else {
      if (!allowLuaCode && isLuaCodeName(name)) return fail("Lua code from a package not fetched over https", name);
      const std::string target = staging + name;
      if (!makeFolders(parentOf(target) + "/")) return fail("cannot create the folder of", name);
      if (unzOpenCurrentFile(archive.zip) != UNZ_OK) return fail("cannot open the entry", name);
      std::FILE* out = std::fopen(target.c_str(), "wb");
      bool ok = out != nullptr;
      bool first = true;
      while (ok) {
        const int read = unzReadCurrentFile(archive.zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (read <= 0) {
          // 0 marks the end of the entry, a negative value a read or inflate error.
          ok = read == 0;
          break;
        }
        // Counts the bytes that really come out, over all entries, before they are written. With a
        // limit of 10000, the first chunk of 8192 is written; a second makes 16384 and stops the
        // extraction.
        inflated += read;
        if (inflated > inflateLimit) {
          CCLog("AssetsManager: the package inflates past archive.inflate.max.bytes (%lld bytes)", inflateLimit);
          ok = false;
        } else if (first && !allowLuaCode && isBytecode(buffer.data(), static_cast<size_t>(read))) {
          CCLog("AssetsManager: Lua bytecode from a package not fetched over https");
          ok = false;
        } else {
          ok = std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out) == static_cast<size_t>(read);
        }
        first = false;
      }
      if (out != nullptr && std::fclose(out) != 0) ok = false;
      // Closing an entry that was read to its end also compares its checksum, so damaged data
      // shows up here.
      if (unzCloseCurrentFile(archive.zip) != UNZ_OK) ok = false;
      if (!ok) return fail("cannot extract the entry", name);
      files.push_back(name);
    }
    status = unzGoToNextFile(archive.zip);
  }
  // The loop also ends when moving on fails. Only the end-of-list status proves that all entries
  // were seen.
  if (status != UNZ_END_OF_LIST_OF_FILE) return fail("cannot move to the next entry of", package);

  // Everything is extracted: only now do the entries replace the files in place.
  for (const std::string& folder : folders)
    if (!makeFolders(storagePath + folder)) return fail("cannot create the folder", storagePath + folder);
  for (const std::string& name : files) {
    const std::string target = storagePath + name;
    // rename replaces an existing file in one step but cannot cross file systems, which is a
    // reason to keep the staging folder inside the storage folder.
    if (!makeFolders(parentOf(target) + "/") || std::rename((staging + name).c_str(), target.c_str()) != 0)
      return fail("cannot move the entry into place", name);
  }
  std::filesystem::remove_all(stagingFolder, ignored);
  return true;
}

}  // namespace cocos2d::extension
