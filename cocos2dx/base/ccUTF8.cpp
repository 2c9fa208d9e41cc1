/*
 * Decodes, checks and converts UTF-8 text, with small helpers for UTF-16 units and for log lines.
 * Both wide converters run one template walk, which decodes a sequence, hands its code point to a
 * writer for the target width and then moves past it. The legality tests apply the same lead-byte
 * and range rules as the decoder. Nothing is kept between calls: progress and failure positions go
 * back through the caller's pointers.
 */
#include "cocos2dx/base/ccUTF8.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace cocos2d {

namespace {

constexpr uint32_t kReplacementChar = 0xFFFD;
constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kMaxUtf16 = 0x10FFFF;
constexpr uint32_t kMaxLegalUtf32 = 0x10FFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateLowStart = 0xDC00;
constexpr uint32_t kSurrogateLowEnd = 0xDFFF;

// Continuation bytes that follow a lead byte. Five-byte and six-byte leads are
// counted so that their sequences are skipped whole, but they are never legal.
int trailingBytesFor(unsigned char lead) {
  // A continuation byte (0x80 to 0xBF) gets 0 here just as ASCII does; isLegalUtf8 is what refuses
  // it as a lead.
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// Subtracted after summing a sequence's bytes shifted by 6 per byte: it
// removes the lead and continuation marker bits.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u};

// Whether source[0..length) is one legal sequence; length comes from the lead byte.
bool isLegalUtf8(const unsigned char* source, int length) {
  if (length < 1 || length > 4) return false;
  for (int i = length - 1; i >= 1; --i) {
    if (source[i] < 0x80 || source[i] > 0xBF) return false;
  }
  if (length >= 2) {
    const unsigned char second = source[1];
    // Four leads narrow the second byte further: E0 below A0 and F0 below 90 would be overlong
    // forms, ED above 9F would encode a surrogate, and F4 above 8F would pass U+10FFFF.
    switch (source[0]) {
      case 0xE0:
        if (second < 0xA0) return false;
        break;
      case 0xED:
        if (second > 0x9F) return false;
        break;
      case 0xF0:
        if (second < 0x90) return false;
        break;
      case 0xF4:
        if (second > 0x8F) return false;
        break;
      default:
        break;
    }
  }
  // C0 and C1 could only begin overlong forms of ASCII, so they are refused together with stray
  // continuation bytes.
  if (source[0] >= 0x80 && source[0] < 0xC2) return false;
  if (source[0] > 0xF4) return false;
  return true;
}

// codePoint and length carry a value only when result is OK; both failures leave them 0.
struct DecodedSequence {
  ccConversionResult result;
  uint32_t codePoint;
  int length;
};

// Reads the sequence at source without moving past end.
DecodedSequence decodeSequence(const unsigned char* source, const unsigned char* end) {
  // The lead is read before any bounds test, so source must be below end.
  const int extra = trailingBytesFor(*source);
  // extra leaves out the lead itself, so equality already means one byte too few: a three-byte
  // lead with two bytes left gives 2 >= 2. This test also keeps isLegalUtf8 from reading past end.
  if (extra >= end - source) return {kCCConversionSourceExhausted, 0, 0};
  if (!isLegalUtf8(source, extra + 1)) return {kCCConversionSourceIllegal, 0, 0};
  // Example: C3 A9 sums to (0xC3 << 6) + 0xA9 = 0x3169, and taking away 0x3080 leaves U+00E9.
  uint32_t ch = 0;
  for (int i = 0; i <= extra; ++i) {
    ch += source[i];
    if (i < extra) ch <<= 6;
  }
  return {kCCConversionOK, ch - kOffsetsFromUtf8[extra], extra + 1};
}

bool isSurrogate(uint32_t ch) { return ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd; }

// The walk both wide conversions share. `write` puts one code point at target
// (there is room for at least one unit). A write that puts nothing stops the
// walk with its result; one that puts units goes on, and a result other than
// OK that it gives is what the whole conversion reports unless a later stop
// reports another.
template <typename Unit, typename Write>
ccConversionResult convertUtf8(const unsigned char** sourceStart, const unsigned char* sourceEnd, Unit** targetStart,
                               Unit* targetEnd, Write write) {
  ccConversionResult result = kCCConversionOK;
  const unsigned char* source = *sourceStart;
  Unit* target = *targetStart;
  while (source < sourceEnd) {
    const DecodedSequence sequence = decodeSequence(source, sourceEnd);
    if (sequence.result != kCCConversionOK) {
      result = sequence.result;
      break;
    }
    // Room is tested after decoding, so a broken sequence is reported ahead of a full target, and
    // a source that ends just as the target fills still gives OK.
    if (target >= targetEnd) {
      result = kCCConversionTargetExhausted;
      break;
    }
    Unit* const before = target;
    const ccConversionResult written = write(sequence.codePoint, target, targetEnd);
    // source has not moved yet, so it stays at the start of the sequence the writer refused.
    if (target == before) {
      result = written;
      break;
    }
    // OK never overwrites an earlier result, so one reported replacement is remembered to the end
    // of the walk.
    if (written != kCCConversionOK) result = written;
    source += sequence.length;
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

// Runs one converter strictly, with output taken as an array of Unit, so output must be aligned
// for that type. The limit of source.size() units is enough because no sequence yields more units
// than it has bytes. output moves only on success, though a failed run may already have written
// units there.
template <typename Unit>
bool convertToWidth(const std::string& source, char*& output, const unsigned char*& errorPosition,
                    ccConversionResult (*convert)(const unsigned char**, const unsigned char*, Unit**, Unit*, bool)) {
  const unsigned char* sourceStart = reinterpret_cast<const unsigned char*>(source.data());
  Unit* targetStart = reinterpret_cast<Unit*>(output);
  const ccConversionResult result =
      convert(&sourceStart, sourceStart + source.size(), &targetStart, targetStart + source.size(), true);
  if (result != kCCConversionOK) {
    // This points into the caller's string and is good only while that string lives unchanged.
    errorPosition = sourceStart;
    return false;
  }
  output = reinterpret_cast<char*>(targetStart);
  return true;
}

}  // namespace

// Bytes after the first sequence are not looked at: 41 FF with length 2 is accepted, because the
// lead 41 stands alone.
bool ccIsLegalUtf8Sequence(const unsigned char* bytes, int length) {
  if (bytes == nullptr || length <= 0) return false;
  const int sequenceLength = trailingBytesFor(*bytes) + 1;
  if (sequenceLength > length) return false;
  return isLegalUtf8(bytes, sequenceLength);
}

bool ccIsLegalUtf8String(const unsigned char** source, const unsigned char* end) {
  if (source == nullptr || *source == nullptr) return false;
  // An empty range is legal, as the loop never runs.
  while (*source < end) {
    const int length = trailingBytesFor(**source) + 1;
    // The length is compared first so that isLegalUtf8 stays inside the range; a sequence cut off
    // by end counts as illegal here, with no separate result for it.
    if (length > end - *source || !isLegalUtf8(*source, length)) return false;
    *source += length;
  }
  return true;
}

ccConversionResult ccConvertUtf8ToUtf16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                        unsigned short** targetStart, unsigned short* targetEnd, bool strict) {
  return convertUtf8(sourceStart, sourceEnd, targetStart, targetEnd,
                     [strict](uint32_t ch, unsigned short*& target, unsigned short* end) {
                       if (isSurrogate(ch) || ch > kMaxUtf16) {
                         if (strict) return kCCConversionSourceIllegal;
                         *target++ = static_cast<unsigned short>(kReplacementChar);
                       } else if (ch <= kMaxBmp) {
                         *target++ = static_cast<unsigned short>(ch);
                       } else {
                         // A pair needs two units. With only one left nothing is written, so the
                         // walk stops before the sequence and no half pair is left behind.
                         if (target + 1 >= end) return kCCConversionTargetExhausted;
                         // Example: U+1F600 gives offset 0xF600; its upper bits 0x3D make D83D and
                         // its low ten bits 0x200 make DE00.
                         const uint32_t offset = ch - 0x10000;
                         *target++ = static_cast<unsigned short>((offset >> 10) + kSurrogateHighStart);
                         *target++ = static_cast<unsigned short>((offset & 0x3FF) + kSurrogateLowStart);
                       }
                       return kCCConversionOK;
                     });
}

ccConversionResult ccConvertUtf8ToUtf32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                        unsigned int** targetStart, unsigned int* targetEnd, bool strict) {
  return convertUtf8(sourceStart, sourceEnd, targetStart, targetEnd,
                     [strict](uint32_t ch, unsigned int*& target, unsigned int*) {
                       if (ch > kMaxLegalUtf32) {
                         // Kept going with a replacement, but the caller learns the text was illegal.
                         *target++ = kReplacementChar;
                         return kCCConversionSourceIllegal;
                       }
                       if (isSurrogate(ch)) {
                         if (strict) return kCCConversionSourceIllegal;
                         *target++ = kReplacementChar;
                       } else {
                         *target++ = ch;
                       }
                       return kCCConversionOK;
                     });
}

bool ccConvertUtf8ToWide(int unitWidth, const std::string& source, char*& output, const unsigned char*& errorPosition) {
  // Without an output the error position is the start of the text, as it is for an unsupported
  // width.
  if (output == nullptr) {
    errorPosition = reinterpret_cast<const unsigned char*>(source.data());
    return false;
  }
  switch (unitWidth) {
    case 1: {
      const unsigned char* position = reinterpret_cast<const unsigned char*>(source.data());
      if (!ccIsLegalUtf8String(&position, position + source.size())) {
        errorPosition = position;
        return false;
      }
      // The whole text was checked before this copy, so at width 1 a failure leaves the output
      // bytes untouched; widths 2 and 4 write as they go.
      std::memcpy(output, source.data(), source.size());
      output += source.size();
      return true;
    }
    case 2:
      return convertToWidth<unsigned short>(source, output, errorPosition, ccConvertUtf8ToUtf16);
    case 4:
      return convertToWidth<unsigned int>(source, output, errorPosition, ccConvertUtf8ToUtf32);
    default:
      errorPosition = reinterpret_cast<const unsigned char*>(source.data());
      return false;
  }
}

unsigned short* ccUtf8ToUtf16(const char* str, int* outLength) {
  if (str == nullptr) return nullptr;
  const std::string source(str);
  // UTF-16 never needs more units than UTF-8 has bytes.
  std::unique_ptr<unsigned short[]> buffer(new unsigned short[source.size() + 1]());
  // The array starts zeroed and has one unit more than the text has bytes, so a terminator already
  // stands behind whatever is written. An empty text skips the conversion and returns just that
  // terminator.
  if (!source.empty()) {
    char* output = reinterpret_cast<char*>(buffer.get());
    const unsigned char* errorPosition = nullptr;
    if (!ccConvertUtf8ToWide(2, source, output, errorPosition)) return nullptr;
  }
  if (outLength != nullptr) *outLength = ccUtf16Length(buffer.get());
  // Until this release the unique_ptr owns the array, so the early return above frees it.
  return buffer.release();
}

bool ccIsUnicodeSpace(unsigned short ch) {
  return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

void ccUtf8TrimTrailingSpaces(std::vector<unsigned short>& str) {
  // keep is a count and not an index, so the unsigned value can stop at 0; a text of nothing but
  // white space ends up empty.
  size_t keep = str.size();
  while (keep > 0 && ccIsUnicodeSpace(str[keep - 1])) --keep;
  str.erase(str.begin() + static_cast<std::ptrdiff_t>(keep), str.end());
}

int ccUtf8FindLastNotChar(const std::vector<unsigned short>& str, unsigned short ch) {
  // i runs one ahead of the index so that the unsigned counter can end at 0. For 41 20 20 and ch
  // 0x20 the answer is 0; an empty vector gives -1.
  for (size_t i = str.size(); i > 0; --i) {
    if (str[i - 1] != ch) return static_cast<int>(i - 1);
  }
  return -1;
}

int ccUtf16Length(const unsigned short* str) {
  if (str == nullptr) return 0;
  int length = 0;
  while (str[length] != 0) ++length;
  return length;
}

std::vector<unsigned short> ccUtf16VectorFromString(const unsigned short* str) {
  // A null str has length 0 and gives an empty vector.
  return std::vector<unsigned short>(str, str + ccUtf16Length(str));
}

size_t ccUtf8CharacterCount(const std::string& text) {
  // The text is not validated: stray continuation bytes are simply not counted.
  size_t count = 0;
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80) ++count;
  return count;
}

size_t ccUtf8CharacterStart(const std::string& text, size_t index) {
  // index is lowered only at bytes that begin a character, which the order of the two tests
  // ensures. In 61 C3 A9 62, index 2 is used up by 61 and C3, A9 is passed over, and the answer is
  // 3.
  for (size_t at = 0; at < text.size(); ++at)
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && index-- == 0) return at;
  return text.size();
}

