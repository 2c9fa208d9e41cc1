#pragma once

#include <set>
#include <string>
#include <unordered_map>

namespace cocos2d {

// The persistent key/value store of scripts and extensions. Values live in a
// property list, "UserDefault.plist" in the writable folder, kept in memory
// and written by flush (and when the store is purged) through a temporary
// file and a rename, so a crash leaves either the old or the new file whole.
//
// An older store, "UserDefault.xml" in the caches folder, is migrated key by
// key: whenever a key is read or written while that file still holds it, the
// value moves to the property list and the element leaves the XML file; the
// file is deleted once it holds no element.
//
// The shared instance is made once and never freed: scripts and extensions
// keep its pointer across purges (it is no engine object, nothing counts
// them), and every call through it reaches the store as it is then.
class CCUserDefault {
 public:
  static CCUserDefault* sharedUserDefault();
  // Writes pending values and forgets the store (and the folders it was
  // found in); the next call, through any pointer to the instance, loads it
  // again.
  static void purgeSharedUserDefault();

  bool getBoolForKey(const char* key, bool defaultValue = false);
  int getIntegerForKey(const char* key, int defaultValue = 0);
  float getFloatForKey(const char* key, float defaultValue = 0.0f);
  double getDoubleForKey(const char* key, double defaultValue = 0.0);
  std::string getStringForKey(const char* key, const std::string& defaultValue = "");

  // Stored in memory until the next flush.
  void setBoolForKey(const char* key, bool value);
  void setIntegerForKey(const char* key, int value);
  void setFloatForKey(const char* key, float value);
  void setDoubleForKey(const char* key, double value);
  void setStringForKey(const char* key, const std::string& value);

  // Writes the store to disk; false (with a log line) when it could not be
  // written, in which case the previous file is left as it was.
  bool flush();

  static bool isXMLFileExist();
  static const std::string& getXMLFilePath();
  const std::string& getStoreFilePath() const { return storePath_; }

  CCUserDefault(const CCUserDefault&) = delete;
  CCUserDefault& operator=(const CCUserDefault&) = delete;

 private:
  CCUserDefault() = default;
  ~CCUserDefault() = delete;

  // Reads the store when it is not in memory.
  void ensureLoaded();
  // Writes pending values and frees the store in memory.
  void unload();
  void loadStore();
  // Moves the key's value from the XML store into the store, made from the
  // element's text by makeNode (which returns a plist node).
  void migrateFromXml(const char* key, void* (*makeNode)(const char* text));
  // The stored node for the key, after migrating it from the XML store.
  void* valueForKey(const char* key);
  void sayKeyInOtherCase(const char* key);
  // Adds the key to keysByFoldedForm_ once that is made.
  void noteKeyForm(const char* key);
  void putValue(const char* key, void* node);
  void setValue(const char* key, void* node);
  // The key's value as getFloatForKey and getDoubleForKey read it.
  double readNumber(const char* key, double defaultValue, const char* getter);
  // Says that a getter did not read the key's stored value as its type, and
  // what it gave (readAs); once for each key and type until the key is set
  // again.
  void reportUnreadable(const char* key, void* node, const char* getter, const std::string& readAs);

  void* store_ = nullptr;  // plist_t dictionary; null until loaded
  std::string storePath_;
  bool dirty_ = false;
  std::set<std::string> reportedKeys_;  // "a number best": type, then key
  // The first key stored in each letter-case-folded form (ccLetterCaseFolded),
  // so that a key read in another letter case is found without a walk of the
  // store; made at the first miss, then kept as keys are stored. Keys are
  // never taken out of a loaded store, so the first stays first.
  std::unordered_map<std::string, std::string> keysByFoldedForm_;
  bool keysByFoldedFormMade_ = false;
};

}  // namespace cocos2d
