/*
 * Resolves resource names to paths, reads files and zip entries into new[] buffers, and words the
 * log lines about files that gave no bytes. A name goes through the lookup dictionary, then is
 * tried under each effective search path with each resolution folder; the first hit is cached
 * under the name as requested. Setters that replace the dictionary, the resolution order, the
 * search paths or the root clear that cache, since its paths were found under the old values. The
 * messages retrace the same search, and a mutex-guarded store of folder listings helps find names
 * that differ only in letter case.
 */
#include "cocos2dx/files/CCFileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include <unzip.h>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/files/CCFileUtilsIOS.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Created by the first sharedFileUtils call and set back to null by purgeFileUtils, so a later
// call builds a new instance with default search paths.
CCFileUtils* sharedInstance = nullptr;
bool popupNotify = true;
CCResourceDataReader resourceDataReader = nullptr;

// getFileData only reads: a write or append mode would truncate or create the file.
bool isReadMode(const char* mode) { return mode[0] == 'r' && std::strpbrk(mode, "wa+") == nullptr; }

// Tests the pointer instead of calling sharedFileUtils, so that a cache trim after purgeFileUtils
// does not build a new instance just to empty it.
void purgeSharedCachedEntries() {
  if (sharedInstance != nullptr) sharedInstance->purgeCachedEntries();
}

}  // namespace

CCFileUtils* CCFileUtils::sharedFileUtils() {
  if (sharedInstance == nullptr) {
    sharedInstance = new CCFileUtilsIOS();
    // init runs once the object is complete, because it reaches the virtual isAbsolutePath, which
    // would not dispatch to the derived class from the base constructor.
    sharedInstance->init();
    ccRegisterSharedPurge(purgeFileUtils);
    ccRegisterCacheTrim(purgeSharedCachedEntries, kCCTrimFiles);
  }
  return sharedInstance;
}

// Search paths, dictionary and cache go with the instance; the installed resource reader and the
// popup flag live outside it and stay as set.
void CCFileUtils::purgeFileUtils() {
  delete sharedInstance;
  sharedInstance = nullptr;
}

CCFileUtils::CCFileUtils() = default;

// Gives back the reference that setFilenameLookupDictionary retained.
CCFileUtils::~CCFileUtils() { CC_SAFE_RELEASE(filenameLookupDict_); }

uint32_t CCFileUtils::getClassTypeInfo() {
  static const uint32_t id = ccHashTypeName(typeid(CCFileUtils));
  return id;
}

// Leaves one empty search path and one empty resolution folder, so the nested loops of
// fullPathForFilename run at least once and try a name just as it is written.
bool CCFileUtils::init() {
  searchPaths_.push_back(searchRootPath_);
  searchResolutionsOrder_.push_back("");
  updateSearchPathArray();
  return true;
}

void CCFileUtils::purgeCachedEntries() { fullPathCache_.clear(); }

// A setting of zero or less gives a limit of 0, under which getFileData accepts only empty files,
// as it refuses sizes greater than the limit.
unsigned long long ccFileReadLimit() {
  const std::int64_t value = HostSettings::shared().values().fileReadMaxBytes;
  return value > 0 ? static_cast<unsigned long long>(value) : 0;
}

bool ccIsRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Resolves the name, checks the opened descriptor and then reads in one go. The size is zeroed
// before the first early return, so a caller sees 0 on every failure. Checking the descriptor and
// not the path means the file tested is the one read, even if the path is replaced meanwhile.
unsigned char* CCFileUtils::getFileData(const char* fileName, const char* mode, unsigned long* size) {
  if (size != nullptr) *size = 0;
  if (fileName == nullptr) return nullptr;
  if (mode == nullptr) mode = "rb";
  if (!isReadMode(mode)) {
    ccSayOnceHere("getFileData: mode \"%s\" is not a read mode (file %s)", mode, ccQuoted(fileName).c_str());
    return nullptr;
  }
  std::string path = fullPathForFilename(fileName);
  // Opened without blocking: opening a FIFO for reading otherwise waits for a
  // writer that may never come.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The length comes from the file's status, not a seek: a seek to the end of a
  // directory or device answers nonsense lengths.
  struct stat status;
  // The reader that asked says why, once per file (ccSayFileNotRead).
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<unsigned long long>(status.st_size) > ccFileReadLimit()) {
    ::close(fd);
    return nullptr;
  }
  // On success the stream owns the descriptor and fclose closes both; on failure the descriptor is
  // still held here and has to be closed by hand.
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  size_t length = static_cast<size_t>(status.st_size);
  // A length of 0 still gives a non-null array, which is how an empty file differs from a failed
  // read.
  unsigned char* buffer = new (std::nothrow) unsigned char[length];
  if (buffer == nullptr) {
    CCLog("getFileData: no memory for the %zu bytes of %s", length, ccQuoted(path).c_str());
    std::fclose(file);
    return nullptr;
  }
  // The count read is what the caller gets as size: a file that shrank after fstat gives fewer
  // bytes than length, and one that grew is cut at length.
  size_t read = length == 0 ? 0 : std::fread(buffer, 1, length, file);
  std::fclose(file);
  if (size != nullptr) *size = read;
  return buffer;
}

