/*
 * Checks that CCData keeps its own copy of the bytes, and that a null pointer or a zero size gives
 * no buffer.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/CCData.h"

namespace cocos2d {
namespace {

TEST(Data, CopiesTheBytesItIsGiven) {
  unsigned char bytes[] = {1, 2, 3, 4};
  auto* data = new CCData(bytes, sizeof(bytes));
  // The copy must still begin with 1 after the source changes.
  bytes[0] = 9;
  ASSERT_EQ(data->getSize(), 4u);
  ASSERT_NE(data->getBytes(), bytes);
  EXPECT_EQ(data->getBytes()[0], 1);
  EXPECT_EQ(data->getBytes()[3], 4);
  data->release();
}

TEST(Data, NothingToCopyGivesAnEmptyBuffer) {
  unsigned char byte = 7;
  for (auto* data : {new CCData(nullptr, 10), new CCData(&byte, 0)}) {
    EXPECT_EQ(data->getSize(), 0u);
    EXPECT_EQ(data->getBytes(), nullptr);
    data->release();
  }
}

}  // namespace
}  // namespace cocos2d
