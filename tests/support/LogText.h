#pragma once

// Reading a captured log: lines said once must not come twice.

#include <string>

namespace cocos2d::testing {

// The log without the script's place each line about a script's call ends
// with (" (called from main.lua:3)"), for tests of what the lines say.
inline std::string withoutPlaces(const std::string& text) {
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(start, end - start);
    const size_t place = line.rfind(" (called from ");
    if (place != std::string::npos && !line.empty() && line.back() == ')') line.erase(place);
    kept += line + (last ? "" : "\n");
    start = end + 1;
  }
  return kept;
}

// How often the part occurs in the text, without overlaps.
inline int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); !part.empty() && at != std::string::npos; at = text.find(part, at + part.size()))
    ++count;
  return count;
}

}  // namespace cocos2d::testing
