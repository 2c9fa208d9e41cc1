/*
 * Checks how the file loader hands back signed, plain, short, empty and missing files, and how
 * file bytes reach the Lua stack. The signed input is built by enciphering sample bytes and
 * putting the signature in front. A fixture helper turns each load into a byte vector, so a null
 * result can be compared like any other content. The cipher settings live on the shared Lua stack
 * object, so the cipher-off check has to run before the key is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cocos2dx/files/CCFileUtils.h"
#include "external/extra/crypto/xxtea.h"
#include "scripting/lua/engine/CZHelperFunc.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"
#include "tests/scripting/lua/LuaTestSupport.h"

namespace cocos2d {
namespace {

using testing::Bytes;
using testing::bytesOf;

Bytes signedBytes(const Bytes& plain) {
  uint32_t length = 0;
  unsigned char* cipher = xxtea_encrypt(plain.data(), static_cast<uint32_t>(plain.size()),
                                        reinterpret_cast<const unsigned char*>("tofuplinsa"), 10, &length);
  Bytes result = bytesOf("KRET");
  result.insert(result.end(), cipher, cipher + length);
  // The vector holds its own copy by now, and the cipher buffer is released with free, not delete.
  std::free(cipher);
  return result;
}

class CipherReader : public testing::LuaHostTest {
 protected:
  Bytes read(const std::string& path) {
    // A deliberately wrong start value: if a successful load left the size unset, the copy below
    // would not match the expected bytes.
    unsigned long size = 12345;
    std::unique_ptr<unsigned char[]> data(CZHelperFunc::loadFileData(path.c_str(), "rb", &size));
    // Two marker bytes stand for a null result, which keeps it distinct from a non-null buffer of
    // size 0.
    if (!data) return {0xDE, 0xAD};
    return Bytes(data.get(), data.get() + size);
  }

  testing::ScratchFolder folder;
};

TEST_F(CipherReader, SignedFilesAreDecipheredOnlyWhileTheCipherIsOn) {
  const Bytes image = testing::sampleBytes(5000, true);
  const std::string signedPath = folder.write("image.png", signedBytes(image));
  const std::string plainPath = folder.write("plain.png", image);
  // Three bytes cannot hold the four-byte signature, so this file comes back as stored even with
  // the cipher on.
  const std::string shortPath = folder.write("short.bin", bytesOf("KRE"));
  const std::string onlySignature = folder.write("sig.bin", bytesOf("KRET"));

  EXPECT_EQ(read(signedPath), signedBytes(image)) << "cipher off: returned as stored";
  stack->setCipherKeyAndSign("tofuplinsa", 10, "KRET", 4);
  EXPECT_EQ(read(signedPath), image);
  EXPECT_EQ(read(plainPath), image);
  EXPECT_EQ(read(shortPath), bytesOf("KRE"));
  EXPECT_EQ(read(onlySignature), (Bytes{0xDE, 0xAD})) << "nothing to decipher";
  EXPECT_EQ(read(folder.write("empty.bin", {})), (Bytes{0xDE, 0xAD}));
  EXPECT_EQ(read(folder.path("missing.bin")), (Bytes{0xDE, 0xAD}));

  // Everything the engine reads as a resource goes through the same reader.
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> data(CCFileUtils::readResourceData(signedPath.c_str(), "rb", &size));
  ASSERT_TRUE(data);
  EXPECT_EQ(Bytes(data.get(), data.get() + size), image);
}

TEST_F(CipherReader, GetFileDataLeavesExactlyTheBytesOnTheLuaStack) {
  const Bytes withZeros = {'a', 0, 'b', 0, 0, 'c'};
  const std::string path = folder.write("zeros.bin", withZeros);
  // Two values already on the stack show that a successful load replaces them: the top is 1
  // afterwards, not 3.
  stack->pushInt(1);
  stack->pushInt(2);
  ASSERT_TRUE(CZHelperFunc::getFileData(path.c_str()));
  ASSERT_EQ(lua_gettop(L), 1);
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  // Built from the reported length, since a C string would end at the first zero, after one of the
  // six bytes.
  EXPECT_EQ(Bytes(text, text + length), withZeros);

  const std::string empty = folder.write("empty.bin", {});
  EXPECT_FALSE(CZHelperFunc::getFileData(empty.c_str()));
  EXPECT_EQ(lua_gettop(L), 1) << "left alone";
  stack->clean();
}

}  // namespace
}  // namespace cocos2d
