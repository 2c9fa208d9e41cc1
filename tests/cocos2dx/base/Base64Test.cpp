/*
 * Checks the base64 decoder on fixed texts, malformed texts, null arguments and seeded random
 * input. Most cases go through a small helper that calls base64Decode and returns the length with
 * the buffer, which the test then frees with delete[]. A null buffer means failure, while an empty
 * result still comes with a block to free. The round trip relies on an encoder written here, so
 * the decoder is compared with independent code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cocos2dx/base/base64.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

using cocos2d::base64Decode;
using cocos2d::base64DecodeInto;
using cocos2d::testing::occurrences;

namespace {

struct Decoded {
  unsigned int length;
  unsigned char* buffer;
};

Decoded decode(const std::string& text) {
  // A pointer that is neither null nor usable shows whether the decoder wrote its output: the
  // failure cases expect null, which this start value cannot give by accident.
  unsigned char* buffer = reinterpret_cast<unsigned char*>(0x1);
  const unsigned int length = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                           static_cast<unsigned int>(text.size()), &buffer);
  return {length, buffer};
}

}  // namespace

TEST(Base64, DecodesTable) {
  struct Case {
    std::string text;
    std::string bytes;
  };
  // Line breaks and blanks are skipped, and the first padding ends the text, so "QUJD=QUJD" gives
  // "ABC". A last group that is cut short without padding is dropped: "QUJDRE" gives "ABC" and not
  // "ABCD". The last two rows reach values 62 and 63: "//79" is 63, 63, 59, 61, whose 24 bits are
  // ff fe fd.
  for (const Case& c :
       {Case{"QUJD", "ABC"}, Case{"QUI=", "AB"}, Case{"QQ==", "A"}, Case{"QUJ", ""}, Case{"", ""},
        Case{"QUJDRA==", "ABCD"}, Case{"QUJD\nRE\r\nVG ", "ABCDEF"}, Case{"QU JD", "ABC"}, Case{"QUJD=QUJD", "ABC"},
        Case{"=", ""}, Case{"QUJDRE", "ABC"}, Case{"//79", "\xff\xfe\xfd"}, Case{"+/+/", "\xfb\xff\xbf"}}) {
    const Decoded d = decode(c.text);
    ASSERT_NE(d.buffer, nullptr) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.buffer), d.length), c.bytes) << c.text;
    delete[] d.buffer;
  }
}

// Each input fails; the mistake is said once.
TEST(Base64, LoneValueBeforePaddingFails) {
  CapturedStdout out;
  // One value carries 6 bits, too few for a byte, so padding right after it is an error. In
  // "QUJDQ=" the first four characters are a full group and the lone value is the second Q.
  for (const std::string text : {"Q===", "QUJDQ=", "Q="}) {
    const Decoded d = decode(text);
    EXPECT_EQ(d.length, 0u) << text;
    EXPECT_EQ(d.buffer, nullptr) << text;
  }
  EXPECT_EQ(occurrences(out.text(), "Cocos2d: base64Decode: malformed input"), 1) << out.text();
}

TEST(Base64, ZeroByteInsideLengthIsSkipped) {
  // The explicit length keeps the zero byte inside the text; without it the string would end at
  // "QU".
  const std::string text("QU\0JD", 5);
  const Decoded d = decode(text);
  ASSERT_NE(d.buffer, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(d.buffer), d.length), "ABC");
  delete[] d.buffer;
}

TEST(Base64, DecodeIntoCountsErrorsAndStaysInsideThreeQuartersOfInput) {
  // Worst case for the output size: seven values and padding in eight bytes.
  const std::string text = "QUJDREU=";
  unsigned char buffer[8];
  std::memset(buffer, 0xAA, sizeof(buffer));
  unsigned int length = 99;
  EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<unsigned int>(text.size()), buffer, &length),
            0);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "ABCDE");
  // Three quarters of eight characters is 6, so bytes 0 to 5 may be written and byte 6 must keep
  // its fill value.
  EXPECT_EQ(buffer[6], 0xAA);

  const std::string bad = "QUJDQ=";
  EXPECT_EQ(base64DecodeInto(reinterpret_cast<const unsigned char*>(bad.data()), static_cast<unsigned int>(bad.size()),
                             buffer, &length),
            1);
  // The bytes decoded before the error are kept here, whereas base64Decode answers length 0 and a
  // null buffer for the same text.
  EXPECT_EQ(length, 3u);
}

TEST(Base64, NullArgumentsAreRefused) {
  unsigned char* buffer = nullptr;
  EXPECT_EQ(base64Decode(nullptr, 4, &buffer), 0u);
  EXPECT_EQ(buffer, nullptr);
  const unsigned char text[] = "QUJD";
  EXPECT_EQ(base64Decode(text, 4, nullptr), 0u);
}

namespace {

std::string encodeForTest(const std::string& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  size_t i = 0;
  // Comparing i + 2 with the size avoids subtracting from an unsigned size, which would wrap for
  // strings shorter than two bytes. The casts to unsigned char keep bytes above 127 from being
  // sign-extended into the neighbouring bits.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) text += alphabet[(v >> shift) & 63];
  }
  // A single byte left over fills two characters, the second with four zero bits at its end: "A"
  // is 0x41, giving 16 and 16, so "QQ==". Two bytes left over fill three characters: "AB" gives
  // "QUI=".
  if (bytes.size() - i == 1) {
    const unsigned v = (unsigned char)bytes[i] << 16;
    text += {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
    text += {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
  }
  return text;
}

}  // namespace

TEST(Base64, RoundTripsSeededRandomBytes) {
  std::srand(1234);
  for (int round = 0; round < 500; ++round) {
    // Lengths run from 0 to 63, so all three remainders of the encoder and the empty text can
    // occur.
    std::string bytes(static_cast<size_t>(std::rand() % 64), '\0');
    for (char& b : bytes) b = static_cast<char>(std::rand() & 0xFF);
    const std::string text = encodeForTest(bytes);
    const Decoded d = decode(text);
    ASSERT_NE(d.buffer, nullptr) << text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.buffer), d.length), bytes) << text;
    delete[] d.buffer;
  }
}

TEST(Base64, ArbitraryBytesNeverOverrunTheBuffer) {
  // Under the address sanitizer an overrun of the (length * 3 / 4 + 1)-byte buffer aborts.
  std::srand(99);
  const std::string pool = "QUJD+/=\n ==A\0\xff";
  for (int round = 0; round < 2000; ++round) {
    std::string text(static_cast<size_t>(std::rand() % 40), '\0');
    for (char& c : text) c = pool[static_cast<size_t>(std::rand()) % pool.size()];
    const Decoded d = decode(text);
    EXPECT_LE(d.length, text.size() * 3 / 4);
    // Malformed texts give a null buffer, which delete[] accepts.
    delete[] d.buffer;
  }
}
