/*
 * Anchors relative resource names at a resource root taken from the host settings, or at the
 * current folder when none is set, and supplies per-user folders for saved data and caches. The
 * root is followed lazily: lookups call followResourceRoot first, which notices a new settings
 * revision and clears the inherited path cache if the root moved. Property lists are read and
 * written through CCPropertyList.
 */
#include "cocos2dx/files/CCFileUtilsIOS.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCPropertyList.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Stops at one character, so the root folder stays a slash and does not become empty.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string withTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// $variable when it holds an absolute path (relative ones are invalid by the
// XDG rules), else home + fallback.
std::string xdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return withoutTrailingSlashes(value);
  return hostHomeFolder() + fallback;
}

// Creates each missing parent in turn: for /a/b/c it makes /a, /a/b, then the whole path. The
// search starts at 1 to skip the leading slash. EEXIST is accepted because a parent usually exists
// or another process may have just made it.
bool makeDirectories(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// The setting when it is present, else the per-user folder; created if needed.
std::string userFolder(const std::string& setting, const char* variable, const char* fallback) {
  std::string folder = setting;
  // The settings keep app.name one folder name.
  if (folder.empty()) folder = xdgFolder(variable, fallback) + "/" + HostSettings::shared().values().appName;
  folder = withTrailingSlash(folder);
  // A failure is only logged; the path is still returned to the caller.
  if (!makeDirectories(withoutTrailingSlashes(folder)))
    CCLog("folder %s cannot be created: %s", ccQuoted(folder).c_str(), std::strerror(errno));
  return folder;
}

bool pathExists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

}  // namespace

CCFileUtilsIOS::CCFileUtilsIOS() { followResourceRoot(); }

void CCFileUtilsIOS::followResourceRoot() {
  const HostSettings& settings = HostSettings::shared();
  // The empty test makes the first call go through even if the settings revision equals the
  // initial settingsRevision_.
  if (settings.revision() == settingsRevision_ && !bundlePath_.empty()) return;
  settingsRevision_ = settings.revision();
  std::string root = settings.values().resourceRoot;
  if (root.empty()) {
    root = currentFolder();
  } else if (root[0] != '/') {
    root = currentFolder() + "/" + root;
  }
  root = withoutTrailingSlashes(root);
  // Other settings can raise the revision too; the cache is kept when the root is unchanged.
  if (root == bundlePath_) return;
  bundlePath_ = root;
  // Paths found under the old root no longer hold.
  fullPathCache_.clear();
}

const std::string& CCFileUtilsIOS::getBundlePath() {
  followResourceRoot();
  return bundlePath_;
}

std::string CCFileUtilsIOS::fullPathForFilename(const char* fileName) {
  // Must come before the base lookup, which would otherwise answer from paths cached under the old
  // root.
  followResourceRoot();
  return CCFileUtils::fullPathForFilename(fileName);
}

std::string CCFileUtilsIOS::getWritablePath() {
  return userFolder(HostSettings::shared().values().pathWritable, "XDG_DATA_HOME", "/.local/share");
}

std::string CCFileUtilsIOS::getCachePath() {
  return userFolder(HostSettings::shared().values().pathCaches, "XDG_CACHE_HOME", "/.cache");
}

bool CCFileUtilsIOS::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string CCFileUtilsIOS::folderOfSearchPath(const std::string& searchPath) {
  followResourceRoot();
  if (isAbsolutePath(searchPath)) return searchPath;
  // A root of / is left out so that the result does not start with two slashes: /game and res/
  // give /game/res/, while / and res/ give /res/.
  return (bundlePath_ == "/" ? "" : bundlePath_) + "/" + searchPath;
}

// Being const it cannot refresh bundlePath_, so callers run followResourceRoot first. Directory
// ui/ and file a.png under /game give /game/ui/a.png.
std::string CCFileUtilsIOS::bundlePathForResource(const std::string& directory, const std::string& fileName) const {
  if (fileName.empty()) return "";
  std::string path = bundlePath_ == "/" ? "" : bundlePath_;
  if (!directory.empty()) path += "/" + withoutTrailingSlashes(directory);
  path += "/" + fileName;
  return pathExists(path) ? path : "";
}

bool CCFileUtilsIOS::isFileExist(const std::string& path) {
  if (path.empty()) return false;
  followResourceRoot();
  if (path[0] == '/') return pathExists(path);
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return !bundlePathForResource("", path).empty();
  return !bundlePathForResource(path.substr(0, slash + 1), path.substr(slash + 1)).empty();
}

bool CCFileUtilsIOS::isDirectoryExist(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Unlike the base version, a hit under a relative directory comes back absolute, so cached paths
// do not depend on a later change of the current folder.
std::string CCFileUtilsIOS::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& fileName) {
  followResourceRoot();
  if (!directory.empty() && directory[0] == '/') {
    std::string path = directory + fileName;
    return pathExists(path) ? path : "";
  }
  return bundlePathForResource(directory, fileName);
}

CCDictionary* CCFileUtilsIOS::createCCDictionaryWithContentsOfFile(const std::string& fileName) {
  return CCPropertyList::createDictionaryFromFile(fullPathForFilename(fileName.c_str()));
}

bool CCFileUtilsIOS::writeToFile(CCDictionary* dict, const std::string& fullPath) {
  return CCPropertyList::writeDictionaryToFile(dict, fullPath);
}

// An unreadable file gives a new empty array, so the caller owns and releases the result in both
// cases.
CCArray* CCFileUtilsIOS::createCCArrayWithContentsOfFile(const std::string& fileName) {
  CCArray* array = CCPropertyList::createArrayFromFile(fullPathForFilename(fileName.c_str()));
  return array != nullptr ? array : new CCArray();
}

}  // namespace cocos2d
