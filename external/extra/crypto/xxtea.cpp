/*
 * Encrypts and decrypts byte buffers with XXTEA. Both entry points pack the bytes into 32-bit
 * words, run the block routine over the whole message as one block, and unpack the words into a
 * malloc'ed buffer. Encryption puts the plaintext length in an extra last word; decryption reads
 * it back to find where the plaintext ends and to reject data that does not fit.
 */
#include "external/extra/crypto/xxtea.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;

struct Key {
  uint32_t words[4];
};

// Words are built byte by byte, so the result does not depend on the host's byte order: 01 02 03
// 04 becomes 0x04030201.
Key prepareKey(const unsigned char* key, uint32_t keyLength) {
  unsigned char padded[16] = {0};
  if (key != nullptr) std::memcpy(padded, key, keyLength < 16 ? keyLength : 16);
  Key k;
  for (int i = 0; i < 4; ++i) {
    k.words[i] = uint32_t(padded[4 * i]) | uint32_t(padded[4 * i + 1]) << 8 | uint32_t(padded[4 * i + 2]) << 16 |
                 uint32_t(padded[4 * i + 3]) << 24;
  }
  return k;
}

// The ragged tail of the last word stays zero.
std::vector<uint32_t> toWords(const unsigned char* data, uint32_t length, size_t extraWords) {
  // Counted in size_t so that rounding up cannot wrap: 5 bytes with one extra word make 3 words.
  std::vector<uint32_t> words((size_t(length) + 3) / 4 + extraWords, 0);
  for (uint32_t i = 0; i < length; ++i) words[i >> 2] |= uint32_t(data[i]) << ((i & 3) << 3);
  return words;
}

// Length must not exceed four times the word count.
unsigned char* toBytes(const std::vector<uint32_t>& words, uint32_t length) {
  auto* out = static_cast<unsigned char*>(std::malloc(size_t(length) + 1));
  if (out == nullptr) return nullptr;
  for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3) << 3));
  out[length] = 0;
  return out;
}

// Both directions must call this with equal arguments for a given word and round, or the
// subtraction will not undo the addition.
inline uint32_t mix(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const Key& k) {
  return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k.words[(p & 3) ^ e] ^ z));
}

void encipherBlock(std::vector<uint32_t>& v, const Key& k) {
  const size_t n = v.size();
  if (n < 2) return;
  // Short blocks get more rounds: 32 for 2 words, 6 from 53 words up.
  uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
  uint32_t sum = 0;
  uint32_t z = v[n - 1];
  while (rounds-- > 0) {
    sum += kDelta;
    const uint32_t e = (sum >> 2) & 3;
    for (size_t p = 0; p < n; ++p) {
      const uint32_t y = v[p + 1 < n ? p + 1 : 0];
      // z carries the word just changed into the next step, and the last word takes the already
      // changed v[0] as its y.
      z = v[p] += mix(sum, y, z, p, e, k);
    }
  }
}

void decipherBlock(std::vector<uint32_t>& v, const Key& k) {
  const size_t n = v.size();
  if (n < 2) return;
  const uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
  // Starts at the sum enciphering ended with, modulo 2^32, and reaches 0 after the same number of
  // rounds.
  uint32_t sum = rounds * kDelta;
  uint32_t y = v[0];
  while (sum != 0) {
    const uint32_t e = (sum >> 2) & 3;
    // Runs backwards so that v[p - 1] is still enciphered and y already restored, just as
    // enciphering saw them.
    for (size_t p = n; p-- > 0;) {
      const uint32_t z = v[p > 0 ? p - 1 : n - 1];
      y = v[p] -= mix(sum, y, z, p, e, k);
    }
    sum -= kDelta;
  }
}

}  // namespace

unsigned char* xxtea_encrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* resultLength) {
  if (resultLength != nullptr) *resultLength = 0;
  // The framed size, 4 * (ceil(L / 4) + 1), must itself fit in 32 bits.
  if (dataLength > 0xFFFFFFF8u || (data == nullptr && dataLength > 0)) return nullptr;

  std::vector<uint32_t> words = toWords(data, dataLength, 1);
  words.back() = dataLength;
  encipherBlock(words, prepareKey(key, keyLength));

  const uint32_t outLength = static_cast<uint32_t>(words.size() * 4);
  unsigned char* out = toBytes(words, outLength);
  if (out != nullptr && resultLength != nullptr) *resultLength = outLength;
  return out;
}

unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* resultLength) {
  if (resultLength != nullptr) *resultLength = 0;
  // Below two words no length word can be valid; this also keeps an empty
  // input from touching any word at all.
  if (data == nullptr || dataLength <= 4) return nullptr;

  std::vector<uint32_t> words = toWords(data, dataLength, 0);
  decipherBlock(words, prepareKey(key, keyLength));

  const uint32_t n = static_cast<uint32_t>(words.size() * 4);
  const uint32_t m = words.back();
  // Padding is at most 3 bytes, so for n = 12 only 5 to 8 can be valid. At least two words are
  // present here, so n - 7 cannot wrap.
  if (m < n - 7 || m > n - 4) return nullptr;

  unsigned char* out = toBytes(words, m);
  if (out != nullptr && resultLength != nullptr) *resultLength = m;
  return out;
}
