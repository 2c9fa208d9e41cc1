/*
 * Inflates zlib and gzip buffers, gzip files, CCZ files and the entries of zip archives held in
 * memory. Each path bounds its output by the configured inflate limit, and where the compressed
 * length is known also by what deflate could produce from it, before a large buffer is allocated.
 * Output grows in a ByteBuffer that frees itself on early returns and is released to the caller on
 * success. CCZipFile keeps one current entry inside minizip; locate() moves it, and the reading
 * methods then work on whatever entry it left current.
 */
#include "cocos2dx/files/ZipUtils.h"

#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CczKeyStream.h"
#include "cocos2dx/files/ZipMemoryFile.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Deflate cannot expand data by more than about 1032:1, so a larger output
// than this is impossible for honest input: a cheap bound before allocating.
uint64_t largestInflatedSize(uint64_t compressedLength) { return compressedLength * 1032u + 1024u; }

uint32_t readBigEndian16(const unsigned char* p) { return (uint32_t(p[0]) << 8) | p[1]; }

uint32_t readBigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

}  // namespace

unsigned long ccInflateLimit() {
  // Lengths are returned as int by the file readers: stay below INT_MAX.
  const unsigned long ceiling = INT_MAX - 1;
  const std::int64_t value = HostSettings::shared().values().inflateMaxBytes;
  return static_cast<unsigned long>(std::min<std::int64_t>(value, ceiling));
}

// A negative setting becomes 0 instead of wrapping to a huge unsigned budget.
uint64_t ccArchiveInflateBudget() {
  const std::int64_t value = HostSettings::shared().values().archiveInflateMaxBytes;
  return value > 0 ? static_cast<uint64_t>(value) : 0;
}

// Returns a zlib status. On Z_OK the caller owns *out, which may be larger than *outLength; on any
// failure both stay cleared. Input after the stream's end marker is ignored. hint is the first
// buffer size and affects speed, not the result, as the buffer grows when needed.
int ccDecompressBufferWithHintInternal(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int* outLength, unsigned int hint) {
  CCAssert(out && outLength, "ccDecompressBufferWithHintInternal needs its out parameters");
  *out = nullptr;
  *outLength = 0;
  if (!in || inLength == 0) return Z_DATA_ERROR;

  // The buffer may hold one byte more than the limit so that output of exactly
  // the limit still reaches its end marker; a buffer filled past it is refused.
  const uint64_t limit = std::min<uint64_t>(ccInflateLimit(), largestInflatedSize(inLength));
  const uint64_t bufferCeiling = limit + 1;
  // A hint of 0 starts at 1024 bytes. An output of 3000 bytes then needs two enlargements, to 2048
  // and 4096.
  uint64_t size = std::min<uint64_t>(hint ? hint : 1024, bufferCeiling);

  ByteBuffer buffer = ByteBuffer::allocate(size);
  if (!buffer) return Z_MEM_ERROR;

  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = inLength;
  stream.next_out = buffer.data();
  stream.avail_out = static_cast<uInt>(size);
  // 15 + 32: a zlib or a gzip header, detected automatically.
  int status = inflateInit2(&stream, 15 + 32);
  if (status != Z_OK) return status;

  for (;;) {
    status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      uint64_t length = size - stream.avail_out;
      inflateEnd(&stream);
      // Possible when the stream ends in the one spare byte; the break leads to the refusal after
      // the loop.
      if (length > limit) break;
      *out = buffer.release();
      *outLength = static_cast<unsigned int>(length);
      return Z_OK;
    }
    // No dictionary can be supplied here, and Z_NEED_DICT is not among the codes tested next, so
    // it is turned into an error first.
    if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
    if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
      ccSayOnceHere("compressed data is damaged (%s)", stream.msg ? stream.msg : "zlib error");
      inflateEnd(&stream);
      return status;
    }
    // Output space left over means the input ran out before the end marker.
    if (stream.avail_out != 0) {
      inflateEnd(&stream);
      ccSayOnceHere("compressed data is truncated");
      return Z_DATA_ERROR;
    }
    // The buffer is full at limit + 1 bytes and the end marker has not come, so the output is
    // certainly too large.
    if (size >= bufferCeiling) {
      inflateEnd(&stream);
      break;
    }
    uint64_t newSize = std::min<uint64_t>(size * 2, bufferCeiling);
    if (!buffer.resize(newSize)) {
      inflateEnd(&stream);
      return Z_MEM_ERROR;
    }
    // Taken from data() again because enlarging may move the block. The bytes already written end
    // at the old size, so size is updated last.
    stream.next_out = buffer.data() + size;
    stream.avail_out = static_cast<uInt>(newSize - size);
    size = newSize;
  }
  ccSayOnceHere("compressed data inflates to more than %llu bytes; refused", static_cast<unsigned long long>(limit));
  return Z_MEM_ERROR;
}

