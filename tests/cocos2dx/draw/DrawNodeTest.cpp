/*
 * Checks CCDrawNode from both ends: the vertices that its drawing methods append to a buffer, and
 * the pixels that appear once the node is drawn. Shapes pile up in the buffer until clear empties
 * it, and the whole content goes out in one draw call. Tests that need exact geometry read the
 * buffer directly, while the others draw the node and sample blocks inside, on and outside the
 * edges of a shape.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "DrawFixture.h"
#include "cocos2dx/draw/CCDrawNode.h"

namespace cocos2d::testing {
namespace {

using DrawNode = DrawTest;

const ccColor4F kRedF = {1, 0, 0, 1};
const ccColor4F kGreenF = {0, 1, 0, 1};
const ccColor4F kNone = {0, 0, 0, 0};

TEST_F(DrawNode, CapacityAtLeastDoublesAndClearKeepsIt) {
  CCDrawNode* node = CCDrawNode::create();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getBufferCapacity(), 512u);
  std::vector<std::pair<int, unsigned int>> seen;
  // Each segment adds 18 vertices, and the list keeps the number of the segment that made the
  // buffer grow. 28 segments take 504 of the first 512 places and 56 take 1008 of 1024, so the
  // next one has to grow it each time.
  for (int i = 1; i <= 100; ++i) {
    const unsigned int before = node->getBufferCapacity();
    node->drawSegment(CCPoint(0, float(i)), CCPoint(10, float(i)), 1, kRedF);
    if (node->getBufferCapacity() != before) seen.emplace_back(i, node->getBufferCapacity());
  }
  EXPECT_EQ(node->getBufferCount(), 1800u);
  // 29 segments need 522 vertices, 57 need 1026.
  EXPECT_EQ(seen, (std::vector<std::pair<int, unsigned int>>{{29, 1024u}, {57, 2048u}}));

  node->clear();
  EXPECT_EQ(node->getBufferCount(), 0u);
  EXPECT_EQ(node->getBufferCapacity(), 2048u);
  EXPECT_EQ(draw(node), 1u) << "an empty node still makes its one draw call";
  // The buffer was filled with 1800 vertices before the clear; none of them may show now.
  EXPECT_TRUE(regionIs(0, 0, kSize, kSize, kClear));
}

TEST_F(DrawNode, SegmentBodyAndCapsReachTheirRadius) {
  CCDrawNode* node = CCDrawNode::create();
  node->drawSegment(CCPoint(0, 0), CCPoint(10, 0), 2, kRedF);
  ASSERT_EQ(node->getBufferCount(), 18u);
  // The bounds start far outside the shape, so the first vertex replaces them. With radius 2 the
  // caps stretch the x range from 0 to 10 into -2 to 12.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (unsigned int i = 0; i < 18; ++i) {
    const ccVertex2F v = node->getBuffer()[i].vertices;
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  EXPECT_FLOAT_EQ(minX, -2);
  EXPECT_FLOAT_EQ(maxX, 12);
  EXPECT_FLOAT_EQ(minY, -2);
  EXPECT_FLOAT_EQ(maxY, 2);
  // Body triangles 3 and 4: corners (10, ±2) and (0, ±2).
  const ccV2F_C4B_T2F* body = node->getBuffer() + 6;
  // The offset of 6 skips two triangles of three vertices each, so these checks also fix the order
  // in which a segment's parts are appended.
  EXPECT_FLOAT_EQ(body[0].vertices.x, 10);
  EXPECT_FLOAT_EQ(body[0].vertices.y, 2);
  EXPECT_FLOAT_EQ(body[1].vertices.x, 0);
  EXPECT_FLOAT_EQ(body[1].vertices.y, -2);
  EXPECT_EQ(body[0].colors.r, 255);
}

TEST_F(DrawNode, SegmentReadsBackAsAThickLineWithRoundCaps) {
  CCDrawNode* node = CCDrawNode::create();
  node->drawSegment(CCPoint(8, 16), CCPoint(24, 16), 3, kRedF);
  draw(node);
  // The line runs at y = 16 with radius 3, so it covers y from 13 to 19. The block stays one pixel
  // inside that on both sides, clear of the edges.
  EXPECT_TRUE(regionIs(8, 14, 16, 4, kRed)) << "the body, full colour across";
  EXPECT_TRUE(regionIs(16, 20, 1, 1, kClear));
  EXPECT_TRUE(regionIs(6, 15, 2, 2, kRed)) << "the cap at the start";
  EXPECT_TRUE(regionIs(24, 15, 2, 2, kRed)) << "the cap at the end";
  // The centre of this pixel, (5.5, 18.5), is 2.5 away from the end point on both axes. That is
  // about 3.54 in a straight line, beyond the radius of 3, though a square cap would cover it.
  EXPECT_TRUE(regionIs(5, 18, 1, 1, kClear)) << "the cap is round, not square";
  EXPECT_TRUE(regionIs(4, 16, 1, 1, kClear));
}

TEST_F(DrawNode, PolygonVertexCountsAndRefusals) {
  const CCPoint square[4] = {CCPoint(8, 8), CCPoint(24, 8), CCPoint(24, 24), CCPoint(8, 24)};
  struct Case {
    const CCPoint* points;
    unsigned int count;
    float border;
    unsigned int added;
  };
  // The counts follow 3 * (n - 2) for the fill plus 6 for each edge: 6 + 24 = 30 for four points,
  // 3 + 18 = 21 for three and 0 + 12 for two. A border changes no count. Fewer than two points, or
  // a null pointer, add nothing.
  for (const Case& c : {Case{square, 4, 0, 30}, Case{square, 4, 1, 30}, Case{square, 3, 0, 21}, Case{square, 2, 0, 12},
                        Case{square, 1, 0, 0}, Case{square, 0, 0, 0}, Case{nullptr, 4, 0, 0}}) {
    CCDrawNode* node = CCDrawNode::create();
    node->drawPolygon(c.points, c.count, kGreenF, c.border, kRedF);
    EXPECT_EQ(node->getBufferCount(), c.added) << c.count << " points, border " << c.border;
  }
}

TEST_F(DrawNode, DotIsADiscInsideItsSquare) {
  CCDrawNode* node = CCDrawNode::create();
  node->drawDot(CCPoint(16, 16), 6, kRedF);
  EXPECT_EQ(node->getBufferCount(), 6u);
  EXPECT_EQ(draw(node), 1u);
  // Two triangles span the square from 10 to 22, so the round outline has to come from the drawing
  // and not from the vertices. Pixel (21, 21) has its centre about 7.8 from the middle, beyond the
  // radius of 6.
  EXPECT_TRUE(regionIs(14, 14, 4, 4, kRed));
  EXPECT_TRUE(regionIs(21, 21, 1, 1, kClear)) << "square corner outside the disc";
  EXPECT_TRUE(regionIs(10, 10, 1, 1, kClear));
}

TEST_F(DrawNode, BorderedPolygonFillsToItsEdgesWithARimOfTheBorderColour) {
  const CCPoint square[4] = {CCPoint(8, 8), CCPoint(24, 8), CCPoint(24, 24), CCPoint(8, 24)};
  CCDrawNode* node = CCDrawNode::create();
  node->drawPolygon(square, 4, kGreenF, 1, kRedF);
  draw(node);
  // The rim takes 7 to 9 on the left and 23 to 25 on the right, which leaves 9 to 23 for the fill.
  // The sampled block keeps one pixel away from both.
  EXPECT_TRUE(regionIs(10, 10, 12, 12, kGreen));
  EXPECT_TRUE(regionIs(7, 16, 2, 1, kRed)) << "the rim spans one point each side of the edge";
  EXPECT_TRUE(regionIs(5, 16, 1, 1, kClear));

  // Without a border the fill reaches the edge through a soft rim of the fill colour.
  node->clear();
  node->drawPolygon(square, 4, kGreenF, 0, kNone);
  draw(node);
  EXPECT_TRUE(regionIs(8, 8, 16, 16, kGreen));
  EXPECT_TRUE(regionIs(6, 16, 1, 1, kClear));
}

TEST_F(DrawNode, RedrawsWithoutChangesAndShowsLaterAdditions) {
  CCDrawNode* node = CCDrawNode::create();
  node->drawDot(CCPoint(8, 8), 3, kRedF);
  draw(node);
  // Nothing was added since the last draw, so the vertices already handed over must still serve.
  draw(node);
  EXPECT_TRUE(regionIs(7, 7, 2, 2, kRed));
  // Added after a draw, this dot must show beside the older one on the next draw.
  node->drawDot(CCPoint(24, 24), 3, kGreenF);
  draw(node);
  EXPECT_TRUE(regionIs(7, 7, 2, 2, kRed));
  EXPECT_TRUE(regionIs(23, 23, 2, 2, kGreen));
}

}  // namespace
}  // namespace cocos2d::testing
