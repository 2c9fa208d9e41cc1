#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cocos2dx/platform/host/HostSettings.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

using cocos2d::HostSettings;

TEST(HostSettings, ParsesKeyValueLinesAndCountsMalformedOnes) {
  HostSettings s;
  int bad = s.loadText(
      "# comment\n"
      "screen.width = 640   # trailing comment\n"
      "  script.key=tofuplinsa\n"
      "no equals sign\n"
      "= no key\n"
      "empty.value =\n");
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(s.getInt("screen.width", 0), 640);
  EXPECT_EQ(s.getString("script.key"), "tofuplinsa");
  EXPECT_TRUE(s.has("empty.value"));
  EXPECT_EQ(s.getString("empty.value", "x"), "");
}

TEST(HostSettings, TypedGettersFallBackOnMissingOrUnparsableValues) {
  HostSettings s;
  s.loadText("n = 12x\nbig = 99999999999\nf = 2.5\nb = yes\nbb = maybe\n");
  struct Case {
    const char* key;
    int want;
  };
  for (auto [key, want] : {Case{"n", -1}, {"big", -1}, {"absent", -1}}) EXPECT_EQ(s.getInt(key, -1), want) << key;
  EXPECT_FLOAT_EQ(s.getFloat("f", 0), 2.5f);
  EXPECT_FLOAT_EQ(s.getFloat("n", 7), 7);
  EXPECT_TRUE(s.getBool("b", false));
  EXPECT_TRUE(s.getBool("bb", true));
  EXPECT_FALSE(s.getBool("bb", false));
}

TEST(HostSettings, MissingFileIsReportedNotFatal) {
  HostSettings s;
  EXPECT_FALSE(s.loadFile("/nonexistent/varnowe.settings"));
}

