/*
 * Keeps a game's settings in an in-memory property list dictionary, loaded on demand from one file
 * and written back whole. A getter first moves a value still held by the legacy XML file into the
 * dictionary, then looks the key up and converts the type it finds. A setter replaces the value,
 * marks the store dirty and drops the key's XML element. The methods load the store again when
 * needed, because a purge empties the one shared instance while callers keep their pointer. Values
 * wait in memory for flush, which migration, a purge with pending values and a setter that finds
 * an XML element call themselves.
 */
#include "cocos2dx/support/CCUserDefault.h"

#include <dirent.h>
#include <fcntl.h>
#include <plist/plist.h>
#include <signal.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/base/ccUTF8.h"
#include "cocos2dx/files/AtomicFile.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCPropertyList.h"
#include "cocos2dx/files/PlistValues.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr const char* kStoreFileName = "UserDefault.plist";
constexpr const char* kXmlStoreFileName = "UserDefault.xml";
// A store is a few keys of game state; anything this large is not one.
constexpr off_t kMaxStoreFileSize = 64 * 1024 * 1024;

CCUserDefault* sharedInstance = nullptr;

// The string is allocated once and not destroyed, so it can still be used while static objects are
// torn down at exit. An empty string means the path is not computed yet.
std::string& xmlStorePath() {
  static auto* path = new std::string();
  return *path;
}

