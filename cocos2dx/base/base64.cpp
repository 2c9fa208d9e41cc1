/*
 * Decodes base64 by gathering four 6-bit values into 24 bits and writing them out as three bytes.
 * The allocating entry point sizes a buffer, runs the caller-buffer decoder on it and hands the
 * buffer over only if no error was counted.
 */
#include "cocos2dx/base/base64.h"

#include <array>
#include <cstdint>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotInAlphabet = -1;

// Built once at compile time, so concurrent decoders share it safely.
constexpr std::array<int, 256> makeDecodeTable() {
  std::array<int, 256> table{};
  for (int& value : table) value = kNotInAlphabet;
  // Stops at 64 to leave out the string's terminating zero. All 256 byte values have an entry, so
  // lookups need no range check.
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<int, 256> kDecodeTable = makeDecodeTable();

// floor(n * 3 / 4) + 1, exact for every 32-bit length.
uint64_t decodeBufferSize(unsigned int inLength) { return static_cast<uint64_t>(inLength) * 3 / 4 + 1; }

}  // namespace

int base64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength) {
  unsigned int written = 0;
  if (in == nullptr || out == nullptr) {
    if (outLength != nullptr) *outLength = 0;
    return inLength == 0 ? 0 : 1;
  }

  uint32_t bits = 0;
  int groupCount = 0;
  bool endedByPadding = false;
  for (unsigned int i = 0; i < inLength; ++i) {
    const unsigned char c = in[i];
    // Must come before the lookup: "=" is outside the alphabet and would be skipped like a line
    // break.
    if (c == '=') {
      endedByPadding = true;
      break;
    }
    const int value = kDecodeTable[c];
    if (value == kNotInAlphabet) continue;
    bits += static_cast<uint32_t>(value);
    if (++groupCount == 4) {
      out[written++] = static_cast<unsigned char>(bits >> 16);
      out[written++] = static_cast<unsigned char>(bits >> 8);
      out[written++] = static_cast<unsigned char>(bits);
      bits = 0;
      groupCount = 0;
    } else {
      bits <<= 6;
    }
  }

  int errors = 0;
  if (endedByPadding) {
    // Each character of a partial group was followed by a 6-bit shift, so two characters leave 18
    // bits and three leave 24, with the first byte on top. "TQ==" gives 19 and 16, so bits = (19 *
    // 64 + 16) * 64 = 78848, and 78848 >> 10 = 77, the letter M.
    switch (groupCount) {
      case 1:
        ++errors;
        break;
      case 2:
        out[written++] = static_cast<unsigned char>(bits >> 10);
        break;
      case 3:
        out[written++] = static_cast<unsigned char>(bits >> 16);
        out[written++] = static_cast<unsigned char>(bits >> 8);
        break;
      default:
        break;
    }
  }
  if (outLength != nullptr) *outLength = written;
  return errors;
}

unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (in == nullptr && inLength != 0) {
    ccSayOnceHere("base64Decode: null input of length %u", inLength);
    return 0;
  }
  const auto capacity = decodeBufferSize(inLength);
  ByteBuffer buffer(new unsigned char[capacity], capacity);
  unsigned int outLength = 0;
  if (base64DecodeInto(in, inLength, buffer.data(), &outLength) > 0) {
    ccSayOnceHere("base64Decode: malformed input, a lone character before the padding");
    return 0;
  }
  *out = buffer.release();
  return outLength;
}

}  // namespace cocos2d