// A result of 0 means failure when *out is null; a stream that inflates to nothing also returns 0
// but sets *out.
unsigned int ccDecompressBufferWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                        unsigned int hint) {
  unsigned int length = 0;
  if (ccDecompressBufferWithHintInternal(in, inLength, out, &length, hint) != Z_OK) return 0;
  return length;
}

unsigned int ccDecompressBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out) {
  return ccDecompressBufferWithHint(in, inLength, out, 256 * 1024);
}

// Returns the inflated length, or -1 with *out null. The inflated size is not known beforehand, so
// the file is read in growing chunks until a read comes back short.
int ccDecompressGzipFile(const char* path, unsigned char** out) {
  CCAssert(out, "ccDecompressGzipFile needs its out parameter");
  *out = nullptr;
  if (!path) return -1;
  gzFile file = gzopen(path, "rb");
  if (!file) {
    ccSayFileNotRead("gzip file", path, path);
    return -1;
  }

  const size_t limit = ccInflateLimit();
  // At the top of each pass the buffer holds total + chunk bytes, and that sum never exceeds limit
  // + 1. The extra byte tells a file of exactly the limit from a longer one.
  size_t chunk = std::min<size_t>(512 * 1024, limit + 1);
  size_t total = 0;
  ByteBuffer buffer = ByteBuffer::allocate(chunk);
  const char* failure = buffer ? nullptr : "out of memory";
  while (!failure) {
    int got = gzread(file, buffer.data() + total, static_cast<unsigned>(chunk));
    if (got < 0) {
      failure = "damaged data";
      break;
    }
    total += static_cast<size_t>(got);
    if (total > limit) {
      failure = "inflates past the inflate limit";
      break;
    }
    // A file whose size is an exact multiple of the chunks takes one more pass, which reads 0
    // bytes and ends here.
    if (static_cast<size_t>(got) < chunk) break;
    // With a large limit the chunks run 512 KiB, 1 MiB, 2 MiB. The second bound is at least 1,
    // because total is at most limit at this point.
    chunk = std::min(chunk * 2, limit + 1 - total);
    if (!buffer.resize(total + chunk)) failure = "out of memory";
  }
  // A stream cut short reads as a short read; only the error state tells.
  int zlibError = Z_OK;
  if (!failure) {
    // Must come before gzclose_r, which frees the state that holds the error.
    gzerror(file, &zlibError);
    if (zlibError != Z_OK) failure = zlibError == Z_BUF_ERROR ? "truncated data" : "damaged data";
  }
  gzclose_r(file);
  if (failure) {
    ccSayOnceOfFile(path, ccFormat("gzip file %s refused: %s", ccQuoted(path).c_str(), failure));
    return -1;
  }
  *out = buffer.release();
  return static_cast<int>(total);
}

