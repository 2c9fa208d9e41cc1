/*
 * Encrypts and decrypts with AES-256, takes MD5 digests of buffers and files, and turns bytes into
 * hex or base64 text and back. The cipher and digests run on OpenSSL's EVP contexts, while base64
 * is done by hand in the free functions at the end, which the class method calls. Encoding and
 * decoding each pair with a length function that callers use to size the output first. The decoder
 * and its length function measure their input with the same helper, so they agree on where the
 * text ends. No state is kept between calls.
 */
#include "external/extra/crypto/CCCrypto.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace cocos2d::extra {

namespace {

// The three deleters let unique_ptr release the OpenSSL contexts and the file on each early
// return; unique_ptr skips its deleter for null, so fclose never sees a failed fopen.
struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct DigestContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

int CCCrypto::cipherAES256(bool isDecrypt, const void* input, int inputLength, void* output, int outputCapacity,
                           const void* key, int keyLength) {
  if (inputLength < 0 || outputCapacity < 0 || keyLength < 0 || output == nullptr) return 0;
  if (inputLength > 0 && input == nullptr) return 0;
  unsigned char fullKey[32] = {};
  if (key != nullptr) std::memcpy(fullKey, key, keyLength < 32 ? keyLength : 32);

  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
  if (!context) return 0;
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, fullKey, nullptr, isDecrypt ? 0 : 1) != 1) return 0;
  // Padding adds 1 to 16 bytes when encrypting, so one extra block is enough: 5 bytes become 16,
  // and 16 become 32.
  std::vector<unsigned char> produced(static_cast<size_t>(inputLength) + 16);
  int written = 0;
  int last = 0;
  // Gives an empty input, whose pointer may be null, a real address to pass along with length 0.
  static const unsigned char empty = 0;
  if (EVP_CipherUpdate(context.get(), produced.data(), &written,
                       inputLength > 0 ? static_cast<const unsigned char*>(input) : &empty, inputLength) != 1)
    return 0;
  // Decryption checks the padding here, so a failure up to this point leaves the caller's output
  // untouched.
  if (EVP_CipherFinal_ex(context.get(), produced.data() + written, &last) != 1) return 0;
  const int length = written + last;
  // One byte beyond the result is required, so a zero always follows it: 32 bytes of ciphertext
  // need a capacity of 33.
  if (outputCapacity < length + 1) return 0;
  // The input has been fully consumed by now, so output may be the same buffer as input. The whole
  // capacity is cleared, not just the part after the result.
  std::memset(output, 0, outputCapacity);
  std::memcpy(output, produced.data(), length);
  return length;
}

int CCCrypto::encodeBase64Buffer(const void* input, int inputLength, char* output, int) {
  return base64Encode(output, static_cast<const unsigned char*>(input), inputLength);
}

// Writes 16 bytes to output. A length of zero or less gives the digest of no bytes, and input is
// then not read.
void CCCrypto::digestMD5(const void* input, int inputLength, unsigned char* output) {
  unsigned int length = 0;
  static const unsigned char empty = 0;
  EVP_Digest(inputLength > 0 ? input : &empty, inputLength > 0 ? inputLength : 0, output, &length, EVP_md5(), nullptr);
}

bool CCCrypto::digestMD5File(const char* path, unsigned char* output) {
  if (path == nullptr) return false;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return false;
  std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return false;
  unsigned char block[1024];
  size_t count = 0;
  while ((count = std::fread(block, 1, sizeof block, file.get())) > 0) EVP_DigestUpdate(context.get(), block, count);
  // A read error (a directory, a vanished device) is no digest of the file.
  if (std::ferror(file.get())) return false;
  unsigned int length = 0;
  return EVP_DigestFinal_ex(context.get(), output, &length) == 1;
}