void computeXmlStorePath() {
  // Does nothing while a path is known. A purge clears it, so the next call asks for the cache
  // folder again.
  if (!xmlStorePath().empty()) return;
  std::string folder = CCFileUtils::sharedFileUtils()->getCachePath();
  if (folder.empty() || folder.back() != '/') folder += '/';
  xmlStorePath() = folder + kXmlStoreFileName;
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  // "/a/b/x" gives "/a/b", "/x" gives "/", and a bare "x" gives ".", the current folder.
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool makeFolders(const std::string& folder) {
  struct stat status;
  if (stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  // Makes the parents from the top down: for "/a/b/c" it tries "/a", then "/a/b". The search
  // starts at index 1 to pass over the root slash. Failures here are ignored, since a parent that
  // exists already fails too; the last mkdir decides.
  for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
    mkdir(folder.substr(0, slash).c_str(), 0700);
  // EEXIST counts as success, because another process may have made the folder after the stat
  // above.
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// The store's folder is made on first save; the write itself goes through the
// shared atomic writer (a temporary name unique to the process, the mode and
// links of the old file kept).
bool writeFileAtomically(const std::string& path, const char* data, size_t length) {
  if (!makeFolders(folderOf(path))) {
    ccSayOnceOfFile(path, ccFormat("%s was not saved: cannot create its folder (%s)", ccQuoted(path).c_str(),
                                   std::strerror(errno)));
    return false;
  }
  return ccWriteFileAtomically(path, data, length, "user defaults");
}

// Temporary files that writers killed before their rename left beside the
// store: the one fixed name of older builds, and those of processes that no
// longer run. A live writer's file is left alone.
void removeStaleTemporaries(const std::string& storePath) {
  const std::string folder = folderOf(storePath);
  const std::string base = storePath.substr(folder == "." ? 0 : folder.size() + 1);
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  // With the store "UserDefault.plist", a name such as "UserDefault.plist.tmp-4321" is taken as
  // the file of process 4321.
  const std::string prefix = base + ".tmp-";
  while (dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    bool stale = name == base + ".tmp";
    if (!stale && name.compare(0, prefix.size(), prefix) == 0) {
      const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
      // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it does
      // not; a process of another user fails with EPERM instead, and its file stays. The test for
      // a positive number comes first because kill takes 0 and negative numbers as process groups,
      // and a suffix without digits parses as 0.
      stale = pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }
    if (stale) unlink((folder + "/" + name).c_str());
  }
  closedir(listing);
}

// A name beside the store for a damaged copy that no earlier copy holds.
std::string freeDamagedName(const std::string& storePath) {
  std::string name = storePath + ".damaged";
  struct stat status;
  // The names run ".damaged", ".damaged-2", ".damaged-3" and so on. At most a hundred copies
  // gather: once the names up to ".damaged-99" are taken, ".damaged-100" is returned as it is, and
  // the caller's rename replaces that file. lstat makes a dangling link count as taken.
  for (int copy = 2; copy <= 100 && lstat(name.c_str(), &status) == 0; ++copy)
    name = storePath + ".damaged-" + std::to_string(copy);
  return name;
}

// The legacy XML store's element for one key, with the document holding it.
struct XmlStoreElement {
  // Owns the element below, which is valid only as long as this document lives. Held by pointer,
  // so that moving the struct leaves the element where it is.
  std::unique_ptr<tinyxml2::XMLDocument> document;
  tinyxml2::XMLElement* element = nullptr;
};

// Reads and parses the XML file anew at each call, so the result reflects the last rewrite. A null
// key, a missing file, an unreadable file or an absent key all give a result whose element is
// null, which callers test.
XmlStoreElement findXmlStoreElement(const char* key) {
  XmlStoreElement found;
  if (!key || !CCUserDefault::isXMLFileExist()) return found;
  const std::string& path = CCUserDefault::getXMLFilePath();
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size));
  if (!data) {
    ccSayOnceOfFile(path, "can not read xml file");
    return found;
  }
  auto document = std::make_unique<tinyxml2::XMLDocument>();
  document->Parse(reinterpret_cast<const char*>(data.get()), size);
  tinyxml2::XMLElement* root = document->FirstChildElement();
  if (!root) {
    ccSayOnceOfFile(path, "read root node error");
    return found;
  }
  // A root with no elements left means that the migration is complete. Deleting the file makes
  // later lookups stop at isXMLFileExist instead of parsing it again.
  if (!root->FirstChildElement()) {
    std::remove(path.c_str());
    return found;
  }
  for (tinyxml2::XMLElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
    if (std::strcmp(element->Name(), key) == 0) {
      found.document = std::move(document);
      found.element = element;
      break;
    }
  }
  return found;
}

// Deletes the element from the parsed document and writes the rest back. Removing the last element
// leaves an empty root in the file, which the next findXmlStoreElement deletes.
void removeXmlStoreElement(XmlStoreElement& found) {
  if (!found.element) return;
  found.document->DeleteNode(found.element);
  // DeleteNode has freed the element, so the pointer must not be used again.
  found.element = nullptr;
  tinyxml2::XMLPrinter printer;
  found.document->Print(&printer);
  // CStrSize counts the terminating null, which does not belong in the file.
  writeFileAtomically(CCUserDefault::getXMLFilePath(), printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// Limits a value to the range of int, so that a later cast cannot wrap: 3000000000 becomes
// 2147483647. The result stays a long long for callers that widen it again.
long long clampedInteger(long long value) { return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value; }

// Gives the fallback for dictionaries, arrays, data and dates. Any number other than zero is true.
bool boolOf(plist_t node, bool fallback) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
      return plist_bool_val_is_true(node) != 0;
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return value != 0;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return value != 0;
    }
    case PLIST_STRING: {
      // As the platform reads a string as a boolean: Y, y, T, t or a digit 1-9 first.
      const char* text = plist_get_string_ptr(node, nullptr);
      while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
      // A sign and leading zeros are passed over before the deciding character: "-07" stops at 7
      // and is true, while "0" runs to the end of the text and is false.
      if (*text == '+' || *text == '-') ++text;
      while (*text == '0') ++text;
      // strchr also finds the terminating null of its own list, so without the second test an
      // empty or all-zero text would count as true.
      return std::strchr("YyTt123456789", *text) != nullptr && *text != '\0';
    }
    default:
      return fallback;
  }
}

// Returns false, with *out untouched, for types that have no reading as a number. A text gives its
// leading number: "12abc" gives 12 and "abc" gives 0. Callers report such texts themselves.
bool doubleOf(plist_t node, double* out) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
      *out = plist_bool_val_is_true(node) ? 1 : 0;
      return true;
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      *out = static_cast<double>(static_cast<int64_t>(value));
      return true;
    }
    case PLIST_REAL:
      plist_get_real_val(node, out);
      return true;
    case PLIST_STRING:
      *out = std::strtod(plist_get_string_ptr(node, nullptr), nullptr);
      return true;
    default:
      return false;
  }
}

