// The XXTEA decipher over any bytes; the first byte chooses the key length
// (0 to 31; only the first 16 bytes of a key count) and the key follows.
// Any non-empty data comes back from enciphering then deciphering (an empty
// one enciphers to a single length word, which no decipher accepts).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "external/extra/crypto/xxtea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  const uint32_t keyLength = data[0] % 32;
  if (size < 1 + keyLength) return 0;
  const unsigned char* key = data + 1;
  const unsigned char* body = data + 1 + keyLength;
  const uint32_t bodyLength = static_cast<uint32_t>(size - 1 - keyLength);

  uint32_t plainLength = 0;
  std::free(xxtea_decrypt(body, bodyLength, key, keyLength, &plainLength));

  uint32_t cipherLength = 0;
  unsigned char* cipher = xxtea_encrypt(body, bodyLength, key, keyLength, &cipherLength);
  if (cipher != nullptr && bodyLength > 0) {
    unsigned char* plain = xxtea_decrypt(cipher, cipherLength, key, keyLength, &plainLength);
    if (plain == nullptr || plainLength != bodyLength || std::memcmp(plain, body, bodyLength) != 0) __builtin_trap();
    std::free(plain);
  }
  std::free(cipher);
  return 0;
}