// Finds one entry, bounds its claimed size, inflates it whole and returns it only if the length
// and checksum agree. The archive is tested for being a regular file first, since unzOpen on a
// FIFO could wait.
unsigned char* CCFileUtils::getFileDataFromZip(const char* zipPath, const char* fileName, unsigned long* size) {
  if (size != nullptr) *size = 0;
  if (zipPath == nullptr || fileName == nullptr || zipPath[0] == '\0') return nullptr;

  if (!ccIsRegularFile(zipPath)) {
    ccSayFileNotRead("zip archive", zipPath, zipPath);
    return nullptr;
  }
  unzFile zip = unzOpen(zipPath);
  if (zip == nullptr) return nullptr;
  ByteBuffer buffer;
  // Runs once; it is a block that break can leave, so every failure after unzOpen still reaches
  // unzClose below.
  do {
    // The 1 asks for a case-sensitive match, in line with the exact matching of file names
    // elsewhere.
    if (unzLocateFile(zip, fileName, 1) != UNZ_OK) break;
    char entryName[260];
    unz_file_info info;
    if (unzGetCurrentFileInfo(zip, &info, entryName, sizeof(entryName), nullptr, 0, nullptr, 0) != UNZ_OK) break;
    // The entry's header is outside data: its claimed size is bounded before
    // anything is allocated for it.
    if (info.uncompressed_size > ccInflateLimit() || info.uncompressed_size > INT32_MAX) {
      ccSayOnceOfFile(zipPath,
                      ccFormat("getFileDataFromZip: entry %s of %s claims %lu bytes, more than the limit of %lu",
                               ccQuoted(fileName).c_str(), ccQuoted(zipPath).c_str(),
                               static_cast<unsigned long>(info.uncompressed_size), ccInflateLimit()));
      break;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) break;
    buffer = ByteBuffer::allocate(info.uncompressed_size);
    const unsigned long length = buffer.size();
    // The count comes back as an int, which the INT32_MAX bound above keeps wide enough for
    // length. A failed allocation is turned into -1 so that it takes the same path as a read
    // error, and an entry of no bytes is not read at all.
    int read = !buffer ? -1 : (length == 0 ? 0 : unzReadCurrentFile(zip, buffer.data(), length));
    // Closing the entry checks its CRC; a short read or a bad CRC is a damaged entry.
    int closed = unzCloseCurrentFile(zip);
    if (read < 0 || static_cast<unsigned long>(read) != length || closed != UNZ_OK) {
      ccSayOnceOfFile(zipPath, ccFormat("getFileDataFromZip: entry %s of %s is damaged", ccQuoted(fileName).c_str(),
                                        ccQuoted(zipPath).c_str()));
      // The part already inflated is dropped, so the caller gets a whole entry or none.
      buffer = ByteBuffer();
    }
  } while (false);
  unzClose(zip);
  // The size is taken before release gives the array up to the caller.
  if (buffer && size != nullptr) *size = buffer.size();
  return buffer.release();
}

// Looks the whole name up, folders included, and only once: a replacement is not itself looked up
// again. A missing entry, a value that is not a string or an empty string leaves the name as it
// is.
std::string CCFileUtils::getNewFilename(const char* fileName) {
  if (fileName == nullptr) return "";
  if (filenameLookupDict_ != nullptr) {
    auto* replacement = dynamic_cast<CCString*>(filenameLookupDict_->objectForKey(std::string(fileName)));
    if (replacement != nullptr && replacement->length() > 0) return replacement->getCString();
  }
  return fileName;
}

