#include "cocos2dx/platform/host/HostSettings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace cocos2d {

namespace {

std::string trim(const std::string& s) {
  const char* space = " \t\r\n";
  size_t begin = s.find_first_not_of(space);
  if (begin == std::string::npos) return "";
  size_t end = s.find_last_not_of(space);
  return s.substr(begin, end - begin + 1);
}

}  // namespace

HostSettings& HostSettings::shared() {
  static HostSettings instance;
  return instance;
}

bool HostSettings::loadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Cocos2d: settings file \"%s\" cannot be read\n", path.c_str());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  int bad = loadText(text.str());
  if (bad > 0) std::fprintf(stderr, "Cocos2d: settings file \"%s\": %d malformed line(s) ignored\n", path.c_str(), bad);
  return true;
}

int HostSettings::loadText(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  int bad = 0;
  while (std::getline(lines, line)) {
    std::string content = trim(line.substr(0, line.find('#')));
    if (content.empty()) continue;
    size_t eq = content.find('=');
    std::string key = eq == std::string::npos ? "" : trim(content.substr(0, eq));
    if (key.empty()) {
      ++bad;
      continue;
    }
    values_[key] = trim(content.substr(eq + 1));
  }
  return bad;
}

void HostSettings::set(const std::string& key, const std::string& value) { values_[key] = value; }
void HostSettings::remove(const std::string& key) { values_.erase(key); }
void HostSettings::clear() { values_.clear(); }
bool HostSettings::has(const std::string& key) const { return values_.count(key) != 0; }

std::string HostSettings::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

int HostSettings::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(it->second.c_str(), &end, 10);
  if (end == it->second.c_str() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fallback;
  return static_cast<int>(v);
}

float HostSettings::getFloat(const std::string& key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  char* end = nullptr;
  float v = std::strtof(it->second.c_str(), &end);
  if (end == it->second.c_str() || *end != '\0') return fallback;
  return v;
}

bool HostSettings::getBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string& v = it->second;
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  return fallback;
}

}  // namespace cocos2d