std::string ccCharacterNamed(char32_t c) {
  std::string text;
  // A control below 0x20, the quote, a surrogate or a value past U+10FFFF matches no branch and
  // leaves text empty, so the code stands alone. Example for two bytes: U+00E9 gives C3 A9.
  if (c >= 0x20 && c < 0x80 && c != '"') {
    text = std::string(1, char(c));
  } else if (c >= 0x80 && c < 0x800) {
    text = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
  } else if (c >= 0x800 && c < 0x10000 && !isSurrogate(c)) {
    text = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
  } else if (c >= 0x10000 && c <= kMaxLegalUtf32) {
    text = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
            char(0x80 | (c & 0x3F))};
  }
  char code[16];
  // Four digits are the minimum, not the limit: eight digits make 12 characters and a terminator,
  // which fit in the 16 bytes.
  std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned int>(c));
  return (text.empty() ? "" : "\"" + text + "\" ") + code;
}

std::string ccLetterCaseFolded(const std::string& text) {
  std::string folded = text;
  // Bytes from 0x80 up fall outside A to Z whether char is signed or not, so multi-byte characters
  // pass unchanged and the length stays the same.
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

std::string ccShortenedText(const std::string& text, size_t longest) {
  if (text.size() <= longest) return text;
  // text[end] is the first byte dropped. While it continues a character, end moves back to that
  // character's lead: with longest 2, 61 C3 A9 keeps only 61. The dots come on top of longest.
  size_t end = longest;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "...";
}

}  // namespace cocos2d
