#pragma once

// Builders for the archives and compressed streams the tests feed to the
// readers. They use zlib and minizip's writer directly, so the data does not
// come from the code under test.

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "tests/support/ScratchFolder.h"

namespace cocos2d::testing {

// Deterministic bytes: `random` ones do not compress, the others compress well.
inline Bytes sampleBytes(size_t size, bool random, uint32_t seed = 12345) {
  Bytes data(size);
  uint32_t state = seed;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    data[i] = random ? static_cast<unsigned char>(state >> 24) : static_cast<unsigned char>("varnowe "[i % 8]);
  }
  return data;
}

// windowBits 15: zlib header; 31: gzip header; -15: raw deflate without header.
inline Bytes deflateBytes(const Bytes& data, int windowBits = 15, const Bytes* dictionary = nullptr) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  if (dictionary) deflateSetDictionary(&stream, dictionary->data(), static_cast<uInt>(dictionary->size()));
  Bytes out(deflateBound(&stream, data.size()) + 64);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct ZipEntry {
  std::string name;
  Bytes data;
  int method;  // 0 stored, Z_DEFLATED
};

// Writes the entries with minizip's writer, in order, and returns the archive's bytes.
inline Bytes buildZip(const std::vector<ZipEntry>& entries) {
  ScratchFolder folder;
  std::string path = folder.path("archive.zip");
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zip, nullptr);
  for (const ZipEntry& entry : entries) {
    zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
                                    entry.method ? Z_BEST_COMPRESSION : 0, 0),
              ZIP_OK);
    if (!entry.data.empty()) {
      EXPECT_EQ(zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())), ZIP_OK);
    }
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
  return readBytes(path);
}

// Autoreleased objects made in a test die at the end of its scope.
class PoolScope {
 public:
  PoolScope() { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  ~PoolScope() { CCAutoreleasePoolStack::sharedPoolManager()->pop(); }
};

}  // namespace cocos2d::testing
