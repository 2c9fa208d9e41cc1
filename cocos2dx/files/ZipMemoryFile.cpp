/*
 * Lets minizip read and write a block of memory through its file callbacks. Opening turns the text
 * made by memoryFileName back into an address and a size and allocates a small record, which
 * minizip then hands to each later callback as the stream. Reads, writes and seeks share the
 * position in that record, and closing frees it. The block itself is never copied or freed here,
 * so it must stay in place while the archive is open.
 */
#include "cocos2dx/files/ZipMemoryFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cocos2d {

namespace {

// Invariant: position <= size and limit <= size. `limit` is the end of the
// data in the block: the whole block when opened for reading, 0 when created.
struct MemoryFile {
  // Borrowed from whoever made the name.
  unsigned char* base;
  uintptr_t size;
  uintptr_t limit;
  uintptr_t position;
};

voidpf ZCALLBACK openMemoryFile(voidpf, const void* name, int mode) {
  if (!name) return nullptr;
  const char* text = static_cast<const char*>(name);
  char* end = nullptr;
  unsigned long long address = std::strtoull(text, &end, 16);
  // strtoul skips the blank at which the address ended. Text that yields a zero address or size is
  // refused below, which also covers a null block.
  unsigned long size = std::strtoul(end, nullptr, 16);
  if (address == 0 || size == 0) return nullptr;

  auto* file = new MemoryFile;
  file->base = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(address));
  file->size = size;
  file->limit = (mode & ZLIB_FILEFUNC_MODE_CREATE) ? 0 : size;
  file->position = 0;
  return file;
}

uLong ZCALLBACK readMemoryFile(voidpf, voidpf stream, void* buffer, uLong count) {
  auto* file = static_cast<MemoryFile*>(stream);
  // Cannot wrap, since position never exceeds size. At the end of the block it is 0, so the read
  // copies nothing and returns 0.
  uintptr_t available = file->size - file->position;
  uLong n = count < available ? count : static_cast<uLong>(available);
  std::memcpy(buffer, file->base + file->position, n);
  file->position += n;
  return n;
}

uLong ZCALLBACK writeMemoryFile(voidpf, voidpf stream, const void* buffer, uLong count) {
  auto* file = static_cast<MemoryFile*>(stream);
  uintptr_t available = file->size - file->position;
  // A write that does not fit is cut short, and the smaller count returned is how the caller
  // learns of it.
  uLong n = count < available ? count : static_cast<uLong>(available);
  std::memcpy(file->base + file->position, buffer, n);
  file->position += n;
  if (file->position > file->limit) file->limit = file->position;
  return n;
}

ZPOS64_T ZCALLBACK tellMemoryFile(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

// Unsigned arithmetic: a negative offset arrives wrapped, so a target before
// the start wraps past the size and is refused like one beyond the end.
long ZCALLBACK seekMemoryFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  uint64_t target;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      target = offset;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      // With position 10, an offset of -4 wraps round to 6, while -20 gives a value far above any
      // block size and is refused.
      target = file->position + offset;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      target = file->limit + offset;
      break;
    default:
      return -1;
  }
  if (target > file->size) return 1;
  // Fills the gap so that skipped bytes hold zeros: with limit 100, a seek to 150 clears bytes 100
  // to 149. A block opened for reading has its limit at size and never gets here.
  if (target > file->limit) {
    std::memset(file->base + file->limit, 0, target - file->limit);
    file->limit = target;
  }
  file->position = target;
  return 0;
}

int ZCALLBACK closeMemoryFile(voidpf, voidpf stream) {
  delete static_cast<MemoryFile*>(stream);
  return 0;
}

// No error state is kept; failures show in the counts and results of the other callbacks.
int ZCALLBACK errorMemoryFile(voidpf, voidpf) { return 0; }

}  // namespace

void fillMemoryFileFunctions(zlib_filefunc64_def* functions) {
  functions->zopen64_file = openMemoryFile;
  functions->zread_file = readMemoryFile;
  functions->zwrite_file = writeMemoryFile;
  functions->ztell64_file = tellMemoryFile;
  functions->zseek64_file = seekMemoryFile;
  functions->zclose_file = closeMemoryFile;
  functions->zerror_file = errorMemoryFile;
  functions->opaque = nullptr;
}

std::string memoryFileName(const void* data, unsigned long size) {
  // Two 64-bit values need at most 16 digits each, so with the blank and the terminator 34 bytes
  // are used.
  char name[40] = {};
  std::snprintf(name, sizeof name, "%llx %lx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)),
                size);
  return name;
}

}  // namespace cocos2d
