/*
 * Checks the conversions from UTF-8 to UTF-16, UTF-32 and a chosen unit width, along with the
 * legality checks, the white-space test and the helpers for UTF-16 units and character positions.
 * The low-level converters move a source and a target cursor, so their tests check where both come
 * to rest as well as the result. A seeded random test ties the parts together: the converter must
 * accept exactly the strings that the legality check accepts.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "cocos2dx/base/ccUTF8.h"

using namespace cocos2d;

namespace {

using Units = std::vector<unsigned short>;

// Answers the converted units, or nothing (and has == false) on failure.
struct Converted {
  bool ok;
  Units units;
  int length;
};

// The input ends at its first zero byte because it is passed as a C string. The units are read
// back up to their terminator, independently of the reported length, so the two can be checked
// against each other. The returned buffer belongs to the caller and is freed after copying.
Converted toUtf16(const std::string& text) {
  int length = -1;
  unsigned short* buffer = ccUtf8ToUtf16(text.c_str(), &length);
  if (buffer == nullptr) return {false, {}, length};
  Converted converted{true, ccUtf16VectorFromString(buffer), length};
  delete[] buffer;
  return converted;
}

// Points into the string, which must stay alive and unchanged while a cursor is in use.
const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

TEST(Utf8ToUtf16, ConvertsWellFormedText) {
  struct Case {
    std::string utf8;
    Units utf16;
  };
  // Characters above U+FFFF become two units. For U+1F600, subtracting 0x10000 leaves 0xF600; its
  // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. The last two rows cover
  // the highest and the lowest character that need a pair.
  for (const Case& c :
       {Case{"", {}}, Case{"abc", {'a', 'b', 'c'}}, Case{"\xC3\xA9t\xC3\xA9", {0x00E9, 't', 0x00E9}},
        Case{"\xE2\x82\xAC", {0x20AC}}, Case{"\xEF\xBF\xBF", {0xFFFF}}, Case{"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        Case{"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}}, Case{"a\xF0\x90\x80\x80z", {'a', 0xD800, 0xDC00, 'z'}}}) {
    const Converted converted = toUtf16(c.utf8);
    ASSERT_TRUE(converted.ok) << c.utf8;
    EXPECT_EQ(converted.units, c.utf16) << c.utf8;
    // The length counts units without the terminator, so a pair counts as 2.
    EXPECT_EQ(converted.length, static_cast<int>(c.utf16.size())) << c.utf8;
  }
}

TEST(Utf8ToUtf16, RefusesIllFormedText) {
  // Overlong forms spell a character in more bytes than it needs: C0 AF would be '/', and E0 9F BF
  // would be U+07FF, which fits in two bytes. F4 90 80 80 would be U+110000, just past the last
  // character.
  for (const std::string text : {"\xED\xA0\x80",          // encoded surrogate
                                 "\xED\xBF\xBF",          // encoded surrogate
                                 "\xC0\xAF",              // overlong
                                 "\xC1\xBF",              // overlong
                                 "\xE0\x9F\xBF",          // overlong three-byte
                                 "\xF0\x8F\xBF\xBF",      // overlong four-byte
                                 "\xF4\x90\x80\x80",      // above U+10FFFF
                                 "\xF5\x80\x80\x80",      // lead above F4
                                 "\xF8\x88\x80\x80\x80",  // five-byte form
                                 "\x80",                  // lone continuation
                                 "a\xC3",                 // ends inside a sequence
                                 "\xE2\x82",              // ends inside a sequence
                                 "\xC3\x28",              // bad continuation
                                 "\xFF"}) {
    EXPECT_FALSE(toUtf16(text).ok) << testing::PrintToString(text);
  }
  EXPECT_EQ(ccUtf8ToUtf16(nullptr), nullptr);
}

TEST(Utf8ToUtf16, OutLengthIsOptional) {
  unsigned short* buffer = ccUtf8ToUtf16("hi");
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(ccUtf16Length(buffer), 2);
  delete[] buffer;
}

TEST(ConvertUtf8ToUtf16, ReportsResultCodesAndCursors) {
  const std::string text =
      "a\xF0\x9F\x98\x80"
      "b";
  unsigned short target[8] = {};

  struct Case {
    size_t sourceBytes;  // how much of text the converter sees
    size_t targetUnits;  // room in the target
    ccConversionResult result;
    size_t sourceStop;  // where the source cursor rests
    size_t targetStop;  // units written
  };
  // Cursors stop only between whole characters. With room for 2 units, 'a' fits but the pair
  // doesn't, so neither half is written and the source rests at byte 1. With room for 3, only the
  // final 'b' is left over, at byte 5. With 3 source bytes the four-byte sequence is cut short, so
  // the source again rests at byte 1.
  for (const Case& c : {Case{6, 8, kCCConversionOK, 6, 4}, Case{6, 1, kCCConversionTargetExhausted, 1, 1},
                        Case{6, 2, kCCConversionTargetExhausted, 1, 1}, Case{6, 3, kCCConversionTargetExhausted, 5, 3},
                        Case{3, 8, kCCConversionSourceExhausted, 1, 1}, Case{0, 8, kCCConversionOK, 0, 0}}) {
    const unsigned char* source = bytes(text);
    unsigned short* cursor = target;
    EXPECT_EQ(ccConvertUtf8ToUtf16(&source, source + c.sourceBytes, &cursor, target + c.targetUnits, true), c.result)
        << c.sourceBytes << "/" << c.targetUnits;
    EXPECT_EQ(static_cast<size_t>(source - bytes(text)), c.sourceStop) << c.sourceBytes << "/" << c.targetUnits;
    EXPECT_EQ(static_cast<size_t>(cursor - target), c.targetStop) << c.sourceBytes << "/" << c.targetUnits;
  }

  const std::string illegal = "ab\xC3\x28";
  const unsigned char* source = bytes(illegal);
  unsigned short* cursor = target;
  EXPECT_EQ(ccConvertUtf8ToUtf16(&source, source + illegal.size(), &cursor, target + 8, true),
            kCCConversionSourceIllegal);
  // The source rests on the first byte of the bad sequence, and what came before it has already
  // been converted.
  EXPECT_EQ(source, bytes(illegal) + 2);
  EXPECT_EQ(cursor, target + 2);
}

TEST(ConvertUtf8ToUtf32, ConvertsAndReportsIllegalSequences) {
  const std::string text = "a\xE2\x82\xAC\xF0\x9F\x98\x80";
  unsigned int target[4] = {};
  const unsigned char* source = bytes(text);
  unsigned int* cursor = target;
  ASSERT_EQ(ccConvertUtf8ToUtf32(&source, source + text.size(), &cursor, target + 4, true), kCCConversionOK);
  // Each character takes one unit here, even the one that needs a pair in UTF-16, so 8 bytes
  // become 3 units.
  ASSERT_EQ(cursor, target + 3);
  EXPECT_EQ(target[0], 'a');
  EXPECT_EQ(target[1], 0x20ACu);
  EXPECT_EQ(target[2], 0x1F600u);

  const std::string illegal = "a\xED\xA0\x80";
  source = bytes(illegal);
  cursor = target;
  EXPECT_EQ(ccConvertUtf8ToUtf32(&source, source + illegal.size(), &cursor, target + 4, true),
            kCCConversionSourceIllegal);
  EXPECT_EQ(source, bytes(illegal) + 1);
}

TEST(ConvertUtf8ToWide, ConvertsAtEachWidthAndReportsErrorPosition) {
  const std::string good = "x\xC3\xA9";
  // Aligned for four-byte units because the buffer is read back as short and int below.
  alignas(4) char output[16] = {};

  char* cursor = output;
  const unsigned char* error = nullptr;
  ASSERT_TRUE(ccConvertUtf8ToWide(1, good, cursor, error));
  EXPECT_EQ(cursor, output + 3);
  EXPECT_EQ(std::string(output, 3), good);

  cursor = output;
  ASSERT_TRUE(ccConvertUtf8ToWide(2, good, cursor, error));
  // The cursor moves in bytes: two characters take 4 bytes at width 2 and 8 at width 4. At width 1
  // the UTF-8 bytes are carried over unchanged.
  EXPECT_EQ(cursor, output + 4);
  EXPECT_EQ(reinterpret_cast<unsigned short*>(output)[1], 0x00E9);

  cursor = output;
  ASSERT_TRUE(ccConvertUtf8ToWide(4, good, cursor, error));
  EXPECT_EQ(cursor, output + 8);
  EXPECT_EQ(reinterpret_cast<unsigned int*>(output)[1], 0x00E9u);

  const std::string bad = "ok\xED\xA0\x80";
  for (int width : {1, 2, 4}) {
    cursor = output;
    error = nullptr;
    EXPECT_FALSE(ccConvertUtf8ToWide(width, bad, cursor, error)) << width;
    // On failure the cursor stays at the start, although "ok" before the bad sequence was fine;
    // only the error pointer tells how far the text was good.
    EXPECT_EQ(cursor, output) << width;
    EXPECT_EQ(error, bytes(bad) + 2) << width;
  }
  cursor = output;
  // A width other than 1, 2 or 4 is refused even for good text.
  EXPECT_FALSE(ccConvertUtf8ToWide(3, good, cursor, error));
}

TEST(Utf8Legality, SequencesAndStrings) {
  struct Case {
    std::string bytes;
    bool legal;
  };
  for (const Case& c : {Case{"a", true}, Case{"\xC2\x80", true}, Case{"\xC1\xBF", false}, Case{"\xE0\xA0\x80", true},
                        Case{"\xE0\x9F\x80", false}, Case{"\xED\x9F\xBF", true}, Case{"\xED\xA0\x80", false},
                        Case{"\xF0\x90\x80\x80", true}, Case{"\xF0\x8F\x80\x80", false}, Case{"\xF4\x8F\xBF\xBF", true},
                        Case{"\xF4\x90\x80\x80", false}, Case{"\xE2\x82", false}, Case{"\xBF", false}}) {
    // The given length is the whole case, so E2 82 fails for lacking its third byte.
    EXPECT_EQ(ccIsLegalUtf8Sequence(bytes(c.bytes), static_cast<int>(c.bytes.size())), c.legal)
        << testing::PrintToString(c.bytes);
  }

  const std::string text = "ab\xE2\x82\xAC\xC3";
  const unsigned char* cursor = bytes(text);
  EXPECT_FALSE(ccIsLegalUtf8String(&cursor, bytes(text) + text.size()));
  // "ab" and the three-byte character end at offset 5; the lone lead byte after them is where the
  // check stops.
  EXPECT_EQ(cursor, bytes(text) + 5);
  // The check moves the cursor, so it has to be set back before the next call.
  cursor = bytes(text);
  EXPECT_TRUE(ccIsLegalUtf8String(&cursor, bytes(text) + 5));
  EXPECT_EQ(cursor, bytes(text) + 5);
}

TEST(UnicodeSpace, MatchesTheWhiteSpaceSet) {
  const Units spaces = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680,
                        0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (unsigned short ch : spaces) EXPECT_TRUE(ccIsUnicodeSpace(ch)) << std::hex << ch;
  // Many of these sit right beside a space, such as 0x0084 and 0x0086 around 0x0085, to catch
  // ranges that are off by one. Zero-width characters such as 0x200B and 0xFEFF are not spaces.
  const Units others = {0x0000, 0x0008, 0x000E, 0x001F, 0x0021, 'a',    0x0084, 0x0086, 0x00A1,
                        0x180E, 0x1FFF, 0x200B, 0x2027, 0x202A, 0x2060, 0x3001, 0xFEFF};
  for (unsigned short ch : others) EXPECT_FALSE(ccIsUnicodeSpace(ch)) << std::hex << ch;
}

TEST(Utf16Vectors, TrimFindAndLength) {
  struct Case {
    Units before;
    Units after;
  };
  for (const Case& c : {Case{{'a', 'b', 0x3000, 0x0020}, {'a', 'b'}}, Case{{'a', ' ', 'b'}, {'a', ' ', 'b'}},
                        Case{{' ', '\t', 0x00A0}, {}}, Case{{}, {}}, Case{{' ', 'a', '\n'}, {' ', 'a'}}}) {
    // Trimming changes the vector in place, so it works on a copy of the row. Spaces at the front
    // or in the middle stay.
    Units units = c.before;
    ccUtf8TrimTrailingSpaces(units);
    EXPECT_EQ(units, c.after);
  }

  // Answers the index of the last unit that differs from the given one, or -1 if there is none,
  // which includes an empty vector.
  EXPECT_EQ(ccUtf8FindLastNotChar({'a', 'b', 'x', 'x'}, 'x'), 1);
  EXPECT_EQ(ccUtf8FindLastNotChar({'a', 'b'}, 'x'), 1);
  EXPECT_EQ(ccUtf8FindLastNotChar({'x', 'x'}, 'x'), -1);
  EXPECT_EQ(ccUtf8FindLastNotChar({}, 'x'), -1);

  const unsigned short text[] = {'h', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(ccUtf16Length(text), 3);
  EXPECT_EQ(ccUtf16Length(nullptr), 0);
  EXPECT_EQ(ccUtf16VectorFromString(text), (Units{'h', 0xD83D, 0xDE00}));
  EXPECT_TRUE(ccUtf16VectorFromString(nullptr).empty());
}

TEST(Utf8ToUtf16, AcceptsExactlyTheLegalStringsOfSeededRandomBytes) {
  // Bytes drawn around the interesting lead and continuation values.
  const unsigned char pool[] = {'a',  0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                                0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFC, 0xFF};
  // A fixed seed repeats the same byte sequences on each run with the same C library, so a failure
  // can be reproduced.
  std::srand(42);
  int legalCount = 0;
  for (int round = 0; round < 5000; ++round) {
    // Lengths run from 0 to 8. The pool has no zero byte, so passing the text as a C string in
    // toUtf16 can't shorten it and both checks see the same bytes.
    std::string text(static_cast<size_t>(std::rand() % 9), 'a');
    for (char& c : text) c = static_cast<char>(pool[static_cast<size_t>(std::rand()) % sizeof(pool)]);
    const unsigned char* cursor = bytes(text);
    const bool legal = ccIsLegalUtf8String(&cursor, bytes(text) + text.size());
    const Converted converted = toUtf16(text);
    ASSERT_EQ(converted.ok, legal) << testing::PrintToString(text);
    if (legal) {
      ++legalCount;
      // Units never outnumber bytes: sequences of one to three bytes give one unit, and four bytes
      // give two.
      EXPECT_LE(converted.units.size(), text.size());
    }
  }
  // Makes sure the agreement was tested on a fair number of legal strings and not almost only on
  // refusals.
  EXPECT_GT(legalCount, 100);
}

TEST(Utf8Characters, CountAndStartsOfCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(ccUtf8CharacterCount(text), 5u);
  // The characters take 1, 2, 3, 4 and 1 bytes, so the starts are their running sums. Indexes 5
  // and 6 lie past the last character and answer the size of the text, 11.
  const size_t starts[] = {0, 1, 3, 6, 10, 11, 11};
  for (size_t index = 0; index < std::size(starts); ++index)
    EXPECT_EQ(ccUtf8CharacterStart(text, index), starts[index]) << index;
  EXPECT_EQ(ccUtf8CharacterStart("", 0), 0u);
}
