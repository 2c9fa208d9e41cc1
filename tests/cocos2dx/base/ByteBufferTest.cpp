/*
 * Checks that ByteBuffer owns its heap block through moves, self-assignment, release and resizing.
 * The helpers build a buffer from text and read it back by size, so zero bytes inside are compared
 * too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "cocos2dx/base/ByteBuffer.h"

using cocos2d::ByteBuffer;

namespace {

ByteBuffer bufferOf(const std::string& text) {
  // The block comes from new[] and passes to the buffer, so it is not deleted here.
  auto* bytes = new unsigned char[text.size()];
  std::memcpy(bytes, text.data(), text.size());
  return ByteBuffer(bytes, text.size());
}

std::string textOf(const ByteBuffer& buffer) { return std::string(buffer.chars(), buffer.size()); }

}  // namespace

// Under the address sanitizer a block freed twice or never aborts the run.
TEST(ByteBuffer, OwnsExactlyOneBlockThroughMovesAndRelease) {
  ByteBuffer first = bufferOf("abc");
  ByteBuffer second = std::move(first);
  // Reading the moved-from buffer is deliberate: it must be empty, or two buffers would free one
  // block.
  EXPECT_FALSE(first);
  EXPECT_EQ(first.size(), 0u);
  EXPECT_EQ(textOf(second), "abc");

  second = bufferOf("de");
  EXPECT_EQ(textOf(second), "de");
  // A move onto itself must keep the bytes; freeing the old block first would lose them.
  second = std::move(second);
  EXPECT_EQ(textOf(second), "de");

  unsigned char* handed = second.release();
  EXPECT_FALSE(second);
  EXPECT_EQ(second.size(), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(handed), 2), "de");
  delete[] handed;
}

TEST(ByteBuffer, NullIsEmptyButAnEmptyBlockIsNot) {
  // The size given with a null pointer is ignored, so 42 becomes 0.
  ByteBuffer none(nullptr, 42);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.size(), 0u);
  ByteBuffer empty = ByteBuffer::allocate(0);
  EXPECT_TRUE(empty);
  EXPECT_EQ(empty.size(), 0u);
}

TEST(ByteBuffer, ResizeKeepsTheLeadingBytes) {
  struct Case {
    size_t newSize;
    std::string kept;
  };
  for (auto [newSize, kept] : {Case{8, "abcd"}, Case{4, "abcd"}, Case{2, "ab"}, Case{0, ""}}) {
    ByteBuffer buffer = bufferOf("abcd");
    ASSERT_TRUE(buffer.resize(newSize)) << newSize;
    EXPECT_EQ(buffer.size(), newSize);
    // After growing from 4 to 8 just the first four bytes are compared, since the rest have no
    // promised value.
    EXPECT_EQ(std::string(buffer.chars(), kept.size()), kept) << newSize;
  }
}

TEST(ByteBuffer, CopyEndsWithAZeroByteItDoesNotCount) {
  const std::string text("a\0b", 3);
  ByteBuffer copy = ByteBuffer::copyOf(text.data(), text.size());
  ASSERT_TRUE(copy);
  EXPECT_EQ(textOf(copy), text);
  // Index 3 is one past the counted size, where the closing zero lets chars() be read as a C
  // string.
  EXPECT_EQ(copy.data()[3], 0);
  ByteBuffer empty = ByteBuffer::copyOf(nullptr, 0);
  ASSERT_TRUE(empty);
  EXPECT_STREQ(empty.chars(), "");
}
