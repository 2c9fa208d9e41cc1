#pragma once

#include <string>

#include "cocos2dx/files/CCFileUtils.h"

namespace cocos2d {

// The application's file utilities. The bundle is the resource root folder
// (host setting "resource.root", default the current directory, which holds
// res/), followed when the setting changes; the writable and cache folders are per-user folders named after the
// application (host setting "app.name", default "Varnowe") under
// $XDG_DATA_HOME and $XDG_CACHE_HOME, unless the host settings "path.writable"
// and "path.caches" name others. Both folders are created on first request.
class CCFileUtilsIOS : public CCFileUtils {
 public:
  CCFileUtilsIOS();

  std::string fullPathForFilename(const char* fileName) override;
  std::string getWritablePath() override;
  std::string getCachePath() override;
  bool isFileExist(const std::string& path) override;
  bool isDirectoryExist(const std::string& path) override;
  bool isAbsolutePath(const std::string& path) override;
  std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName) override;
  std::string folderOfSearchPath(const std::string& searchPath) override;

  CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& fileName) override;
  bool writeToFile(CCDictionary* dict, const std::string& fullPath) override;
  CCArray* createCCArrayWithContentsOfFile(const std::string& fileName) override;

  // Absolute, without a trailing '/'.
  const std::string& getBundlePath();

 private:
  // The bundle's path of a relative resource, or "" when the bundle has none.
  std::string bundlePathForResource(const std::string& directory, const std::string& fileName) const;

  // Takes the resource root the settings name now.
  void followResourceRoot();

  std::string bundlePath_;
  unsigned settingsRevision_ = 0;
};

}  // namespace cocos2d
