/*
 * Keeps numbers in a map that open fills from a property list and that each change writes back
 * whole. Call open first: it discards values set earlier, and without a path changes stay in
 * memory.
 */
#include "app/ios/UserDefaults.h"

#include <unistd.h>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"

namespace cocos2d {

UserDefaults& UserDefaults::standard() {
  static auto* defaults = new UserDefaults();
  return *defaults;
}

void UserDefaults::clear() {
  values_.clear();
  save();
}

void UserDefaults::open(const std::string& path) {
  path_ = path;
  values_.clear();
  if (access(path.c_str(), F_OK) != 0) return;
  CCDictionary* stored = CCDictionary::createWithContentsOfFileThreadSafe(path.c_str());
  if (stored == nullptr) {
    CCLog("user defaults: \"%s\" is unreadable; starting empty", path.c_str());
    return;
  }
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(stored, element) {
    // Numbers are stored as strings. Entries of other types are skipped, and so disappear from the
    // file at the next save.
    if (auto* text = dynamic_cast<CCString*>(element->getObject())) {
      values_[element->getStrKey()] = text->doubleValue();
    }
  }
  // The thread-safe loader returns an object the caller owns, unlike the autoreleased one in save.
  stored->release();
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

void UserDefaults::save() const {
  if (path_.empty()) return;
  CCDictionary* stored = CCDictionary::create();
  // Seventeen significant digits bring every finite double back exactly.
  for (const auto& [key, value] : values_) stored->setObject(CCString::createWithFormat("%.17g", value), key);
  if (!stored->writeToFile(path_.c_str())) CCLog("user defaults: \"%s\" could not be written", path_.c_str());
}

}  // namespace cocos2d
