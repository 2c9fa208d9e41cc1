/*
 * Helpers shared by the image tests: they locate fixture files and compare single pixels of a
 * CCImage, with columns and rows counted from 0.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cocos2dx/platform/CCImage.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {

inline std::string imageFixture(const std::string& name) {
  const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
  // The failure is recorded but the call goes on, so the next line falls back to "." rather than
  // build a string from null.
  EXPECT_NE(folder, nullptr) << "run through ctest, which sets VARNOWE_TEST_FIXTURES";
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/" + name;
}

struct Rgba {
  int r, g, b, a;
};

// The pixel at column x, row y (from 0, top-left).
inline Rgba pixelAt(CCImage* image, int x, int y) {
  // getColor4B counts from 1, hence the shift.
  ccColor4B c = image->getColor4B(float(x + 1), float(y + 1));
  return {c.r, c.g, c.b, c.a};
}

// Returns a result with a message, so EXPECT_TRUE prints both colours.
inline ::testing::AssertionResult pixelNear(CCImage* image, int x, int y, Rgba want, int tolerance) {
  Rgba got = pixelAt(image, x, y);
  int wanted[4] = {want.r, want.g, want.b, want.a};
  int actual[4] = {got.r, got.g, got.b, got.a};
  for (int i = 0; i < 4; ++i)
    if (std::abs(wanted[i] - actual[i]) > tolerance)
      return ::testing::AssertionFailure()
             << "pixel (" << x << "," << y << ") is (" << got.r << "," << got.g << "," << got.b << "," << got.a
             << "), want (" << want.r << "," << want.g << "," << want.b << "," << want.a << ") within " << tolerance;
  return ::testing::AssertionSuccess();
}

}  // namespace cocos2d::testing
