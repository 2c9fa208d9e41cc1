/*
 * Resolves paths as text, without asking the file system, and decides whether they stay within the
 * folders resources may come from. ccPathInsideResources joins and normalises a name first and
 * tests it afterwards, because the prefix comparison in isInsideFolder is meaningful only once
 * ".." parts are gone. ccPathClimbs is the stricter test: it refuses a ".." part even where
 * normalising would cancel it, as in "a/../b".
 */
#include "cocos2dx/files/ResourcePaths.h"

#include <cstring>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCFileUtilsIOS.h"

namespace cocos2d {

std::string ccNormalizedPath(const std::string& path) {
  const bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  // The bound includes path.size() so that the text after the last slash is handled; an empty part
  // there is dropped.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." cancels a real folder but never another "..": "a/../../b" becomes "../b". In an
      // absolute path a surplus ".." is dropped, so "/../a" becomes "/a".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (absolute) continue;
    }
    parts.push_back(part);
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += '/';
    result += parts[i];
  }
  return result;
}

namespace {

// Expects path to be normalised already; only folder is normalised here.
bool isInsideFolder(const std::string& path, std::string folder) {
  folder = ccNormalizedPath(folder);
  if (folder.empty()) return false;
  if (folder == "/") return true;
  // The character after the prefix must be a slash, otherwise "/data/resources" would count as
  // inside "/data/res".
  return path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

}  // namespace

bool ccIsInsideResourceRoots(const std::string& path) {
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  std::string bundle;
  if (auto* ios = dynamic_cast<CCFileUtilsIOS*>(files)) bundle = ios->getBundlePath();
  if (!bundle.empty() && isInsideFolder(path, bundle)) return true;
  for (const std::string& search : files->getSearchPaths()) {
    if (search.empty()) continue;
    const std::string folder = files->isAbsolutePath(search) ? search : bundle + "/" + search;
    if (isInsideFolder(path, folder)) return true;
  }
  return isInsideFolder(path, files->getWritablePath());
}

std::string ccPathInsideResources(const std::string& folder, const std::string& name) {
  if (name.empty()) return "";
  // No separator is added, so folder has to end with its own slash: "ui/" and "../a.png" give
  // "a.png", which is accepted.
  const std::string path = ccNormalizedPath(name[0] == '/' ? name : folder + name);
  const bool climbs = path == ".." || path.compare(0, 3, "../") == 0;
  if (path.empty() || climbs || (path[0] == '/' && !ccIsInsideResourceRoots(path))) return "";
  return path;
}

bool ccPathClimbs(const std::string& path, const char* separators) {
  if (!path.empty() && std::strchr(separators, path[0]) != nullptr) return true;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of(separators, start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace cocos2d
