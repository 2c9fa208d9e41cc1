#pragma once

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/base/ccTypeNameHash.h"

namespace cocos2d {

class CCArray;
class CCDictionary;

// Reads a resource into a new[] buffer the caller frees with delete[]; null when
// it cannot be read. The script host installs its cipher-aware reader here so
// that property lists, images and XML read through it (signed files included).
typedef unsigned char* (*CCResourceDataReader)(const char* path, const char* mode, unsigned long* size);

// Turns resource names into paths (search paths x resolution directories, an
// optional lookup dictionary, a cache by requested name) and paths into bytes.
// Buffers returned by the getters are new[] arrays freed with delete[].
class CCFileUtils : public TypeInfo {
 public:
  static CCFileUtils* sharedFileUtils();
  static void purgeFileUtils();

  uint32_t getClassTypeInfo() override;
  virtual ~CCFileUtils();

  virtual void purgeCachedEntries();

  // *size is always written: the bytes read, 0 on failure. Null when the file
  // cannot be opened, is not a regular file or is larger than
  // ccFileReadLimit() (logged); an empty file gives a non-null buffer.
  virtual unsigned char* getFileData(const char* fileName, const char* mode, unsigned long* size);
  // zipPath is used as given (not resolved).
  virtual unsigned char* getFileDataFromZip(const char* zipPath, const char* fileName, unsigned long* size);

  // Absolute names come back unchanged; unresolvable names come back unchanged too.
  virtual std::string fullPathForFilename(const char* fileName);

  virtual void loadFilenameLookupDictionaryFromFile(const char* fileName);
  // Retains dict (null clears the lookup); clears the full-path cache.
  virtual void setFilenameLookupDictionary(CCDictionary* dict);

  // The result is owned by an autoreleased CCString.
  virtual const char* fullPathFromRelativeFile(const char* fileName, const char* relativeFile);

  virtual void setSearchResolutionsOrder(const std::vector<std::string>& orders);
  virtual void addSearchResolutionsOrder(const char* order);
  virtual const std::vector<std::string>& getSearchResolutionsOrder();
  virtual void setSearchPaths(const std::vector<std::string>& paths);
  virtual const std::vector<std::string>& getSearchPaths();

  // Ends with '/'.
  virtual std::string getWritablePath() = 0;
  virtual std::string getCachePath();
  virtual void setWritablePath(const char* path);
  virtual void setCachePath(const char* path);

  // For a log line about a resource that could not be read: where a relative
  // name was looked for, as ' (looked for in "/root/" and the current folder
  // "/cwd/")': each search path, then the current folder, where a name found
  // nowhere else is opened as given. Empty for an absolute name.
  std::string describeLookup(const std::string& name);
  // For a message about a file found nowhere: the absolute, normalised paths
  // fullPathForFilename tries for a relative name (each search path through
  // each resolution folder), then the name in the current folder, each once.
  // Empty for an absolute name.
  std::vector<std::string> placesLookedFor(const std::string& name);

  // Why the named resource gives no bytes, for a line that names it: "it is
  // missing" and where it was looked for, or why the file found cannot be read
  // (whyPathNotRead); "" when it can.
  std::string whyNotRead(const std::string& name);
  // Why the file at path cannot be read: it is missing, a folder, not a regular
  // file, larger than ccFileReadLimit(), not readable (the system's reason) or
  // empty; "" when it can. Safe on any thread.
  static std::string whyPathNotRead(const std::string& path);
  // For a line about a file that is missing: a file beside where it was
  // looked for whose name differs from it only in letter case, as
  // '; the folder "/res/" has "Ship.png", which differs from it only in letter
  // case: file names are matched exactly'; "" when there is none. The name as
  // given (relative names through placesLookedFor), or a path; the second is
  // safe on any thread.
  std::string fileInOtherCase(const std::string& name);
  static std::string fileInOtherCaseBeside(const std::string& path);
  // The name a game gave that resolved to the path, for a line that names a
  // file as the game named it; the path itself when none did, and on any
  // thread but the one that made the file utilities.
  std::string nameGivenFor(const std::string& path);

  virtual bool isFileExist(const std::string& path) = 0;
  virtual bool isDirectoryExist(const std::string& path) = 0;
  virtual bool isAbsolutePath(const std::string& path);

  virtual void setPopupNotify(bool notify);
  virtual bool isPopupNotify();

  virtual bool init();
  virtual std::string getNewFilename(const char* fileName);
  virtual std::string getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                         const std::string& searchPath);
  virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName);
  // The folder a search path stands for, absolute.
  virtual std::string folderOfSearchPath(const std::string& searchPath);
  // The process's working folder, without a trailing '/'; "/" when it has no name.
  static std::string currentFolder();

  // A new dictionary the caller owns (not autoreleased), or null.
  virtual CCDictionary* createCCDictionaryWithContentsOfFile(const std::string& fileName);
  // Writes dict as an XML property list; false when the file could not be written.
  virtual bool writeToFile(CCDictionary* dict, const std::string& fullPath);
  // A new array the caller owns; empty (never null) when the file cannot be read.
  virtual CCArray* createCCArrayWithContentsOfFile(const std::string& fileName);

  void setSearchRootPath(const char* path);
  void addSearchPath(const char* path);
  void updateSearchPathArray();

  // The reader used for resources that may be enciphered; null restores plain reading.
  static void setResourceDataReader(CCResourceDataReader reader);
  // Reads through the installed reader (resolving the name), else through getFileData.
  static unsigned char* readResourceData(const char* fileName, const char* mode, unsigned long* size);

 protected:
  CCFileUtils();

  CCDictionary* filenameLookupDict_ = nullptr;
  std::vector<std::string> searchResolutionsOrder_;
  std::vector<std::string> searchPaths_;
  std::vector<std::string> effectiveSearchPaths_;
  std::string searchRootPath_;
  std::map<std::string, std::string> fullPathCache_;
  std::string writablePath_;
  std::string cachePath_;
  std::thread::id owner_ = std::this_thread::get_id();
};

// The largest file getFileData reads: the host setting "file.read.max.bytes",
// default 256 MiB, above any real resource; a larger file (a sparse one, a
// device image) would be read whole into memory.
unsigned long long ccFileReadLimit();

// Whether path names a regular file (links followed), asked without opening
// it: opening a FIFO can block.
bool ccIsRegularFile(const std::string& path);

}  // namespace cocos2d