// The resolution folder goes between the name's own folder and the file, not in front of both:
// ui/btn.png with resolution hd/ and search path /res/ is tried as /res/ui/hd/btn.png.
std::string CCFileUtils::getPathForFilename(const std::string& fileName, const std::string& resolutionDirectory,
                                            const std::string& searchPath) {
  std::string file = fileName;
  std::string directory;
  size_t slash = fileName.find_last_of('/');
  if (slash != std::string::npos) {
    directory = fileName.substr(0, slash + 1);
    file = fileName.substr(slash + 1);
  }
  return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

// Joins the two without adding a separator, so directory must be empty or end with a slash.
std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string& directory, const std::string& fileName) {
  std::string path = directory + fileName;
  return isFileExist(path) ? path : "";
}

std::string CCFileUtils::currentFolder() {
  std::string buffer(4096, '\0');
  while (getcwd(&buffer[0], buffer.size()) == nullptr) {
    // Only ERANGE, a buffer too small, is worth another try. The buffer doubles from 4096 bytes;
    // at 1 MiB it is still doubled once, so the last attempt has 2 MiB before the answer falls
    // back to the root.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  // Going through c_str cuts the string at the terminator getcwd wrote and drops the unused rest
  // of the buffer.
  return buffer.c_str();
}

std::string CCFileUtils::folderOfSearchPath(const std::string& searchPath) {
  return isAbsolutePath(searchPath) ? searchPath : currentFolder() + "/" + searchPath;
}

std::string CCFileUtils::describeLookup(const std::string& name) {
  if (isAbsolutePath(name)) return "";
  std::vector<std::string> folders;
  for (const std::string& searchPath : effectiveSearchPaths_) {
    std::string folder = ccNormalizedPath(folderOfSearchPath(searchPath));
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder = "\"" + folder + "\"";
    // Compared after normalising, so two spellings of one folder are named once. The list keeps
    // search order, which is why it is a vector searched in full and not a set.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  std::string text = " (looked for in ";
  for (size_t i = 0; i < folders.size(); ++i) text += (i == 0 ? "" : ", ") + folders[i];
  std::string current = currentFolder();
  if (current.back() != '/') current += '/';
  return text + (folders.empty() ? "" : " and ") + "the current folder \"" + current + "\")";
}

std::string CCFileUtils::whyNotRead(const std::string& name) {
  if (name.empty()) return "no file is named";
  // A name found under no search path comes back as given, so the stat below tries it in the
  // current folder, the last place describeLookup names.
  const std::string path = fullPathForFilename(name.c_str());
  struct stat status;
  if (!isAbsolutePath(name) && ::stat(path.c_str(), &status) != 0 && errno == ENOENT)
    return "it is missing" + describeLookup(name);
  return whyPathNotRead(path);
}

// Tests in an order where the first reason found is the one to tell: existence, kind, size,
// permission, then emptiness. It uses no instance state and the same limit as getFileData, so the
// two agree on what is too large.
std::string CCFileUtils::whyPathNotRead(const std::string& path) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "it is missing";
    return std::string("it cannot be read: ") + std::strerror(errno);
  }
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  const unsigned long long limit = ccFileReadLimit();
  if (static_cast<unsigned long long>(status.st_size) > limit)
    return "it has " + std::to_string(status.st_size) + " bytes, more than the limit of " + std::to_string(limit) +
           " (host setting \"file.read.max.bytes\")";
  if (::access(path.c_str(), R_OK) != 0) return std::string("it cannot be read: ") + std::strerror(errno);
  // Comes last because an empty file opens without error; it is a reason only once nothing else
  // stands in the way.
  if (status.st_size == 0) return "it is empty";
  return "";
}

// Places are asked in lookup order and the first near match is told. An empty or absolute name has
// no search places and goes straight to the single-path form.
std::string CCFileUtils::fileInOtherCase(const std::string& name) {
  if (name.empty() || isAbsolutePath(name)) return fileInOtherCaseBeside(name);
  for (const std::string& place : placesLookedFor(name)) {
    const std::string near = fileInOtherCaseBeside(place);
    if (!near.empty()) return near;
  }
  return "";
}

