/*
 * Checks a zip reader that works on an archive held in memory, and the zlib file callbacks that
 * make a block of memory behave like a file. The archive tests build a zip, open it with
 * createWithBuffer, then list or read its entries; some first cut or patch the bytes to see that
 * bad data is refused. Each of them opens a PoolScope before creating a reader. What getFileData
 * returns belongs to the caller and is freed with delete[]. The callback tests go through a
 * function table filled before each test and reach a block by a name made from its address and
 * size.
 */
#include <gtest/gtest.h>
#include <unzip.h>

#include <cstring>
#include <memory>
#include <typeinfo>

#include "cocos2dx/files/ZipMemoryFile.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"

namespace cocos2d {
namespace {

using testing::Bytes;
using testing::bytesOf;
using testing::PoolScope;
using testing::ZipEntry;

// The order matters, because tests compare listings with it and expect the 70000-byte entry in
// second place. The set mixes deflated and stored entries, two without data, and a name of 304
// characters, which would not fit a 256-byte name buffer.
std::vector<ZipEntry> sampleEntries() {
  return {
      {"main", bytesOf("print('main')"), Z_DEFLATED},
      {"app.scenes.title", testing::sampleBytes(70000, false), Z_DEFLATED},
      {"dir/", {}, 0},
      {"dir/stored.data.bin", testing::sampleBytes(3000, true), 0},
      {"empty", {}, Z_DEFLATED},
      {std::string(300, 'n') + ".lua", bytesOf("return 'long name'"), Z_DEFLATED},
  };
}

std::vector<std::string> listNames(CCZipFile* zip) {
  std::vector<std::string> names;
  // An empty string marks the end of the listing, so this works only for archives whose entries
  // all have non-empty names.
  for (std::string name = zip->getFirstFilename(); !name.empty(); name = zip->getNextFilename()) names.push_back(name);
  return names;
}

// Offsets of the little-endian 32-bit field `fieldOffset` in the named entry's
// local header and its central-directory header.
std::vector<size_t> headerFieldOffsets(const Bytes& zip, const std::string& name, size_t localField,
                                       size_t centralField) {
  std::vector<size_t> offsets;
  // The name follows 30 fixed bytes in a local header and 46 in a central one. Bounding the loop
  // by the larger keeps both comparisons inside the buffer, and loses no local header because the
  // central directory comes after it.
  for (size_t i = 0; i + 46 + name.size() <= zip.size(); ++i) {
    // The name length in the header is not compared, so pass a name that no other entry's name
    // begins with.
    if (std::memcmp(&zip[i], "PK\3\4", 4) == 0 && std::memcmp(&zip[i + 30], name.data(), name.size()) == 0)
      offsets.push_back(i + localField);
    if (std::memcmp(&zip[i], "PK\1\2", 4) == 0 && std::memcmp(&zip[i + 46], name.data(), name.size()) == 0)
      offsets.push_back(i + centralField);
  }
  return offsets;
}

void patch32(Bytes& zip, size_t offset, uint32_t value) {
  // Writes the low byte first on any host: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) zip[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

TEST(CCZipFile, ListsEntriesInCentralDirectoryOrder) {
  PoolScope pool;
  Bytes archive = testing::buildZip(sampleEntries());
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(listNames(zip), (std::vector<std::string>{"main", "app.scenes.title", "dir/", "dir/stored.data.bin",
                                                      "empty", std::string(300, 'n') + ".lua"}));
  // listNames has already received the empty string once, so this shows that asking again past the
  // end stays at the end.
  EXPECT_EQ(zip->getNextFilename(), "");
  // Listing again starts over.
  EXPECT_EQ(zip->getFirstFilename(), "main");
}

TEST(CCZipFile, ReadsEveryEntryWhole) {
  PoolScope pool;
  std::vector<ZipEntry> entries = sampleEntries();
  Bytes archive = testing::buildZip(entries);
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  // Reading out of order: locating an entry does not depend on the current one.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // The odd starting value shows that the call really writes the size, also when the entry is
    // empty.
    unsigned long size = 99;
    std::unique_ptr<unsigned char[]> data(zip->getFileData(it->name, &size));
    // Entries without data, "dir/" and "empty", must also give a non-null pointer with size 0,
    // which keeps null free to mean failure.
    ASSERT_NE(data, nullptr) << it->name;
    EXPECT_EQ(Bytes(data.get(), data.get() + size), it->data) << it->name;
  }
}

// The script host's walk: list a name, read it, list the next.
TEST(CCZipFile, ReadingWhileListingKeepsThePlace) {
  PoolScope pool;
  std::vector<ZipEntry> entries = sampleEntries();
  Bytes archive = testing::buildZip(entries);
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  size_t index = 0;
  for (std::string name = zip->getFirstFilename(); !name.empty(); name = zip->getNextFilename(), ++index) {
    // Stops the test before entries is indexed out of range, should the walk return more names
    // than were packed.
    ASSERT_LT(index, entries.size());
    EXPECT_EQ(name, entries[index].name);
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(zip->getFileData(name, &size));
    ASSERT_NE(data, nullptr) << name;
    EXPECT_EQ(Bytes(data.get(), data.get() + size), entries[index].data) << name;
    // A miss does not move the walk.
    EXPECT_EQ(zip->getFileData("no such entry", &size), nullptr);
  }
  // Catches a walk that ends early, which the checks inside the loop would not notice.
  EXPECT_EQ(index, entries.size());
}

TEST(CCZipFile, CurrentFileInfoFollowsTheListing) {
  PoolScope pool;
  Bytes archive = testing::buildZip(sampleEntries());
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  // The names returned here are ignored; the two calls only move the current entry to the second
  // one, which getCurrentFileInfo then describes.
  zip->getFirstFilename();
  zip->getNextFilename();
  std::string name;
  unz_file_info64 info;
  EXPECT_EQ(zip->getCurrentFileInfo(&name, &info), UNZ_OK);
  EXPECT_EQ(name, "app.scenes.title");
  EXPECT_EQ(info.uncompressed_size, 70000u);
  EXPECT_LT(info.compressed_size, 70000u);
}

TEST(CCZipFile, MissingNamesGiveNull) {
  PoolScope pool;
  Bytes archive = testing::buildZip(sampleEntries());
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  // Lookup is by exact name: a change of case, a prefix, a trailing space, a directory without its
  // slash and slashes in place of dots all miss, and so does the empty name.
  for (const char* name : {"MAIN", "mai", "main ", "dir", "app/scenes/title", ""}) {
    unsigned long size = 99;
    EXPECT_EQ(zip->getFileData(name, &size), nullptr) << name;
    // A failed lookup must reset the size, so a caller never pairs a null pointer with a stale
    // length.
    EXPECT_EQ(size, 0u) << name;
  }
}

TEST(CCZipFile, RefusesBuffersThatAreNoArchive) {
  PoolScope pool;
  Bytes archive = testing::buildZip(sampleEntries());
  Bytes text = bytesOf("this is not a zip archive at all, just text");
  Bytes empty(0);
  EXPECT_EQ(CCZipFile::createWithBuffer(nullptr, 100), nullptr);
  EXPECT_EQ(CCZipFile::createWithBuffer(archive.data(), 0), nullptr);
  EXPECT_EQ(CCZipFile::createWithBuffer(text.data(), text.size()), nullptr);
  // Without its end record the archive cannot be found.
  EXPECT_EQ(CCZipFile::createWithBuffer(archive.data(), archive.size() - 22), nullptr);
}

// Every prefix and every single damaged byte of an archive is handled without
// reading outside the buffer; whatever opens yields entries or clean nulls.
TEST(CCZipFile, DamagedArchivesNeverReadOutsideTheBuffer) {
  PoolScope pool;
  Bytes archive =
      testing::buildZip({{"a.lua", bytesOf("return 1"), Z_DEFLATED}, {"b", testing::sampleBytes(300, true), 0}});
  auto exercise = [](const Bytes& bytes) {
    // A separately allocated copy lets ASan see reads past the end.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    CCZipFile* zip = CCZipFile::createWithBuffer(copy.get(), bytes.size());
    // Refusing the damaged buffer outright is an accepted outcome; only archives that still open
    // are walked.
    if (!zip) return;
    int guard = 0;
    // The archive has two entries, but a damaged directory could list more or repeat itself, so
    // the walk ends after 16 names.
    for (std::string name = zip->getFirstFilename(); !name.empty() && guard < 16; name = zip->getNextFilename()) {
      unsigned long size = 0;
      // The result may be null for a damaged entry, which delete[] accepts.
      delete[] zip->getFileData(name, &size);
      ++guard;
    }
  };
  // Cuts run from one byte up to one byte short of the full archive.
  for (size_t cut = 1; cut < archive.size(); ++cut) exercise(Bytes(archive.begin(), archive.begin() + cut));
  for (size_t i = 0; i < archive.size(); ++i) {
    Bytes damaged = archive;
    // XOR with a non-zero mask changes every byte it is applied to; the leading 'P', 0x50, becomes
    // 0xF5.
    damaged[i] ^= 0xA5;
    exercise(damaged);
  }
}

TEST(CCZipFile, RefusesEntriesThatLieAboutTheirData) {
  PoolScope pool;
  const std::string name = "script";
  Bytes original = testing::buildZip({{name, testing::sampleBytes(5000, false), Z_DEFLATED}});
  // Field offsets: local header CRC 14, sizes 18/22; central CRC 16, sizes 20/24.
  struct Case {
    const char* what;
    size_t localField, centralField;
    uint32_t value;
  };
  // The real size is 5000, so 100 and 6000 miss it on either side. 0xFFFFFFF0 stays below
  // 0xFFFFFFFF, the value with which a zip header refers to a separate 64-bit size.
  for (const Case& c : {Case{"huge uncompressed size", 22, 24, 0xFFFFFFF0u},
                        Case{"uncompressed size past the limit", 22, 24, 200u * 1024 * 1024},
                        Case{"uncompressed size too small", 22, 24, 100u},
                        Case{"uncompressed size too large", 22, 24, 6000u}, Case{"wrong CRC", 14, 16, 0x12345678u}}) {
    Bytes archive = original;
    std::vector<size_t> offsets = headerFieldOffsets(archive, name, c.localField, c.centralField);
    // One hit in the local header and one in the central directory are expected; another count
    // would mean the search missed a header or matched something else.
    ASSERT_EQ(offsets.size(), 2u) << c.what;
    // Both headers get the same value, so the entry cannot be refused merely because the two
    // disagree.
    for (size_t offset : offsets) patch32(archive, offset, c.value);
    CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
    // The directory structure is still intact, so the archive opens and the false value matters
    // only when the entry is read.
    ASSERT_NE(zip, nullptr) << c.what;
    unsigned long size = 99;
    EXPECT_EQ(zip->getFileData(name, &size), nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
  }
}

TEST(CCZipFile, EntriesLargerThanTheInflateLimitAreRefused) {
  PoolScope pool;
  // The two sizes sit on either side of the limit set below: 4096 bytes must still be read, 4097
  // must not, so the limit itself is allowed.
  Bytes archive = testing::buildZip({{"small", Bytes(4096, 'x'), Z_DEFLATED}, {"big", Bytes(4097, 'x'), Z_DEFLATED}});
  HostSettings::shared().set("inflate.max.bytes", "4096");
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> small(zip->getFileData("small", &size));
  EXPECT_NE(small, nullptr);
  EXPECT_EQ(size, 4096u);
  EXPECT_EQ(zip->getFileData("big", &size), nullptr);
  // The settings object is shared, so a limit left in place would also apply to tests that run
  // later in the same process.
  HostSettings::shared().remove("inflate.max.bytes");
}

TEST(CCZipFile, TypeInfoIsTheHashOfItsTypeName) {
  PoolScope pool;
  Bytes archive = testing::buildZip({{"a", bytesOf("x"), 0}});
  CCZipFile* zip = CCZipFile::createWithBuffer(archive.data(), archive.size());
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(zip->getClassTypeInfo(), ccHashTypeName(typeid(CCZipFile)));
  EXPECT_NE(zip->getClassTypeInfo(), ccHashTypeName(typeid(CCObject)));
}

// Calls the callbacks through the table with a null opaque pointer, so they must work without one.
// Each test gets its own fixture object and so a freshly filled table.
class MemoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fillMemoryFileFunctions(&functions); }
  void* open(const void* data, unsigned long size, int mode) {
    // The name string is destroyed when this helper returns, so an open file must not keep
    // pointing into it.
    std::string name = memoryFileName(data, size);
    return functions.zopen64_file(nullptr, name.c_str(), mode);
  }
  long seek(void* file, ZPOS64_T offset, int origin) { return functions.zseek64_file(nullptr, file, offset, origin); }
  ZPOS64_T tell(void* file) { return functions.ztell64_file(nullptr, file); }
  // Closing is itself checked: the callback must report 0 for success.
  void close(void* file) { EXPECT_EQ(functions.zclose_file(nullptr, file), 0); }

