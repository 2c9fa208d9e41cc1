#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// The player's whole output (standard output and error) for a short headless
// run of a main that brings the audio stack up, with the given settings.
std::string playerOutput(const std::string& settings) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  if (player == nullptr) {
    ADD_FAILURE() << "VARNOWE_PLAYER is not set";
    return "";
  }
  ScratchFolder folder;
  folder.write("main.lua", bytesOf("SimpleAudioEngine:sharedEngine():setEffectsVolume(1)\n"));
  const std::string settingsFile = folder.write("settings.conf", bytesOf(settings));
  const std::string output = folder.path("output.txt");
  const std::string command = "env -u ALSOFT_LOGLEVEL '" + std::string(player) + "' --headless --frames 2 --root '" +
                              folder.path("") + "' --settings '" + settingsFile + "' >'" + output + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return readText(output);
}

bool hasLineStartingWith(const std::string& text, const std::string& start) {
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, start.size(), start) == 0) return true;
    if (text.find('\n', at) == std::string::npos) break;
  }
  return false;
}

// Without a sound card the system device makes OpenAL Soft and ALSA print their
// own reasons; they are quiet unless audio.log asks for them, and the engine's
// one line stays either way.
TEST(PlayerLog, AudioLibrariesAreQuietUnlessTheSettingAsksForThem) {
  const std::string quiet = playerOutput("audio.device = system\n");
  EXPECT_FALSE(hasLineStartingWith(quiet, "ALSA lib")) << quiet;
  EXPECT_FALSE(hasLineStartingWith(quiet, "AL lib:")) << quiet;

  const std::string told = playerOutput("audio.device = system\naudio.log = true\n");
  const bool soundOff = told.find("audio: no OpenAL device could be opened; sound is off") != std::string::npos;
  EXPECT_EQ(quiet.find("sound is off") != std::string::npos, soundOff);
  // With a sound card nothing goes wrong, and there is nothing to tell.
  if (soundOff) {
    EXPECT_TRUE(hasLineStartingWith(told, "AL lib:")) << told;
  }
}

}  // namespace
}  // namespace cocos2d::testing