namespace {

// The folders a missing file was looked for in keep the hashes of their names'
// letter-case-folded forms, read again only when the folder changes, so a new
// missing name costs a look-up, not a read of its folder. At most
// kMostFoldersListed folders and kMostNamesListed names are kept, the folder
// least recently asked about let go first.
constexpr size_t kMostFoldersListed = 64;
// 1048576 names; at 8 bytes a hash that is 8 MiB at most over the kept listings.
constexpr size_t kMostNamesListed = size_t(1) << 20;

// A listing is current while the folder's modification time equals changed. lastAsked holds a
// value of the shared asked counter, not a clock time, so a larger number means asked about later.
struct FolderListing {
  timespec changed{};
  std::vector<size_t> forms;  // sorted
  unsigned long long lastAsked = 0;
};

// Keyed by device and inode, so different paths to one folder share a listing. names is the sum of
// the forms held in byFolder and must be adjusted with every insert and erase, or the limit
// drifts. The mutex guards all the other fields.
struct FolderListings {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, FolderListing> byFolder;
  size_t names = 0;
  unsigned long long asked = 0;
};

// Never destroyed: a loader thread may look a name up while the process exits.
FolderListings& folderListings() {
  static auto* listings = new FolderListings();
  return *listings;
}

// Different names can share a hash, so a match only means that the folder may hold the name, while
// the absence of a match is certain.
size_t formOf(const std::string& name) { return std::hash<std::string>()(ccLetterCaseFolded(name)); }

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A change made within a tick of the clock that stamps the folder after its
// last change leaves its time as it was: a listing read so soon after a change
// is not kept. File systems that keep whole seconds tick once or twice a second.
bool changedJustBefore(const timespec& changed, const timespec& readAt) {
  // A time with no nanoseconds is taken for one kept in whole seconds and gets 2 s, others 100 ms.
  // A folder changed at 10.000 s and read at 11.5 s is not kept; one changed at 10.25 s and read
  // at 10.40 s is. A change time ahead of the clock gives a negative gap and is not kept either.
  const long long margin = changed.tv_nsec == 0 ? 2000000000LL : 100000000LL;
  const long long since = (readAt.tv_sec - changed.tv_sec) * 1000000000LL + (readAt.tv_nsec - changed.tv_nsec);
  return since <= margin;
}

// False where the folder surely holds no name of the file's folded form (it
// holds none at all when it cannot be listed).
bool mayHoldFoldedName(const std::string& folder, const std::string& file) {
  struct stat status;
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  const size_t form = formOf(file);
  FolderListings& listings = folderListings();
  // Held while the folder is read as well, so a second thread asking about the same folder waits
  // and can use the listing if it was kept.
  std::lock_guard<std::mutex> lock(listings.mutex);
  const std::pair<dev_t, ino_t> id(status.st_dev, status.st_ino);
  auto kept = listings.byFolder.find(id);
  if (kept != listings.byFolder.end()) {
    if (sameTime(kept->second.changed, status.st_mtim)) {
      kept->second.lastAsked = ++listings.asked;
      return std::binary_search(kept->second.forms.begin(), kept->second.forms.end(), form);
    }
    // A stale listing is taken out of the total before the erase destroys the vector whose size is
    // needed.
    listings.names -= kept->second.forms.size();
    listings.byFolder.erase(kept);
  }
  timespec readAt{};
  // Taken before the folder is read, so a change made during the read is later than readAt, and
  // the margin keeps its stamp apart from the one stored.
  clock_gettime(CLOCK_REALTIME, &readAt);
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return false;
  FolderListing read;
  // The time from before the read is stored, so that a folder changed meanwhile no longer compares
  // equal and is read again at the next question.
  read.changed = status.st_mtim;
  // A folder of more names is searched among the first its listing gives.
  while (read.forms.size() < kMostNamesListed) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    read.forms.push_back(formOf(entry->d_name));
  }
  ::closedir(listing);
  std::sort(read.forms.begin(), read.forms.end());
  const bool holds = std::binary_search(read.forms.begin(), read.forms.end(), form);
  if (changedJustBefore(status.st_mtim, readAt)) return holds;
  // Lets go of the least recently asked folders until both limits hold. With 1000000 names kept
  // and 100000 new ones the sum passes 1048576, so listings go until it fits. The read above stops
  // at kMostNamesListed, so the new listing fits at the latest when the map is empty.
  while (!listings.byFolder.empty() &&
         (listings.byFolder.size() >= kMostFoldersListed || listings.names + read.forms.size() > kMostNamesListed)) {
    auto oldest =
        std::min_element(listings.byFolder.begin(), listings.byFolder.end(),
                         [](const auto& a, const auto& b) { return a.second.lastAsked < b.second.lastAsked; });
    listings.names -= oldest->second.forms.size();
    listings.byFolder.erase(oldest);
  }
  read.lastAsked = ++listings.asked;
  // Counted before std::move empties the vector.
  listings.names += read.forms.size();
  listings.byFolder.emplace(id, std::move(read));
  return holds;
}

}  // namespace

