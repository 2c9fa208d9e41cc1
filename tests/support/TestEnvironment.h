#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace cocos2d::testing {

// An environment variable the test's CTest entry sets; "" (with a failure) when unset.
inline std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) {
    ADD_FAILURE() << name << " is not set: run through ctest";
    return "";
  }
  return value;
}

}  // namespace cocos2d::testing
