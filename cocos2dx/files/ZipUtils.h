#pragma once

#include <cstdint>
#include <string>

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypeNameHash.h"

struct unz_file_info64_s;
typedef struct unz_file_info64_s unz_file_info64;

namespace cocos2d {

// Every buffer these functions return is a new[] array the caller frees with
// delete[], like the buffers of CCFileUtils.
//
// Inflated output never exceeds ccInflateLimit() bytes: a stream, archive entry
// or CCZ header that would need more is refused (a bound against decompression
// bombs). The limit is the host setting "inflate.max.bytes", default 128 MiB
// (a 4096x4096 RGBA texture with all its mipmaps fits).
constexpr unsigned long kDefaultInflateLimit = 128ul * 1024 * 1024;
unsigned long ccInflateLimit();
// The most bytes all the entries of one script archive may inflate to together.
uint64_t ccArchiveInflateBudget();

// Inflates a zlib or gzip stream (detected from its header) into a buffer that
// starts at `hint` bytes and doubles while more output comes. Returns the zlib
// status: Z_OK (0) with *out and *outLength set, or an error with *out null.
// A stream that ends before its end marker fails with Z_DATA_ERROR.
int ccDecompressBufferWithHintInternal(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int* outLength, unsigned int hint);
// The inflated length, or 0 with *out null on any failure.
unsigned int ccDecompressBufferWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                        unsigned int hint);
// ccDecompressBufferWithHint with a hint of 256 KB.
unsigned int ccDecompressBuffer(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Reads a gzip file whole (path used as given; a file without a gzip header is
// read as it is, as zlib's reader does). The length, or -1 with *out null, also
// for a stream that is damaged or ends early.
int ccDecompressGzipFile(const char* path, unsigned char** out);

// Reads a CCZ container ("CCZ!" plain, "CCZp" enciphered) through the resource
// reader (so signed files are deciphered) and inflates it. The length, or -1
// with *out null. Enciphered files need the host setting "ccz.key" (32 hex
// digits, the four key words in order); without it they are refused.
int ccDecompressCczFile(const char* path, unsigned char** out);

// A zip archive read straight from a memory block that the caller keeps alive
// (neither copied nor freed) for as long as entries are read.
class CCZipFile : public CCObject, public TypeInfo {
 public:
  // Autoreleased, or null for a null/empty block or one that is not a zip archive.
  static CCZipFile* createWithBuffer(const void* data, unsigned long size);
  // The same, not autoreleased: the caller releases it. For threads other
  // than the main one, whose pool is not theirs to use.
  static CCZipFile* newWithBuffer(const void* data, unsigned long size);
  ~CCZipFile() override;

  // Entry names in central-directory order; each call makes the entry current.
  // The empty string when there is no (further) entry.
  std::string getFirstFilename();
  std::string getNextFilename();
  // The same walk, telling the end from an entry with an empty name: false
  // when there is no (further) entry.
  bool goToFirstEntry(std::string* name);
  bool goToNextEntry(std::string* name);

  // Where the stored data of the entry with this name lies in the archive,
  // [*begin, *end); false when it is missing or its header is unreadable.
  bool getDataRange(const std::string& fileName, uint64_t* begin, uint64_t* end);
  // The size the entry with this name claims inflated, or false.
  bool getInflatedSize(const std::string& fileName, uint64_t* size);

  // The current entry's information; returns minizip's status (UNZ_OK is 0).
  // On failure *name is empty.
  int getCurrentFileInfo(std::string* name, unz_file_info64* info);

  // Reads the entry with exactly this (case-sensitive) name whole; it becomes
  // the current entry. Null with *size 0 when it is missing, damaged (bad CRC,
  // short data) or larger than the inflate limit.
  unsigned char* getFileData(const std::string& fileName, unsigned long* size);

  uint32_t getClassTypeInfo() override;

 private:
  CCZipFile() = default;
  bool openBuffer(const void* data, unsigned long size);
  // Makes the entry with exactly this name current.
  bool locate(const std::string& fileName);

  void* zipFile_ = nullptr;  // minizip's unzFile
  unsigned long bufferSize_ = 0;
};

}  // namespace cocos2d