// A path without a slash names no folder to search, and one ending in a slash names no file; both
// give no hint.
std::string CCFileUtils::fileInOtherCaseBeside(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return "";
  const std::string folder = path.substr(0, slash + 1);
  const std::string file = path.substr(slash + 1);
  // The folder is read whole only for a name it may hold in another letter case.
  if (!mayHoldFoldedName(folder, file)) return "";
  // The kept listing holds only hashes, so the real spelling has to be read from the folder
  // itself.
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return "";
  std::string near;
  while (const dirent* entry = ::readdir(listing)) {
    // This comparison decides, as the hash may have matched by chance. An entry spelled exactly
    // like the file is passed over, because the hint is about a difference in case.
    if (strcasecmp(entry->d_name, file.c_str()) == 0 && file != entry->d_name) {
      near = entry->d_name;
      break;
    }
  }
  ::closedir(listing);
  if (near.empty()) return "";
  std::string shown = ccNormalizedPath(folder);
  if (shown.empty() || shown.back() != '/') shown += '/';
  return "; the folder " + ccQuoted(shown) + " has " + ccQuoted(near) +
         ", which differs from it only in letter case: file names are matched exactly";
}

std::string CCFileUtils::nameGivenFor(const std::string& path) {
  // The cache has no lock, so only the thread that built this object walks it.
  if (std::this_thread::get_id() != owner_) return path;
  // Searches the cache backwards, from path to name. If several names resolved to one path, the
  // first in the map's byte order is given; after the cache is cleared the path itself comes back.
  for (const auto& [name, resolved] : fullPathCache_)
    if (resolved == path) return name;
  return path;
}

std::vector<std::string> CCFileUtils::placesLookedFor(const std::string& name) {
  std::vector<std::string> places;
  if (name.empty() || isAbsolutePath(name)) return places;
  auto add = [&places](const std::string& path) {
    const std::string normalized = ccNormalizedPath(path);
    // With a search root set, the default empty search path and the root entry added last stand
    // for the same folder, so duplicates are expected here.
    if (std::find(places.begin(), places.end(), normalized) == places.end()) places.push_back(normalized);
  };
  const std::string newName = getNewFilename(name.c_str());
  const size_t slash = newName.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : newName.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? newName : newName.substr(slash + 1);
  for (const std::string& searchPath : effectiveSearchPaths_) {
    std::string folder = folderOfSearchPath(searchPath);
    if (folder.empty() || folder.back() != '/') folder += '/';
    for (const std::string& resolution : searchResolutionsOrder_) add(folder + directory + resolution + file);
  }
  // Uses the name as given, not its replacement, because that is what fullPathForFilename returns
  // when nothing matched.
  add(currentFolder() + "/" + name);
  return places;
}

// The cache is keyed by the name before the dictionary replaces it. Only hits are stored: a name
// not found is searched for again each time, so a file that appears later is picked up, while a
// cached path is returned without checking that it still exists.
std::string CCFileUtils::fullPathForFilename(const char* fileName) {
  if (fileName == nullptr) return "";
  std::string name = fileName;
  if (isAbsolutePath(name)) return name;

  auto cached = fullPathCache_.find(name);
  if (cached != fullPathCache_.end()) return cached->second;

  std::string newName = getNewFilename(fileName);
  for (const std::string& searchPath : effectiveSearchPaths_) {
    for (const std::string& resolution : searchResolutionsOrder_) {
      std::string path = getPathForFilename(newName, resolution, searchPath);
      if (!path.empty()) {
        fullPathCache_[name] = path;
        return path;
      }
    }
  }
  return name;
}