// The caller releases the text with delete[]. The () zeroes the array, which ends the text and
// fills whatever the loop leaves: a length of 20 gives 41 bytes, 32 digits and then zeros.
char* CCCrypto::hexDigest(const unsigned char* digest, int length) {
  static const char digits[] = "0123456789abcdef";
  const int size = length > 0 ? length : 0;
  char* text = new char[2 * size + 1]();
  for (int i = 0; i < size && i < 16; ++i) {
    text[2 * i] = digits[digest[i] >> 4];
    text[2 * i + 1] = digits[digest[i] & 0x0f];
  }
  return text;
}

}  // namespace cocos2d::extra

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of a base64 character, or -1 for anything else, including "=".
int valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Null counts as empty text.
int leadingRun(const char* text) {
  int r = 0;
  while (text != nullptr && text[r] != 0 && valueOf(static_cast<unsigned char>(text[r])) >= 0) ++r;
  return r;
}

}  // namespace

// Rounds up to whole groups of three: 4 bytes need 8 characters and the zero, 9 in all. A negative
// n needs 1, since base64Encode then writes only the zero.
int base64EncodedLength(int n) { return n < 0 ? 1 : (n + 2) / 3 * 4 + 1; }

int base64Encode(char* output, const unsigned char* input, int n) {
  int o = 0;
  int i = 0;
  // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22, 5,
  // 46, or "TWFu".
  for (; n - i >= 3; i += 3) {
    const unsigned v = (input[i] << 16) | (input[i + 1] << 8) | input[i + 2];
    output[o++] = kAlphabet[(v >> 18) & 63];
    output[o++] = kAlphabet[(v >> 12) & 63];
    output[o++] = kAlphabet[(v >> 6) & 63];
    output[o++] = kAlphabet[v & 63];
  }
  // Missing low bits are zero and "=" fills the group to four characters: "M" gives "TQ==", "Ma"
  // gives "TWE=".
  if (n - i == 1) {
    const unsigned v = input[i] << 16;
    output[o++] = kAlphabet[(v >> 18) & 63];
    output[o++] = kAlphabet[(v >> 12) & 63];
    output[o++] = '=';
    output[o++] = '=';
  } else if (n - i == 2) {
    const unsigned v = (input[i] << 16) | (input[i + 1] << 8);
    output[o++] = kAlphabet[(v >> 18) & 63];
    output[o++] = kAlphabet[(v >> 12) & 63];
    output[o++] = kAlphabet[(v >> 6) & 63];
    output[o++] = '=';
  }
  output[o] = 0;
  return o + 1;
}

// Rounds a partial group up, so it may exceed the need: a run of 7 characters reserves 7 bytes,
// while 5 and the zero are written.
int base64DecodedLength(const char* text) { return (leadingRun(text) + 3) / 4 * 3 + 1; }

int base64Decode(unsigned char* output, const char* text) {
  const int r = leadingRun(text);
  int o = 0;
  int i = 0;
  auto at = [&](int k) { return static_cast<unsigned>(valueOf(static_cast<unsigned char>(text[k]))); };
  // Stops with 1 to 4 characters left for the tail code, unless the run is empty.
  for (; r - i > 4; i += 4) {
    const unsigned v = (at(i) << 18) | (at(i + 1) << 12) | (at(i + 2) << 6) | at(i + 3);
    output[o++] = static_cast<unsigned char>(v >> 16);
    output[o++] = static_cast<unsigned char>(v >> 8);
    output[o++] = static_cast<unsigned char>(v);
  }
  const int left = r - i;
  // A lone leftover character holds only 6 bits and yields no byte. "TWE=" has a run of 3, which
  // yields the two bytes of "Ma".
  if (left >= 2) {
    unsigned v = (at(i) << 18) | (at(i + 1) << 12);
    if (left >= 3) v |= at(i + 2) << 6;
    if (left >= 4) v |= at(i + 3);
    output[o++] = static_cast<unsigned char>(v >> 16);
    if (left >= 3) output[o++] = static_cast<unsigned char>(v >> 8);
    if (left >= 4) output[o++] = static_cast<unsigned char>(v);
  }
  output[o] = 0;
  return o;
}
