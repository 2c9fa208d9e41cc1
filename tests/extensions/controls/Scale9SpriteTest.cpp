/*
 * Checks how a sprite cut into nine pieces slices its image and lays the pieces out, first by
 * reading texture rectangles and scales from the pieces, then by looking at drawn pixels. Most
 * tests start from nine(), whose image is 30 × 30 with cells of 10 × 10. Texture rectangles count
 * y downward from the top of the image, while positions and pixel regions count it upward, so the
 * row at texture y 0 is drawn highest. Changing the insets slices again, which resets some sizes
 * and must keep others.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using extension::CCScale9Sprite;

// The cell colours in reading order: red, green, blue on top, yellow, white, magenta in the
// middle, cyan, grey, orange at the bottom.
constexpr Pixel kCellRed = {255, 0, 0, 255}, kCellGreen = {0, 255, 0, 255}, kCellBlue = {0, 0, 255, 255};
constexpr Pixel kCellYellow = {255, 255, 0, 255}, kCellWhite = {255, 255, 255, 255};
constexpr Pixel kCellMagenta = {255, 0, 255, 255}, kCellCyan = {0, 255, 255, 255};
constexpr Pixel kCellGrey = {128, 128, 128, 255}, kCellOrange = {255, 128, 0, 255};

// Allows a thousandth of difference, because the rectangles come from float arithmetic and exact
// equality could fail on rounding.
bool sameRect(const CCRect& a, const CCRect& b) {
  return std::fabs(a.origin.x - b.origin.x) < 1e-3f && std::fabs(a.origin.y - b.origin.y) < 1e-3f &&
         std::fabs(a.size.width - b.size.width) < 1e-3f && std::fabs(a.size.height - b.size.height) < 1e-3f;
}

std::string text(const CCRect& r) {
  return "(" + std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + "," + std::to_string(r.size.width) +
         "," + std::to_string(r.size.height) + ")";
}

class Scale9Sprite : public SpriteTest {
 protected:
  // The largest sprites drawn here are 100 wide or 90 high. With the offset of 4 and the 4 checked
  // pixels beyond the edge they reach 108, which fits in 128.
  void SetUp() override { setUpView(128); }

  CCScale9Sprite* nine() {
    texture("nine.png");
    return CCScale9Sprite::create(spriteFixture("nine.png").c_str());
  }
};

TEST_F(Scale9Sprite, ZeroInsetsSliceThirdsInCreationOrderWithTagsAndZOrders) {
  CCScale9Sprite* sprite = nine();
  ASSERT_NE(sprite, nullptr);
  // A zero rectangle stands for slicing in thirds and is reported back as zero, not as the (10,
  // 10, 10, 10) that is really cut.
  EXPECT_TRUE(sprite->getCapInsets().equals(CCRectZero));
  EXPECT_TRUE(sprite->getOriginalSize().equals(CCSize(30, 30)));
  EXPECT_TRUE(sprite->getPreferredSize().equals(CCSize(30, 30)));
  EXPECT_TRUE(sprite->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

  struct Case {
    int tag;
    int z;
    CCRect rect;
  };
  // The centre comes first at z 0, then the edges at z 1, then the corners at z 2. Within one z
  // the order is that of creation and not of the tags: 4 precedes 2, and 6 precedes 5.
  const Case order[] = {{0, 0, CCRect(10, 10, 10, 10)}, {1, 1, CCRect(10, 0, 10, 10)},  {4, 1, CCRect(10, 20, 10, 10)},
                        {2, 1, CCRect(0, 10, 10, 10)},  {3, 1, CCRect(20, 10, 10, 10)}, {6, 2, CCRect(0, 0, 10, 10)},
                        {5, 2, CCRect(20, 0, 10, 10)},  {8, 2, CCRect(0, 20, 10, 10)},  {7, 2, CCRect(20, 20, 10, 10)}};
  CCArray* pieces = sprite->getBatchNode()->getDescendants();
  // Fatal, because the loop below indexes nine pieces.
  ASSERT_EQ(pieces->count(), 9u);
  for (unsigned int i = 0; i < 9; ++i) {
    auto* piece = static_cast<CCSprite*>(pieces->objectAtIndex(i));
    EXPECT_EQ(piece->getTag(), order[i].tag) << i;
    EXPECT_EQ(piece->getZOrder(), order[i].z) << i;
    EXPECT_TRUE(sameRect(piece->getTextureRect(), order[i].rect)) << i << " " << text(piece->getTextureRect());
    EXPECT_FLOAT_EQ(piece->getScaleX(), 1);
    EXPECT_FLOAT_EQ(piece->getScaleY(), 1);
  }
}

TEST_F(Scale9Sprite, SmallerThanTheCornersGivesNegativeScales) {
  CCScale9Sprite* sprite = nine();
  // The centre gets what the corners leave: 14 - 10 - 10 = -6 over its width of 10 is -0.6, and 16
  // - 20 = -4 over 10 is -0.4. The scales are not held at zero.
  sprite->setContentSize(CCSize(14, 16));
  EXPECT_FLOAT_EQ(sprite->getPiece(CCScale9Sprite::kCentre)->getScaleX(), -0.6f);
  EXPECT_FLOAT_EQ(sprite->getPiece(CCScale9Sprite::kCentre)->getScaleY(), -0.4f);
  // The top edge shares the centre's horizontal scale and the left edge its vertical one.
  EXPECT_FLOAT_EQ(sprite->getPiece(CCScale9Sprite::kTop)->getScaleX(), -0.6f);
  EXPECT_FLOAT_EQ(sprite->getPiece(CCScale9Sprite::kLeft)->getScaleY(), -0.4f);
}

TEST_F(Scale9Sprite, InsetsResliceAndAllZeroReturnsToThirds) {
  CCScale9Sprite* sprite = nine();
  sprite->setPreferredSize(CCSize(60, 40));
  // One inset other than zero ends the slicing in thirds, and the other three then count as real
  // zeros: the centre becomes 30 - 4 = 26 wide and the full 30 high.
  sprite->setInsetLeft(4);
  EXPECT_TRUE(sameRect(sprite->getCapInsets(), CCRect(4, 0, 26, 30))) << text(sprite->getCapInsets());
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(60, 40))) << "a reslice keeps the content size";
  // Slicing again puts the preferred size back to the image's own size, although the content size
  // stays at 60 × 40.
  EXPECT_TRUE(sprite->getPreferredSize().equals(CCSize(30, 30)));
  // With no top inset the corner has no height, but it still exists as a piece.
  EXPECT_TRUE(sameRect(sprite->getPiece(CCScale9Sprite::kTopLeft)->getTextureRect(), CCRect(0, 0, 4, 0)));

  sprite->setInsetLeft(0);
  EXPECT_TRUE(sprite->getCapInsets().equals(CCRectZero));
  EXPECT_TRUE(sameRect(sprite->getPiece(CCScale9Sprite::kCentre)->getTextureRect(), CCRect(10, 10, 10, 10)));
}

TEST_F(Scale9Sprite, RotatedFrameSlicesRotatedAndResizableCopySlicesUnrotated) {
  CCTexture2D* sheet = texture("nine.png");
  // A 12 × 6 image stored turned in the texture as 6 × 12 at (3, 6).
  CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(sheet, CCRect(3, 6, 12, 6), true, CCPoint(), CCSize(12, 6));
  CCScale9Sprite* sprite = CCScale9Sprite::createWithSpriteFrame(frame);
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->getOriginalSize().equals(CCSize(12, 6)));
  struct Case {
    CCScale9Sprite::Piece piece;
    CCRect rect;
  };
  // (px, py, w, h) goes to (x + height - py - h, y + px, w, h) with rect (3, 6, 12, 6).
  for (auto [piece, want] : {Case{CCScale9Sprite::kTopLeft, CCRect(7, 6, 4, 2)},
                             {CCScale9Sprite::kCentre, CCRect(5, 10, 4, 2)},
                             {CCScale9Sprite::kBottomRight, CCRect(3, 14, 4, 2)}}) {
    // Thirds of 12 × 6 are 4 × 2. The centre starts at (4, 2) in the upright image, so it lands at
    // (3 + 6 - 2 - 2, 6 + 4) = (5, 10). Width and height keep their upright order, and the rotated
    // flag tells that the texels lie turned.
    CCSprite* sprite9 = sprite->getPiece(piece);
    EXPECT_TRUE(sameRect(sprite9->getTextureRect(), want)) << piece << " " << text(sprite9->getTextureRect());
    EXPECT_TRUE(sprite9->isTextureRectRotated()) << piece;
  }

  // The copy takes over the frame's rectangle but not its turn, so its top left piece starts at
  // the rectangle's own origin, (3, 6).
  CCScale9Sprite* copy = sprite->resizableSpriteWithCapInsets(CCRectZero);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(sameRect(copy->getPiece(CCScale9Sprite::kTopLeft)->getTextureRect(), CCRect(3, 6, 4, 2)));
  EXPECT_FALSE(copy->getPiece(CCScale9Sprite::kTopLeft)->isTextureRectRotated());
}

TEST_F(Scale9Sprite, EmptySpritesDrawNothingAndRefuseBlendFunctions) {
  CapturedStdout log;
  CCScale9Sprite* empty = CCScale9Sprite::create();
  ASSERT_NE(empty, nullptr);
  // The size is kept even with no pieces to stretch, whereas the insets set below are dropped
  // because there is no image to cut.
  empty->setPreferredSize(CCSize(100, 50));
  EXPECT_TRUE(empty->getContentSize().equals(CCSize(100, 50)));
  empty->setCapInsets(CCRect(1, 1, 1, 1));
  EXPECT_TRUE(empty->getCapInsets().equals(CCRectZero));
  empty->setBlendFunc({GL_SRC_ALPHA, GL_ONE});
  EXPECT_EQ(draw(empty), 0u);

  // A missing file still gives a usable sprite without a batch node. An unknown frame name,
  // further down, gives null instead, so callers have to tell the two apart.
  CCScale9Sprite* missing = CCScale9Sprite::create("no-such-image.png");
  ASSERT_NE(missing, nullptr) << "an image that cannot be loaded gives the empty sprite";
  EXPECT_EQ(missing->getBatchNode(), nullptr);
  EXPECT_EQ(draw(missing), 0u);

  EXPECT_EQ(CCScale9Sprite::createWithSpriteFrameName("no-such-frame", CCRect(1, 1, 1, 1)), nullptr);
  const std::string logged = log.text();
  EXPECT_NE(logged.find("setBlendFunc"), std::string::npos);
  EXPECT_NE(logged.find("no-such-image.png"), std::string::npos);
  EXPECT_EQ(logged.find("Could not allocate CCScale9Sprite()"), std::string::npos) << "only the form without insets";

  // A separate capture, so that the message is looked for in the output of the form without
  // insets.
  CapturedStdout second;
  EXPECT_EQ(CCScale9Sprite::createWithSpriteFrameName("no-such-frame"), nullptr);
  EXPECT_NE(second.text().find("Could not allocate CCScale9Sprite()"), std::string::npos);
}

TEST_F(Scale9Sprite, ColourAndOpacitySurviveAReslice) {
  CCScale9Sprite* sprite = nine();
  sprite->setColor(ccc3(10, 20, 30));
  sprite->setOpacity(100);
  sprite->setCapInsets(CCRect(5, 5, 20, 20));
  EXPECT_EQ(sprite->getOpacity(), 100);
  EXPECT_EQ(sprite->getColor().g, 20);
  // Read from a piece, because the sprite could report 100 while freshly cut pieces were drawn
  // opaque.
  EXPECT_EQ(sprite->getPiece(CCScale9Sprite::kCentre)->getDisplayedOpacity(), 100);
}

// The nine cells drawn at several sizes: corners stay 10 × 10, edges stretch
// along one axis and the centre along both.
TEST_F(Scale9Sprite, CornersStayUnscaledAtEverySize) {
  struct Case {
    int width, height;
  };
  // The sizes are the image's own, one stretched on both axes, and one narrower than the image,
  // whose middle column shrinks from 10 to 24 - 20 = 4 while the middle row grows to 70.
  for (auto [width, height] : {Case{30, 30}, {100, 50}, {24, 90}}) {
    CCScale9Sprite* sprite = nine();
    ASSERT_NE(sprite, nullptr);
    // Moves the anchor from its default at the middle, so that the position names the lower left
    // corner and the regions can be counted from (4, 4).
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setPosition(CCPoint(4, 4));
    sprite->setPreferredSize(CCSize(float(width), float(height)));
    draw(sprite);
    // x1 and y1 are where the right column and the top row begin: 94 and 44 for 100 × 50.
    const int x0 = 4, y0 = 4, x1 = 4 + width - 10, y1 = 4 + height - 10;
    const int middleWidth = width - 20, middleHeight = height - 20;
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    EXPECT_TRUE(regionIs(x0, y0, 10, 10, kCellCyan));
    EXPECT_TRUE(regionIs(x1, y0, 10, 10, kCellOrange));
    EXPECT_TRUE(regionIs(x0, y1, 10, 10, kCellRed));
    EXPECT_TRUE(regionIs(x1, y1, 10, 10, kCellBlue));
    EXPECT_TRUE(regionIs(x0 + 10, y0, middleWidth, 10, kCellGrey));
    EXPECT_TRUE(regionIs(x0 + 10, y1, middleWidth, 10, kCellGreen));
    EXPECT_TRUE(regionIs(x0, y0 + 10, 10, middleHeight, kCellYellow));
    EXPECT_TRUE(regionIs(x1, y0 + 10, 10, middleHeight, kCellMagenta));
    EXPECT_TRUE(regionIs(x0 + 10, y0 + 10, middleWidth, middleHeight, kCellWhite));
    EXPECT_TRUE(regionIs(x1 + 10, y0, 4, height, kClear)) << "nothing right of the sprite";
    EXPECT_TRUE(regionIs(x0, y1 + 10, width, 4, kClear)) << "nothing above the sprite";
  }
}

}  // namespace
}  // namespace cocos2d::testing