namespace {

using cocos2d::HostSettingValues;
using cocos2d::SettingKey;
using cocos2d::SettingType;

TEST(HostSettings, EveryKeyStartsAtItsDefault) {
  HostSettings s;
  const HostSettingValues& v = s.values();
  EXPECT_EQ(v.scriptCipherKey, "tofuplinsa");
  EXPECT_EQ(v.scriptCipherSignature, "KRET");
  EXPECT_EQ(v.hostBackend, "headless");
  EXPECT_FLOAT_EQ(v.screenWidth, 320);
  EXPECT_FLOAT_EQ(v.screenHeight, 568);
  EXPECT_FLOAT_EQ(v.screenScale, 2);
  EXPECT_EQ(v.screenOrientation, "portrait");
  EXPECT_EQ(v.deviceDpi, -1);
  EXPECT_EQ(v.appName, "Varnowe");
  EXPECT_EQ(v.inflateMaxBytes, 134217728);
  EXPECT_EQ(v.cczKey, "");
  EXPECT_EQ(v.accelerometerListen, "127.0.0.1");
  EXPECT_EQ(v.accelerometerPort, 10552);
  EXPECT_FALSE(s.has("screen.width")) << "defaults are not given text";
}

TEST(HostSettings, FileValuesAreTypedOnceAndBadOnesAreReportedWithKeyAndLine) {
  HostSettings s;
  CapturedStdout out;
  int malformed = s.loadText(
      "screen.width = 480\n"
      "screen.scale = lots\n"
      "host.backend = metal\n"
      "\n"
      "accelerometer.port = 70000\n"
      "app.name = ../up\n"
      "ccz.key = 0123456789abcdef0123456789ABCDEF\n"
      "inflate.max.bytes =\n"
      "screen.widht = 1\n");
  std::string log = out.text();
  EXPECT_EQ(malformed, 0);
  const HostSettingValues& v = s.values();
  EXPECT_FLOAT_EQ(v.screenWidth, 480);
  EXPECT_EQ(v.cczKey, "0123456789abcdef0123456789ABCDEF");
  struct Case {
    const char* report;
    bool kept;
  };
  for (auto [report, kept] :
       {Case{"line 2: screen.scale = \"lots\" is not a number", v.screenScale == 2},
        {"line 3: host.backend = \"metal\" is unknown (headless, window or auto)", v.hostBackend == "headless"},
        {"line 5: accelerometer.port = \"70000\" is not a whole number from 0 to 65535", v.accelerometerPort == 10552},
        {"line 6: app.name = \"../up\" is not one folder name", v.appName == "Varnowe"}}) {
    EXPECT_NE(log.find(report), std::string::npos) << report << "\nin:\n" << log;
    EXPECT_TRUE(kept) << report;
  }
  EXPECT_EQ(v.inflateMaxBytes, 134217728) << "an empty value is the default";
  EXPECT_EQ(log.find("inflate.max.bytes"), std::string::npos) << "and is not reported";
  EXPECT_NE(log.find("line 9: the key screen.widht is unknown"), std::string::npos) << log;
}

TEST(HostSettings, ReportsFromAFileNameTheFileAndTheLine) {
  cocos2d::testing::ScratchFolder folder;
  std::string path = folder.write("player.conf", cocos2d::testing::bytesOf("# screen\ninflate.max.bytes = 12MB\n"));
  HostSettings s;
  CapturedStdout out;
  EXPECT_TRUE(s.loadFile(path));
  EXPECT_NE(out.text().find("settings file \"" + path +
                            "\", line 2: inflate.max.bytes = \"12MB\" is not a whole number of 1 or more; the default "
                            "\"134217728\" is kept"),
            std::string::npos);
  EXPECT_EQ(s.values().inflateMaxBytes, 134217728);
}

TEST(HostSettings, SetParsesRemoveRestoresAndBothMoveTheRevision) {
  HostSettings s;
  unsigned revision = s.revision();
  s.set("screen.scale", "3");
  EXPECT_FLOAT_EQ(s.values().screenScale, 3);
  EXPECT_NE(s.revision(), revision);
  revision = s.revision();
  s.remove("screen.scale");
  EXPECT_FLOAT_EQ(s.values().screenScale, 2);
  EXPECT_NE(s.revision(), revision);
  s.set("device.dpi", "326");
  s.clear();
  EXPECT_EQ(s.values().deviceDpi, -1);
  s.set("audio.otherAudioPlaying", "yes");
  EXPECT_TRUE(s.values().audioOtherAudioPlaying);
  s.set("audio.otherAudioPlaying", "maybe");
  EXPECT_FALSE(s.values().audioOtherAudioPlaying) << "not a switch: the default";
}

// The README's settings rows, as the key table would write them.
std::string valuesColumn(const SettingKey& key) {
  char text[96];
  switch (key.type) {
    case SettingType::Text:
      return "text";
    case SettingType::FolderName:
      return "one folder name";
    case SettingType::HexKey:
      return "32 hexadecimal digits";
    case SettingType::Switch:
      return "`true` or `false`";
    case SettingType::Number:
      std::snprintf(text, sizeof text, "number, %g to %g", key.min, key.max);
      return text;
    case SettingType::WholeNumber:
      if (key.max >= cocos2d::kSettingUnbounded)
        std::snprintf(text, sizeof text, "whole number, %.0f or more", key.min);
      else
        std::snprintf(text, sizeof text, "whole number, %.0f to %.0f", key.min, key.max);
      return text;
    case SettingType::Choice: {
      std::vector<std::string> choices;
      std::stringstream list(key.choices);
      for (std::string choice; std::getline(list, choice, '|');) choices.push_back("`" + choice + "`");
      std::string joined;
      for (size_t i = 0; i < choices.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
      return joined;
    }
  }
  return "";
}

TEST(HostSettings, ReadmeTableIsTheKeyTable) {
  const char* readme = std::getenv("VARNOWE_README");
  ASSERT_NE(readme, nullptr) << "run through ctest, which sets VARNOWE_README";
  std::ifstream in(readme);
  ASSERT_TRUE(in) << readme;
  std::vector<std::string> rows;
  bool inSettings = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inSettings = line == "## Settings";
    if (inSettings && line.rfind("| `", 0) == 0) rows.push_back(line);
  }
  std::vector<std::string> expected;
  for (const SettingKey& key : cocos2d::hostSettingKeys()) {
    std::string shown = key.shown != nullptr ? key.shown : "`" + std::string(key.fallback) + "`";
    expected.push_back("| `" + std::string(key.key) + "` | " + valuesColumn(key) + " | " + shown + " | " + key.sets +
                       " |");
  }
  EXPECT_EQ(rows, expected);
}

}  // namespace