// Returns the inflated length, or -1 with *out null. The header has the signature at 0, the
// compression type at 4, the version at 6 and the inflated length at 12, all big-endian; the zlib
// stream starts at 16.
int ccDecompressCczFile(const char* path, unsigned char** out) {
  CCAssert(out, "ccDecompressCczFile needs its out parameter");
  *out = nullptr;
  if (!path) return -1;
  unsigned long fileLength = 0;
  unsigned char* raw = CCFileUtils::readResourceData(path, "rb", &fileLength);
  // Takes over the block just read, so each return below frees it.
  ByteBuffer file(raw, fileLength);
  if (!file || fileLength == 0) {
    ccSayFileNotRead("CCZ file", path);
    return -1;
  }
  // Guards the header reads and keeps fileLength - 12 and fileLength - 16 from wrapping.
  if (fileLength < 16) {
    ccSayOnceOfFile(path, ccFormat("CCZ file %s refused: %lu bytes is shorter than its header", ccQuoted(path).c_str(),
                                   fileLength));
    return -1;
  }

  unsigned char* data = file.data();
  uint32_t compressionType = readBigEndian16(data + 4);
  uint32_t version = readBigEndian16(data + 6);
  if (std::memcmp(data, "CCZ!", 4) == 0) {
    if (compressionType != 0 || version > 2) {
      ccSayOnceOfFile(path, ccFormat("CCZ file %s refused: compression type %u, version %u", ccQuoted(path).c_str(),
                                     compressionType, version));
      return -1;
    }
  } else if (std::memcmp(data, "CCZp", 4) == 0) {
    if (compressionType != 0 || version != 0) {
      ccSayOnceOfFile(path, ccFormat("CCZ file %s refused: compression type %u, version %u", ccQuoted(path).c_str(),
                                     compressionType, version));
      return -1;
    }
    // Has to run before the length is read, since the cover starts at offset 12 and includes that
    // field. The type and version before it are in the clear.
    if (!decipherCczData(data + 12, fileLength - 12)) {
      ccSayOnceOfFile(path,
                      ccFormat("CCZ file %s refused: it is enciphered and host setting \"ccz.key\" is not a valid key",
                               ccQuoted(path).c_str()));
      return -1;
    }
  } else {
    ccSayFileOfAnotherKind("CCZ file", path, "a CCZ file", "it does not begin with \"CCZ!\" or \"CCZp\"");
    return -1;
  }

  const unsigned long compressedLength = fileLength - 16;
  // Bytes 00 01 00 00 give 65536. The claim is checked against both bounds before it decides an
  // allocation.
  const uint64_t length = readBigEndian32(data + 12);
  if (length > ccInflateLimit() || length > largestInflatedSize(compressedLength)) {
    ccSayOnceOfFile(path, ccFormat("CCZ file %s refused: claims %llu bytes of data", ccQuoted(path).c_str(),
                                   static_cast<unsigned long long>(length)));
    return -1;
  }
  ByteBuffer buffer = ByteBuffer::allocate(length);
  if (!buffer) return -1;
  uLongf inflated = static_cast<uLongf>(length);
  int status = uncompress(buffer.data(), &inflated, data + 16, compressedLength);
  // uncompress also succeeds when the stream ends early, so the length is compared to catch a
  // header that claims too much.
  if (status != Z_OK || inflated != length) {
    ccSayOnceOfFile(path, ccFormat("CCZ file %s refused: its data is damaged, truncated or not %llu bytes long",
                                   ccQuoted(path).c_str(), static_cast<unsigned long long>(length)));
    return -1;
  }
  *out = buffer.release();
  return static_cast<int>(length);
}

CCZipFile* CCZipFile::createWithBuffer(const void* data, unsigned long size) {
  CCZipFile* zip = newWithBuffer(data, size);
  if (zip != nullptr) zip->autorelease();
  return zip;
}

// The caller owns the one reference returned, unlike createWithBuffer, which gives it to the
// autorelease pool. Null means an empty buffer or one that is no archive.
CCZipFile* CCZipFile::newWithBuffer(const void* data, unsigned long size) {
  if (!data || size == 0) return nullptr;
  auto* zip = new CCZipFile();
  if (!zip->openBuffer(data, size)) {
    zip->release();
    return nullptr;
  }
  return zip;
}

// The name passes the buffer's address to minizip, which reads from it on demand, so the caller's
// buffer must outlive this object.
bool CCZipFile::openBuffer(const void* data, unsigned long size) {
  zlib_filefunc64_def functions;
  fillMemoryFileFunctions(&functions);
  std::string name = memoryFileName(data, size);
  zipFile_ = unzOpen2_64(name.c_str(), &functions);
  if (!zipFile_) {
    ccSayOnceHere("CCZipFile: the %lu-byte buffer is not a zip archive", size);
    return false;
  }
  bufferSize_ = size;
  return true;
}

CCZipFile::~CCZipFile() {
  if (zipFile_) unzClose(zipFile_);
}

// An empty result means there is no entry or it could not be read. goToFirstEntry reports that
// separately, so a walk with it does not stop at an entry whose name is empty.
std::string CCZipFile::getFirstFilename() {
  std::string name;
  if (unzGoToFirstFile(zipFile_) == UNZ_OK) getCurrentFileInfo(&name, nullptr);
  return name;
}

std::string CCZipFile::getNextFilename() {
  std::string name;
  if (unzGoToNextFile(zipFile_) == UNZ_OK) getCurrentFileInfo(&name, nullptr);
  return name;
}

bool CCZipFile::goToFirstEntry(std::string* name) {
  name->clear();
  return unzGoToFirstFile(zipFile_) == UNZ_OK && getCurrentFileInfo(name, nullptr) == UNZ_OK;
}

bool CCZipFile::goToNextEntry(std::string* name) {
  name->clear();
  return unzGoToNextFile(zipFile_) == UNZ_OK && getCurrentFileInfo(name, nullptr) == UNZ_OK;
}

