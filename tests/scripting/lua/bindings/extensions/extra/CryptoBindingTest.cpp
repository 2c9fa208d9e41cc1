// CCCrypto through Lua, against openssl, base64 and md5sum as oracles.

#include <string>

#include "tests/scripting/lua/bindings/extensions/extra/ExtraTestSupport.h"

namespace cocos2d::testing {
namespace {

using CryptoBinding = ExtraBindingTest;

// Brings the key to exactly 32 bytes, the AES-256 key size, before writing it as the 64 hex digits
// openssl takes after -K. A short key gains zero bytes, so "k" becomes 6b followed by 62 zeros,
// and a longer one loses its tail.
std::string keyHex(std::string key) {
  key.resize(32, '\0');
  return ExtraBindingTest::hex(key);
}

TEST_F(CryptoBinding, AESMatchesOpenSSLForLengthsAndKeys) {
  // Keys below, at and above 32 bytes. The last is 33 bytes long, so its final z must not change
  // the ciphertext.
  const std::string keys[] = {"k", "12345", std::string(32, 'x'), std::string(32, 'y') + "z"};
  for (const std::string& key : keys) {
    // The lengths sit around the 16-byte block edges: empty, one byte, one short of a block, a
    // full block, one over it, and one over two blocks.
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 33u}) {
      std::string plain(n, '\0');
      // The pattern goes past 127 from i = 4 (4 * 37 + 1 = 149), so bytes outside ASCII are
      // covered too.
      for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 37 + 1);
      const std::string path = file("plain", plain);
      const std::string expected = command("openssl enc -aes-256-ecb -nosalt -K " + keyHex(key) + " -in " + path);
      setGlobal("plain", plain);
      setGlobal("key", key);
      const std::string got = bytes("CCCrypto:encryptAES256(plain, #plain, key, #key)");
      // Padding adds between 1 and 16 bytes, so a full block still grows: n = 0 gives 16, n = 15
      // gives 16, n = 16 gives 32 and n = 33 gives 48.
      EXPECT_EQ(got.size(), 16 * (n / 16 + 1)) << n;
      EXPECT_EQ(hex(got), hex(expected)) << "n=" << n << " key=" << key.size();
      setGlobal("cipher", got);
      // The empty text is the one case that does not come back as itself: its ciphertext is a
      // block of padding alone, and decrypting that gives nil rather than "".
      EXPECT_EQ(bytes("CCCrypto:decryptAES256(cipher, #cipher, key, #key)"), n == 0 ? "<nil>" : plain);
    }
  }
  // A 33-byte key is its first 32 bytes.
  EXPECT_EQ(bytes("CCCrypto:encryptAES256('abc', 3, string.rep('q', 33), 33)"),
            bytes("CCCrypto:encryptAES256('abc', 3, string.rep('q', 32), 32)"));
}

TEST_F(CryptoBinding, AESRejectsBadCiphertextAndLengths) {
  // Five bytes pad to a single block, so c is 16 bytes long. Each refusal below must be a plain
  // nil result: a raised Lua error would make bytes return "<error>" and fail the test.
  run("c = CCCrypto:encryptAES256('hello', 5, 'key', 3)");
  // 15 bytes are not a whole number of blocks.
  EXPECT_EQ(bytes("CCCrypto:decryptAES256(c, 15, 'key', 3)"), "<nil>");
  EXPECT_EQ(bytes("CCCrypto:decryptAES256(c, #c, 'other', 5)"), "<nil>");
  EXPECT_EQ(bytes("CCCrypto:encryptAES256('hello', -1, 'key', 3)"), "<nil>");
  // The stated length may not exceed the Lua string's own: 6 is claimed for 5 bytes here, and the
  // next line does the same with the key.
  EXPECT_EQ(bytes("CCCrypto:encryptAES256('hello', 6, 'key', 3)"), "<nil>");
  EXPECT_EQ(bytes("CCCrypto:encryptAES256('hello', 5, 'key', 4)"), "<nil>");
  EXPECT_EQ(bytes("CCCrypto:encryptXXTEA('hello', 99, 'key', 3)"), "<nil>");
  EXPECT_EQ(number("CCCrypto:getAES256KeyLength()"), 32);
}

TEST_F(CryptoBinding, XXTEARoundTripsAndFailsAsNil) {
  run("c = CCCrypto:encryptXXTEA('secret!', 7, 'k', 1)");
  // Seven bytes fill two 4-byte words, and one word more brings the result to 12.
  EXPECT_EQ(number("#c"), 12);
  EXPECT_EQ(bytes("CCCrypto:decryptXXTEA(c, #c, 'k', 1)"), "secret!");
  // Three bytes do not make up even one 4-byte word.
  EXPECT_EQ(bytes("CCCrypto:decryptXXTEA('abc', 3, 'k', 1)"), "<nil>");
}

