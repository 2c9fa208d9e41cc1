#pragma once

#include <map>
#include <optional>
#include <string>

namespace cocos2d {

// The standard user defaults: numbers by key, kept in a property list in the
// writable folder and written atomically on every change, so a crash leaves
// the old file or the new one.
class UserDefaults {
 public:
  static UserDefaults& standard();

  // Reads the file (a missing or unreadable one gives empty defaults, logged
  // when unreadable).
  void open(const std::string& path);
  const std::string& path() const { return path_; }

  std::optional<double> number(const std::string& key) const;
  void setNumber(const std::string& key, double value);
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  void clear();

 private:
  void save() const;

  std::string path_;
  std::map<std::string, double> values_;
};

}  // namespace cocos2d