// Blanks, then a sign or a digit, or the first letter of a yes or a no.
bool isBooleanText(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n') ++text;
  // The null is tested first, because strchr would find it at the end of the list and accept a
  // blank text.
  return *text != '\0' && std::strchr("+-0123456789YyTtNnFf", *text) != nullptr;
}

// A stored value as a log line shows it: a text in quotes, cut short, or its kind.
std::string shownValue(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING:
      return "the text \"" + ccShortenedText(plist_get_string_ptr(node, nullptr), 40) + "\"";
    case PLIST_DICT:
      return "a dictionary";
    case PLIST_ARRAY:
      return "an array";
    case PLIST_DATA:
      return "data";
    case PLIST_DATE:
      return "a date";
    default:
      return "a value of another kind";
  }
}

std::string shownNumber(double value) {
  char text[32];
  // "%g" keeps six significant digits, so a default of 0.1f, widened to 0.10000000149, is logged
  // as 0.1.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

CCUserDefault* CCUserDefault::sharedUserDefault() {
  computeXmlStorePath();
  if (!sharedInstance) sharedInstance = new CCUserDefault();
  // The instance may exist with its store unloaded after a purge, so loading is checked at each
  // call and not only when the instance is made.
  sharedInstance->ensureLoaded();
  return sharedInstance;
}

void CCUserDefault::purgeSharedUserDefault() {
  // Only the store is dropped; the instance stays, as callers may hold its pointer.
  if (sharedInstance) sharedInstance->unload();
  xmlStorePath().clear();
}

void CCUserDefault::ensureLoaded() {
  if (store_) return;
  std::string folder = CCFileUtils::sharedFileUtils()->getWritablePath();
  if (folder.empty() || folder.back() != '/') folder += '/';
  storePath_ = folder + kStoreFileName;
  // An empty dictionary is in place before loading, so a missing or damaged file simply leaves an
  // empty store. It also makes store_ non-null, which is what marks the store as loaded.
  store_ = plist_new_dict();
  dirty_ = false;
  loadStore();
  ccRegisterSharedPurge(purgeSharedUserDefault);
}

void CCUserDefault::unload() {
  if (!store_) return;
  // Must come before the dictionary is freed. flush calls ensureLoaded, which returns at once here
  // because store_ is still set.
  if (dirty_) flush();
  plist_free(static_cast<plist_t>(store_));
  store_ = nullptr;
  dirty_ = false;
  // The reports and the key index describe the store just freed, so both start over with the next
  // one.
  reportedKeys_.clear();
  keysByFoldedForm_.clear();
  keysByFoldedFormMade_ = false;
}

void CCUserDefault::loadStore() {
  removeStaleTemporaries(storePath_);
  struct stat status;
  // No file yet is the normal first run: the empty dictionary from ensureLoaded stays.
  if (stat(storePath_.c_str(), &status) != 0) return;
  const char* problem = nullptr;
  plist_t root = nullptr;
  // Tested before reading, so an oversized file is not pulled into memory and a FIFO or a device
  // is not opened.
  if (!S_ISREG(status.st_mode) || status.st_size > kMaxStoreFileSize) {
    problem = "not a file of a plausible size";
  } else {
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(CCFileUtils::sharedFileUtils()->getFileData(storePath_.c_str(), "rb", &size));
    if (!data)
      problem = "cannot be read";
    else if (size > 0)
      // Checked like every other property list: a small binary store can
      // otherwise expand its shared objects to gigabytes.
      root = static_cast<plist_t>(CCPropertyList::checkedNodeFromData(data.get(), size, storePath_.c_str()));
    // An empty file also ends here, since root stays null for it. So does a valid property list
    // whose top is an array, for example.
    if (!problem && (!root || plist_get_node_type(root) != PLIST_DICT)) problem = "not a property list dictionary";
  }
  if (problem) {
    // Kept aside rather than overwritten by the next save.
    std::string aside = freeDamagedName(storePath_);
    ccSayOnceOfFile(storePath_, ccFormat("user defaults %s are unusable (%s); moved to %s, starting empty",
                                         ccQuoted(storePath_).c_str(), problem, ccQuoted(aside).c_str()));
    std::rename(storePath_.c_str(), aside.c_str());
    // Root can be a valid node of the wrong type here, which nothing else owns.
    if (root) plist_free(root);
    return;
  }
  // The loaded dictionary replaces the empty one, which has to be freed first. From here on store_
  // owns root.
  plist_free(static_cast<plist_t>(store_));
  store_ = root;
}

// Writes the whole store even when nothing is pending. After a failed save dirty_ keeps its value,
// so a later purge tries once more to write pending values.
bool CCUserDefault::flush() {
  ensureLoaded();
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(static_cast<plist_t>(store_), &xml, &length);
  if (!xml) {
    CCLog("user defaults were not saved: cannot encode them");
    return false;
  }
  bool saved = writeFileAtomically(storePath_, xml, length);
  plist_to_xml_free(xml);
  if (saved) dirty_ = false;
  return saved;
}

bool CCUserDefault::isXMLFileExist() {
  const std::string& path = getXMLFilePath();
  // Opened without blocking: a FIFO would otherwise wait for a writer at
  // every read of a missing key.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  // The open descriptor is examined, not the path, so the answer is about the very file that was
  // opened. A directory can also be opened for reading and is turned away here.
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  if (!regular) ccSayFileNotRead("user defaults XML file", path, path);
  return regular;
}

// The reference leads to the shared string, which a purge clears. Copy it if it must outlast one.
const std::string& CCUserDefault::getXMLFilePath() {
  computeXmlStorePath();
  return xmlStorePath();
}

// The element leaves the XML file only once the store holding the value is on
// disk, so a failure to save loses nothing.
void CCUserDefault::migrateFromXml(const char* key, void* (*makeNode)(const char* text)) {
  ensureLoaded();
  // A null key finds nothing, so getters may pass one through here and get their default.
  XmlStoreElement found = findXmlStoreElement(key);
  if (!found.element) return;
  // An element without content carries no value: it is removed below and the key reads as missing.
  // If the save fails, the element stays in the file and the next read migrates it again.
  if (const tinyxml2::XMLNode* child = found.element->FirstChild()) {
    putValue(key, makeNode(child->Value() ? child->Value() : ""));
    if (!flush()) return;
  }
  removeXmlStoreElement(found);
}

// Looks only in the dictionary, so getters call migrateFromXml first. The node still belongs to
// the store: it is valid until the key is set again or the store is unloaded, and callers must not
// free it.
void* CCUserDefault::valueForKey(const char* key) {
  ensureLoaded();
  if (key == nullptr) return nullptr;
  plist_t node = plist_dict_get_item(static_cast<plist_t>(store_), key);
  if (node == nullptr) sayKeyInOtherCase(key);
  return node;
}

// Keys are matched in their letter case: a read of "highscore" misses the
// "highScore" a game stored, and gives the default.
void CCUserDefault::sayKeyInOtherCase(const char* key) {
  if (!keysByFoldedFormMade_) {
    CCPropertyList::forEachEntry(store_, [this](const char* stored, void*) {
      // try_emplace keeps the first spelling when several keys fold to the same form.
      if (stored != nullptr) keysByFoldedForm_.try_emplace(ccLetterCaseFolded(stored), stored);
    });
    keysByFoldedFormMade_ = true;
  }
  const auto found = keysByFoldedForm_.find(ccLetterCaseFolded(key));
  // The exact key is known to be missing, so a match on the folded form means that the stored key
  // differs in letter case.
  if (found == keysByFoldedForm_.end()) return;
  const std::string& near = found->second;
  if (near.empty() || !ccFirstMistakeOfFile(storePath_, "key " + std::string(key) + " near " + near)) return;
  ccSayMistake("user defaults: no key " + ccQuoted(key) + "; the store has " + ccQuoted(near) +
               ", which differs from it only in letter case: keys are matched exactly, so the read gives its default");
}

void CCUserDefault::noteKeyForm(const char* key) {
  // Before the index exists there is nothing to update, as the walk at the first miss will pick
  // this key up.
  if (keysByFoldedFormMade_) keysByFoldedForm_.try_emplace(ccLetterCaseFolded(key), key);
}

// Takes ownership of the node: plist_dict_set_item makes it part of the dictionary and frees the
// value it replaces. The key must not be null.
void CCUserDefault::putValue(const char* key, void* node) {
  ensureLoaded();
  // The new value deserves a fresh report. These three words must match those that
  // reportUnreadable builds its entries from, such as "a number best".
  for (const char* type : {"a boolean", "a text", "a number"}) reportedKeys_.erase(std::string(type) + " " + key);
  plist_dict_set_item(static_cast<plist_t>(store_), key, static_cast<plist_t>(node));
  noteKeyForm(key);
  dirty_ = true;
}

// The new value replaces whatever the XML store held, so its element goes
// even when saving fails: it must not come back over the new value.
void CCUserDefault::setValue(const char* key, void* node) {
  if (!key) {
    // The setters have already made the node, and no dictionary will own it.
    plist_free(static_cast<plist_t>(node));
    return;
  }
  putValue(key, node);
  XmlStoreElement found = findXmlStoreElement(key);
  if (found.element) {
    flush();
    removeXmlStoreElement(found);
  }
}

void CCUserDefault::reportUnreadable(const char* key, void* node, const char* getter, const std::string& readAs) {
  // The kind is chosen by the getter's name, so callers must pass exactly these spellings. The
  // integer, float and double getters share "a number", so a bad value is reported once among the
  // three.
  const char* type = std::strcmp(getter, "getBoolForKey") == 0     ? "a boolean"
                     : std::strcmp(getter, "getStringForKey") == 0 ? "a text"
                                                                   : "a number";
  if (!reportedKeys_.insert(std::string(type) + " " + key).second) return;
  CCLog("user defaults %s: %s holds %s, not %s, so %s gives %s (said once for the key and type)",
        ccQuoted(storePath_).c_str(), ccQuoted(key).c_str(), shownValue(static_cast<plist_t>(node)).c_str(), type,
        getter, readAs.c_str());
}

bool CCUserDefault::getBoolForKey(const char* key, bool defaultValue) {
  // Only the exact text "true" migrates as true; "1" or "True" becomes false.
  migrateFromXml(key, [](const char* text) -> void* { return plist_new_bool(std::strcmp(text, "true") == 0); });
  plist_t node = static_cast<plist_t>(valueForKey(key));
  if (!node) return defaultValue;
  const bool value = boolOf(node, defaultValue);
  const plist_type type = plist_get_node_type(node);
  // A text is reported when it does not look like a yes or a no, yet its reading is still
  // returned: "maybe" gives false, not the default. A dictionary or a date gives the default.
  if (type == PLIST_STRING ? !isBooleanText(plist_get_string_ptr(node, nullptr))
                           : type != PLIST_BOOLEAN && type != PLIST_UINT && type != PLIST_REAL)
    reportUnreadable(key, node, "getBoolForKey",
                     std::string(value ? "true" : "false") + (type == PLIST_STRING ? "" : ", the default"));
  return value;
}

int CCUserDefault::getIntegerForKey(const char* key, int defaultValue) {
  migrateFromXml(key, [](const char* text) -> void* {
    // The clamped value is widened with its sign before it becomes unsigned, the form
    // setIntegerForKey stores as well.
    return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(clampedInteger(std::strtoll(text, nullptr, 10)))));
  });
  plist_t node = static_cast<plist_t>(valueForKey(key));
  if (!node) return defaultValue;
  switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Reads the unsigned bits back as signed: -5 is held as 18446744073709551611 and comes out
      // as -5 again. A value beyond int is limited, not wrapped.
      return static_cast<int>(clampedInteger(static_cast<int64_t>(value)));
    }
    case PLIST_STRING: {
      const char* text = plist_get_string_ptr(node, nullptr);
      // Only the leading integer counts, so "12.7" and "12abc" both give 12.
      const int value = static_cast<int>(clampedInteger(std::strtoll(text, nullptr, 10)));
      if (!ccIsNumberText(text)) reportUnreadable(key, node, "getIntegerForKey", std::to_string(value));
      return value;
    }
    default: {
      double value = 0;
      if (!doubleOf(node, &value)) {
        reportUnreadable(key, node, "getIntegerForKey", "the default, " + std::to_string(defaultValue));
        return defaultValue;
      }
      // NaN fails both comparisons below, and casting it to int would be undefined.
      if (std::isnan(value)) return 0;
      // Limits come before the cast for the same reason. In range the fraction is cut off: 2.9
      // gives 2 and -2.9 gives -2.
      return value <= INT_MIN ? INT_MIN : value >= INT_MAX ? INT_MAX : static_cast<int>(value);
    }
  }
}

