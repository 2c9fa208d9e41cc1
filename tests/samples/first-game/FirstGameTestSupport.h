#pragma once

// Runs the first game in the player and reads back what it drew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cocos2dx/platform/CCImage.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"

namespace cocos2d::testing {

inline std::string packedRoot() { return fromEnvironment("VARNOWE_FIRST_GAME_ROOT"); }
inline std::string sampleSource() { return fromEnvironment("VARNOWE_FIRST_GAME_SOURCE"); }

struct PlayerRun {
  int status = -1;
  std::string log;  // standard output and error together
};

// Runs the player from the folder given with the given arguments.
inline PlayerRun runPlayer(const std::string& folder, const std::string& arguments, const ScratchFolder& scratch) {
  const std::string logFile = scratch.path("player.log");
  const std::string command =
      "cd '" + folder + "' && '" + fromEnvironment("VARNOWE_PLAYER") + "' " + arguments + " >'" + logFile + "' 2>&1";
  PlayerRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const Bytes bytes = readBytes(logFile);
  run.log.assign(bytes.begin(), bytes.end());
  return run;
}

struct Colour {
  int r, g, b;
};

inline Colour colourAt(CCImage* image, int x, int y) {
  const unsigned char* pixel = image->getData() + (size_t(y) * size_t(image->getWidth()) + size_t(x)) * 4;
  return {pixel[0], pixel[1], pixel[2]};
}

inline void expectNear(Colour actual, Colour expected, const std::string& what) {
  constexpr int kTolerance = 3;
  EXPECT_NEAR(actual.r, expected.r, kTolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, kTolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, kTolerance) << what;
}

// The game's colours, as its scripts and images give them.
constexpr Colour kSky{16, 24, 64};
constexpr Colour kFlash{60, 40, 110};

}  // namespace cocos2d::testing
