/*
 * Removes or applies the XOR cover on a CCZ file's words in place, with a stream of words derived
 * from the host's key setting. The setting is parsed before any data is touched, so a refused key
 * leaves the bytes unchanged. The stream is kept for the whole process with the key it was made
 * from, and is rebuilt when a call arrives with a different key.
 */
#include "cocos2dx/files/CczKeyStream.h"

#include <cstring>
#include <mutex>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d {

namespace {

constexpr int kKeyStreamWords = 1024;
constexpr unsigned long kFullyCoveredWords = 512;
constexpr unsigned long kCoverageStride = 64;

// Key word 0 comes from the first eight digits, the leading digit being the most significant. On
// failure key may be partly filled, so the caller must drop it.
bool parseKey(const std::string& text, uint32_t key[4]) {
  if (text.size() != 32) return false;
  for (int word = 0; word < 4; ++word) {
    uint32_t value = 0;
    for (int digit = 0; digit < 8; ++digit) {
      char c = text[word * 8 + digit];
      uint32_t nibble;
      if (c >= '0' && c <= '9')
        nibble = c - '0';
      else if (c >= 'a' && c <= 'f')
        nibble = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        nibble = c - 'A' + 10;
      else
        return false;
      value = (value << 4) | nibble;
    }
    key[word] = value;
  }
  return true;
}

// XXTEA encipherment of n >= 2 words in place.
void xxteaEncipher(uint32_t* v, unsigned n, const uint32_t key[4]) {
  const uint32_t delta = 0x9E3779B9u;
  // For the 1024 words used here 52 / n is 0, which leaves six passes; a block of two words would
  // get 6 + 26 = 32.
  unsigned rounds = 6 + 52 / n;
  uint32_t sum = 0;
  uint32_t z = v[n - 1];
  uint32_t y;
  do {
    sum += delta;
    unsigned e = (sum >> 2) & 3;
    unsigned p;
    // The index wraps, so the last word is mixed with v[0] as this pass has already changed it. z
    // carries each word just written into the next step, which makes the order of the loop part of
    // the cipher.
    for (p = 0; p < n; ++p) {
      y = v[(p + 1) % n];
      uint32_t mx = (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
      z = v[p] += mx;
    }
  } while (--rounds);
}

struct KeyStream {
  std::mutex mutex;
  bool built = false;
  uint32_t key[4] = {};
  uint32_t words[kKeyStreamWords] = {};
};

KeyStream& keyStream() {
  static KeyStream stream;
  return stream;
}

}  // namespace

bool decipherCczData(unsigned char* data, unsigned long length) {
  uint32_t key[4];
  // The settings let only 32 hexadecimal digits through.
  if (!parseKey(HostSettings::shared().values().cczKey, key)) return false;

  // Built once per key; the texture loader may decode on another thread.
  KeyStream& stream = keyStream();
  // Held until the function returns, because the mixing below reads the shared words that another
  // caller's key could rebuild.
  std::lock_guard<std::mutex> lock(stream.mutex);
  if (!stream.built || std::memcmp(stream.key, key, sizeof key) != 0) {
    for (int i = 0; i < kKeyStreamWords; ++i) stream.words[i] = static_cast<uint32_t>(i);
    xxteaEncipher(stream.words, kKeyStreamWords, key);
    std::memcpy(stream.key, key, sizeof key);
    stream.built = true;
  }

  const unsigned long wordCount = length / 4;
  // Counts the words mixed, not their positions: word 512 takes stream word 512, but the next
  // covered one, word 576, takes stream word 513.
  unsigned keyIndex = 0;
  auto mix = [&](unsigned long wordIndex) {
    uint32_t word;
    std::memcpy(&word, data + wordIndex * 4, 4);
    word ^= stream.words[keyIndex];
    std::memcpy(data + wordIndex * 4, &word, 4);
    keyIndex = (keyIndex + 1) % kKeyStreamWords;
  };
  unsigned long i = 0;
  for (; i < wordCount && i < kFullyCoveredWords; ++i) mix(i);
  for (; i < wordCount; i += kCoverageStride) mix(i);
  return true;
}

}  // namespace cocos2d
