#pragma once

// How log lines count: places in a file, and the faults after the first.

#include <string>

namespace cocos2d {

// "1st", "2nd", "3rd", "11th", "22nd".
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

// "and 1 more value", "and 2 more values"; "" for none.
inline std::string ccMoreOf(unsigned int others, const std::string& unit) {
  if (others == 0) return "";
  return "and " + std::to_string(others) + " more " + unit + (others > 1 ? "s" : "");
}

}  // namespace cocos2d
