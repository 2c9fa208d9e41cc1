#include "extensions/studio/timeline/TimelineFiles.h"

#include <memory>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"

namespace cocostudio::timeline {

using namespace cocos2d;

std::string readTimelineFile(const std::string& fileName, std::string* fullPath) {
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  const std::string path = files->fullPathForFilename(fileName.c_str());
  if (fullPath != nullptr) *fullPath = path;
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(files->getFileData(path.c_str(), "r", &size));
  if (bytes == nullptr || size == 0) {
    CCLog("Node file %s cannot be read", fileName.c_str());
    return "";
  }
  return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

std::string nodeFileLogPrefix(const std::string& fileName) { return "Node file \"" + fileName + "\""; }

std::string pathInsideResources(const std::string& folder, const std::string& name, const char* what) {
  if (name.empty()) return "";
  const std::string path = ccPathInsideResources(folder, name);
  if (path.empty()) CCLog("Node file: %s \"%s\" lies outside the resource folders; ignored", what, name.c_str());
  return path;
}

}  // namespace cocostudio::timeline
