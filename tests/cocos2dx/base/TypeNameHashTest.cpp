/*
 * Checks the hash of type names against fixed values, its indifference to letter case, and the
 * overload that takes a type_info.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "cocos2dx/base/ccTypeNameHash.h"

namespace cocos2d {
namespace {

struct Sample {};

TEST(TypeNameHash, MatchesTheDefinition) {
  struct Case {
    const char* name;
    uint32_t expected;
  };
  // Both "a" and "A" give 0x41, the code of 'A', so letters are folded to upper case. The byte
  // 0xE9 must be taken as unsigned; sign extension would give 0xFFFFFFE9.
  for (auto [name, expected] : {Case{"", 0u}, Case{"a", 0x41u}, Case{"A", 0x41u}, Case{"ab", 0x41006611u},
                                Case{"CCZipFile", 0xC4A1A429u}, Case{"N7cocos2d9CCZipFileE", 0x37C75039u},
                                // Bytes outside a-z are hashed as they are.
                                Case{"\xe9", 0xE9u}, Case{"_", 0x5Fu}})
    EXPECT_EQ(ccHashTypeName(name), expected) << name;
}

TEST(TypeNameHash, IgnoresLetterCase) {
  EXPECT_EQ(ccHashTypeName("ab"), ccHashTypeName("AB"));
  EXPECT_EQ(ccHashTypeName("CCNode"), ccHashTypeName("ccnode"));
  EXPECT_NE(ccHashTypeName("CCNode"), ccHashTypeName("CCNodes"));
}

TEST(TypeNameHash, TypeInfoHashesTheRunTimeName) {
  EXPECT_EQ(ccHashTypeName(typeid(Sample)), ccHashTypeName(typeid(Sample).name()));
  // The cast selects the text overload. Null hashes to 0, just like the empty name.
  EXPECT_EQ(ccHashTypeName(static_cast<const char*>(nullptr)), 0u);
}

}  // namespace
}  // namespace cocos2d
