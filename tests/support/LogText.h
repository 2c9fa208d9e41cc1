#pragma once

// Reading a captured log: lines said once must not come twice.

#include <string>

namespace cocos2d::testing {

// How often the part occurs in the text, without overlaps.
inline int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

}  // namespace cocos2d::testing
