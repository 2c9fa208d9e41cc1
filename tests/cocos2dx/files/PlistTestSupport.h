#pragma once

// A text form of the containers a property list maps to, so that whole
// structures (order included) compare in one assertion.

#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"

namespace cocos2d::testing {

// {key=value;...} for dictionaries in element order, [a,b,] for arrays,
// "text" for strings, ? for any other object, null for none.
inline std::string dumpObject(CCObject* object) {
  if (object == nullptr) return "null";
  if (auto* text = dynamic_cast<CCString*>(object)) return "\"" + text->m_sString + "\"";
  if (auto* dict = dynamic_cast<CCDictionary*>(object)) {
    std::string out = "{";
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(dict, element) {
      out += std::string(element->getStrKey()) + "=" + dumpObject(element->getObject()) + ";";
    }
    return out + "}";
  }
  if (auto* array = dynamic_cast<CCArray*>(object)) {
    std::string out = "[";
    for (unsigned int i = 0; i < array->count(); ++i) out += dumpObject(array->objectAtIndex(i)) + ",";
    return out + "]";
  }
  return "?";
}

inline std::string fixturePath(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

}  // namespace cocos2d::testing