float CCUserDefault::getFloatForKey(const char* key, float defaultValue) {
  // Narrowed to float before it is stored, so a migrated value equals the one setFloatForKey would
  // have stored for it.
  migrateFromXml(key, [](const char* text) -> void* { return plist_new_real(static_cast<float>(std::atof(text))); });
  return static_cast<float>(readNumber(key, defaultValue, "getFloatForKey"));
}

double CCUserDefault::getDoubleForKey(const char* key, double defaultValue) {
  migrateFromXml(key, [](const char* text) -> void* { return plist_new_real(std::atof(text)); });
  return readNumber(key, defaultValue, "getDoubleForKey");
}

// Expects the caller to have migrated the key. The getter's name is used only for the report.
double CCUserDefault::readNumber(const char* key, double defaultValue, const char* getter) {
  plist_t node = static_cast<plist_t>(valueForKey(key));
  if (!node) return defaultValue;
  double value = 0;
  if (!doubleOf(node, &value)) {
    reportUnreadable(key, node, getter, "the default, " + shownNumber(defaultValue));
    return defaultValue;
  }
  if (plist_get_node_type(node) == PLIST_STRING && !ccIsNumberText(plist_get_string_ptr(node, nullptr)))
    reportUnreadable(key, node, getter, shownNumber(value));
  return value;
}

