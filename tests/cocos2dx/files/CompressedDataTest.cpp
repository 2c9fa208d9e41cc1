/*
 * Checks the inflating functions for memory buffers, gzip files and CCZ files against data packed
 * directly with zlib. Good input has to come back byte for byte, whatever the size hint. Bad input
 * has to report failure and leave a null output pointer, which many tests prove by passing in a
 * pointer that is not null. Successful calls hand over an array that the test releases with
 * delete[]. The size limit and the CCZ key are read from the shared host settings, so a test sets
 * them before the call and TearDown removes them.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>

#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"

namespace cocos2d {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::deflateBytes;
using testing::sampleBytes;

// The settings these tests change are put back after each test.
class CompressedData : public ::testing::Test {
 protected:
  void TearDown() override {
    HostSettings::shared().remove("inflate.max.bytes");
    HostSettings::shared().remove("ccz.key");
  }

  static Bytes inflated(const Bytes& in, unsigned int hint, int* status = nullptr) {
    // Neither start value is a valid failure result, so the checks below pass only if the failing
    // call itself stored null and 0.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned int length = 99;
    int result = ccDecompressBufferWithHintInternal(in.data(), static_cast<unsigned>(in.size()), &out, &length, hint);
    if (status) *status = result;
    // Ownership is taken before the checks so that no return path leaks the array. The Bytes
    // returned at the end are a copy.
    std::unique_ptr<unsigned char[]> owned(out);
    if (result != Z_OK) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(length, 0u);
      return {};
    }
    return Bytes(out, out + length);
  }

  testing::ScratchFolder folder;
};

TEST_F(CompressedData, BufferInflatesZlibAndGzipWhateverTheHint) {
  Bytes large = sampleBytes(1 << 20, false);  // four times the default hint
  Bytes random = sampleBytes(20000, true);
  struct Case {
    const char* what;
    Bytes plain;
    int windowBits;
    unsigned int hint;
  };
  for (const Case& c :
       {Case{"zlib, hint fits", random, 15, 32768}, Case{"gzip, hint fits", random, 31, 32768},
        Case{"zlib, hint 1", random, 15, 1}, Case{"gzip, hint 0", random, 31, 0},
        Case{"zlib, doubles to 1 MiB", large, 15, 256 * 1024},
        Case{"zlib, huge hint on small input", random, 15, UINT_MAX}, Case{"one byte", bytesOf("x"), 15, 256 * 1024}}) {
    // No zlib status has the value -100, so Z_OK below must have been stored by this call.
    int status = -100;
    // Output of 20000 bytes is far beyond hints of 0 and 1, so those cases pass only if the buffer
    // grows, also from nothing.
    EXPECT_EQ(inflated(deflateBytes(c.plain, c.windowBits), c.hint, &status), c.plain) << c.what;
    EXPECT_EQ(status, Z_OK) << c.what;
  }
}

TEST_F(CompressedData, DefaultHintReturnsTheWholeOutput) {
  // This is about 2.7 times the default hint of 256 KiB, so one buffer of the default size cannot
  // hold the output.
  Bytes plain = sampleBytes(700000, false);
  Bytes packed = deflateBytes(plain);
  unsigned char* out = nullptr;
  // This form returns the length instead of a status, and 0 stands for failure.
  unsigned int length = ccDecompressBuffer(packed.data(), static_cast<unsigned>(packed.size()), &out);
  std::unique_ptr<unsigned char[]> owned(out);
  ASSERT_EQ(length, plain.size());
  EXPECT_EQ(Bytes(out, out + length), plain);
}

TEST_F(CompressedData, BadBuffersFailWithNullOutput) {
  Bytes plain = sampleBytes(5000, true);
  Bytes dictionary = bytesOf("a preset dictionary");
  Bytes flipped = deflateBytes(plain);
  // XOR with 0xFF inverts all eight bits of one byte in the middle, past the header and before the
  // checksum.
  flipped[flipped.size() / 2] ^= 0xFF;
  struct Case {
    const char* what;
    Bytes in;
  };
  // The dictionary case is a well-formed zlib stream, but zlib stops and asks for the dictionary,
  // and these functions have no parameter to pass one in. That has to count as a failure too.
  for (const Case& c : {Case{"empty", {}}, Case{"not compressed", bytesOf("plain text, no header")},
                        Case{"raw deflate without header", deflateBytes(plain, -15)},
                        Case{"needs a dictionary", deflateBytes(plain, 15, &dictionary)}, Case{"damaged", flipped}}) {
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ccDecompressBufferWithHint(c.in.data(), static_cast<unsigned>(c.in.size()), &out, 1024), 0u) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  // A null input must be refused even though the length claims ten bytes.
  EXPECT_EQ(ccDecompressBuffer(nullptr, 10, &out), 0u);
  EXPECT_EQ(out, nullptr);
}

// A stream cut anywhere before its end marker fails instead of growing the
// output forever, with the smallest hint so that every cut would need growth.
TEST_F(CompressedData, TruncatedStreamsFail) {
  // Window bits of 15 make a zlib stream and 31 a gzip stream, so both kinds of header and trailer
  // are cut.
  for (int windowBits : {15, 31}) {
    Bytes packed = deflateBytes(sampleBytes(3000, true), windowBits);
    // Lengths 1 to 40 are tried one by one to cover cuts in and just after the header, then 137,
    // 234 and so on. The loop stops short of the full size, which would succeed.
    for (size_t cut = 1; cut < packed.size(); cut += (cut < 40 ? 1 : 97)) {
      Bytes truncated(packed.begin(), packed.begin() + cut);
      int status = Z_OK;
      EXPECT_TRUE(inflated(truncated, 1, &status).empty()) << windowBits << " cut " << cut;
      EXPECT_NE(status, Z_OK) << windowBits << " cut " << cut;
    }
  }
}

// Seeded random damage: whatever the inflater makes of it, it stays inside its
// buffers (ASan) and never answers more than the stream could hold.
TEST_F(CompressedData, RandomlyDamagedStreamsStayInBounds) {
  // The fixed seed gives the same damage on each run, so a reported round can be reproduced.
  std::mt19937 random(20261213);
  Bytes plain = sampleBytes(40000, false);
  for (int windowBits : {15, 31}) {
    Bytes packed = deflateBytes(plain, windowBits);
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = packed;
      // One to four bytes are changed. The XOR value lies between 1 and 255 and never 0, so each
      // hit alters the byte it lands on.
      for (int flips = 1 + random() % 4; flips > 0; --flips) damaged[random() % damaged.size()] ^= 1 + random() % 255;
      // About a third of the streams are also cut, to a length of at least 1.
      if (random() % 3 == 0) damaged.resize(1 + random() % damaged.size());
      unsigned char* out = nullptr;
      unsigned int length =
          ccDecompressBufferWithHint(damaged.data(), static_cast<unsigned>(damaged.size()), &out, 1 + random() % 4096);
      // Damage may still leave a stream that inflates, so success is allowed. What must hold is
      // that length 0 and a null pointer come together.
      EXPECT_EQ(length == 0, out == nullptr) << round;
      // Deflate expands by at most about 1032 to 1. For 100 damaged bytes the bound is 100 * 1032
      // + 1024 = 104224.
      EXPECT_LE(length, damaged.size() * 1032 + 1024) << round;
      delete[] out;
    }
  }
}

TEST_F(CompressedData, BombsStopAtTheInflateLimit) {
  HostSettings::shared().set("inflate.max.bytes", "65536");
  EXPECT_EQ(ccInflateLimit(), 65536u);
  int status = Z_OK;
  // The limit is inclusive: exactly 65536 bytes pass, and one byte more fails with Z_MEM_ERROR.
  EXPECT_EQ(inflated(deflateBytes(Bytes(65536, 0)), 1024, &status).size(), 65536u);
  EXPECT_TRUE(inflated(deflateBytes(Bytes(65537, 0)), 1024, &status).empty());
  EXPECT_EQ(status, Z_MEM_ERROR);
  // The hint of 1 MiB is itself above the limit, so this also shows that a large hint does not
  // raise it.
  EXPECT_TRUE(inflated(deflateBytes(Bytes(1 << 22, 0), 31), 1 << 20, &status).empty());
  EXPECT_EQ(status, Z_MEM_ERROR);
}

TEST_F(CompressedData, InflateLimitSetting) {
  struct Case {
    const char* text;
    unsigned long expected;
  };
  // Text that is not a plain positive number, such as 0, -5 or 12MB, gives the default. A number
  // that is too large is lowered to INT_MAX - 1, which still fits the int that the file functions
  // return.
  for (auto [text, expected] :
       {Case{"", kDefaultInflateLimit}, Case{"1048576", 1048576ul}, Case{"0", kDefaultInflateLimit},
        Case{"-5", kDefaultInflateLimit}, Case{"12MB", kDefaultInflateLimit},
        Case{"99999999999999", static_cast<unsigned long>(INT_MAX - 1)}}) {
    HostSettings::shared().set("inflate.max.bytes", text);
    EXPECT_EQ(ccInflateLimit(), expected) << text;
  }
}

// Window bits of 31 make zlib write the gzip header and trailer, so the result can be saved as a
// .gz file as it is.
Bytes gzipFileBytes(const Bytes& plain) { return deflateBytes(plain, 31); }

TEST_F(CompressedData, GzipFilesInflateWhole) {
  struct Case {
    const char* what;
    Bytes plain;
  };
  // The sizes sit on the edges of reading in pieces: nothing at all, exactly 512 KiB, and 17 bytes
  // past a multiple of that.
  for (const Case& c : {Case{"small", bytesOf("hello, gzip")}, Case{"empty", {}},
                        Case{"exactly one first read", sampleBytes(512 * 1024, true)},
                        Case{"several growths", sampleBytes(3 * 1024 * 1024 + 17, false)}}) {
    std::string path = folder.write("data.gz", gzipFileBytes(c.plain));
    unsigned char* out = nullptr;
    int length = ccDecompressGzipFile(path.c_str(), &out);
    std::unique_ptr<unsigned char[]> owned(out);
    // This has to stop the test on a mismatch, because a length of -1 would make the range in the
    // next check invalid. An empty file is a success with length 0.
    ASSERT_EQ(length, static_cast<int>(c.plain.size())) << c.what;
    EXPECT_EQ(Bytes(out, out + length), c.plain) << c.what;
  }
}

TEST_F(CompressedData, BadGzipFilesFail) {
  Bytes packed = gzipFileBytes(sampleBytes(100000, true));
  Bytes badCrc = packed;
  // A gzip file ends with a 4-byte CRC and a 4-byte length. The sixth byte from the end lies in
  // the CRC, so the data is intact and only the check can fail.
  badCrc[badCrc.size() - 6] ^= 0xFF;
  Bytes damaged = packed;
  damaged[packed.size() / 2] ^= 0xFF;
  struct Case {
    const char* what;
    Bytes file;
  };
  // Dropping the last 3 bytes leaves the data and the CRC complete and cuts only the length field,
  // which must still be refused.
  for (const Case& c : {Case{"truncated in the data", Bytes(packed.begin(), packed.begin() + packed.size() / 2)},
                        Case{"truncated in the trailer", Bytes(packed.begin(), packed.end() - 3)},
                        Case{"wrong CRC", badCrc}, Case{"damaged data", damaged}}) {
    std::string path = folder.write("bad.gz", c.file);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ccDecompressGzipFile(path.c_str(), &out), -1) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  EXPECT_EQ(ccDecompressGzipFile(folder.path("missing.gz").c_str(), &out), -1);
  EXPECT_EQ(out, nullptr);
}

TEST_F(CompressedData, GzipBombStopsAtTheInflateLimit) {
  HostSettings::shared().set("inflate.max.bytes", "1000000");
  std::string exact = folder.write("exact.gz", gzipFileBytes(Bytes(1000000, 0)));
  std::string bomb = folder.write("bomb.gz", gzipFileBytes(Bytes(8 << 20, 0)));
  unsigned char* out = nullptr;
  EXPECT_EQ(ccDecompressGzipFile(exact.c_str(), &out), 1000000);
  delete[] out;
  // The pointer still holds the address freed above, so the null check proves that the failing
  // call overwrote it.
  EXPECT_EQ(ccDecompressGzipFile(bomb.c_str(), &out), -1);
  EXPECT_EQ(out, nullptr);
}

// A CCZ file: 16-byte big-endian header, then the zlib stream.
Bytes cczFile(const char* signature, uint16_t compression, uint16_t version, uint32_t length, const Bytes& stream) {
  Bytes file(signature, signature + 4);
  // Compression and version share one 32-bit value: type 0 and version 1 are written as the bytes
  // 0, 0, 0, 1. The second field is written as zero, and the last is the inflated length.
  for (uint32_t field : {uint32_t(compression) << 16 | version, 0u, length})
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<unsigned char>(field >> shift));
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

Bytes plainCcz(const Bytes& plain, uint16_t version = 1) {
  return cczFile("CCZ!", 0, version, static_cast<uint32_t>(plain.size()), deflateBytes(plain));
}

// The key stream for "CCZp" files, made here from the published XXTEA
// algorithm so that the reader is checked against an independent encipherer.
std::vector<uint32_t> referenceKeyStream(const uint32_t key[4]) {
  std::vector<uint32_t> v(1024);
  for (uint32_t i = 0; i < 1024; ++i) v[i] = i;
  const uint32_t n = 1024, delta = 0x9e3779b9;
  // The integer division 52 / 1024 is 0, so the block goes through 6 rounds.
  uint32_t rounds = 6 + 52 / n, sum = 0, z = v[n - 1], y, p, e;
// This is a macro because it must use the values of y, z, sum, p and e at the moment it is used,
// and they change at each step.
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
  do {
    sum += delta;
    e = (sum >> 2) & 3;
    for (p = 0; p < n - 1; p++) {
      y = v[p + 1];
      z = v[p] += MX;
    }
    // The last word has word 0 as its neighbour. The inner loop leaves p at 1023, which the macro
    // needs to pick the key word, so p must not be reset here.
    y = v[0];
    z = v[n - 1] += MX;
  } while (--rounds);
#undef MX
  return v;
}

Bytes encipheredCcz(const Bytes& plain, const uint32_t key[4]) {
  Bytes file = cczFile("CCZp", 0, 0, static_cast<uint32_t>(plain.size()), deflateBytes(plain));
  std::vector<uint32_t> stream = referenceKeyStream(key);
  // Enciphering starts at byte 12, so the header's length field is covered as well, while the
  // signature and version stay readable. The division rounds down, leaving up to 3 bytes at the
  // end in the clear.
  size_t words = (file.size() - 12) / 4, k = 0;
  // Words 0 to 512 are all enciphered, then every 64th: 576, 640 and so on. The counter k advances
  // per enciphered word and not per position, so word 576 uses key stream word 513.
  for (size_t i = 0; i < words; i = i < 512 ? i + 1 : i + 64) {
    uint32_t word;
    // The word is copied in the host's byte order, unlike the big-endian header fields, and memcpy
    // avoids an unaligned access.
    std::memcpy(&word, &file[12 + 4 * i], 4);
    word ^= stream[k++ % 1024];
    std::memcpy(&file[12 + 4 * i], &word, 4);
  }
  return file;
}

TEST_F(CompressedData, PlainCczFilesInflate) {
  Bytes plain = sampleBytes(100000, false);
  // Plain files are accepted with versions 0, 1 and 2; the next test shows that 3 is refused.
  for (uint16_t version : {0, 1, 2}) {
    std::string path = folder.write("texture.pvr.ccz", plainCcz(plain, version));
    unsigned char* out = nullptr;
    int length = ccDecompressCczFile(path.c_str(), &out);
    std::unique_ptr<unsigned char[]> owned(out);
    ASSERT_EQ(length, static_cast<int>(plain.size())) << version;
    EXPECT_EQ(Bytes(out, out + length), plain) << version;
  }
}

TEST_F(CompressedData, BadCczFilesFail) {
  Bytes plain = sampleBytes(20000, true);
  Bytes stream = deflateBytes(plain);
  const uint32_t size = static_cast<uint32_t>(plain.size());
  Bytes damaged = plainCcz(plain);
  // The offset skips the 16 header bytes, so the damage falls in the middle of the zlib stream.
  damaged[16 + stream.size() / 2] ^= 0xFF;
  struct Case {
    const char* what;
    Bytes file;
  };
  // The stated length must match the inflated size exactly, as one byte more or less fails. A
  // version accepted for plain files can still be wrong for enciphered ones, as version 1 shows.
  // Cutting 10 bytes removes the 4-byte zlib checksum and the end of the data.
  for (const Case& c : {
           Case{"version 3", cczFile("CCZ!", 0, 3, size, stream)},
           Case{"compression type 1", cczFile("CCZ!", 1, 0, size, stream)},
           Case{"enciphered version 1", cczFile("CCZp", 0, 1, size, stream)},
           Case{"unknown signature", cczFile("CCZ?", 0, 0, size, stream)},
           Case{"only a header", cczFile("CCZ!", 0, 0, size, {})},
           Case{"shorter than a header", Bytes{'C', 'C', 'Z', '!', 0, 0, 0, 0}},
           Case{"length too large", cczFile("CCZ!", 0, 0, size + 1, stream)},
           Case{"length too small", cczFile("CCZ!", 0, 0, size - 1, stream)},
           Case{"length 4 GiB", cczFile("CCZ!", 0, 0, 0xFFFFFFFFu, stream)},
           Case{"truncated stream", cczFile("CCZ!", 0, 0, size, Bytes(stream.begin(), stream.end() - 10))},
           Case{"damaged stream", damaged},
       }) {
    std::string path = folder.write("bad.ccz", c.file);
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    EXPECT_EQ(ccDecompressCczFile(path.c_str(), &out), -1) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  EXPECT_EQ(ccDecompressCczFile(folder.path("missing.ccz").c_str(), &out), -1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ccDecompressCczFile(folder.write("empty.ccz", {}).c_str(), &out), -1);
}

TEST_F(CompressedData, CczBombStopsAtTheInflateLimit) {
  HostSettings::shared().set("inflate.max.bytes", "100000");
  // The content is one byte above the limit. The header states that size truthfully, so nothing
  // but the limit can refuse the file.
  std::string path = folder.write("bomb.ccz", plainCcz(Bytes(100001, 0)));
  unsigned char* out = reinterpret_cast<unsigned char*>(1);
  EXPECT_EQ(ccDecompressCczFile(path.c_str(), &out), -1);
  EXPECT_EQ(out, nullptr);
}

TEST_F(CompressedData, EncipheredCczNeedsTheConfiguredKey) {
  const uint32_t key[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
  // Large enough that the sparse words run past the key stream's wrap.
  Bytes plain = sampleBytes(300000, true);
  // Random bytes hardly shrink, so the file has about 75000 words. That is 513 dense words and
  // over 1100 sparse ones, more than the 1024 words of the key stream.
  std::string path = folder.write("secret.ccz", encipheredCcz(plain, key));
  unsigned char* out = reinterpret_cast<unsigned char*>(1);

  EXPECT_EQ(ccDecompressCczFile(path.c_str(), &out), -1) << "no key set";
  EXPECT_EQ(out, nullptr);
  // Among these keys are one with 16 digits instead of 32 and one whose last character is not a
  // hexadecimal digit.
  for (const char* bad : {"0123456789abcdef", "0123456789abcdeffedcba987654321g", "00000000000000000000000000000000"}) {
    HostSettings::shared().set("ccz.key", bad);
    EXPECT_EQ(ccDecompressCczFile(path.c_str(), &out), -1) << bad;
  }

  // The 32 digits spell the four key words in order, each with its highest digit first. Upper and
  // lower case are mixed to show that both are read.
  HostSettings::shared().set("ccz.key", "0123456789ABCDEFfedcba9876543210");
  int length = ccDecompressCczFile(path.c_str(), &out);
  std::unique_ptr<unsigned char[]> owned(out);
  ASSERT_EQ(length, static_cast<int>(plain.size()));
  EXPECT_EQ(Bytes(out, out + length), plain);

  // A small file uses only the densely covered words.
  Bytes small = bytesOf("tiny enciphered texture");
  std::string smallPath = folder.write("small.ccz", encipheredCcz(small, key));
  unsigned char* smallOut = nullptr;
  int smallLength = ccDecompressCczFile(smallPath.c_str(), &smallOut);
  std::unique_ptr<unsigned char[]> smallOwned(smallOut);
  ASSERT_EQ(smallLength, static_cast<int>(small.size()));
  EXPECT_EQ(Bytes(smallOut, smallOut + smallLength), small);
}

}  // namespace
}  // namespace cocos2d
