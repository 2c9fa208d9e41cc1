#pragma once

#include <map>
#include <string>

namespace cocos2d {

// Process-wide settings of the Linux host: what iOS would report (screen size,
// language, writable folders) and values moved out of code (cipher keys).
// Read from one "key = value" file; tests set values directly.
class HostSettings {
 public:
  static HostSettings& shared();

  // Merges the file's keys into the settings; false (with a log line) when the
  // file cannot be read. Lines: "key = value", "#" starts a comment.
  bool loadFile(const std::string& path);
  // Same rules as loadFile, from text; returns the number of malformed lines.
  int loadText(const std::string& text);

  void set(const std::string& key, const std::string& value);
  void remove(const std::string& key);
  void clear();
  bool has(const std::string& key) const;

  std::string getString(const std::string& key, const std::string& fallback = "") const;
  int getInt(const std::string& key, int fallback) const;
  float getFloat(const std::string& key, float fallback) const;
  bool getBool(const std::string& key, bool fallback) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace cocos2d
