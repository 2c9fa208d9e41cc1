/*
 * Moves, allocates, copies and resizes an owned block of bytes, reporting short memory through a
 * null block or false instead of an exception.
 */
#include "cocos2dx/base/ByteBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace cocos2d {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  // Without this test a self-move would free the block and then keep nothing.
  if (this != &other) {
    delete[] bytes_;
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ByteBuffer ByteBuffer::allocate(size_t size) noexcept {
  return ByteBuffer(new (std::nothrow) unsigned char[size], size);
}

ByteBuffer ByteBuffer::copyOf(const void* data, size_t size) noexcept {
  ByteBuffer copy(new (std::nothrow) unsigned char[size + 1], size);
  if (copy) {
    // Skipped for size 0, where data may be null, which memcpy does not allow.
    if (size) std::memcpy(copy.bytes_, data, size);
    copy.bytes_[size] = 0;
  }
  return copy;
}

bool ByteBuffer::resize(size_t newSize) noexcept {
  // The old block is freed only after the new one exists, so a failure loses no data.
  auto* grown = new (std::nothrow) unsigned char[newSize];
  if (!grown) return false;
  const size_t kept = std::min(size_, newSize);
  if (kept) std::memcpy(grown, bytes_, kept);
  delete[] bytes_;
  bytes_ = grown;
  size_ = newSize;
  return true;
}

}  // namespace cocos2d
