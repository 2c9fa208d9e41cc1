#pragma once

#include <string>

namespace cocos2d {

// "1st", "2nd", "3rd", "11th", "22nd": how log lines count places in a file.
inline std::string ccOrdinal(unsigned int n) {
  const unsigned int lastTwo = n % 100;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

}  // namespace cocos2d
