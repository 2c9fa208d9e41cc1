#include "app/ios/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults;
  return defaults;
}

void UserDefaults::clear() {
  values_.clear();
  save();
}

void UserDefaults::open(const std::string& path) {
  path_ = path;
  values_.clear();
  std::ifstream in(path);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const std::string body = text.str();
  // Only the flat form this class writes: <key>k</key><real>v</real>.
  size_t at = 0;
  while ((at = body.find("<key>", at)) != std::string::npos) {
    size_t keyEnd = body.find("</key>", at);
    size_t open = body.find("<real>", keyEnd == std::string::npos ? at : keyEnd);
    size_t close = open == std::string::npos ? open : body.find("</real>", open);
    if (keyEnd == std::string::npos || close == std::string::npos) {
      CCLog("user defaults: \"%s\" is malformed; starting empty", path.c_str());
      values_.clear();
      return;
    }
    const std::string key = body.substr(at + 5, keyEnd - at - 5);
    const std::string number = body.substr(open + 6, close - open - 6);
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    if (end != nullptr && *end == '\0' && !number.empty()) values_[key] = value;
    at = close;
  }
}

std::optional<double> UserDefaults::number(const std::string& key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void UserDefaults::setNumber(const std::string& key, double value) {
  values_[key] = value;
  save();
}

namespace {
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}
}  // namespace

void UserDefaults::save() const {
  if (path_.empty()) return;
  const std::string temporary = path_ + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    char number[64];
    for (const auto& [key, value] : values_) {
      std::snprintf(number, sizeof number, "%.17g", value);
      out << "\t<key>" << escaped(key) << "</key>\n\t<real>" << number << "</real>\n";
    }
    out << "</dict>\n</plist>\n";
    if (!out.flush()) {
      CCLog("user defaults: \"%s\" could not be written", temporary.c_str());
      std::remove(temporary.c_str());
      return;
    }
  }
  if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
    CCLog("user defaults: \"%s\" could not be replaced", path_.c_str());
    std::remove(temporary.c_str());
  }
}

}  // namespace cocos2d
