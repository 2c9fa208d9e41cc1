/*
 * Checks how HostSettings turns "key = value" text into typed values, and what it prints about
 * text it cannot use. Most tests start from a fresh HostSettings, feed it through loadText,
 * loadFile or set, and then look at two sides: values(), where a missing or unfitting value reads
 * as its default, and has, getString and the other getters, which work from the text as given.
 * Standard output is captured before the text goes in, because the reports are printed during that
 * call. One test changes HOME for the whole process and puts it back. The last one builds table
 * rows from hostSettingKeys() and compares them with the README.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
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
  // The two are "no equals sign" and "= no key". A comment line is not malformed, and neither is a
  // key with nothing after its "=".
  EXPECT_EQ(bad, 2);
  EXPECT_EQ(s.getInt("screen.width", 0), 640);
  EXPECT_EQ(s.getString("script.key"), "tofuplinsa");
  EXPECT_TRUE(s.has("empty.value"));
  // A key given with an empty value counts as present, so getString returns the empty text and not
  // the fallback "x".
  EXPECT_EQ(s.getString("empty.value", "x"), "");
}

TEST(HostSettings, TypedGettersFallBackOnMissingOrUnparsableValues) {
  HostSettings s;
  // "12x" must fail as a whole and not read as 12, and 99999999999 is beyond a 32-bit int. Both
  // have to give the caller's fallback.
  s.loadText("n = 12x\nbig = 99999999999\nf = 2.5\nb = yes\nbb = maybe\n");
  struct Case {
    const char* key;
    int want;
  };
  // Only the first element names Case; the list's element type is deduced from it, and the bare
  // braces after it convert to that type.
  for (auto [key, want] : {Case{"n", -1}, {"big", -1}, {"absent", -1}}) EXPECT_EQ(s.getInt(key, -1), want) << key;
  EXPECT_FLOAT_EQ(s.getFloat("f", 0), 2.5f);
  EXPECT_FLOAT_EQ(s.getFloat("n", 7), 7);
  EXPECT_TRUE(s.getBool("b", false));
  // The same text is asked for with both fallbacks, which tells "returns the fallback" apart from
  // "reads as false".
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
  // -1 lies outside the 1 to 100000 that device.dpi accepts, so it cannot be mistaken for a value
  // that was given.
  EXPECT_EQ(v.deviceDpi, -1);
  EXPECT_EQ(v.appName, "Varnowe");
  // 128 * 1024 * 1024 bytes.
  EXPECT_EQ(v.inflateMaxBytes, 134217728);
  EXPECT_EQ(v.cczKey, "");
  EXPECT_EQ(v.accelerometerListen, "127.0.0.1");
  EXPECT_EQ(v.accelerometerPort, 10552);
  // A default shows up in values() alone; has answers for text that was actually given.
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
  // The return value counts lines that are not of the form "key = value". Unfitting values and
  // unknown keys are reported in the log but leave this count at 0.
  EXPECT_EQ(malformed, 0);
  const HostSettingValues& v = s.values();
  EXPECT_FLOAT_EQ(v.screenWidth, 480);
  // The digits are kept in the letter case they were written in.
  EXPECT_EQ(v.cczKey, "0123456789abcdef0123456789ABCDEF");
  struct Case {
    const char* report;
    bool kept;
  };
  // The kept flags are worked out while this list is built, after loadText has run, so they show
  // the values as the load left them.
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

// Each kind of line that holds no setting is named once, with its line
// numbers, and its text (which may hold a secret) is not repeated.
TEST(HostSettings, LinesThatHoldNoSettingAreNamedByNumberOncePerKind) {
  HostSettings s;
  CapturedStdout out;
  const int malformed = s.loadText(
      "\xEF\xBB\xBFscreen.width = 480\n"
      "[player]\n"
      "screen.height: 600\n"
      "shell.ad.key: SECRET1\n"
      "= 3\n"
      "# [comment] without = is no line of settings\n"
      "screen.scale = 3\n"
      "[more]\n"
      "1\n2\n3\n4\n5\n6\n7\n8\n");
  const std::string log = out.text();
  EXPECT_EQ(malformed, 14);
  // The lines without "=" are 3, 4 and 9 to 16. The report lists the first eight numbers and sums
  // up 15 and 16 as "2 more".
  for (const char* line :
       {"settings: line 1 begins with a UTF-8 byte order mark; it is ignored (save the file without one)\n",
        "settings: lines 2 and 8 are section headings, which a settings file does not have; they are ignored\n",
        "settings: lines 3, 4, 9, 10, 11, 12, 13, 14 and 2 more have no \"=\" (a line is \"key = value\"); they are "
        "ignored\n",
        "settings: line 5 has no key before \"=\"; it is ignored\n"})
    EXPECT_EQ(cocos2d::testing::occurrences(log, line), 1) << line << "in:\n" << log;
  EXPECT_EQ(log.find("SECRET1"), std::string::npos) << log;
  EXPECT_EQ(log.find("unknown"), std::string::npos) << "a byte order mark makes no key of its own\n" << log;
  EXPECT_FLOAT_EQ(s.values().screenWidth, 320) << "the line after the mark is not read";
  EXPECT_FLOAT_EQ(s.values().screenScale, 3);

  CapturedStdout quiet;
  EXPECT_EQ(s.loadText("\xEF\xBB\xBF\n# settings\nscreen.width = 480\n"), 0);
  EXPECT_EQ(quiet.text(), "") << "a mark on a line of nothing else loses nothing";
  EXPECT_FLOAT_EQ(s.values().screenWidth, 480);
}

// A key given again names every line it is on; the last is read, even when
// the last is a value that does not fit and so reads as the default.
TEST(HostSettings, AKeyGivenTwiceNamesItsLinesAndTheLastIsRead) {
  HostSettings s;
  CapturedStdout out;
  s.loadText(
      "screen.scale = 3\n"
      "screen.width = 400\n"
      "screen.scale = 1\n"
      "screen.width = wide\n"
      "some.own.key = 1\n"
      "some.own.key = 2\n"
      "screen.width = 500\n"
      "screen.width = \n");
  const std::string log = out.text();
  EXPECT_FLOAT_EQ(s.values().screenScale, 1);
  EXPECT_FLOAT_EQ(s.values().screenWidth, 320);
  for (const char* line :
       {"settings: screen.scale is given on lines 1 and 3; the last, line 3, is the one read\n",
        "settings: screen.width is given on lines 2, 4, 7 and 8; the last, line 8, is the one read\n"})
    EXPECT_EQ(cocos2d::testing::occurrences(log, line), 1) << line << "in:\n" << log;
  // Repeats are reported for keys the table knows; some.own.key appears twice and gets no such
  // line.
  EXPECT_EQ(log.find("some.own.key is given"), std::string::npos) << "an unknown key is read by no one\n" << log;
}

// One rule for every switch, and the same for getBool: the four spellings
// of each side, in any letter case; anything else keeps the default.
TEST(HostSettings, SwitchesTakeTheirSpellingsInAnyLetterCase) {
  struct Case {
    // Where fits is false, on must be false too, since the check on networkFlightMode then expects
    // that switch's default, which is false.
    const char* value;
    bool fits, on;
  };
  for (auto [value, fits, on] : {Case{"true", true, true},
                                 {"TRUE", true, true},
                                 {"Yes", true, true},
                                 {"ON", true, true},
                                 {"1", true, true},
                                 {"false", true, false},
                                 {"No", true, false},
                                 {"OFF", true, false},
                                 {"0", true, false},
                                 {"maybe", false, false},
                                 {"y", false, false},
                                 {"truee", false, false},
                                 {"01", false, false}}) {
    HostSettings s;
    CapturedStdout out;
    s.set("network.flightMode", value);
    // A key of the test's own, read through getBool alone, so the typed value and the getter are
    // tried with the same spelling.
    s.set("own.switch", value);
    const std::string log = out.text();
    EXPECT_EQ(s.values().networkFlightMode, on) << value;
    // The fallback is the opposite of on, so a fallback cannot pass for a parsed value. For "1"
    // the fallback is false and true must come back; for "maybe" the fallback is true and must
    // come back itself.
    EXPECT_EQ(s.getBool("own.switch", !on), fits ? on : !on) << value;
    // The comparison yields whether the report was printed, and that must equal !fits: a missing
    // report fails the test, and so does a needless one.
    EXPECT_EQ(log.find("is not true or false (nor yes or no, on or off, 1 or 0); the default \"false\" is kept") !=
                  std::string::npos,
              !fits)
        << value << ": " << log;
  }
}

// Values outside an address, a version or a number, and the default said as
// the README's table says it where it is no value of the file.
TEST(HostSettings, AddressesVersionsAndNumbersOutsideTheirValuesAreNamed) {
  struct Case {
    const char* key;
    const char* value;
    const char* report;  // null: the value fits
  };
  const Case cases[] = {
      {"accelerometer.listen", "localhost",
       "accelerometer.listen = \"localhost\" is not an IPv4 address or \"any\"; the default \"127.0.0.1\" is kept"},
      {"accelerometer.listen", "10.0.0.300", "is not an IPv4 address"},
      {"accelerometer.listen", "any", nullptr},
      {"accelerometer.listen", "192.168.1.20", nullptr},
      {"services.system.version", "ten",
       "services.system.version = \"ten\" is not a version number (whole numbers joined by dots, as 10.0); the "
       "default \"10.0\" is kept"},
      {"services.system.version", "4.", "is not a version number"},
      {"services.system.version", ".4", "is not a version number"},
      {"services.system.version", "4..1", "is not a version number"},
      {"services.system.version", "4.1", nullptr},
      {"services.system.version", "17", nullptr},
      {"device.dpi", "0",
       "device.dpi = \"0\" is not a whole number from 1 to 100000; the default (from scale and idiom) is kept"},
      {"ccz.key", "abc", "ccz.key = \"abc\" is not 32 hexadecimal digits; the default (none) is kept"},
  };
  for (const Case& c : cases) {
    HostSettings s;
    CapturedStdout out;
    s.set(c.key, c.value);
    const std::string log = out.text();
    if (c.report == nullptr) {
      // A value that fits must print nothing at all, and its text must come back unchanged.
      EXPECT_EQ(log, "") << c.key << " = " << c.value;
      EXPECT_EQ(s.getString(c.key), c.value);
    } else {
      // Reports are matched as substrings, so a row may give just the telling part, and whatever
      // is printed before the key is not checked.
      EXPECT_NE(log.find(c.report), std::string::npos) << c.key << " = " << c.value << "\n" << log;
    }
  }
}

// A folder's leading "~/" is the home folder; nothing else is expanded, and
// a "$" in it says so.
TEST(HostSettings, AFolderTakesALeadingTildeAsTheHomeFolderAndNoVariable) {
  const char* home = std::getenv("HOME");
  // The text is copied at once because setenv may invalidate the pointer getenv returned. After
  // this, home is only compared with null, to tell an unset HOME from an empty one.
  const std::string saved = home != nullptr ? home : "";
  setenv("HOME", "/home/player", 1);
  struct Case {
    const char* value;
    const char* folder;
    bool remarked;
  };
  // A "~" is replaced when it is the whole value or is followed by "/" at the start. In
  // "~player/saves" and "saves/~/x" it is an ordinary character and brings no remark.
  for (auto [value, folder, remarked] : {Case{"~/saves", "/home/player/saves", false},
                                         {"~", "/home/player", false},
                                         {"~/", "/home/player/", false},
                                         {"~player/saves", "~player/saves", false},
                                         {"saves/~/x", "saves/~/x", false},
                                         {"$HOME/saves", "$HOME/saves", true},
                                         {"/data/${GAME}", "/data/${GAME}", true}}) {
    HostSettings s;
    CapturedStdout out;
    s.set("path.writable", value);
    s.set("path.caches", value);
    const std::string log = out.text();
    EXPECT_EQ(s.values().pathWritable, folder) << value;
    EXPECT_EQ(s.values().pathCaches, folder) << value;
    // Expansion affects the typed folder only; getString still returns "~/saves".
    EXPECT_EQ(s.getString("path.writable"), value) << "the text stays as given";
    // The value was set under two keys, so a remark that is due appears twice in the same log.
    EXPECT_EQ(cocos2d::testing::occurrences(log, "\"" + std::string(value) +
                                                     "\" is used as written: no variable is expanded here (a leading "
                                                     "\"~/\" stands for the home folder)\n"),
              remarked ? 2 : 0)
        << value << ": " << log;
  }
  // HOME belongs to the whole process, so later tests would see the changed value. The checks
  // above are EXPECT and not ASSERT, which would return early and skip this step.
  if (home != nullptr)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST(HostSettings, SetParsesRemoveRestoresAndBothMoveTheRevision) {
  HostSettings s;
  // Revisions are compared for being different only; nothing here relies on how far the number
  // moves.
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
  // clear takes the given 326 away again, and the typed value goes back to its default.
  EXPECT_EQ(s.values().deviceDpi, -1);
  s.set("audio.otherAudioPlaying", "yes");
  EXPECT_TRUE(s.values().audioOtherAudioPlaying);
  s.set("audio.otherAudioPlaying", "maybe");
  // The unfitting text replaces the earlier "yes", so the result is the default false and not the
  // last good value, true.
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
    case SettingType::Folder:
      return "folder";
    case SettingType::ListenAddress:
      return "IPv4 address or `any`";
    case SettingType::Version:
      return "version number (whole numbers joined by dots)";
    case SettingType::HexKey:
      return "32 hexadecimal digits";
    case SettingType::Switch:
      return "`true` or `false`";
    case SettingType::Number:
      std::snprintf(text, sizeof text, "number, %g to %g", key.min, key.max);
      return text;
    // %.0f writes a large limit out in full, where %g would shorten 134217728 to 1.34218e+08. A
    // max at or above kSettingUnbounded stands for no upper limit and is written as "or more".
    case SettingType::WholeNumber:
      if (key.max >= cocos2d::kSettingUnbounded)
        std::snprintf(text, sizeof text, "whole number, %.0f or more", key.min);
      else
        std::snprintf(text, sizeof text, "whole number, %.0f to %.0f", key.min, key.max);
      return text;
    case SettingType::Choice: {
      std::vector<std::string> choices;
      std::stringstream list(key.choices);
      // Choices are stored in one text split by "|". "a|b|c" becomes three quoted names here and
      // reads "`a`, `b` or `c`" once joined.
      for (std::string choice; std::getline(list, choice, '|');) choices.push_back("`" + choice + "`");
      std::string joined;
      // The first position is tested before the last, so a single choice gets neither a comma nor
      // an "or" in front of it.
      for (size_t i = 0; i < choices.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
      return joined;
    }
  }
  // A type without a case ends here with an empty cell, which shows up as a differing row unless
  // the README's cell is empty too.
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
    // Any "## " heading sets the flag anew, so the section ends at the next one. A "### " heading
    // does not match, because its third character is not a space.
    if (line.rfind("## ", 0) == 0) inSettings = line == "## Settings";
    // Only rows whose first cell starts with a backtick are taken, which leaves out the table's
    // header and its line of dashes.
    if (inSettings && line.rfind("| `", 0) == 0) rows.push_back(line);
  }
  std::vector<std::string> expected;
  for (const SettingKey& key : cocos2d::hostSettingKeys()) {
    // shown, where present, stands in place of the quoted fallback, for defaults that are better
    // described than spelled out.
    std::string shown = key.shown != nullptr ? key.shown : "`" + std::string(key.fallback) + "`";
    expected.push_back("| `" + std::string(key.key) + "` | " + valuesColumn(key) + " | " + shown + " | " + key.sets +
                       " |");
  }
  // Comparing whole vectors also catches missing rows, extra rows and a different order, so the
  // README must list the keys in table order.
  EXPECT_EQ(rows, expected);
}

}  // namespace
