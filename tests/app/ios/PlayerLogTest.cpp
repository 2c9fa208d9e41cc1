#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// The player's whole output (standard output and error) for a short headless
// run of a main with the given settings.
std::string playerOutput(const std::string& main, const std::string& settings) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  if (player == nullptr) {
    ADD_FAILURE() << "VARNOWE_PLAYER is not set";
    return "";
  }
  ScratchFolder folder;
  folder.write("main.lua", bytesOf(main));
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
  const std::string main = "SimpleAudioEngine:sharedEngine():setEffectsVolume(1)\n";
  const std::string quiet = playerOutput(main, "audio.device = system\n");
  EXPECT_FALSE(hasLineStartingWith(quiet, "ALSA lib")) << quiet;
  EXPECT_FALSE(hasLineStartingWith(quiet, "AL lib:")) << quiet;

  const std::string told = playerOutput(main, "audio.device = system\naudio.log = true\n");
  const bool soundOff = told.find("audio: no OpenAL device could be opened; sound is off") != std::string::npos;
  EXPECT_EQ(quiet.find("sound is off") != std::string::npos, soundOff);
  // With a sound card nothing goes wrong, and there is nothing to tell.
  if (soundOff) {
    EXPECT_TRUE(hasLineStartingWith(told, "AL lib:")) << told;
  }
}

// Text in the fonts the engine picks where a game names none (an empty label,
// a menu item, control buttons, a stepper, the studio widgets and their
// clones) logs no font line, however many there are; each missing font the
// game names gets one line, a name the engine also uses as a default too.
TEST(PlayerLog, OnlyMissingFontsTheGameNamesAreLogged) {
  const std::string log = playerOutput(R"(
local kept = {}
local function keep(object) kept[#kept + 1] = object return object end
for i = 1, 5 do
  keep(CCLabelTTF:create()):setString("plain " .. i)
  keep(CCMenuItemFont:create("item " .. i))
  keep(CCControlButton:create()):setTitleForState(CCString:create("control " .. i), CCControlStateNormal)
  local background = CCScale9Sprite:create()
  keep(CCControlButton:create(background)):setTitleForState(CCString:create("sprite " .. i), CCControlStateNormal)
  keep(CCControlStepper:create(CCSprite:create(), CCSprite:create()))
  local text = keep(Label:create())
  text:setText("widget " .. i)
  keep(text:clone())
  local button = keep(Button:create())
  button:setTitleText("button " .. i)
  keep(button:clone())
  keep(keep(TextField:create()):clone())
end
print("named fonts")
for i = 1, 3 do
  keep(CCLabelTTF:create("named " .. i, "Helvetica", 20))
  keep(CCLabelTTF:create("named " .. i, "No Such Font", 20))
  keep(CCMenuItemFont:create("item " .. i)):setFontNameObj("Thonburi")
end
CCMenuItemFont:setFontName("Marker Felt")
keep(CCMenuItemFont:create("marker"))
CCDirector:sharedDirector():runWithScene(CCScene:create())
)",
                                       "audio.device = null\n");
  const size_t named = log.find("named fonts\n");
  ASSERT_NE(named, std::string::npos) << log;
  EXPECT_EQ(log.rfind("font \"", named), std::string::npos) << "defaults are quiet:\n" << log;
  for (const char* font : {"Helvetica", "No Such Font", "Thonburi", "Marker Felt"}) {
    const std::string line = "font \"" + std::string(font) + "\" is not installed; using \"";
    EXPECT_EQ(occurrences(log, line), 1) << line << "\n" << log;
  }
}

}  // namespace
}  // namespace cocos2d::testing
