#include "cocos2dx/platform/host/HostSettings.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <variant>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

namespace {

std::string trim(const std::string& s) {
  const char* space = " \t\r\n";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(space);
  return s.substr(begin, end - begin + 1);
}

bool isChoice(const char* choices, const std::string& value) {
  std::string list = choices;
  for (size_t start = 0; start <= list.size();) {
    size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (list.compare(start, bar - start, value) == 0 && bar - start == value.size()) return true;
    start = bar + 1;
  }
  return false;
}

// False when the value is no spelling of a switch.
bool switchValue(const std::string& value, bool* on) {
  for (const char* spelling : {"true", "yes", "on", "1"}) {
    if (value == spelling) {
      *on = true;
      return true;
    }
  }
  for (const char* spelling : {"false", "no", "off", "0"}) {
    if (value == spelling) {
      *on = false;
      return true;
    }
  }
  return false;
}

// "a|b|c" as "a, b or c".
std::string choiceList(const char* choices) {
  std::string list = choices;
  size_t last = list.rfind('|');
  if (last != std::string::npos) list.replace(last, 1, " or ");
  for (size_t bar; (bar = list.find('|')) != std::string::npos;) list.replace(bar, 1, ", ");
  return list;
}

bool isHexKey(const std::string& value) {
  if (value.size() != 32) return false;
  for (char c : value)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Why the value does not fit the key; empty when it does.
std::string misfit(const SettingKey& key, const std::string& value) {
  char text[128];
  switch (key.type) {
    case SettingType::Text:
      return "";
    case SettingType::Choice:
      return isChoice(key.choices, value) ? "" : "is unknown (" + choiceList(key.choices) + ")";
    case SettingType::FolderName:
      return value.empty() || value == "." || value == ".." || value.find('/') != std::string::npos
                 ? "is not one folder name"
                 : "";
    case SettingType::HexKey:
      return isHexKey(value) ? "" : "is not 32 hexadecimal digits";
    case SettingType::Switch: {
      bool on = false;
      return switchValue(value, &on) ? "" : "is not true or false";
    }
    case SettingType::Number: {
      char* end = nullptr;
      double number = std::strtod(value.c_str(), &end);
      if (*end == '\0' && std::isfinite(number) && number >= key.min && number <= key.max) return "";
      std::snprintf(text, sizeof text, "is not a number from %g to %g", key.min, key.max);
      return text;
    }
    case SettingType::WholeNumber: {
      char* end = nullptr;
      errno = 0;
      double whole = double(std::strtoll(value.c_str(), &end, 10));
      if (*end == '\0' && errno != ERANGE && whole >= key.min && whole <= key.max) return "";
      if (key.max >= kSettingUnbounded)
        std::snprintf(text, sizeof text, "is not a whole number of %.0f or more", key.min);
      else
        std::snprintf(text, sizeof text, "is not a whole number from %.0f to %.0f", key.min, key.max);
      return text;
    }
  }
  return "";
}

// Parses the value into its field; the caller has checked it.
void store(const SettingKey& key, const std::string& value, HostSettingValues* values) {
  struct Store {
    const std::string& value;
    HostSettingValues* values;
    void operator()(std::string HostSettingValues::*field) const { values->*field = value; }
    void operator()(float HostSettingValues::*field) const { values->*field = std::strtof(value.c_str(), nullptr); }
    void operator()(std::int64_t HostSettingValues::*field) const {
      values->*field = std::strtoll(value.c_str(), nullptr, 10);
    }
    void operator()(bool HostSettingValues::*field) const {
      bool on = false;
      switchValue(value, &on);
      values->*field = on;
    }
  };
  std::visit(Store{value, values}, key.field);
}

}  // namespace

HostSettings::HostSettings() { clear(); }

HostSettings& HostSettings::shared() {
  static HostSettings instance;
  return instance;
}

bool HostSettings::loadFile(const std::string& path) {
  // Asked before opening: a FIFO would block the open, and a folder opens as
  // an empty file.
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    CCLog("settings file \"%s\" cannot be read: %s", path.c_str(),
          S_ISDIR(status.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CCLog("settings file \"%s\" cannot be read", path.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  int bad = readLines(text.str(), "settings file \"" + path + "\"");
  if (bad > 0) CCLog("settings file \"%s\": %d malformed line(s) ignored", path.c_str(), bad);
  return true;
}

int HostSettings::loadText(const std::string& text) { return readLines(text, "settings"); }

int HostSettings::readLines(const std::string& text, const std::string& origin) {
  std::istringstream lines(text);
  std::string line;
  int bad = 0;
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string content = trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    size_t eq = content.find('=');
    std::string key = eq == std::string::npos ? "" : trim(content.substr(0, eq));
    if (key.empty()) {
      ++bad;
      continue;
    }
    std::string where = origin + ", line " + std::to_string(number);
    if (findHostSettingKey(key) == nullptr) CCLog("%s: the key %s is unknown", where.c_str(), key.c_str());
    apply(key, trim(content.substr(eq + 1)), where);
  }
  return bad;
}

void HostSettings::set(const std::string& key, const std::string& value) { apply(key, value, "settings"); }

void HostSettings::apply(const std::string& key, const std::string& value, const std::string& where) {
  text_[key] = value;
  ++revision_;
  const SettingKey* entry = findHostSettingKey(key);
  if (entry == nullptr) return;
  // An empty value stands for the default; only text keys hold an empty text.
  if (value.empty() && entry->type != SettingType::Text) {
    store(*entry, entry->fallback, &values_);
    return;
  }
  std::string why = misfit(*entry, value);
  if (why.empty()) {
    store(*entry, value, &values_);
    return;
  }
  CCLog("%s: %s = \"%s\" %s; the default \"%s\" is kept", where.c_str(), key.c_str(), value.c_str(), why.c_str(),
        entry->fallback);
  store(*entry, entry->fallback, &values_);
}

void HostSettings::remove(const std::string& key) {
  text_.erase(key);
  ++revision_;
  if (const SettingKey* entry = findHostSettingKey(key)) store(*entry, entry->fallback, &values_);
}

void HostSettings::clear() {
  text_.clear();
  ++revision_;
  for (const SettingKey& entry : hostSettingKeys()) store(entry, entry.fallback, &values_);
}

bool HostSettings::has(const std::string& key) const { return text_.count(key) != 0; }

std::string HostSettings::getString(const std::string& key, const std::string& fallback) const {
  auto it = text_.find(key);
  return it == text_.end() ? fallback : it->second;
}

int HostSettings::getInt(const std::string& key, int fallback) const {
  auto it = text_.find(key);
  if (it == text_.end()) return fallback;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(it->second.c_str(), &end, 10);
  if (end == it->second.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fallback;
  return static_cast<int>(v);
}

float HostSettings::getFloat(const std::string& key, float fallback) const {
  auto it = text_.find(key);
  if (it == text_.end()) return fallback;
  char* end = nullptr;
  float v = std::strtof(it->second.c_str(), &end);
  if (end == it->second.c_str() || *end != '\0') return fallback;
  return v;
}

bool HostSettings::getBool(const std::string& key, bool fallback) const {
  auto it = text_.find(key);
  if (it == text_.end()) return fallback;
  const std::string& v = it->second;
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  return fallback;
}

}  // namespace cocos2d
