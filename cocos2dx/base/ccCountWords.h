#pragma once

// How log lines count: places in a file, and the faults after the first.

#include <algorithm>
#include <string>
#include <vector>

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

// "a", "a and b", "a, b and c".
inline std::string ccListed(const std::vector<std::string>& words) {
  std::string text;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " and " : ", ";
    text += words[i];
  }
  return text;
}

// "line 3", "lines 3 and 8", "lines 3, 5 and 8"; past eight numbers, how
// many more.
inline std::string ccLineNumbers(const std::vector<int>& numbers) {
  constexpr size_t kShown = 8;
  std::vector<std::string> words;
  for (size_t i = 0; i < std::min(numbers.size(), kShown); ++i) words.push_back(std::to_string(numbers[i]));
  if (numbers.size() > kShown) words.push_back(std::to_string(numbers.size() - kShown) + " more");
  return (numbers.size() == 1 ? "line " : "lines ") + ccListed(words);
}

// Faults of one kind that a reader met: how many, and the words of the
// first; a log line names the first and counts the others.
struct ccFaultCount {
  explicit ccFaultCount(const char* unit) : unit(unit) {}

  void add(const std::string& words) {
    if (count++ == 0) first = words;
  }
  // The same, where the words cost something to make: made for the first only.
  template <typename MakeWords>
  void addWith(MakeWords makeWords) {
    if (count++ == 0) first = makeWords();
  }
  // "and 2 more values" for the others; "" for none.
  std::string more() const { return count > 1 ? ccMoreOf(count - 1, unit) : ""; }

  const char* unit;  // what the count counts
  unsigned int count = 0;
  std::string first;
};

}  // namespace cocos2d