// Gives byte offsets within the archive buffer, end exclusive, of the entry's stored bytes, which
// are still compressed if the entry is. The entry found stays current.
bool CCZipFile::getDataRange(const std::string& fileName, uint64_t* begin, uint64_t* end) {
  if (!locate(fileName)) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zipFile_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // Opening reads the local header, which places the data; nothing is inflated.
  if (unzOpenCurrentFile(zipFile_) != UNZ_OK) return false;
  *begin = static_cast<uint64_t>(unzGetCurrentFileZStreamPos64(zipFile_));
  *end = *begin + info.compressed_size;
  unzCloseCurrentFile(zipFile_);
  return true;
}

// The size is what the archive's directory states; nothing is inflated to confirm it.
bool CCZipFile::getInflatedSize(const std::string& fileName, uint64_t* size) {
  unz_file_info64 info;
  if (!locate(fileName) || unzGetCurrentFileInfo64(zipFile_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  *size = info.uncompressed_size;
  return true;
}

int CCZipFile::getCurrentFileInfo(std::string* name, unz_file_info64* info) {
  unz_file_info64 local;
  if (!info) info = &local;
  if (name) name->clear();
  // The first call asks for the sizes alone; the second fetches the name into a buffer of the
  // right length.
  int status = unzGetCurrentFileInfo64(zipFile_, info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (status != UNZ_OK || !name) return status;
  // Names come from a 16-bit field; the buffer fits the whole name and its terminator.
  std::vector<char> buffer(info->size_filename + 1, '\0');
  status = unzGetCurrentFileInfo64(zipFile_, info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0);
  if (status == UNZ_OK) name->assign(buffer.data());
  return status;
}

// minizip's own lookup refuses names of 256 bytes or more; this one takes any
// name the listing gives. The current entry is tried first, which makes the
// usual list-then-read walk linear. A miss keeps the current entry.
bool CCZipFile::locate(const std::string& fileName) {
  std::string name;
  // With duplicate names the current entry wins when it matches; otherwise the first in directory
  // order is found.
  if (getCurrentFileInfo(&name, nullptr) == UNZ_OK && name == fileName) return true;
  unz64_file_pos saved;
  bool hasSaved = unzGetFilePos64(zipFile_, &saved) == UNZ_OK;
  for (int status = unzGoToFirstFile(zipFile_); status == UNZ_OK; status = unzGoToNextFile(zipFile_)) {
    if (getCurrentFileInfo(&name, nullptr) == UNZ_OK && name == fileName) return true;
  }
  if (hasSaved) unzGoToFilePos64(zipFile_, &saved);
  return false;
}

unsigned char* CCZipFile::getFileData(const std::string& fileName, unsigned long* size) {
  CCAssert(size, "CCZipFile::getFileData needs its size parameter");
  *size = 0;
  if (!locate(fileName)) return nullptr;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zipFile_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return nullptr;
  // An entry cannot hold more compressed bytes than the whole archive, so a false size in the
  // directory cannot raise the bound below or overflow its multiplication.
  const uint64_t compressedSize = std::min<uint64_t>(info.compressed_size, bufferSize_);
  if (info.uncompressed_size > ccInflateLimit() || info.uncompressed_size > largestInflatedSize(compressedSize)) {
    ccSayOnceHere("CCZipFile: entry %s claims %llu bytes; refused", ccQuoted(fileName).c_str(),
                  static_cast<unsigned long long>(info.uncompressed_size));
    return nullptr;
  }
  if (unzOpenCurrentFile(zipFile_) != UNZ_OK) return nullptr;

  const auto length = static_cast<unsigned>(info.uncompressed_size);
  ByteBuffer buffer = ByteBuffer::allocate(length);
  // An empty entry needs no read: got stays 0 and matches length. The entry is closed below even
  // when the allocation failed, since it is already open.
  int got = buffer && length ? unzReadCurrentFile(zipFile_, buffer.data(), length) : 0;
  // Closing checks the CRC once the whole entry was read.
  int closed = unzCloseCurrentFile(zipFile_);
  if (!buffer || got < 0 || static_cast<unsigned>(got) != length || closed != UNZ_OK) {
    ccSayOnceHere("CCZipFile: entry %s is damaged", ccQuoted(fileName).c_str());
    return nullptr;
  }
  *size = length;
  return buffer.release();
}

uint32_t CCZipFile::getClassTypeInfo() {
  // Hashed on the first call and kept, so later calls return the same id without hashing the name
  // again.
  static const uint32_t id = ccHashTypeName(typeid(CCZipFile));
  return id;
}

}  // namespace cocos2d
