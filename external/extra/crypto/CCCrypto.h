#pragma once

namespace cocos2d::extra {

// AES-256 (ECB, PKCS#7), base64 and MD5 over caller buffers. Stateless and
// reentrant; the script forms live with the Lua bindings, which push onto the
// calling Lua state.
class CCCrypto {
 public:
  static int getAES256KeyLength() { return 32; }

  // Keys shorter than 32 bytes are zero-padded, longer ones cut. Returns the
  // bytes written, 0 on failure (bad padding or length, output too small,
  // negative lengths).
  static int cipherAES256(bool isDecrypt, const void* input, int inputLength, void* output, int outputCapacity,
                          const void* key, int keyLength);

  // Needs base64EncodedLength(inputLength) bytes of output; returns the text
  // length plus 1.
  static int encodeBase64Buffer(const void* input, int inputLength, char* output, int outputCapacity);

  static void digestMD5(const void* input, int inputLength, unsigned char* output);
  // False, output untouched, when the file cannot be read.
  static bool digestMD5File(const char* path, unsigned char* output);
  // A new[] text of 2 * length + 1 bytes: the first 16 digest bytes in lowercase hex.
  static char* hexDigest(const unsigned char* digest, int length);
};

}  // namespace cocos2d::extra

// Room for the text of n bytes and its terminating zero.
int base64EncodedLength(int n);
// Writes the text and a zero; returns the text length plus 1.
int base64Encode(char* output, const unsigned char* input, int n);
// Room for the bytes of the leading run of base64 characters and a zero.
int base64DecodedLength(const char* text);
// Decodes the leading run of base64 characters (anything else, "=" too, ends
// it); writes a zero after the bytes and returns their count.
int base64Decode(unsigned char* output, const char* text);