std::string CCUserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
  migrateFromXml(key, [](const char* text) -> void* { return plist_new_string(text); });
  plist_t node = static_cast<plist_t>(valueForKey(key));
  if (!node) return defaultValue;
  char text[64];
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* value = plist_get_string_ptr(node, &length);
      // Built with the stored length, so the copy does not depend on a terminating null.
      return std::string(value, length);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      std::snprintf(text, sizeof text, "%lld", static_cast<long long>(static_cast<int64_t>(value)));
      return text;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      // The shortest text that reads back as the same value.
      for (int precision = 1; precision <= 17; ++precision) {
        // A stored 0.1 stops at one digit with "0.1", while 0.1f, widened to double, needs all
        // seventeen: "0.10000000149011612". Seventeen digits suffice for any finite double. NaN
        // equals nothing, so its loop runs to the end and still leaves a text.
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) break;
      }
      return text;
    }
    case PLIST_BOOLEAN:
      return plist_bool_val_is_true(node) ? "1" : "0";
    default:
      reportUnreadable(key, node, "getStringForKey", "the default, \"" + defaultValue + "\"");
      return defaultValue;
  }
}

void CCUserDefault::setBoolForKey(const char* key, bool value) { setValue(key, plist_new_bool(value)); }

void CCUserDefault::setIntegerForKey(const char* key, int value) {
  // Widening through int64_t keeps the sign, so that getIntegerForKey can restore negative values.
  setValue(key, plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value))));
}

void CCUserDefault::setFloatForKey(const char* key, float value) { setValue(key, plist_new_real(value)); }

void CCUserDefault::setDoubleForKey(const char* key, double value) { setValue(key, plist_new_real(value)); }

void CCUserDefault::setStringForKey(const char* key, const std::string& value) {
  setValue(key, plist_new_string(value.c_str()));
}

}  // namespace cocos2d