TEST_F(CryptoBinding, Base64AgainstTheBase64Tool) {
  // Lengths 1, 2 and 3 cover two, one and no padding signs. The last text states its length
  // because it starts with a zero byte, where a plain C string would end.
  for (const std::string& text :
       {std::string("a"), std::string("ab"), std::string("abc"), std::string("\0\xff\x10z", 4)}) {
    // With -w0 the tool neither wraps its output nor ends it with a newline, so the two texts
    // compare directly.
    std::string expected = command("base64 -w0 " + file("in", text));
    setGlobal("text", text);
    EXPECT_EQ(bytes("CCCrypto:encodeBase64(text, #text)"), expected);
    EXPECT_EQ(bytes("CCCrypto:decodeBase64(CCCrypto:encodeBase64(text, #text))"), text);
  }
  // Decoding stops at the newline, so the words after it are ignored. In 'QUJDR' the lone R
  // carries just 6 bits, less than a byte, and is dropped. Input that gives no bytes at all comes
  // back as nil.
  const struct {
    const char* code;
    std::string expected;
  } cases[] = {
      {"CCCrypto:encodeBase64('', 0)", "<nil>"}, {"CCCrypto:decodeBase64('=QUJD')", "<nil>"},
      {"CCCrypto:decodeBase64('!!')", "<nil>"},  {"CCCrypto:decodeBase64('QUJD\\nmore text')", "ABC"},
      {"CCCrypto:decodeBase64('QUJDR')", "ABC"}, {"CCCrypto:decodeBase64('QUI=')", "AB"},
  };
  for (const auto& c : cases) EXPECT_EQ(bytes(c.code), c.expected) << c.code;
}

TEST_F(CryptoBinding, MD5AgainstMd5sum) {
  const std::string expected = command("printf a | md5sum").substr(0, 32);
  // MD5 takes no length, and its text ends at the first zero byte: 'a\0b' has the digest of 'a'.
  EXPECT_EQ(bytes("CCCrypto:MD5('a\\0b', false)"), expected);
  EXPECT_EQ(bytes("CCCrypto:MD5('a', nil)"), expected);
  // With true the digest comes as 16 raw bytes, hence the hex step before comparing.
  EXPECT_EQ(hex(bytes("CCCrypto:MD5('a', true)")), expected);
  // The string check lets nil through: it is no text at all.
  EXPECT_EQ(bytes("CCCrypto:MD5(nil, false)"), command("printf '' | md5sum").substr(0, 32));
  EXPECT_EQ(bytes("CCCrypto:MD5File(nil)"), "<nil>");
  // 3005 bytes with a zero byte at offset 3000. Unlike MD5 on a text, the file digest must cover
  // what follows that zero.
  const std::string path = file("data", std::string(3000, 'z') + std::string("\0tail", 5));
  setGlobal("path", path);
  EXPECT_EQ(bytes("CCCrypto:MD5File(path)"), command("md5sum " + path).substr(0, 32));
  EXPECT_EQ(bytes("CCCrypto:MD5File(path .. '.missing')"), "<nil>");
  EXPECT_EQ(bytes("CCCrypto:MD5File('" + dir + "')"), "<nil>");
}

TEST_F(CryptoBinding, ArgumentErrorsByteForByte) {
  // Called with a dot, 'x' lands in slot 1, where the class belongs. With a colon the class takes
  // that slot, so the second written argument is reported as number 3.
  EXPECT_EQ(errorOf("CCCrypto.MD5('x', false)"), positioned(argumentError("MD5", 1, "string", "CCCrypto")));
  EXPECT_EQ(errorOf("CCCrypto:MD5('x')"), positioned(argumentError("MD5", 3, "[no object]", "boolean")));
  EXPECT_EQ(errorOf("CCCrypto:MD5('x', 1)"), positioned(argumentError("MD5", 3, "number", "boolean")));
  EXPECT_EQ(errorOf("CCCrypto:MD5('x', false, 1)"), positioned(argumentError("MD5", 4, "number", "[no object]")));
  // A numeric string such as '1' passes the number check, as is usual in Lua.
  EXPECT_EQ(errorOf("CCCrypto:encryptAES256('x', '1', 'k', 1)"), "<no error>");
}

TEST_F(CryptoBinding, ResultsReachACoroutine) {
  // A coroutine has a Lua stack of its own, so the results must be pushed on the stack of the
  // calling coroutine and not on the main one.
  run("co = coroutine.create(function() return CCCrypto:MD5('a', false), CCCrypto:encodeBase64('ab', 2) end)\n"
      "ok, d, b = coroutine.resume(co)");
  EXPECT_EQ(bytes("d"), command("printf a | md5sum").substr(0, 32));
  EXPECT_EQ(bytes("b"), "YWI=");
}

TEST_F(CryptoBinding, GetFileDataDeciphersSignedFilesAndNilForMissing) {
  const std::string plainPath = file("plain.txt", std::string("hello\0world", 11));
  setGlobal("plainPath", plainPath);
  EXPECT_EQ(bytes("CZHelperFunc:getFileData(plainPath)"), std::string("hello\0world", 11));
  EXPECT_EQ(bytes("CZHelperFunc:getFileData(plainPath .. '.missing')"), "<nil>");

  // A file that starts with the sign is deciphered with this key, and the sign itself is not part
  // of the result. The plain file above has no sign and came back unchanged.
  stack->setCipherKeyAndSign("0123456789", 10, "KRET", 4);
  run("enc = CCCrypto:encryptXXTEA('signed body', 11, '0123456789', 10)");
  const std::string signedPath = file("signed.bin", "KRET" + bytes("enc"));
  setGlobal("signedPath", signedPath);
  EXPECT_EQ(bytes("CZHelperFunc:getFileData(signedPath)"), "signed body");
  stack->clearCipherKeyAndSign();
  EXPECT_EQ(errorOf("CZHelperFunc.getFileData('x')"),
            positioned(argumentError("getFileData", 1, "string", "CZHelperFunc")));
}

}  // namespace
}  // namespace cocos2d::testing