const char* CCFileUtils::fullPathFromRelativeFile(const char* fileName, const char* relativeFile) {
  std::string relative = relativeFile != nullptr ? relativeFile : "";
  size_t slash = relative.find_last_of('/');
  std::string directory = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
  return CCString::create(directory + getNewFilename(fileName))->getCString();
}

// Expects a metadata dictionary with version 1 and a filenames dictionary of replacements. A file
// turned down for its metadata or version leaves the lookup already in force untouched.
void CCFileUtils::loadFilenameLookupDictionaryFromFile(const char* fileName) {
  std::string path = fullPathForFilename(fileName);
  if (path.empty()) return;
  CCDictionary* dict = CCDictionary::createWithContentsOfFile(path.c_str());
  if (dict == nullptr) return;
  auto* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("metadata")));
  if (metadata == nullptr) {
    ccSayOnceOfFile(path, ccFormat("filename lookup file %s has no metadata; ignored", ccQuoted(path).c_str()));
    return;
  }
  auto* version = dynamic_cast<CCString*>(metadata->objectForKey(std::string("version")));
  if (version == nullptr || version->intValue() != 1) {
    ccSayOnceOfFile(path, ccFormat("filename lookup file %s is not of version 1; ignored", ccQuoted(path).c_str()));
    return;
  }
  // If filenames is absent or not a dictionary the cast gives null, which clears the current
  // lookup.
  setFilenameLookupDictionary(dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("filenames"))));
}

void CCFileUtils::setFilenameLookupDictionary(CCDictionary* dict) {
  fullPathCache_.clear();
  // Retained before the old one is released: when both are the same object, releasing first could
  // destroy it.
  CC_SAFE_RETAIN(dict);
  CC_SAFE_RELEASE(filenameLookupDict_);
  filenameLookupDict_ = dict;
}

// Stores each folder with a trailing slash, as getPathForFilename joins strings without adding
// one: hd and sd/ become hd/, sd/ and the empty folder.
void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& orders) {
  fullPathCache_.clear();
  searchResolutionsOrder_.clear();
  bool hasEmpty = false;
  for (std::string order : orders) {
    if (order.empty()) {
      hasEmpty = true;
    } else if (order.back() != '/') {
      order += '/';
    }
    searchResolutionsOrder_.push_back(order);
  }
  // The plain directory is always tried, last unless the caller placed it.
  if (!hasEmpty) searchResolutionsOrder_.push_back("");
}

void CCFileUtils::addSearchResolutionsOrder(const char* order) {
  searchResolutionsOrder_.push_back(order != nullptr ? order : "");
}

const std::vector<std::string>& CCFileUtils::getSearchResolutionsOrder() { return searchResolutionsOrder_; }

void CCFileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  fullPathCache_.clear();
  searchPaths_ = paths;
  updateSearchPathArray();
}

const std::vector<std::string>& CCFileUtils::getSearchPaths() { return searchPaths_; }

void CCFileUtils::addSearchPath(const char* path) {
  if (path == nullptr || path[0] == '\0') return;
  searchPaths_.push_back(path);
  updateSearchPathArray();
}

void CCFileUtils::setSearchRootPath(const char* path) {
  fullPathCache_.clear();
  searchRootPath_ = path != nullptr ? path : "";
  updateSearchPathArray();
}

// Rebuilds the effective list from searchPaths_, which keeps the paths as given so that a new root
// can be applied to them. Root /res with paths hd/ and /dlc/ gives /res/hd/, /dlc/ and finally
// /res/ as the last resort. It has to run after each change to the paths or the root.
void CCFileUtils::updateSearchPathArray() {
  if (!searchRootPath_.empty() && searchRootPath_.back() != '/' && searchRootPath_.back() != '\\')
    searchRootPath_ += '/';
  effectiveSearchPaths_.clear();
  for (const std::string& path : searchPaths_)
    effectiveSearchPaths_.push_back(isAbsolutePath(path) ? path : searchRootPath_ + path);
  if (!searchRootPath_.empty()) effectiveSearchPaths_.push_back(searchRootPath_);
}

std::string CCFileUtils::getCachePath() { return cachePath_.empty() ? getWritablePath() : cachePath_; }

void CCFileUtils::setWritablePath(const char* path) { writablePath_ = path != nullptr ? path : ""; }

void CCFileUtils::setCachePath(const char* path) { cachePath_ = path != nullptr ? path : ""; }

