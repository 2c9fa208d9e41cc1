/*
 * Checks the XXTEA cipher through two helpers, encrypt and decrypt, which call the C functions on
 * heap copies, check the output buffer and return the result as a byte vector. The tests build on
 * them in turn: fixed answers, round trips, output sizes, key handling and rejected input. The
 * last test hands data to a Node package through a shell and compares both directions. Random
 * inputs come from fixed seeds, so a failing case comes back on the next run.
 */
#include "external/extra/crypto/xxtea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The cipher functions hand back a block that the caller must release with free, so the default
// delete of unique_ptr would not match it.
struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes the generator by reference so that successive calls go on along one sequence instead of
// repeating the same bytes.
Bytes randomBytes(size_t n, std::mt19937& rng) {
  Bytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// Copies the input into an exactly sized heap block so that AddressSanitizer
// sees any read past its end.
Bytes encrypt(const Bytes& plain, const Bytes& key) {
  std::unique_ptr<unsigned char[]> in(new unsigned char[plain.size() + 1]);
  if (!plain.empty()) std::memcpy(in.get(), plain.data(), plain.size());
  // A start value that is neither zero nor a multiple of four, so a call that leaves the length
  // unwritten shows up in the size checks.
  uint32_t length = 99;
  Buffer out(xxtea_encrypt(plain.empty() ? nullptr : in.get(), static_cast<uint32_t>(plain.size()), key.data(),
                           static_cast<uint32_t>(key.size()), &length));
  EXPECT_NE(out, nullptr);
  if (!out) return {};
  // The zero lies one byte past the reported length and is not counted in it.
  EXPECT_EQ(out.get()[length], 0) << "missing terminating zero";
  return Bytes(out.get(), out.get() + length);
}

// Returns false when deciphering fails; checks the failure contract on the way.
bool decrypt(const Bytes& cipher, const Bytes& key, Bytes* plain) {
  // At least one byte is allocated, so empty input still goes in as a valid pointer; otherwise the
  // block has exactly the ciphertext's size.
  std::unique_ptr<unsigned char[]> in(new unsigned char[cipher.size() ? cipher.size() : 1]);
  if (!cipher.empty()) std::memcpy(in.get(), cipher.data(), cipher.size());
  uint32_t length = 99;
  Buffer out(xxtea_decrypt(in.get(), static_cast<uint32_t>(cipher.size()), key.data(),
                           static_cast<uint32_t>(key.size()), &length));
  // Failure means a null result together with a length set to 0; the caller's plain is then left
  // as it was.
  if (!out) {
    EXPECT_EQ(length, 0u);
    return false;
  }
  EXPECT_EQ(out.get()[length], 0) << "missing terminating zero";
  plain->assign(out.get(), out.get() + length);
  return true;
}

// Ten bytes, so each test using it also goes through the padding of short keys.
const Bytes kGameKey = bytesOf("tofuplinsa");

std::string hexOf(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s += digits[c >> 4];
    s += digits[c & 15];
  }
  return s;
}

// Answers of the published algorithm, worked out apart from this code: the
// signed files already stored decipher only if every bit agrees, which no
// round trip through our own code can show.
TEST(Xxtea, EnciphersToThePublishedAlgorithmsAnswers) {
  struct Case {
    Bytes plain, key;
    const char* cipher;
  };
  // The 11 bytes of "hello world" round up to 12, plus 4 make 16 bytes, hence 32 hex digits.
  for (const Case& c : {Case{bytesOf("hello world"), kGameKey, "036ba175a6740518d3499f0af50f3151"},
                        {Bytes(4, 0), Bytes{}, "a34af3bb2fc897d3"}}) {
    const Bytes cipher = encrypt(c.plain, c.key);
    EXPECT_EQ(hexOf(cipher), c.cipher) << hexOf(c.plain);
    Bytes back;
    ASSERT_TRUE(decrypt(cipher, c.key, &back)) << c.cipher;
    EXPECT_EQ(back, c.plain) << c.cipher;
  }
}

TEST(Xxtea, RoundTripsEveryLengthModFour) {
  std::mt19937 rng(20261213);
  // The lengths cover all four remainders modulo 4, as the padding of the last word depends on
  // them; the keys are shorter than, empty and longer than 16 bytes.
  for (size_t length : {1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 31, 200, 211, 4099}) {
    for (const Bytes& key : {kGameKey, Bytes{}, bytesOf("0123456789abcdefXYZ")}) {
      const Bytes plain = randomBytes(length, rng);
      Bytes back;
      ASSERT_TRUE(decrypt(encrypt(plain, key), key, &back)) << length;
      EXPECT_EQ(back, plain) << length;
    }
  }
}

TEST(Xxtea, OutputIsFourBytesMoreThanPlaintextRoundedUp) {
  struct Case {
    size_t plain;
    size_t cipher;
  };
  // For example 5 bytes fill two words, 8 bytes, and the extra word makes 12; an exact 4 still
  // gets its extra word and gives 8.
  for (auto [plain, want] : {Case{0, 4}, {1, 8}, {3, 8}, {4, 8}, {5, 12}, {8, 12}, {9, 16}, {100, 104}, {101, 108}}) {
    EXPECT_EQ(encrypt(Bytes(plain, 'a'), kGameKey).size(), want) << plain;
  }
}

TEST(Xxtea, EmptyPlaintextIsOneZeroWordThatDoesNotDecipher) {
  // XXTEA mixes at least two words, so the lone extra word, holding length 0, comes out unchanged.
  const Bytes cipher = encrypt({}, kGameKey);
  EXPECT_EQ(cipher, Bytes(4, 0));
  Bytes plain;
  EXPECT_FALSE(decrypt(cipher, kGameKey, &plain));
}

