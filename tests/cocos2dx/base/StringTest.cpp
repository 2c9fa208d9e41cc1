/*
 * Checks CCString's number conversions, formatting, byte handling, comparison, copying and loading
 * from a file. Strings made by the create functions are autoreleased, so every test runs inside a
 * pool pushed by the fixture, while plain local strings and copies are outside its care. Null
 * input is covered along the way: factories answer a null string, whereas the constructor and
 * compare() treat null as empty text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"

using namespace cocos2d;

namespace {

class StringTest : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::purgePoolManager();
    CCFileUtils::purgeFileUtils();
  }

  // Looks below the folder named by the environment variable, or below the working directory if it
  // isn't set.
  static std::string fixture(const char* name) {
    const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
    return std::string(folder ? folder : ".") + "/fixtures/" + name;
  }
};

TEST_F(StringTest, ConversionsFollowTheDecimalReadersOfTheCLibrary) {
  struct Case {
    const char* text;
    int i;
    unsigned int u;
    float f;
    double d;
    bool b;
  };
  // Numbers are read up to the first character that doesn't fit, so "1e3" is 1 as an integer but
  // 1000 as a float. As an unsigned value -7 wraps to 2^32 - 7 = 4294967289. Only the empty text,
  // "0" and lower-case "false" are false. The longest number saturates at the largest 64-bit
  // value, whose low 32 bits are all ones, hence -1 and 4294967295.
  const Case cases[] = {
      {"", 0, 0u, 0.0f, 0.0, false},
      {"0", 0, 0u, 0.0f, 0.0, false},
      {"false", 0, 0u, 0.0f, 0.0, false},
      {"False", 0, 0u, 0.0f, 0.0, true},
      {"0.0", 0, 0u, 0.0f, 0.0, true},
      {"12abc", 12, 12u, 12.0f, 12.0, true},
      {"  42", 42, 42u, 42.0f, 42.0, true},
      {"-7", -7, 4294967289u, -7.0f, -7.0, true},
      {"3.5", 3, 3u, 3.5f, 3.5, true},
      {"1e3", 1, 1u, 1000.0f, 1000.0, true},
      {"abc", 0, 0u, 0.0f, 0.0, true},
      // Values beyond 32 bits keep their low 32 bits, as on a 64-bit device.
      {"4294967295", -1, 4294967295u, 4294967295.0f, 4294967295.0, true},
      {"99999999999999999999", -1, 4294967295u, 1e20f, 1e20, true},
  };
  for (const Case& c : cases) {
    CCString s(c.text);
    EXPECT_EQ(s.intValue(), c.i) << '"' << c.text << '"';
    EXPECT_EQ(s.uintValue(), c.u) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(s.floatValue(), c.f) << '"' << c.text << '"';
    EXPECT_DOUBLE_EQ(s.doubleValue(), c.d) << '"' << c.text << '"';
    EXPECT_EQ(s.boolValue(), c.b) << '"' << c.text << '"';
  }
}

TEST_F(StringTest, CreateWithFormatFormatsItsArguments) {
  CCString* s = CCString::createWithFormat("%d-%s", 7, "x");
  EXPECT_STREQ(s->getCString(), "7-x");
  EXPECT_EQ(s->length(), 3u);
  EXPECT_EQ(s->getAutoreleaseCount(), 1u);
}

TEST_F(StringTest, LongFormattedTextIsKeptWholeUpToTheLimitThenCut) {
  // The limit includes the closing zero byte, so limit - 1 characters is the longest text that
  // survives whole.
  std::string fits(CCString::kMaxFormattedLength - 1, 'a');
  EXPECT_EQ(CCString::createWithFormat("%s", fits.c_str())->m_sString, fits);

  std::string tooLong(3 * CCString::kMaxFormattedLength, 'b');
  CCString* cut = CCString::createWithFormat("<%s>", tooLong.c_str());
  ASSERT_EQ(cut->length(), static_cast<unsigned int>(CCString::kMaxFormattedLength - 1));
  // The opening bracket uses one of the limit - 1 characters, which leaves limit - 2 for the b's;
  // the closing bracket is cut off.
  EXPECT_EQ(cut->m_sString, "<" + tooLong.substr(0, CCString::kMaxFormattedLength - 2));
}

TEST_F(StringTest, CreateWithBytesEndsAtTheFirstZeroByte) {
  const unsigned char withZero[] = {'a', 0, 'b'};
  EXPECT_STREQ(CCString::createWithBytes(withZero, 3)->getCString(), "a");

  // No zero byte at all: exactly the given bytes, nothing read beyond them.
  const unsigned char noZero[] = {'x', 'y', 'z'};
  // The array has three bytes and no terminator, so the given length of 2 is the only thing that
  // ends the text.
  EXPECT_EQ(CCString::createWithBytes(noZero, 2)->m_sString, "xy");
  EXPECT_EQ(CCString::createWithBytes(noZero, 0)->length(), 0u);

  EXPECT_EQ(CCString::createWithBytes(nullptr, 5), nullptr);
}

TEST_F(StringTest, IsEqualComparesBytesOfStringsOnly) {
  CCString one("1");
  CCString alsoOne("1");
  CCString two("2");
  CCString longer("1 ");
  CCInteger boxedOne(1);
  EXPECT_TRUE(one.isEqual(&one));
  EXPECT_TRUE(one.isEqual(&alsoOne));
  EXPECT_FALSE(one.isEqual(&two));
  EXPECT_FALSE(one.isEqual(&longer));
  // Equal meaning isn't enough: the other object must itself be a string.
  EXPECT_FALSE(one.isEqual(&boxedOne));
  EXPECT_FALSE(one.isEqual(nullptr));
}

TEST_F(StringTest, CompareIsTheByteComparison) {
  CCString b("b");
  EXPECT_EQ(b.compare("b"), 0);
  EXPECT_LT(b.compare("c"), 0);
  EXPECT_GT(b.compare("a"), 0);
  // Case matters: 'b' is 0x62 and 'B' is 0x42.
  EXPECT_GT(b.compare("B"), 0);
  // Null compares like empty text, so it sorts below "b" and equals "".
  EXPECT_GT(b.compare(nullptr), 0);
  EXPECT_EQ(CCString("").compare(nullptr), 0);
}

TEST_F(StringTest, CopyIsAnEqualDistinctStringOwnedByTheCaller) {
  CCString* original = CCString::create("hello");
  CCObject* copied = original->copy();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, original);
  EXPECT_TRUE(original->isEqual(copied));
  EXPECT_EQ(copied->retainCount(), 1u);
  // The copy isn't in any pool, so the release below is what frees it.
  EXPECT_EQ(copied->getAutoreleaseCount(), 0u);
  copied->release();
}

TEST_F(StringTest, CreateWithContentsOfFileReadsUpToTheFirstZeroByte) {
  CCString* text = CCString::createWithContentsOfFile(fixture("text_with_zero.txt").c_str());
  // Stops the test here on a missing fixture, because the next lines use the pointer.
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->getCString(), "head");
  EXPECT_EQ(text->getAutoreleaseCount(), 1u);
  EXPECT_EQ(CCString::createWithContentsOfFile(fixture("missing.txt").c_str()), nullptr);
  EXPECT_EQ(CCString::createWithContentsOfFile(nullptr), nullptr);
}

TEST_F(StringTest, ConstructedFromNullTextIsEmpty) {
  CCString s(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.length(), 0u);
  EXPECT_STREQ(s.getCString(), "");
}

}  // namespace