bool CCFileUtils::isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

void CCFileUtils::setPopupNotify(bool notify) { popupNotify = notify; }

bool CCFileUtils::isPopupNotify() { return popupNotify; }

// The base class knows no property-list format, so this and the next two answer as if nothing
// could be read or written; CCFileUtilsIOS overrides them.
CCDictionary* CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string&) { return nullptr; }

bool CCFileUtils::writeToFile(CCDictionary*, const std::string&) { return false; }

CCArray* CCFileUtils::createCCArrayWithContentsOfFile(const std::string&) { return nullptr; }

void CCFileUtils::setResourceDataReader(CCResourceDataReader reader) { resourceDataReader = reader; }

// Either reader gets the name unresolved. The size is zeroed first, so it is 0 even if an
// installed reader fails without writing it.
unsigned char* CCFileUtils::readResourceData(const char* fileName, const char* mode, unsigned long* size) {
  if (size != nullptr) *size = 0;
  if (resourceDataReader != nullptr) return resourceDataReader(fileName, mode, size);
  return sharedFileUtils()->getFileData(fileName, mode, size);
}

// The file lines of ccMistakes.h, which need the file utilities to say why.

namespace {
// The innermost holder on this thread; outer_ links to the one around it, so holders must end in
// the reverse order of their making.
thread_local ccFilesNotReadHeld* filesHeld = nullptr;
}  // namespace

ccFilesNotReadHeld::ccFilesNotReadHeld() : outer_(filesHeld) { filesHeld = this; }

// Steps back to the outer holder, then logs what nobody took, leaving out entries whose own line
// was already said.
ccFilesNotReadHeld::~ccFilesNotReadHeld() {
  filesHeld = outer_;
  for (const File& file : files_)
    if (file.unsaid) CCLog("%s %s cannot be read: %s", file.what.c_str(), file.shown.c_str(), file.why.c_str());
}

// Moving the list out leaves it empty, so the destructor logs nothing for files the taker now
// answers for.
std::vector<ccFilesNotReadHeld::File> ccFilesNotReadHeld::take() { return std::move(files_); }

// With no path the name is resolved through the shared instance; with one, only that path is
// examined. Returns true when a line was logged or handed to a holder.
bool ccSayFileNotRead(const std::string& what, const std::string& name, const std::string& path) {
  const std::string why =
      path.empty() ? CCFileUtils::sharedFileUtils()->whyNotRead(name) : CCFileUtils::whyPathNotRead(path);
  // A file that reads whole gave no bytes through a reader of its own (an
  // archive, a cipher) that said why.
  if (why.empty()) return false;
  // The holder's line is about more than the file: it is said whether or not
  // the file's own line was.
  const bool first = ccFirstMistakeOfFile(name, "cannot be read");
  // A repeat is dropped unless a holder is active; it is then still collected, with first false.
  if (!first && filesHeld == nullptr) return false;
  // Names are matched in their letter case: a file missing so names the one
  // it was likely meant to be.
  std::string near;
  // A test for the beginning of the text, so it also matches the longer form that lists the
  // folders searched.
  if (why.rfind("it is missing", 0) == 0)
    near =
        path.empty() ? CCFileUtils::sharedFileUtils()->fileInOtherCase(name) : CCFileUtils::fileInOtherCaseBeside(path);
  if (filesHeld != nullptr) {
    filesHeld->files_.push_back({what, ccQuoted(ccFileAsNamed(name)), why + near, first});
    return true;
  }
  CCLog("%s %s cannot be read: %s%s", what.c_str(), ccQuoted(ccFileAsNamed(name)).c_str(), why.c_str(), near.c_str());
  return true;
}

std::string ccFileAsNamed(const std::string& file) { return CCFileUtils::sharedFileUtils()->nameGivenFor(file); }

bool ccSayFileOfAnotherKind(const std::string& what, const std::string& name, const std::string& kind,
                            const std::string& why) {
  // The kind is part of the text passed on, so one file can be reported separately for different
  // kinds.
  if (!ccFirstMistakeOfFile(name, "is not " + kind)) return false;
  CCLog("%s %s is not %s%s", what.c_str(), ccQuoted(ccFileAsNamed(name)).c_str(), kind.c_str(),
        why.empty() ? "" : (": " + why).c_str());
  return true;
}

}  // namespace cocos2d
