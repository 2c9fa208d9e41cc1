/*
 * Reads the text of node files and resolves the resource names found in them, answering an empty
 * string on failure.
 */
#include "extensions/studio/timeline/TimelineFiles.h"

#include <memory>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/reader/InterfaceFileReport.h"

namespace cocostudio::timeline {

using namespace cocos2d;

std::string readTimelineFile(const std::string& fileName, std::string* fullPath) {
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::string path = files->fullPathForFilename(fileName.c_str());
  // Filled before the read, so the caller gets the path even when reading fails.
  if (fullPath != nullptr) *fullPath = path;
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(files->getFileData(path.c_str(), "r", &size));
  // A file of zero bytes counts as unreadable and is logged like a missing one.
  if (bytes == nullptr || size == 0) {
    ccSayFileNotRead("Node file", fileName);
    return "";
  }
  // The size is passed along, so a zero byte inside the file does not cut the text short.
  return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

std::string nodeFileLogPrefix(const std::string& fileName) { return "Node file " + ccQuoted(fileName); }

std::string pathInsideResources(const std::string& folder, const std::string& name, const char* what) {
  // Returns before the path check, so an absent name logs nothing.
  if (name.empty()) return "";
  const std::string path = ccPathInsideResources(folder, name);
  if (path.empty())
    InterfaceFileReport::sayOfCurrentFile(
        "Node file", std::string(what) + " \"" + name + "\" lies outside the resource folders; ignored");
  return path;
}

}  // namespace cocostudio::timeline
