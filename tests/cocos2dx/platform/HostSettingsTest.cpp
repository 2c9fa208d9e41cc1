#include <gtest/gtest.h>

#include "cocos2dx/platform/host/HostSettings.h"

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
