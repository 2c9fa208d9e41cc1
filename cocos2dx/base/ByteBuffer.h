#pragma once

#include <cstddef>
#include <utility>

namespace cocos2d {

// Owns a new[] block of bytes: file data, inflated or decoded data. The readers
// of the API hand raw new[] blocks to their callers; adopting one at the call
// site frees it on every path, and release() hands a block on to such a caller.
// Null and empty differ: an empty file reads as a non-null block of size 0.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  // Takes a new[] block; null makes an empty buffer whatever the size says.
  ByteBuffer(unsigned char* bytes, size_t size) noexcept : bytes_(bytes), size_(bytes ? size : 0) {}
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() { delete[] bytes_; }

  // size bytes, not initialised; null when memory is short, since a reader of
  // outside data refuses a claimed size it cannot hold instead of throwing.
  static ByteBuffer allocate(size_t size) noexcept;
  // A copy of size bytes followed by a zero byte that size does not count, so
  // text may be read as a C string.
  static ByteBuffer copyOf(const void* data, size_t size) noexcept;

  unsigned char* data() const noexcept { return bytes_; }
  const char* chars() const noexcept { return reinterpret_cast<const char*>(bytes_); }
  size_t size() const noexcept { return size_; }
  explicit operator bool() const noexcept { return bytes_ != nullptr; }

  // Moves the first min(size, newSize) bytes into a block of newSize bytes;
  // false, leaving the buffer as it was, when memory is short.
  bool resize(size_t newSize) noexcept;
  // Hands the block to a caller that frees it with delete[]; the buffer is left empty.
  unsigned char* release() noexcept {
    size_ = 0;
    return std::exchange(bytes_, nullptr);
  }

 private:
  unsigned char* bytes_ = nullptr;
  size_t size_ = 0;
};

}  // namespace cocos2d
