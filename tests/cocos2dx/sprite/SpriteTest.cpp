/*
 * Checks sprites at two levels: the quad they compute (texture coordinates, vertices, colours) and
 * the pixels that appear when they are drawn. Textures come from PNG fixtures, frame sheets or raw
 * uploads, and this choice decides the blend function and the vertex colours, since it settles
 * whether alpha is premultiplied. Expected positions follow from the frame's offset, its original
 * size and the flips. The shared frame and animation caches supply frames by name, and the last
 * tests cover what changes while a sprite belongs to a batch node.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SpriteFixture.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "cocos2dx/sprite/CCAnimationCache.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

// A blank texture of the size in pixels, not premultiplied.
CCTexture2D* blankTexture(unsigned int width, unsigned int height) {
  auto* texture = new CCTexture2D();
  // With null data the storage is allocated but its contents are not set, so tests using this
  // texture look at quads and frames, not at pixels.
  texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, width, height, CCSize(float(width), float(height)));
  texture->autorelease();
  return texture;
}

// One colour in every pixel, uploaded as is (so not premultiplied).
CCTexture2D* solidTexture(const Pixel& colour) {
  std::vector<std::uint8_t> pixels;
  // Sixteen pixels of four bytes fill the 4 x 4 texture declared below; the two have to change
  // together.
  for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  auto* texture = new CCTexture2D();
  texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4));
  // Turns off smoothing between texels, so drawn pixels can be compared with exact colours.
  texture->setAliasTexParameters();
  texture->autorelease();
  return texture;
}

// Compares the four corners in the order bottom left, bottom right, top left, top right. The
// tolerance is far below one texel of a 256-pixel texture (about 0.004), so a coordinate off by
// one texel fails.
void expectTexCoords(const ccV3F_C4B_T2F_Quad& quad, ccTex2F bl, ccTex2F br, ccTex2F tl, ccTex2F tr) {
  const float eps = 1e-6f;
  EXPECT_NEAR(quad.bl.texCoords.u, bl.u, eps);
  EXPECT_NEAR(quad.bl.texCoords.v, bl.v, eps);
  EXPECT_NEAR(quad.br.texCoords.u, br.u, eps);
  EXPECT_NEAR(quad.br.texCoords.v, br.v, eps);
  EXPECT_NEAR(quad.tl.texCoords.u, tl.u, eps);
  EXPECT_NEAR(quad.tl.texCoords.v, tl.v, eps);
  EXPECT_NEAR(quad.tr.texCoords.u, tr.u, eps);
  EXPECT_NEAR(quad.tr.texCoords.v, tr.v, eps);
}

TEST_F(SpriteTest, SpriteFromPngAppearsAtItsPosition) {
  CCSprite* sprite = CCSprite::create(spriteFixture("quad.png").c_str());
  ASSERT_NE(sprite, nullptr);
  sprite->getTexture()->setAliasTexParameters();
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(4, 4)));
  // Anchored at its centre: the 4 x 4 image covers 8..11 on both axes.
  sprite->setPosition(CCPoint(10, 10));
  EXPECT_EQ(draw(sprite), 1u);
  // The corner is at 10 - 4 / 2 = 8 on both axes, and the image is two by two cells of 2 pixels.
  EXPECT_TRUE(cellsAt(8, 8, 2, 2));
  EXPECT_TRUE(regionIs(0, 0, 32, 8, kClear));
  EXPECT_TRUE(regionIs(12, 8, 20, 4, kClear));

  // Scaled by 2 and moved, under the node transform.
  sprite->setScale(2);
  // With the anchor at the corner, the position is the image's bottom left and scaling grows it up
  // and to the right: from 20 to 28 across and 4 to 12 up.
  sprite->setAnchorPoint(CCPointZero);
  sprite->setPosition(CCPoint(20, 4));
  draw(sprite);
  EXPECT_TRUE(cellsAt(20, 4, 4, 4));
  // Also shows that a draw starts from a cleared target, or the image from the first draw would
  // still be at 8.
  EXPECT_TRUE(regionIs(0, 0, 20, 32, kClear));
}

// Each way of making a sprite returns null on a bad source instead of a half-built sprite, so
// callers have to check the result. The unknown frame name must also show up in the log.
TEST_F(SpriteTest, FilesThatDoNotLoadGiveNoSprite) {
  CapturedStdout log;
  EXPECT_EQ(CCSprite::create(spriteFixture("broken.png").c_str()), nullptr);
  EXPECT_EQ(CCSprite::create(spriteFixture("nothere.png").c_str()), nullptr);
  EXPECT_EQ(CCSprite::create(spriteFixture("nothere.png").c_str(), CCRect(0, 0, 1, 1)), nullptr);
  EXPECT_EQ(CCSprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(CCSprite::createWithSpriteFrameName("no such frame"), nullptr);
  EXPECT_EQ(CCSprite::createWithTexture(nullptr), nullptr);
  EXPECT_NE(log.text().find("no such frame"), std::string::npos);
}

TEST_F(SpriteTest, EmptySpriteShowsTheSharedWhiteTextureUntilGivenOne) {
  CCSprite* empty = CCSprite::create();
  ASSERT_NE(empty, nullptr);
  CCTexture2D* white = CCTextureCache::sharedTextureCache()->textureForKey("cc_2x2_white_image");
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(empty->getTexture(), white);
  // The white texture is there so that the sprite has one, but the empty rectangle keeps it from
  // covering anything.
  EXPECT_TRUE(empty->getTextureRect().equals(CCRectZero));
  EXPECT_TRUE(empty->getContentSize().equals(CCSizeZero));

  CCTexture2D* quad = texture("quad.png");
  // The sprite had an empty rectangle, so it takes the whole texture: 4 x 4.
  empty->setTexture(quad);
  EXPECT_EQ(empty->getTexture(), quad);
  EXPECT_TRUE(empty->getTextureRect().equals(CCRect(0, 0, 4, 4)));
  EXPECT_TRUE(empty->getContentSize().equals(CCSize(4, 4)));

  // Null never leaves a sprite without a texture; all sprites share one white texture.
  CCSprite* other = CCSprite::createWithTexture(quad);
  other->setTexture(nullptr);
  empty->setTexture(nullptr);
  EXPECT_EQ(other->getTexture(), white);
  EXPECT_EQ(empty->getTexture(), white);
  // Falling back to the white texture leaves an existing rectangle alone, although the white image
  // is smaller than 4 x 4.
  EXPECT_TRUE(other->getTextureRect().equals(CCRect(0, 0, 4, 4)));
}

// Premultiplied colours already contain their alpha, so the source factor is ONE; SRC_ALPHA would
// apply alpha twice and darken the image. Straight colours need SRC_ALPHA, and their vertex
// colours must not be scaled by opacity.
TEST_F(SpriteTest, BlendFunctionFollowsPremultipliedAlpha) {
  // PNGs with alpha come premultiplied; raw uploads do not.
  CCSprite* premultiplied = CCSprite::createWithTexture(texture("quad.png"));
  EXPECT_EQ(premultiplied->getBlendFunc().src, GLenum(GL_ONE));
  EXPECT_EQ(premultiplied->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  EXPECT_TRUE(premultiplied->isOpacityModifyRGB());

  CCSprite* straight = CCSprite::createWithTexture(solidTexture(kRed));
  EXPECT_EQ(straight->getBlendFunc().src, GLenum(GL_SRC_ALPHA));
  EXPECT_EQ(straight->getBlendFunc().dst, GLenum(GL_ONE_MINUS_SRC_ALPHA));
  EXPECT_FALSE(straight->isOpacityModifyRGB());
}

TEST_F(SpriteTest, RotatedRectMapsTexCoordsTurnedAndFlipXSwapsTopAndBottom) {
  CCTexture2D* big = blankTexture(256, 256);
  auto* sprite = new CCSprite();
  // The flag says the image lies turned in the texture. The rectangle still gives the upright
  // size, 30 x 40.
  ASSERT_TRUE(sprite->initWithTexture(big, CCRect(10, 20, 30, 40), true));
  sprite->autorelease();
  // Turned, the image covers 40 across and 30 down, so right is 10 + 40 = 50 and bottom is 20 + 30
  // = 50.
  const float left = 10 / 256.f, right = 50 / 256.f, top = 20 / 256.f, bottom = 50 / 256.f;
  expectTexCoords(sprite->getQuad(), {left, top}, {left, bottom}, {right, top}, {right, bottom});

  // Because the image is turned, its left and right lie along the texture's vertical axis. Flip X
  // therefore swaps v, and flip Y below swaps u.
  sprite->setFlipX(true);
  expectTexCoords(sprite->getQuad(), {left, bottom}, {left, top}, {right, bottom}, {right, top});
  sprite->setFlipX(false);
  sprite->setFlipY(true);
  expectTexCoords(sprite->getQuad(), {right, top}, {right, bottom}, {left, top}, {left, bottom});
}

TEST_F(SpriteTest, UnrotatedRectTexCoordsAndFlipsRoundTrip) {
  CCSprite* sprite = CCSprite::createWithTexture(blankTexture(64, 32), CCRect(16, 8, 32, 16));
  // 16 / 64 and 48 / 64 across, 8 / 32 and 24 / 32 down. The v coordinate grows downwards, so the
  // bottom corners have the larger value.
  const float left = 0.25f, right = 0.75f, top = 0.25f, bottom = 0.75f;
  expectTexCoords(sprite->getQuad(), {left, bottom}, {right, bottom}, {left, top}, {right, top});
  sprite->setFlipX(true);
  sprite->setFlipY(true);
  expectTexCoords(sprite->getQuad(), {right, top}, {left, top}, {right, bottom}, {left, bottom});
  // Undoing the flips must give the first coordinates back, so a flip may not build on already
  // swapped values.
  sprite->setFlipX(false);
  sprite->setFlipY(false);
  expectTexCoords(sprite->getQuad(), {left, bottom}, {right, bottom}, {left, top}, {right, top});
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetAndFlipsMirrorIt) {
  CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(blankTexture(128, 128), CCRect(0, 0, 50, 40), false,
                                                          CCPoint(5, -3), CCSize(100, 100));
  CCSprite* sprite = CCSprite::createWithSpriteFrame(frame);
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(100, 100)));
  // The trimmed image is centred in the original size and then moved by its offset: (100 - 50) / 2
  // + 5 = 30 and (100 - 40) / 2 - 3 = 27. The top edge checked below is 27 + 40 = 67.
  EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(30, 27)));
  EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 30);
  EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.y, 67);

  // Copied by value, because the sprite's own quad changes with the flips that follow.
  const ccV3F_C4B_T2F_Quad before = sprite->getQuad();
  sprite->setFlipX(true);
  // A flip negates the offset on its axis: 25 - 5 = 20 here, and 30 + 3 = 33 for Y below. The
  // empty border is mirrored along with the picture.
  EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(20, 27)));
  sprite->setFlipY(true);
  EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(20, 33)));
  sprite->setFlipX(false);
  sprite->setFlipY(false);
  EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(30, 27)));
  // Compares bytes, with no tolerance: flipping there and back must not leave even a rounding
  // difference.
  EXPECT_EQ(std::memcmp(&before, &sprite->getQuad(), sizeof before), 0);
}

// With premultiplied alpha the colour is scaled by opacity and the fraction dropped: 200 * 127 /
// 255 is 99.6 and becomes 99. Without it the colour stays as set and opacity goes into alpha
// alone.
TEST_F(SpriteTest, VertexColoursFollowColourAndOpacity) {
  struct Case {
    bool premultiplied;
    ccColor3B colour;
    GLubyte opacity;
    ccColor4B expected;
  };
  CCTexture2D* premultiplied = texture("quad.png");
  CCTexture2D* straight = solidTexture(kRed);
  for (const Case& c :
       {Case{true, {255, 255, 255}, 128, {128, 128, 128, 128}}, Case{true, {200, 0, 0}, 127, {99, 0, 0, 127}},
        Case{true, {10, 20, 30}, 255, {10, 20, 30, 255}}, Case{false, {255, 255, 255}, 128, {255, 255, 255, 128}},
        Case{false, {200, 0, 0}, 127, {200, 0, 0, 127}}}) {
    CCSprite* sprite = CCSprite::createWithTexture(c.premultiplied ? premultiplied : straight);
    sprite->setColor(c.colour);
    sprite->setOpacity(c.opacity);
    const ccV3F_C4B_T2F_Quad& quad = sprite->getQuad();
    // The four corners must agree, or the colour would run across the sprite.
    for (const ccV3F_C4B_T2F* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
      EXPECT_EQ(vertex->colors.r, c.expected.r) << int(c.opacity);
      EXPECT_EQ(vertex->colors.g, c.expected.g);
      EXPECT_EQ(vertex->colors.b, c.expected.b);
      EXPECT_EQ(vertex->colors.a, c.expected.a);
    }
  }

  // Turning the premultiplication off and on again recomputes the colours.
  CCSprite* sprite = CCSprite::createWithTexture(premultiplied);
  sprite->setOpacity(128);
  sprite->setOpacityModifyRGB(false);
  // Back to the full 255, so the sprite keeps the colour that was set and does not work from the
  // scaled one.
  EXPECT_EQ(sprite->getQuad().tl.colors.r, 255);
  sprite->setOpacityModifyRGB(true);
  EXPECT_EQ(sprite->getQuad().tl.colors.r, 128);
}

// Follows colours through the blend to the pixels. For "straight, opacity", the fragment's alpha
// is 128 * 128 / 255 = 64; blending multiplies by it again, giving red 255 * 64 / 255 = 64 and
// alpha 64 * 64 / 255 = 16. Premultiplied at the same opacity gives 64 for both, as nothing is
// multiplied by alpha a second time.
TEST_F(SpriteTest, ColourAndOpacityReadBackWithAndWithoutPremultipliedAlpha) {
  struct Case {
    const char* what;
    CCTexture2D* texture;
    ccColor3B colour;
    GLubyte opacity;
    Pixel expected;
  };
  // Over transparent black. Premultiplied (half-red PNG, texel 128,0,0,128):
  // ONE, ONE_MINUS_SRC_ALPHA. Straight (raw upload): SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
  CCTexture2D* halfRed = texture("halfred.png");
  CCTexture2D* white = texture("white.png");
  CCTexture2D* straightHalfRed = solidTexture({255, 0, 0, 128});
  // The expected values rest on these two facts about the images, so the test stops here if
  // loading treats them differently.
  ASSERT_TRUE(halfRed->hasPremultipliedAlpha());
  ASSERT_FALSE(white->hasPremultipliedAlpha());
  for (const Case& c : {
           Case{"premultiplied", halfRed, {255, 255, 255}, 255, {128, 0, 0, 128}},
           Case{"premultiplied, opacity", halfRed, {255, 255, 255}, 128, {64, 0, 0, 64}},
           Case{"opaque tinted", white, {0, 255, 0}, 255, {0, 255, 0, 255}},
           Case{"opaque tinted, opacity", white, {255, 0, 0}, 128, {128, 0, 0, 64}},
           Case{"straight", straightHalfRed, {255, 255, 255}, 255, {128, 0, 0, 64}},
           Case{"straight, opacity", straightHalfRed, {255, 255, 255}, 128, {64, 0, 0, 16}},
       }) {
    CCSprite* sprite = CCSprite::createWithTexture(c.texture);
    sprite->setAnchorPoint(CCPointZero);
    sprite->setPosition(CCPoint(2, 2));
    sprite->setColor(c.colour);
    sprite->setOpacity(c.opacity);
    draw(sprite);
    // The tolerance of 2 allows for rounding in the shader and the blend.
    EXPECT_TRUE(regionIs(2, 2, 4, 4, c.expected, 2)) << c.what;
  }
}

TEST_F(SpriteTest, FlipsMirrorThePixels) {
  CCSprite* sprite = CCSprite::createWithTexture(texture("quad.png"));
  sprite->setAnchorPoint(CCPointZero);
  sprite->setPosition(CCPoint(4, 4));
  // Ends with both flips off, so the sprite also has to return to its first picture.
  for (auto [flipX, flipY] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}}) {
    sprite->setFlipX(flipX);
    sprite->setFlipY(flipY);
    draw(sprite);
    EXPECT_TRUE(cellsAt(4, 4, 2, 2, flipX, flipY)) << flipX << flipY;
  }
}

// Where a frame's picture should land, in whole pixels. Sizes and cells are given upright, as the
// sprite shows them, even for frames that lie turned in the sheet. An untrimmed frame fills its
// box, so its flipped corner is the same as its plain one.
struct SheetFrameCase {
  const char* name;
  int left, bottom;           // the image's bottom-left corner in the sprite's box (y up)
  int cellWidth, cellHeight;  // one colour cell
  int width, height;          // the original (untrimmed) size
  int flippedLeft;            // left of the image with flip X
  int flippedBottom;          // bottom of the image with flip Y
};

// The frames of sheet.png (see fixtures/make-fixtures.py), placed by their
// offsets inside their original sizes.
const SheetFrameCase kSheetFrames[] = {
    {"plain.png", 0, 0, 2, 2, 4, 4, 0, 0},
    {"rotated.png", 0, 0, 2, 1, 4, 2, 0, 0},
    // Original 8 x 8, rect 2 x 2, offset (1, -2): (1 + 3, -2 + 3); flipped (-1 + 3, 2 + 3).
    {"trimmed.png", 4, 1, 1, 1, 8, 8, 2, 5},
    // Original 8 x 6, rect 4 x 2, offset (-1, 1): (-1 + 2, 1 + 2); flipped (1 + 2, -1 + 2).
    {"rotatedtrimmed.png", 1, 3, 2, 1, 8, 6, 3, 1},
};

// Takes the sheet's file name as parameter, so one set of expected places serves several plist
// formats.
class SpriteSheetTest : public SpriteTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SpriteSheetTest, FramesPlaceExactlyWithTheirFlips) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  cache->addSpriteFramesWithFile(spriteFixture(GetParam()).c_str());
  // Keeps the sprites away from the edges, so that there is a strip on each side in which stray
  // pixels would show.
  const int x0 = 8, y0 = 8;
  for (const SheetFrameCase& c : kSheetFrames) {
    SCOPED_TRACE(c.name);
    CCSpriteFrame* frame = cache->spriteFrameByName(c.name);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getOriginalSize().equals(CCSize(float(c.width), float(c.height))));
    CCSprite* sprite = CCSprite::createWithSpriteFrameName(c.name);
    ASSERT_NE(sprite, nullptr);
    sprite->getTexture()->setAliasTexParameters();
    // The sprite takes the original size, not the trimmed one; anchoring and layout then work as
    // if the border were still there.
    EXPECT_TRUE(sprite->getContentSize().equals(frame->getOriginalSize()));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    sprite->setAnchorPoint(CCPointZero);
    sprite->setPosition(CCPoint(float(x0), float(y0)));

    // The same sprite goes through the four combinations, so each one also checks that the flips
    // before it left nothing behind.
    for (auto [flipX, flipY] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
      SCOPED_TRACE(::testing::Message() << "flip " << flipX << flipY);
      sprite->setFlipX(flipX);
      sprite->setFlipY(flipY);
      draw(sprite);
      const int left = x0 + (flipX ? c.flippedLeft : c.left);
      const int bottom = y0 + (flipY ? c.flippedBottom : c.bottom);
      // The picture is two by two cells, and the helper gets the flips so that it expects the
      // colours in mirrored places.
      EXPECT_TRUE(cellsAt(left, bottom, c.cellWidth, c.cellHeight, flipX, flipY));
      // Nothing else of the sheet shows: the trimmed border stays clear.
      EXPECT_TRUE(regionIs(0, 0, size_, bottom, kClear));
      EXPECT_TRUE(regionIs(0, 0, left, size_, kClear));
      // The strips to the right and above start where the two cells end. For "trimmed.png"
      // unflipped, left is 8 + 4 = 12 and bottom 8 + 1 = 9, so they start at 14 and 11.
      EXPECT_TRUE(regionIs(left + 2 * c.cellWidth, 0, size_ - left - 2 * c.cellWidth, size_, kClear));
      EXPECT_TRUE(regionIs(0, bottom + 2 * c.cellHeight, size_, size_ - bottom - 2 * c.cellHeight, kClear));
    }
  }
}

// Both sheets describe the same frames, so they must pass with the same table.
INSTANTIATE_TEST_SUITE_P(Formats, SpriteSheetTest, ::testing::Values("sheet2.plist", "sheet3.plist"));

TEST_F(SpriteTest, DisplayFrameDescribesWhatTheSpriteShows) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  cache->addSpriteFramesWithFile(spriteFixture("sheet2.plist").c_str());
  CCSpriteFrame* trimmed = cache->spriteFrameByName("rotatedtrimmed.png");
  CCSprite* sprite = CCSprite::createWithSpriteFrame(trimmed);
  sprite->setFlipX(true);

  // Builds the description from the sprite's state, so it is compared value by value with the
  // frame from the cache.
  CCSpriteFrame* shown = sprite->displayFrame();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getTexture(), trimmed->getTexture());
  EXPECT_TRUE(shown->getRectInPixels().equals(trimmed->getRectInPixels()));
  EXPECT_TRUE(shown->isRotated());
  // The offset comes back as the sheet has it, not mirrored, although flip X is on. A flip belongs
  // to the sprite and not to the frame, which is also why the frame still counts as displayed.
  EXPECT_TRUE(shown->getOffsetInPixels().equals(CCPoint(-1, 1)));
  EXPECT_TRUE(shown->getOriginalSizeInPixels().equals(CCSize(8, 6)));
  EXPECT_TRUE(sprite->isFrameDisplayed(shown));
  EXPECT_FALSE(sprite->isFrameDisplayed(cache->spriteFrameByName("trimmed.png")));

  // Swapping frames on a sprite takes the new frame's rect, rotation and size.
  sprite->setDisplayFrame(cache->spriteFrameByName("plain.png"));
  EXPECT_FALSE(sprite->isTextureRectRotated());
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(4, 4)));
  // The frame is not trimmed, so the earlier frame's offset must not stay behind.
  EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPointZero));
}

TEST_F(SpriteTest, DisplayFrameFromAnAnimationByNameAndIndex) {
  CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
  frames->addSpriteFramesWithFile(spriteFixture("sheet2.plist").c_str());
  // The list ends with a null pointer, which CCArray::create needs to know where to stop.
  CCArray* list =
      CCArray::create(frames->spriteFrameByName("plain.png"), frames->spriteFrameByName("rotatedtrimmed.png"), nullptr);
  CCAnimationCache* animations = CCAnimationCache::sharedAnimationCache();
  animations->addAnimation(CCAnimation::createWithSpriteFrames(list, 0.1f), "walk");

  CCSprite* sprite = CCSprite::createWithSpriteFrameName("plain.png");
  // Indexes start at 0, so 1 is the second frame of the list.
  sprite->setDisplayFrameWithAnimationName("walk", 1);
  EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("rotatedtrimmed.png")));
  {
    CapturedStdout log;
    // The animation has two frames, which makes 2 the first index past the end. This and the calls
    // below, with a negative index, an unknown name and a null name, must leave the sprite as it
    // is.
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    sprite->setDisplayFrameWithAnimationName("walk", -1);
    sprite->setDisplayFrameWithAnimationName("run", 0);
    sprite->setDisplayFrameWithAnimationName(nullptr, 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("has no frame 2"), std::string::npos);
    EXPECT_NE(text.find("no animation named \"run\""), std::string::npos);
  }
  EXPECT_TRUE(sprite->isFrameDisplayed(frames->spriteFrameByName("rotatedtrimmed.png")));
  // The animation cache is shared, so "walk" would otherwise still be there for the tests that
  // follow.
  CCAnimationCache::purgeSharedAnimationCache();
}

TEST_F(SpriteTest, ContentScaleFactorTurnsPointsIntoTexturePixels) {
  CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
  // 64 x 32 pixels is 32 x 16 points; the rect (8, 4, 16, 8) in points is (16, 8, 32, 16) in pixels.
  CCTexture2D* texture = blankTexture(64, 32);
  CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(8, 4, 16, 8));
  expectTexCoords(sprite->getQuad(), {0.25f, 0.75f}, {0.75f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f});
  // Goes the other way: the sprite's rectangle in points turns back into the texture's pixels, so
  // a frame taken from a sprite can be used again without a shift in scale.
  CCSpriteFrame* shown = sprite->displayFrame();
  EXPECT_TRUE(shown->getRectInPixels().equals(CCRect(16, 8, 32, 16)));
  EXPECT_TRUE(shown->getRect().equals(CCRect(8, 4, 16, 8)));
}

// A batch draws its sprites from one texture, so a sprite inside it cannot switch to another.
// Leaving the batch gives it that freedom back.
TEST_F(SpriteTest, BatchedSpriteIgnoresSetTextureAndSelfRenderedAgainKeepsItsOwn) {
  CCTexture2D* quad = texture("quad.png");
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(quad, 0);
  CCSprite* sprite = CCSprite::createWithTexture(quad, CCRect(0, 0, 2, 2));
  batch->addChild(sprite);
  sprite->setTexture(texture("white.png"));
  // The call changes neither the texture nor the rectangle.
  EXPECT_EQ(sprite->getTexture(), quad);
  EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(0, 0, 2, 2)));

  batch->removeChild(sprite, true);
  EXPECT_EQ(sprite->getBatchNode(), nullptr);
  // The index marks the sprite's place in the batch's atlas. It has to be reset on leaving, as a
  // stale one would point at a quad that is no longer this sprite's.
  EXPECT_EQ(sprite->getAtlasIndex(), CCSprite::kIndexNotInitialized);
  sprite->setTexture(texture("white.png"));
  EXPECT_EQ(sprite->getTexture(), texture("white.png"));
}

// Children of a batched sprite are drawn by the batch as quads, and a plain node has none. Both
// the sprite and the batch therefore refuse it, log the reason and leave their child lists
// unchanged.
TEST_F(SpriteTest, BatchedSpriteRefusesChildrenThatAreNotSprites) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture("quad.png"), 0);
  CCSprite* sprite = CCSprite::createWithTexture(batch->getTexture());
  batch->addChild(sprite);
  CCNode* plain = CCNode::create();
  CapturedStdout log;
  sprite->addChild(plain);
  batch->addChild(CCNode::create());
  EXPECT_NE(log.text().find("CCSprite"), std::string::npos);
  // The refused node must be left without a parent, since it is added to another sprite below and
  // a node can have one parent at a time.
  EXPECT_EQ(plain->getParent(), nullptr);
  EXPECT_EQ(sprite->getChildrenCount(), 0u);
  EXPECT_EQ(batch->getChildrenCount(), 1u);

  // A self-rendered sprite takes any node.
  CCSprite* loose = CCSprite::createWithTexture(batch->getTexture());
  loose->addChild(plain);
  EXPECT_EQ(plain->getParent(), loose);
}

}  // namespace
}  // namespace cocos2d::testing
