/*
 * Checks a progress timer from two sides: the vertex records it builds and the pixels those
 * records light in a 32 x 32 view. The fixture gives each test a new sprite and timer, and
 * picture() turns a drawn frame into text that can be compared at a glance. A changed percentage
 * is what builds records, so tests set the type, midpoint, rate and direction first and the
 * percentage after them. Where a percentage would repeat the stored one, a test steps through
 * another value to force a build.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {
namespace {

// A 32 x 32 view and a white 32 x 32 sprite under a timer centred on it.
class ProgressTimer : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    // One opaque white RGBA pixel is four bytes of 255, so the buffer holds 32 * 32 * 4 = 4096
    // bytes. White keeps the red channel high wherever the sprite is drawn, which is what
    // picture() looks for.
    std::vector<std::uint8_t> white(32 * 32 * 4, 255);
    auto* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 32, 32, CCSize(32, 32)));
    texture->autorelease();
    sprite_ = CCSprite::createWithTexture(texture);
    timer_ = CCProgressTimer::create(sprite_);
    ASSERT_NE(timer_, nullptr);
    // With the anchor at the centre and a 32 x 32 content size, position (16, 16) puts the lower
    // left corner at 16 - 0.5 * 32 = 0. Vertex positions in the timer's own space therefore equal
    // view pixels.
    timer_->setPosition(CCPoint(16, 16));
  }

  // Lit pixels of the view, as a row-by-row picture of '#' and '.', top row
  // first, sampled every 4 pixels from (2, 2).
  std::string picture() {
    draw(timer_);
    std::string rows;
    // GL counts rows from the bottom, so y runs down from 30 to 2 to put the top row first. Steps
    // of 4 give 8 rows of 8 samples, each 2 pixels away from a multiple of 4, so edges at 8, 16 or
    // 24 never fall on a sample.
    for (int y = 30; y >= 2; y -= 4) {
      for (int x = 2; x < 32; x += 4) rows += pixel(x, y)[0] > 128 ? '#' : '.';
      rows += '\n';
    }
    return rows;
  }

  CCPoint position(int index) const {
    // There is no range check: records must have been built, since the data is null before that,
    // and the index must be below getVertexCount().
    const ccV2F_C4B_T2F& v = timer_->getVertexData()[index];
    return CCPoint(v.vertices.x, v.vertices.y);
  }

  // Plain pointers that the tests never release; a test that needs another sprite hands it to the
  // timer with setSprite().
  CCSprite* sprite_ = nullptr;
  CCProgressTimer* timer_ = nullptr;
};

TEST_F(ProgressTimer, StartsAsARadialTimerThatDrawsNothing) {
  EXPECT_EQ(timer_->getType(), kCCProgressTimerTypeRadial);
  EXPECT_EQ(timer_->getPercentage(), 0);
  EXPECT_TRUE(timer_->getMidpoint().equals(CCPoint(0.5f, 0.5f)));
  EXPECT_TRUE(timer_->getBarChangeRate().equals(CCPoint(1, 1)));
  EXPECT_TRUE(timer_->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
  EXPECT_EQ(timer_->getContentSize().width, 32);
  EXPECT_EQ(timer_->getVertexData(), nullptr);
  // draw() gives the number of GL draws made, so 0 shows that a timer without records issues none
  // at all, not merely that nothing is visible.
  EXPECT_EQ(draw(timer_), 0u);
  EXPECT_EQ(CCProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimer, PercentageIsClampedAndOnlyAChangeRebuilds) {
  struct Case {
    float set;
    float stored;
  };
  // 150 is cut to 100 and -5 raised to 0, while 42.5 lies inside the range and is stored exactly.
  for (auto [set, stored] : {Case{150, 100}, {-5, 0}, {42.5f, 42.5f}}) {
    timer_->setPercentage(set);
    EXPECT_EQ(timer_->getPercentage(), stored) << set;
  }
  // The percentage stays at 42.5 while the records go, so setting 42.5 again is no change and
  // leaves the timer empty. Only a different value, 43 below, brings records back.
  timer_->setType(kCCProgressTimerTypeBar);
  EXPECT_EQ(timer_->getVertexCount(), 0) << "a new type drops the vertices";
  timer_->setPercentage(42.5f);
  EXPECT_EQ(timer_->getVertexData(), nullptr) << "the same value again rebuilds nothing";
  timer_->setPercentage(43);
  EXPECT_EQ(timer_->getVertexCount(), 4);
}

// The records are the midpoint, top-mid, one for each corner passed and the end point, so the
// count is 3 plus the corners. Corners lie at 12.5, 37.5, 62.5 and 87.5 percent: 25 passes one and
// gives 4, 60 passes two and gives 5, 80 passes three and gives 6, and 100 passes all four and
// gives 7.
TEST_F(ProgressTimer, RadialVertexCountsFollowTheCornersPassed) {
  struct Case {
    float percentage;
    int count;
  };
  // 0 and 100 are reached from another value, so each one is a change.
  for (auto [percentage, count] : {Case{25, 4}, {0, 3}, {100, 7}, {60, 5}, {80, 6}}) {
    timer_->setPercentage(percentage);
    EXPECT_EQ(timer_->getVertexCount(), count) << percentage;
  }
  // At 100 percent the end point has gone all the way round, so records 1 and 6 coincide and close
  // the shape.
  timer_->setPercentage(100);
  EXPECT_TRUE(position(0).equals(CCPoint(16, 16))) << "the midpoint";
  EXPECT_TRUE(position(1).equals(CCPoint(16, 32))) << "top-mid";
  EXPECT_TRUE(position(6).equals(CCPoint(16, 32))) << "and back to top-mid";

  timer_->setPercentage(25);
  ASSERT_EQ(timer_->getVertexCount(), 4);
  // A quarter turn clockwise from top-mid passes the top right corner and ends on the right edge
  // at half height, (32, 16). The comparison allows a distance of 1e-3 for rounding in the
  // computed end point.
  const CCPoint want[] = {CCPoint(16, 16), CCPoint(16, 32), CCPoint(32, 32), CCPoint(32, 16)};
  for (int i = 0; i < 4; ++i)
    EXPECT_LT(ccpDistance(position(i), want[i]), 1e-3f) << i << ": " << position(i).x << "," << position(i).y;
}

TEST_F(ProgressTimer, RadialQuarterShowsTheTopRightClockwiseOrTheTopLeftReversed) {
  timer_->setPercentage(25);
  EXPECT_EQ(picture(),
            "....####\n"
            "....####\n"
            "....####\n"
            "....####\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
  timer_->setReverseProgress(true);
  EXPECT_EQ(timer_->getVertexData(), nullptr);
  // Reversing dropped the records but left the percentage at 25, so setting 25 alone would build
  // nothing. Going through 24 makes it a change.
  timer_->setPercentage(24);
  timer_->setPercentage(25);
  EXPECT_EQ(picture(),
            "####....\n"
            "####....\n"
            "####....\n"
            "####....\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
}

TEST_F(ProgressTimer, FullRadialTimerCoversTheWholeSprite) {
  timer_->setPercentage(100);
  std::string full;
  for (int row = 0; row < 8; ++row) full += "########\n";
  EXPECT_EQ(picture(), full);
}

TEST_F(ProgressTimer, MidpointIsClampedToTheSprite) {
  // Each axis is clamped to 0..1 by itself: x goes from 2 to 1 and y from -1 to 0.
  timer_->setMidpoint(CCPoint(2, -1));
  EXPECT_TRUE(timer_->getMidpoint().equals(CCPoint(1, 0)));
  timer_->setBarChangeRate(CCPoint(3, -2));
  EXPECT_TRUE(timer_->getBarChangeRate().equals(CCPoint(3, -2))) << "the rate is not clamped";
}

TEST_F(ProgressTimer, BarsGrowFromTheirMidpointAlongTheirRate) {
  timer_->setType(kCCProgressTimerTypeBar);
  // Midpoint x 0 pins the bar to the left edge, and rate y 0 keeps it at full height. At 50
  // percent it spans x 0 to 16, which is four of the eight sample columns.
  timer_->setMidpoint(CCPoint(0, 0.5f));
  timer_->setBarChangeRate(CCPoint(1, 0));
  timer_->setPercentage(50);
  EXPECT_EQ(picture(),
            "####....\n"
            "####....\n"
            "####....\n"
            "####....\n"
            "####....\n"
            "####....\n"
            "####....\n"
            "####....\n")
      << "from the left edge to the right";

  timer_->setMidpoint(CCPoint(0.5f, 0));
  timer_->setBarChangeRate(CCPoint(0, 1));
  // The drop from 50 to 25 also makes the new midpoint and rate take effect. The bar now spans y 0
  // to 8, so only the sample rows at y 2 and 6 are lit.
  timer_->setPercentage(25);
  EXPECT_EQ(picture(),
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n"
            "########\n"
            "########\n")
      << "from the bottom up";
}

TEST_F(ProgressTimer, ReversedBarShowsTheOutsideInTwoStrips) {
  timer_->setType(kCCProgressTimerTypeBar);
  timer_->setReverseProgress(true);
  // The midpoint is still (0.5, 0.5), so a forward bar at 50 percent would cover x 8 to 24.
  // Reversed, the strips 0 to 8 and 24 to 32 are shown instead, with four records and one draw for
  // each.
  timer_->setBarChangeRate(CCPoint(1, 0));
  timer_->setPercentage(50);
  EXPECT_EQ(timer_->getVertexCount(), 8);
  EXPECT_EQ(draw(timer_), 2u);
  EXPECT_EQ(picture(),
            "##....##\n"
            "##....##\n"
            "##....##\n"
            "##....##\n"
            "##....##\n"
            "##....##\n"
            "##....##\n"
            "##....##\n");
}

TEST_F(ProgressTimer, BarRecordsFollowTheDirectionWhicheverOrderTheSettersRun) {
  // One picture serves both 50 and 51 percent: the edges move only from 8 and 24 to about 7.84 and
  // 24.16, which crosses no sample.
  std::string bar, outside;
  for (int row = 0; row < 8; ++row) {
    bar += "..####..\n";
    outside += "##....##\n";
  }
  timer_->setType(kCCProgressTimerTypeBar);
  timer_->setBarChangeRate(CCPoint(1, 0));
  struct Case {
    bool reverse;
    float percentage;
    int count;
    // Refers to one of the two strings above, which outlive the table.
    const std::string& picture;
  };
  // The flag alone changes no records: the shape built last is drawn until
  // the percentage changes.
  for (auto [reverse, percentage, count, want] : {Case{false, 50, 4, bar},
                                                  {true, 50, 4, bar},
                                                  {true, 51, 8, outside},
                                                  {false, 51, 8, outside},
                                                  {false, 50, 4, bar},
                                                  {true, 51, 8, outside}}) {
    // Drawing has to go by the shape of the records, not by the flag. In the second row the flag
    // is on but only 4 records exist, and drawing two strips of 4 would read past them.
    timer_->setReverseDirection(reverse);
    timer_->setPercentage(percentage);
    EXPECT_EQ(timer_->getVertexCount(), count) << reverse << " " << percentage;
    EXPECT_EQ(picture(), want) << reverse << " " << percentage;
  }
}

TEST_F(ProgressTimer, UnknownTypeIsStoredAndDrawsNothing) {
  // Records must exist before the unknown types are set; otherwise finding none afterwards would
  // prove nothing.
  timer_->setPercentage(50);
  ASSERT_EQ(picture().find('#') != std::string::npos, true);
  for (int type : {7, -1, 2}) {
    timer_->setType(static_cast<CCProgressTimerType>(type));
    EXPECT_EQ(timer_->getType(), type);
    // For 7 and for 2 this is a change, from 50 to 40 and from 40 to 60, so the timer is asked to
    // build and must still end up with no records.
    timer_->setPercentage(type == 2 ? 60 : 40);
    EXPECT_EQ(timer_->getVertexData(), nullptr) << type;
    EXPECT_EQ(draw(timer_), 0u) << type;
  }
  timer_->setType(kCCProgressTimerTypeBar);
  timer_->setPercentage(100);
  EXPECT_EQ(draw(timer_), 1u) << "a known type draws again";
}

TEST_F(ProgressTimer, ColourAndOpacityAreTheSpritesInEveryVertex) {
  // The records are built before the colour and opacity are set, so the setters have to update
  // existing vertices; no later percentage change does it for them.
  timer_->setPercentage(50);
  timer_->setColor(ccColor3B{255, 0, 0});
  timer_->setOpacity(128);
  EXPECT_EQ(sprite_->getColor().g, 0);
  EXPECT_EQ(sprite_->getOpacity(), 128);
  // Calling through the base class shows that the getters are overridden and not just hidden by
  // the timer's own.
  CCNode* asNode = timer_;
  EXPECT_EQ(asNode->getColor().g, 0) << "through the node interface too";
  EXPECT_EQ(asNode->getOpacity(), 128);
  // The expected value is read from the sprite's quad, so the test holds whether or not the sprite
  // multiplies its colour by the opacity.
  const ccColor4B want = sprite_->getQuad().tl.colors;
  for (int i = 0; i < timer_->getVertexCount(); ++i) {
    const ccColor4B c = timer_->getVertexData()[i].colors;
    EXPECT_TRUE(c.r == want.r && c.g == want.g && c.b == want.b && c.a == want.a) << i;
  }
  draw(timer_);
  // At 50 percent the radial shape covers the right half, so (24, 24) lies well inside it.
  const Pixel p = pixel(24, 24);
  EXPECT_GT(p[0], 100);
  EXPECT_LT(p[1], 10);
}

TEST_F(ProgressTimer, RotatedFramesSwapTheAxesOfTextureCoordinatesOnly) {
  auto* texture = sprite_->getTexture();
  CCSprite* rotated = CCSprite::createWithTexture(texture, CCRect(0, 0, 16, 32));
  ASSERT_NE(rotated, nullptr);
  rotated->setTextureRect(CCRect(0, 0, 32, 16), true, CCSize(16, 32));
  // Without the rotated flag the texture check at the end would exercise the unswapped path.
  ASSERT_TRUE(rotated->isTextureRectRotated());
  timer_->setSprite(rotated);
  timer_->setType(kCCProgressTimerTypeBar);
  timer_->setMidpoint(CCPoint(0, 0.5f));
  timer_->setBarChangeRate(CCPoint(1, 0));
  timer_->setPercentage(50);

  const ccV3F_C4B_T2F_Quad& quad = rotated->getQuad();
  const ccV2F_C4B_T2F& bottomRight = timer_->getVertexData()[3];  // unit point (0.5, 0)
  // Positions are interpolated straight between the quad's corners: x is halfway from left to
  // right and y stays at the bottom, with no swap.
  EXPECT_FLOAT_EQ(bottomRight.vertices.x, quad.bl.vertices.x + 0.5f * (quad.tr.vertices.x - quad.bl.vertices.x));
  EXPECT_FLOAT_EQ(bottomRight.vertices.y, quad.bl.vertices.y);
  // Swapped: (0, 0.5) in texture space.
  EXPECT_FLOAT_EQ(bottomRight.texCoords.u, quad.bl.texCoords.u);
  EXPECT_FLOAT_EQ(bottomRight.texCoords.v, quad.bl.texCoords.v + 0.5f * (quad.tr.texCoords.v - quad.bl.texCoords.v));
}

}  // namespace
}  // namespace cocos2d::testing
