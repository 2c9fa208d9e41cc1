#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace cocos2d {

// Every setting the engine reads, typed and checked once when it is set.
// Keys, types, defaults and ranges are in the key table (HostSettingKeys.cpp).
struct HostSettingValues {
  std::string scriptCipherKey;
  std::string scriptCipherSignature;
  std::string resourceRoot;  // empty: the current folder
  std::string hostBackend;   // headless | window | auto
  float screenWidth = 0;     // points
  float screenHeight = 0;
  float screenScale = 0;  // pixels per point
  std::string screenOrientation;
  std::string deviceIdiom;
  std::int64_t deviceDpi = -1;  // -1: from scale and idiom
  std::string appLanguage;      // empty: from the environment
  std::string appName;
  std::string pathWritable;  // empty: the per-user folder
  std::string pathCaches;
  std::int64_t inflateMaxBytes = 0;
  std::int64_t archiveInflateMaxBytes = 0;
  std::int64_t fileReadMaxBytes = 0;
  std::int64_t tmxMaxCells = 0;
  std::int64_t tmxMaxObjects = 0;
  std::string cczKey;  // empty or 32 hexadecimal digits
  std::string accelerometerListen;
  std::int64_t accelerometerPort = 0;
  std::string audioDevice;  // system | null | loopback
  bool audioOtherAudioPlaying = false;
  std::string audioRoute;
  bool audioLog = false;
  std::string analyticsKey;
  std::string shareAppId;
  std::string adKey;
  std::string messagingApp;
  std::string shareTitle;
  std::string shareText;
  std::string storeId;
  std::string storePage;
  std::string otherStorePage;
  std::string servicesParameters;
  std::string servicesSystemVersion;
  float servicesParametersAfter = -1;
  float servicesInterstitialAfter = -1;
  float servicesAlertButton = -1;
  std::string nativeUrlOpener;
  std::int64_t nativeAlertButton = -1;  // -1: alerts wait for a test to choose
  bool networkFlightMode = false;
  float networkHostLookupSeconds = 0;
  std::string networkHttpCaFile;  // empty: the system store
  std::int64_t networkHttpMaxBodyBytes = 0;
  float assetsTimeoutSeconds = 0;
  bool assetsRequireHttpsForCode = false;
  float websocketHandshakeTimeoutSeconds = 0;
};

// Folder: a path, its leading "~/" the home folder. ListenAddress: an IPv4
// address or "any". Version: whole numbers joined by dots.
enum class SettingType {
  Text,
  Choice,
  FolderName,
  Folder,
  HexKey,
  ListenAddress,
  Version,
  Number,
  WholeNumber,
  Switch
};

// The max of a whole number without an upper limit of its own (any size a
// file can have); its readers clamp to their own limits.
constexpr double kSettingUnbounded = 9007199254740992.0;

// One row of the key table.
struct SettingKey {
  const char* key;
  SettingType type;
  const char* fallback;  // the default, written as a value of the file
  double min, max;       // Number and WholeNumber, both inclusive
  const char* choices;   // Choice: "a|b|c"
  const char* shown;     // the default as the README shows it; null: `fallback`
  const char* sets;      // what the key sets, as the README says it
  std::variant<std::string HostSettingValues::*, float HostSettingValues::*, std::int64_t HostSettingValues::*,
               bool HostSettingValues::*>
      field;
};

// The key table, in the README's order.
const std::vector<SettingKey>& hostSettingKeys();
const SettingKey* findHostSettingKey(const std::string& key);

// $HOME, or the user's entry's home when HOME holds no absolute path.
std::string hostHomeFolder();

// Process-wide settings of the Linux host: what iOS would report (screen size,
// language, writable folders) and values moved out of code (cipher keys).
// Read from one "key = value" file; the player's options and tests set keys
// directly. A value that does not fit its key is logged with its key (and its
// line) and the key keeps its default.
class HostSettings {
 public:
  HostSettings();
  static HostSettings& shared();

  // Merges the file's keys into the settings; false (with a log line) when the
  // file cannot be read. Lines: "key = value", "#" starts a comment.
  bool loadFile(const std::string& path);
  // Same rules as loadFile, from text; returns the number of malformed lines.
  int loadText(const std::string& text);

  void set(const std::string& key, const std::string& value);
  // The key goes back to its default.
  void remove(const std::string& key);
  void clear();
  bool has(const std::string& key) const;

  // What the engine reads.
  const HostSettingValues& values() const { return values_; }
  // Changes whenever a value may have: readers that keep something derived
  // from a value compare it.
  unsigned revision() const { return revision_; }

  // The text of any key as it was given, also of keys outside the table.
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  int getInt(const std::string& key, int fallback) const;
  float getFloat(const std::string& key, float fallback) const;
  bool getBool(const std::string& key, bool fallback) const;

 private:
  // where: what a report names, e.g. the file and the line.
  int readLines(const std::string& text, const std::string& origin);
  void apply(const std::string& key, const std::string& value, const std::string& where);

  std::map<std::string, std::string> text_;
  HostSettingValues values_;
  unsigned revision_ = 0;
};

}  // namespace cocos2d
