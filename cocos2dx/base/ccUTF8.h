#pragma once

#include <string>
#include <vector>

namespace cocos2d {

// Results of the UTF-8 converters.
enum ccConversionResult {
  kCCConversionOK = 0,
  kCCConversionSourceExhausted = 1,  // the source ends inside a sequence
  kCCConversionTargetExhausted = 2,  // the target cannot take the next unit
  kCCConversionSourceIllegal = 3,
};

// The characters of a UTF-8 text: its bytes that do not continue a character.
size_t ccUtf8CharacterCount(const std::string& text);
// Where the character of the index given begins, in bytes; the text's size
// for an index at or past its end.
size_t ccUtf8CharacterStart(const std::string& text, size_t index);

// A name with its ASCII capitals made small: two names that strcasecmp finds
// equal have the same folded form, so a table of forms finds, without a walk,
// a stored name that differs from one asked for only in letter case.
std::string ccLetterCaseFolded(const std::string& text);

// A text as a log line shows it: whole up to longest bytes, or cut there,
// between two UTF-8 characters, and followed by "...".
std::string ccShortenedText(const std::string& text, size_t longest);

// A character as a log line names it: `"p" (U+0070)`; the code alone for one
// that prints nothing or breaks the quotes (`(U+000A)`).
std::string ccCharacterNamed(char32_t c);

// A new zero-terminated UTF-16 copy of a zero-terminated UTF-8 text (array new;
// the caller frees it with delete[]), or null for null or ill-formed input.
// When outLength is given it receives the number of units before the terminator.
unsigned short* ccUtf8ToUtf16(const char* str, int* outLength = nullptr);

bool ccIsUnicodeSpace(unsigned short ch);

// Removes the trailing run of white space.
void ccUtf8TrimTrailingSpaces(std::vector<unsigned short>& str);

// Index of the last element that differs from ch, or -1.
int ccUtf8FindLastNotChar(const std::vector<unsigned short>& str, unsigned short ch);

// Units before the terminator; 0 for null.
int ccUtf16Length(const unsigned short* str);

// The units of a zero-terminated text, without the terminator.
std::vector<unsigned short> ccUtf16VectorFromString(const unsigned short* str);

// Converts source into units of unitWidth bytes (1, 2 or 4) written at output,
// which must have room for source.size() units; on success output is advanced
// past the written units. Width 1 only validates and copies. On failure
// errorPosition points at the failing sequence in source and the answer is false.
bool ccConvertUtf8ToWide(int unitWidth, const std::string& source, char*& output, const unsigned char*& errorPosition);

// Both converters advance *sourceStart and *targetStart over what they
// converted; on a failure *sourceStart rests at the start of the failing
// sequence. Strict conversion refuses encoded surrogates.
ccConversionResult ccConvertUtf8ToUtf16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                        unsigned short** targetStart, unsigned short* targetEnd, bool strict);
ccConversionResult ccConvertUtf8ToUtf32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                        unsigned int** targetStart, unsigned int* targetEnd, bool strict);

// Whether [*source, end) is a run of legal sequences; on false *source rests at
// the first illegal one.
bool ccIsLegalUtf8String(const unsigned char** source, const unsigned char* end);

// Whether the first length bytes begin with one legal sequence.
bool ccIsLegalUtf8Sequence(const unsigned char* bytes, int length);

}  // namespace cocos2d