TEST(Xxtea, InputsOfZeroToFourBytesFailWithoutTouchingOutsideMemory) {
  for (size_t length = 0; length <= 4; ++length) {
    Bytes plain;
    EXPECT_FALSE(decrypt(Bytes(length, 0x4B), kGameKey, &plain)) << length;
  }
  // Starts nonzero so that the 0 expected below proves the call wrote it.
  uint32_t length = 7;
  EXPECT_EQ(xxtea_decrypt(nullptr, 0, kGameKey.data(), 10, &length), nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(Xxtea, ShortKeysAreZeroPaddedAndOnlySixteenBytesCount) {
  const Bytes plain = bytesOf("print('hello from a signed chunk')");
  Bytes padded = kGameKey;
  padded.resize(16, 0);
  EXPECT_EQ(encrypt(plain, kGameKey), encrypt(plain, padded));
  // The two keys agree in their first 16 bytes and differ in both content and length after them.
  EXPECT_EQ(encrypt(plain, bytesOf("0123456789abcdefGHI")), encrypt(plain, bytesOf("0123456789abcdefXY")));
  EXPECT_EQ(encrypt(plain, Bytes{}), encrypt(plain, Bytes(16, 0)));
  EXPECT_NE(encrypt(plain, kGameKey), encrypt(plain, bytesOf("tofuplinsb")));
}

TEST(Xxtea, WrongKeyOrDamagedCiphertextIsRejected) {
  const Bytes plain = bytesOf("local t = {} return t -- some module text of a few words");
  const Bytes cipher = encrypt(plain, kGameKey);
  Bytes out;
  EXPECT_FALSE(decrypt(cipher, bytesOf("tofuplinsb"), &out));

  // Drops one whole word, 60 bytes to 56, so the size is still a multiple of four and the
  // rejection cannot come from a ragged length.
  Bytes truncated(cipher.begin(), cipher.end() - 4);
  EXPECT_FALSE(decrypt(truncated, kGameKey, &out));

  Bytes damaged = cipher;
  damaged.back() ^= 0x80;
  EXPECT_FALSE(decrypt(damaged, kGameKey, &out));

  // A ragged tail is zero-extended rather than read past the buffer.
  Bytes ragged = cipher;
  // Makes 61 bytes, one into a new word. The result of the call below is not checked; it is run
  // for its memory accesses.
  ragged.push_back(0x11);
  decrypt(ragged, kGameKey, &out);
}

// The storage format is shared with files made by other tools: an independent
// implementation (the npm package xxtea-node, installed into the build folder
// for this test only) must decipher our output and we must decipher its.
class XxteaInterop : public ::testing::Test {
 protected:
  // Returns what the command wrote to its standard output; error output is included only if the
  // command redirects it. The status is 0 on success and -1 if the pipe could not be opened.
  static std::string run(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      *status = -1;
      return output;
    }
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    *status = pclose(pipe);
    return output;
  }

  static Bytes unhex(const std::string& s) {
    Bytes b;
    // Takes two digits at a time, so an odd last digit is dropped: "abc" gives the single byte
    // 0xab.
    for (size_t i = 0; i + 1 < s.size(); i += 2)
      b.push_back(static_cast<unsigned char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return b;
  }
};

TEST_F(XxteaInterop, IndependentImplementationAgrees) {
  const char* prefix = std::getenv("VARNOWE_NPM_PREFIX");
  if (prefix == nullptr) GTEST_SKIP() << "VARNOWE_NPM_PREFIX not set";
  int status = 0;
  run("node --version >/dev/null 2>&1 && npm --version >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "node or npm is not installed";
  const std::string dir = prefix;
  // Installs only when the package is not there yet, so later runs with the same prefix need no
  // network.
  run("test -f '" + dir +
          "/node_modules/xxtea-node/package.json' || timeout 120 npm install --silent --no-audit --no-fund --prefix '" +
          dir + "' xxtea-node@1.1.5 >/dev/null 2>&1",
      &status);
  if (status != 0) GTEST_SKIP() << "could not install xxtea-node from the npm registry";

  std::mt19937 rng(7);
  const Bytes plain = randomBytes(37, rng);
  const Bytes ours = encrypt(plain, kGameKey);
  // Node deciphers ours, then enciphers the same plaintext for us.
  const std::string script = "const x=require('xxtea-node');const k=Buffer.from('" + hexOf(kGameKey) +
                             "','hex');const d=x.decrypt(Buffer.from('" + hexOf(ours) +
                             "','hex'),k);process.stdout.write((d?Buffer.from(d).toString('hex'):'null')+' '+"
                             "Buffer.from(x.encrypt(Buffer.from('" +
                             hexOf(plain) + "','hex'),k)).toString('hex'));";
  // The script stands in double quotes for the shell, so it uses only single quotes itself and
  // carries all data as hex.
  const std::string output = run("cd '" + dir + "' && node -e \"" + script + "\" 2>&1", &status);
  ASSERT_EQ(status, 0) << output;
  const size_t space = output.find(' ');
  ASSERT_NE(space, std::string::npos) << output;
  EXPECT_EQ(output.substr(0, space), hexOf(plain));
  const Bytes theirs = unhex(output.substr(space + 1));
  // Enciphering has no random part, so the same plaintext and key must give identical bytes, not
  // merely ones that decipher.
  EXPECT_EQ(theirs, ours);
  Bytes back;
  ASSERT_TRUE(decrypt(theirs, kGameKey, &back));
  EXPECT_EQ(back, plain);
}

}  // namespace