  zlib_filefunc64_def functions{};
};

TEST_F(MemoryFileTest, NameCarriesAddressAndSizeInHex) {
  unsigned char block[16] = {};
  // The size 0x1F must appear as "1f": lower-case hex without a prefix, one space after the
  // address.
  std::string name = memoryFileName(block, 0x1F);
  char expected[40];
  std::snprintf(expected, sizeof expected, "%llx 1f",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)));
  EXPECT_EQ(name, expected);
}

TEST_F(MemoryFileTest, ZeroAddressOrSizeDoesNotOpen) {
  unsigned char block[4] = {};
  EXPECT_EQ(open(block, 0, ZLIB_FILEFUNC_MODE_READ), nullptr);
  // The name is well formed here, with a size of hex 10, so it is the zero address alone that must
  // be refused.
  EXPECT_EQ(functions.zopen64_file(nullptr, "0 10", ZLIB_FILEFUNC_MODE_READ), nullptr);
  EXPECT_EQ(functions.zopen64_file(nullptr, "garbage", ZLIB_FILEFUNC_MODE_READ), nullptr);
  EXPECT_EQ(functions.zopen64_file(nullptr, nullptr, ZLIB_FILEFUNC_MODE_READ), nullptr);
}

TEST_F(MemoryFileTest, SeeksStayInsideTheBlock) {
  unsigned char block[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  void* file = open(block, sizeof block, ZLIB_FILEFUNC_MODE_READ);
  ASSERT_NE(file, nullptr);
  // Offset 10 equals the size of the block; standing just past the last byte is allowed, as in an
  // ordinary file.
  EXPECT_EQ(seek(file, 10, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(tell(file), 10u);
  // One step further is refused with 1, and the position stays at 10.
  EXPECT_EQ(seek(file, 11, ZLIB_FILEFUNC_SEEK_SET), 1);
  EXPECT_EQ(tell(file), 10u);
  // The offset type is unsigned, so -3 is passed as a huge value and the addition has to wrap
  // around: 10 - 3 gives 7.
  EXPECT_EQ(seek(file, static_cast<ZPOS64_T>(-3), ZLIB_FILEFUNC_SEEK_END), 0);
  EXPECT_EQ(tell(file), 7u);
  // From position 7 this would land at -1, before the block, so it is refused.
  EXPECT_EQ(seek(file, static_cast<ZPOS64_T>(-8), ZLIB_FILEFUNC_SEEK_CUR), 1);
  // 7 is not one of the three seek origins; that error returns -1, unlike the 1 for a position out
  // of range.
  EXPECT_EQ(seek(file, 0, 7), -1);

  unsigned char out[8];
  // Eight bytes are asked for, but only 7, 8 and 9 remain, so the count is 3. Starting at 7 also
  // shows that the two failed seeks did not move the position.
  EXPECT_EQ(functions.zread_file(nullptr, file, out, sizeof out), 3u);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(functions.zread_file(nullptr, file, out, sizeof out), 0u);
  close(file);
}

TEST_F(MemoryFileTest, CreatedFileGrowsAsItIsWritten) {
  unsigned char block[8];
  // The filler is not zero, so the zeros expected later in the gap can only come from the file
  // functions.
  std::memset(block, 0xEE, sizeof block);
  void* file = open(block, sizeof block, ZLIB_FILEFUNC_MODE_CREATE | ZLIB_FILEFUNC_MODE_WRITE);
  ASSERT_NE(file, nullptr);
  // A created file starts with length 0 although the block has 8 bytes, so seeking to its end
  // stays at 0.
  EXPECT_EQ(seek(file, 0, ZLIB_FILEFUNC_SEEK_END), 0);
  EXPECT_EQ(tell(file), 0u);
  EXPECT_EQ(functions.zwrite_file(nullptr, file, "abc", 3), 3u);
  // Seeking past the written end zero-fills the gap.
  EXPECT_EQ(seek(file, 5, ZLIB_FILEFUNC_SEEK_SET), 0);
  // Only three bytes are left from position 5 to the end of the block, so "xyz" is written, 'w' is
  // dropped and the short count is returned.
  EXPECT_EQ(functions.zwrite_file(nullptr, file, "xyzw", 4), 3u);
  EXPECT_EQ(seek(file, 0, ZLIB_FILEFUNC_SEEK_END), 0);
  EXPECT_EQ(tell(file), 8u);
  // memcmp with an explicit length is needed because a string comparison would stop at the zeros
  // in bytes 3 and 4.
  EXPECT_EQ(std::memcmp(block, "abc\0\0xyz", 8), 0);
  close(file);
}

}  // namespace
}  // namespace cocos2d
