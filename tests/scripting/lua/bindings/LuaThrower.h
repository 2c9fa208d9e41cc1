#pragma once

#include <stdexcept>
#include <string>

namespace cocos2d::testing {

// Bound by LuaThrower.pkg: functions that throw, as engine code may.
class LuaThrower {
 public:
  static int fail(const char* text) { throw std::runtime_error(text); }
  static int failWithLength(int length) { throw std::length_error(std::string(length, 'x')); }
  static int failWithNumber(int number) { throw number; }
  static int succeed(int number) { return number + 1; }
};

}  // namespace cocos2d::testing
