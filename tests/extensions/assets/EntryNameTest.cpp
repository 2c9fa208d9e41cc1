// Which package entry names the extraction takes.

#include <gtest/gtest.h>

#include <string>

#include "extensions/assets/AssetsManager.h"

namespace cocos2d::extension {
namespace {

// Two dots are refused as a whole path component, not as a substring: "a..b.txt" passes and "a/.."
// does not. Backslashes count as separators in that check too. The longest accepted name has 511
// characters.
TEST(AssetsEntryName, OnlyNamesThatStayInsideTheStorageFolder) {
  struct Case {
    // Held as a std::string so that a row can contain an embedded zero byte, which a plain C
    // string would end at.
    std::string name;
    bool safe;
  };
  const Case cases[] = {
      {"a/b/c.txt", true},
      {"folder/", true},
      {"a..b.txt", true},
      {"./x", true},
      {std::string(511, 'n'), true},
      {"", false},
      {"../x", false},
      {"..", false},
      {"a/..", false},
      {"a/../../x", false},
      {"/etc/passwd", false},
      {"a\\..\\x", false},
      {std::string("a\0b", 3), false},
      {std::string(512, 'n'), false},
      {std::string(600, 'n'), false},
  };
  // Long names are cut to 40 characters in the failure message.
  for (const Case& c : cases) EXPECT_EQ(AssetsManager::isSafeEntryName(c.name), c.safe) << c.name.substr(0, 40);
}

TEST(AssetsEntryName, ErrorTexts) {
  EXPECT_STREQ(AssetsManager::errorText(AssetsManager::kCreateFile), "errorCreateFile");
  EXPECT_STREQ(AssetsManager::errorText(AssetsManager::kNetwork), "errorNetwork");
  EXPECT_STREQ(AssetsManager::errorText(AssetsManager::kNoNewVersion), "errorNoNewVersion");
  EXPECT_STREQ(AssetsManager::errorText(AssetsManager::kUncompress), "errorUncompress");
}

}  // namespace
}  // namespace cocos2d::extension
