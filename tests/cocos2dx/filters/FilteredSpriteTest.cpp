/*
 * Draws filtered, grey and multi-filter sprites into a small view and compares the pixels read
 * back with values worked out on the CPU. A test makes a texture, places a sprite, sets its filter
 * or chain, draws it over a known background with drawOver, and reads pixels with rgbAt or the
 * whole view with screen. A one-filter sprite runs a shader filter at each draw, so a changed
 * parameter shows at the next one. A multi-filter sprite bakes its chain inside setFilters and
 * then draws the result as a plain texture. A mask filter has no program, so setting it on a
 * one-filter sprite replaces the sprite's texture instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/filters/CCBlurFilters.h"
#include "cocos2dx/filters/CCColorFilters.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/filters/CCGraySprite.h"
#include "cocos2dx/filters/CCMaskFilter.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "support/ScratchFolder.h"
#include "tests/cocos2dx/filters/FilterFixture.h"

namespace cocos2d::testing {
namespace {

using FilteredSprites = FilterFixture;

constexpr Pixel kRedPixel = {255, 0, 0, 255};
// Its three channels all differ, so swapped or dropped channels change the result.
constexpr Pixel kTeal = {40, 160, 220, 255};
constexpr Pixel kWhitePixel = {255, 255, 255, 255};
constexpr Pixel kBlackPixel = {0, 0, 0, 255};

// The program a sprite goes back to without a filter, and the one baked results draw with. The
// tests compare pointers with it to tell that no filter program is left in place.
CCGLProgram* defaultProgram() {
  return CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
}

// Red on the left half, teal on the right.
CCTexture2D* redAndTeal(int width, int height) {
  // Integer division sets the seam: a width of 16 makes columns 0..7 red and 8..15 teal. Rows are
  // alike, so y is unused.
  return FilterFixture::texture(width, height, [width](int x, int) { return x < width / 2 ? kRedPixel : kTeal; });
}

// Answers the same pointer with its own type, so a factory call can be placed and stored in one
// expression. The sprite must not be null, as it is used at once. The default position is the
// centre of the view.
template <typename Sprite>
Sprite* placed(Sprite* sprite, float x = 16, float y = 16) {
  sprite->setPosition(CCPoint(x, y));
  return sprite;
}

// A 16 x 8 sprite at the centre covers x 8..23, y 12..19.
TEST_F(FilteredSprites, HueFilterTurnsEveryHueAndClearFilterRestores) {
  auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(redAndTeal(16, 8)));
  CCHueFilter* hue = CCHueFilter::create(180);
  sprite->setFilter(hue);
  EXPECT_EQ(sprite->getShaderProgram(), hue->getProgram());
  EXPECT_EQ(drawOver(sprite, kBlackPixel), 1u);
  // Column 10 is inside the red half (8..15) and column 20 inside the teal half (16..23), both
  // away from the seam at 16 where sampling could mix the two.
  const Pixel red = hueRotated(kRedPixel, 180), teal = hueRotated(kTeal, 180);
  EXPECT_TRUE(rgbAt(10, 15, red[0], red[1], red[2]));
  EXPECT_TRUE(rgbAt(20, 15, teal[0], teal[1], teal[2]));

  hue->setParameter(90);
  drawOver(sprite, kBlackPixel);
  const Pixel quarter = hueRotated(kRedPixel, 90);
  EXPECT_TRUE(rgbAt(10, 15, quarter[0], quarter[1], quarter[2])) << "parameter changes show at the next draw";

  // Clearing has to undo the filter and the program together: with only the filter gone, the
  // sprite would still draw with the hue shader.
  sprite->clearFilter();
  EXPECT_EQ(sprite->getShaderProgram(), defaultProgram());
  EXPECT_EQ(sprite->getFilters(), nullptr);
  drawOver(sprite, kBlackPixel);
  EXPECT_TRUE(rgbAt(10, 15, 255, 0, 0));
  EXPECT_TRUE(rgbAt(20, 15, kTeal[0], kTeal[1], kTeal[2]));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FilteredSprites, TwoHueFiltersShareAProgramAndDrawTheirOwnValues) {
  CCNode* scene = CCNode::create();
  auto* left = placed(CCFilteredSpriteWithOne::createWithTexture(solid(8, 8, kTeal)), 8, 16);
  auto* right = placed(CCFilteredSpriteWithOne::createWithTexture(solid(8, 8, kTeal)), 24, 16);
  // One program holds one hue value at a time, so each sprite has to send its own before its draw.
  // If the value were sent only when the filter is set, both sprites would show 200 degrees.
  left->setFilter(CCHueFilter::create(90));
  right->setFilter(CCHueFilter::create(200));
  EXPECT_EQ(left->getShaderProgram(), right->getShaderProgram());
  scene->addChild(left);
  scene->addChild(right);
  EXPECT_EQ(drawOver(scene, kBlackPixel), 2u);
  const Pixel a = hueRotated(kTeal, 90), b = hueRotated(kTeal, 200);
  EXPECT_TRUE(rgbAt(8, 16, a[0], a[1], a[2]));
  EXPECT_TRUE(rgbAt(24, 16, b[0], b[1], b[2]));
}

TEST_F(FilteredSprites, OneFilterSpriteTakesItsFilterOnlyThroughSetFilter) {
  auto* sprite = CCFilteredSpriteWithOne::createWithTexture(solid(8, 8, kTeal));
  CCHueFilter* hue = CCHueFilter::create(30);
  sprite->setFilter(hue);
  // The index is ignored here: with a single filter, 5 and -1 both answer it. The multi-filter
  // sprite does check the index.
  EXPECT_EQ(sprite->getFilter(5), hue);
  EXPECT_EQ(sprite->getFilter(-1), hue);
  sprite->setFilters(CCArray::createWithObject(CCGrayFilter::create()));
  EXPECT_EQ(sprite->getFilter(0), hue) << "setFilters is ignored";

  // A filter without a program leaves the shader as it is.
  sprite->setFilter(CCHueFilter::create());
  EXPECT_EQ(sprite->getShaderProgram(), hue->getProgram());

  sprite->setFilter(nullptr);
  EXPECT_EQ(sprite->getFilter(0), nullptr);
  EXPECT_EQ(sprite->getShaderProgram(), defaultProgram()) << "no filter, no filter program";
}

TEST_F(FilteredSprites, GreyFilterMultipliesByTheVertexColour) {
  const Pixel brown = {200, 100, 50, 255};
  auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(solid(8, 8, brown)));
  sprite->setFilter(CCGrayFilter::create());
  sprite->setColor(ccc3(255, 128, 0));
  drawOver(sprite, kBlackPixel);
  // Worked through: 0.299 * 200 + 0.587 * 100 + 0.114 * 50 is about 124. The vertex colour then
  // keeps red at 124, takes green to 124 * 128 / 255, about 62, and blue to 0.
  const int grey = greyOf(brown);
  EXPECT_TRUE(rgbAt(16, 16, grey, int(std::lround(grey * 128 / 255.0)), 0));
}

// Sepia over the fixed 480 x 320 frame: at the view's corner the vignette is
// dark, so rgb is halved before toning; alpha is always 1.
TEST_F(FilteredSprites, SepiaIsOpaqueEvenWhereTheSpriteIsTransparent) {
  const Pixel brown = {200, 100, 50, 255};
  auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(texture(8, 8, [&](int x, int) {
    return x < 4 ? Pixel{0, 0, 0, 0} : brown;
  })));
  sprite->setFilter(CCDropShadowFilter::create());
  drawOver(sprite, kOpaqueBlue);

  // Repeats the shader's sum for one view pixel, measured from its centre. For brown at (18, 16)
  // the distance from the middle of the frame is about 0.82, beyond 0.75, so the vignette is 0 and
  // the colour halves to 100, 50, 25. Its grey is 62.1 and the toned result is 81, 59, 44.
  auto sepia = [](Pixel c, int x, int y) {
    double px = (x + 0.5) / 480 - 0.5, py = (y + 0.5) / 320 - 0.5;
    px *= 480.0 / 320.0;
    // A smooth step with its ends reversed: 1 up to a distance of 0.30, falling to 0 at 0.75.
    const double t = std::clamp((std::sqrt(px * px + py * py) - 0.75) / (0.30 - 0.75), 0.0, 1.0);
    const double vignette = t * t * (3 - 2 * t);
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = c[i] / 255.0 * (0.5 + 0.5 * vignette);
    const double grey = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
    const double tone[3] = {1.2, 1.0, 0.8};
    Pixel out{0, 0, 0, 255};
    for (int i = 0; i < 3; ++i) {
      // The clamp comes before the conversion to a byte because the red tone of 1.2 can pass 1:
      // white gives 0.25 + 0.75 * 1.2 = 1.15, which would wrap around.
      out[i] = std::uint8_t(std::lround(std::clamp(0.25 * rgb[i] + 0.75 * grey * tone[i], 0.0, 1.0) * 255));
    }
    return out;
  };
  const Pixel toned = sepia(brown, 18, 16);
  EXPECT_TRUE(rgbAt(18, 16, toned[0], toned[1], toned[2]));
  EXPECT_TRUE(rgbAt(13, 16, 0, 0, 0)) << "the transparent half covers the blue";
  EXPECT_TRUE(rgbAt(2, 2, 0, 0, 255)) << "outside the sprite";
}

TEST_F(FilteredSprites, BlursSpreadAnEdgeAlongTheirAxisOnly) {
  struct Case {
    const char* name;
    std::function<CCFilter*()> make;
    bool horizontal;
  };
  // The motion sizes differ because both step components are divided by the texture's width. The
  // horizontal texture is 32 wide and the vertical one 8, so 2 / 32 and 0.5 / 8 both give 0.0625,
  // which is 2 texels along the 32 texel axis.
  const Case cases[] = {
      {"hblur", [] { return CCHBlurFilter::create(0.25f); }, true},
      {"vblur", [] { return CCVBlurFilter::create(0.25f); }, false},
      {"gaussian h", [] { return CCGaussianHBlurFilter::create(64); }, true},
      {"gaussian v", [] { return CCGaussianVBlurFilter::create(64); }, false},
      {"motion 0", [] { return CCMotionBlurFilter::create(2, 0); }, true},
      {"motion 90", [] { return CCMotionBlurFilter::create(0.5f, 90); }, false},
  };
  for (const Case& c : cases) {
    // White before the edge, black after it: the left half, or the top half
    // (the texture's first rows, shown at the top of the view).
    CCTexture2D* edge = c.horizontal ? texture(32, 8, [](int x, int) { return x < 16 ? kWhitePixel : kBlackPixel; })
                                     : texture(8, 32, [](int, int y) { return y < 16 ? kWhitePixel : kBlackPixel; });
    auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(edge));
    sprite->setFilter(c.make());
    // Checked after setFilter, since the motion blur has no program until it is attached.
    ASSERT_NE(sprite->getFilter(0)->getProgram(), nullptr) << c.name;
    drawOver(sprite, kOpaqueBlue);

    // Distance from the edge along the axis, positive on the white side.
    auto at = [&](int d) {
      // Distance 1 is the last white pixel and 0 the first black one. Horizontally these are x 15
      // and 16; vertically they are y 16 and 15, because white is at the top of the view, where y
      // is large.
      const Pixel p = c.horizontal ? pixel(15 - d + 1, 16) : pixel(16, 16 + d - 1);
      return int(p[0]);
    };
    // Far from the edge the blur must change almost nothing, which bounds how far it reaches on
    // either side.
    EXPECT_GE(at(13), 245) << c.name;
    EXPECT_LE(at(-12), 6) << c.name;
    EXPECT_LT(at(1), 240) << c.name << ": the white side darkens at the edge";
    EXPECT_GT(at(0), 15) << c.name << ": light spreads past the edge";
    // Brightness may only rise towards the white side. The slack of 2 allows for rounding between
    // neighbouring pixels.
    for (int d = -9; d < 10; ++d) EXPECT_LE(at(d), at(d + 1) + 2) << c.name << " at " << d;
    // The two pixels are equally far from the edge but apart on the other axis, so a difference
    // between them would mean the blur also spreads that way.
    const Pixel across = c.horizontal ? pixel(10, 13) : pixel(13, 22);
    EXPECT_TRUE(HeadlessGL::near(across, c.horizontal ? pixel(10, 18) : pixel(18, 22), 2)) << c.name;
  }
}

TEST_F(FilteredSprites, GreySpriteShowsLuminanceWhateverItsColour) {
  // The two colours have clearly different luminance, about 124 for brown and 145 for mint, so the
  // halves can still be told apart in grey.
  const Pixel brown = {200, 100, 50, 255}, mint = {20, 220, 90, 255};
  CCGraySprite* sprite =
      placed(CCGraySprite::createWithTexture(texture(16, 8, [&](int x, int) { return x < 8 ? brown : mint; })));
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(16, 8))) << "the whole texture";
  EXPECT_EQ(sprite->getShaderProgram(),
            CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureGray));
  // Unlike the grey filter, the grey sprite's program leaves the vertex colour out: multiplied by
  // red, green and blue would come out as 0.
  sprite->setColor(ccc3(255, 0, 0));
  EXPECT_EQ(drawOver(sprite, kOpaqueBlue), 1u);
  EXPECT_TRUE(rgbAt(10, 15, greyOf(brown), greyOf(brown), greyOf(brown)));
  EXPECT_TRUE(rgbAt(20, 15, greyOf(mint), greyOf(mint), greyOf(mint)));

  // A second grey sprite uses the same program without disturbing the first: linked again, the program's
  // matrix would be zero while its value cache still held the first sprite's, which is then not sent again.
  CCGraySprite* other = CCGraySprite::createWithTexture(solid(4, 4, mint), CCRect(0, 0, 2, 2));
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->getContentSize().equals(CCSize(2, 2)));
  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(10, 15, greyOf(brown), greyOf(brown), greyOf(brown))) << "drawn where it was, with its matrix";

  // A missing texture, frame or file gives a null pointer and no half-made sprite. The create call
  // without an image does give one, and it has the grey program before it has any texture.
  EXPECT_EQ(CCGraySprite::createWithTexture(nullptr), nullptr);
  EXPECT_EQ(CCGraySprite::createWithSpriteFrame(nullptr), nullptr);
  EXPECT_EQ(CCGraySprite::createWithSpriteFrameName("no such frame"), nullptr);
  EXPECT_EQ(CCGraySprite::create("no/such/file.png"), nullptr);
  CCGraySprite* empty = CCGraySprite::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getShaderProgram(), sprite->getShaderProgram());

  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(solid(4, 4, brown), CCRect(0, 0, 4, 4)), "brown");
  CCGraySprite* framed = CCGraySprite::createWithSpriteFrameName("brown");
  ASSERT_NE(framed, nullptr);
  EXPECT_EQ(framed->getShaderProgram(), sprite->getShaderProgram());
}

TEST_F(FilteredSprites, MultiFilterChainBakesIntoOneTexture) {
  CCTexture2D* source = solid(8, 8, kRedPixel);
  CCFilteredSpriteWithMulti* sprite = placed(CCFilteredSpriteWithMulti::createWithTexture(source));
  ASSERT_NE(sprite, nullptr);
  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(16, 16, 0, 0, 255)) << "nothing shows before the chain is set";

  CCHueFilter* hue = CCHueFilter::create(180);
  CCGrayFilter* grey = CCGrayFilter::create();
  CCArray* chain = CCArray::create();
  // Stages run in the order of the array, each taking the result of the one before it, so the
  // expected value below is the grey of the turned colour.
  chain->addObject(hue);
  chain->addObject(grey);
  sprite->setFilters(chain);
  EXPECT_EQ(sprite->getFilter(1), grey);
  // An index outside the chain answers null, both past the end and below 0.
  EXPECT_EQ(sprite->getFilter(5), nullptr);
  EXPECT_EQ(sprite->getFilter(-1), nullptr);
  // The filtering has already happened inside setFilters. The sprite now holds the baked texture,
  // so the draw below needs only one call and the default program.
  EXPECT_NE(sprite->getTexture(), source);
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(8, 8)));
  EXPECT_EQ(sprite->getShaderProgram(), defaultProgram()) << "the result draws as a plain texture";

  EXPECT_EQ(drawOver(sprite, kOpaqueBlue), 1u);
  const int g = greyOf(hueRotated(kRedPixel, 180));
  EXPECT_TRUE(rgbAt(16, 16, g, g, g)) << "grey of the hue-turned red";

  // This changes the filter object only; the texture baked with 180 degrees stays as it was.
  hue->setParameter(0);
  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(16, 16, g, g, g)) << "changes show only when the chain is set again";

  sprite->setFilter(CCHueFilter::create(90));
  EXPECT_EQ(sprite->getFilters(), chain) << "setFilter is ignored";

  // The source texture has to be kept while the baked one is shown, or there would be nothing to
  // go back to here.
  sprite->clearFilter();
  EXPECT_EQ(sprite->getFilters(), nullptr);
  EXPECT_EQ(sprite->getTexture(), source);
  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(16, 16, 255, 0, 0)) << "back to the source";

  // An empty chain brings back the state before the first setFilters call. It does not fall back
  // to the unfiltered source.
  sprite->setFilters(CCArray::create());
  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(16, 16, 0, 0, 255)) << "an empty chain shows nothing";
}

TEST_F(FilteredSprites, MultiFilterTakesTheSourceRectangle) {
  CCTexture2D* source = redAndTeal(16, 8);
  CCFilteredSpriteWithMulti* sprite = placed(CCFilteredSpriteWithMulti::createWithTexture(source, CCRect(8, 0, 8, 8)));
  // Factors of 1 leave colours as they are, so the result shows just which part of the source was
  // baked. Had the whole 16 x 8 texture been taken, red would appear.
  sprite->setFilters(CCArray::createWithObject(CCRGBFilter::create(1, 1, 1)));
  EXPECT_TRUE(sprite->getContentSize().equals(CCSize(8, 8)));
  drawOver(sprite, kBlackPixel);
  EXPECT_TRUE(rgbAt(13, 16, kTeal[0], kTeal[1], kTeal[2]));
  EXPECT_TRUE(rgbAt(18, 16, kTeal[0], kTeal[1], kTeal[2]));

  EXPECT_EQ(CCFilteredSpriteWithMulti::createWithTexture(nullptr), nullptr);
  EXPECT_EQ(CCFilteredSpriteWithMulti::create("no/such/file.png"), nullptr);
  EXPECT_EQ(CCFilteredSpriteWithMulti::createWithSpriteFrameName("no such frame"), nullptr);

  // Items that are not filters are skipped.
  CCArray* mixed = CCArray::create();
  // The string comes first, so baking has to carry on past it to reach the hue filter.
  mixed->addObject(CCString::create("not a filter"));
  mixed->addObject(CCHueFilter::create(180));
  sprite->setFilters(mixed);
  drawOver(sprite, kBlackPixel);
  const Pixel turned = hueRotated(kTeal, 180);
  EXPECT_TRUE(rgbAt(16, 16, turned[0], turned[1], turned[2]));
}

TEST_F(FilteredSprites, MultiFilterFromAFrame) {
  // The frame covers only the red half of the texture, so teal would show if the frame's rectangle
  // were lost while baking or when clearing.
  CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(redAndTeal(16, 8), CCRect(0, 0, 8, 8));
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(frame, "red");
  CCFilteredSpriteWithMulti* sprite = placed(CCFilteredSpriteWithMulti::createWithSpriteFrameName("red"));
  ASSERT_NE(sprite, nullptr);
  sprite->setFilters(CCArray::createWithObject(CCGrayFilter::create()));
  drawOver(sprite, kBlackPixel);
  const int g = greyOf(kRedPixel);
  EXPECT_TRUE(rgbAt(16, 16, g, g, g));
  sprite->clearFilter();
  drawOver(sprite, kBlackPixel);
  EXPECT_TRUE(rgbAt(16, 16, 255, 0, 0));
}

// The sprite shows the right half of its texture (teal); the mask keeps the
// left half of that image.
TEST_F(FilteredSprites, MaskFilterMasksTheSpritesOwnImage) {
  CCSpriteFrame* maskFrame = CCSpriteFrame::createWithTexture(texture(8, 8,
                                                                      [](int x, int) {
                                                                        return x < 4 ? kWhitePixel : Pixel{0, 0, 0, 0};
                                                                      }),
                                                              CCRect(0, 0, 8, 8));
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(maskFrame, "mask");

  CCTexture2D* source = redAndTeal(16, 8);
  auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(source, CCRect(8, 0, 8, 8)));
  // Made with new so that the test's own reference can be dropped right after the filter is set.
  CCString* name = new CCString("mask");
  sprite->setFilter(CCMaskFilter::createWithSpriteFrameName(name));
  name->release();
  // The masked image is drawn once, when the filter is set, into a texture of the shown part's
  // size. The rectangle therefore starts at 0, 0 and no longer at x 8 of the source.
  EXPECT_NE(sprite->getTexture(), source);
  EXPECT_TRUE(sprite->getTextureRect().equals(CCRect(0, 0, 8, 8)));
  EXPECT_EQ(sprite->getShaderProgram(), defaultProgram());

  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(13, 16, kTeal[0], kTeal[1], kTeal[2]));
  EXPECT_TRUE(rgbAt(18, 16, 0, 0, 255)) << "masked away";

  // A mask found neither as a frame nor as a file leaves the sprite with its own texture,
  // whichever create call named it.
  auto* untouched = CCFilteredSpriteWithOne::createWithTexture(source);
  untouched->setFilter(CCMaskFilter::createWithSpriteFrameName(CCString::create("no such frame")));
  EXPECT_EQ(untouched->getTexture(), source);
  untouched->setFilter(CCMaskFilter::create(CCString::create("no/such/mask.png")));
  EXPECT_EQ(untouched->getTexture(), source);
}

// A mask smaller than the image keeps its corner of it; the rest of the image
// is clear, as the new render target it is drawn into begins (it is begun
// without a clear). The 8 x 8 sprite at the centre covers x and y 12..19.
TEST_F(FilteredSprites, AMaskSmallerThanTheImageLeavesTheRestClear) {
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(solid(4, 4, kWhitePixel), CCRect(0, 0, 4, 4)), "corner");
  auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(solid(8, 8, kTeal)));
  sprite->setFilter(CCMaskFilter::create(CCString::create("corner")));
  drawOver(sprite, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(13, 13, kTeal[0], kTeal[1], kTeal[2])) << "under the mask";
  // One pixel in each of the three quarters the 4 x 4 mask does not reach: it covers x and y
  // 12..15 only.
  for (auto [x, y] : {std::pair{13, 18}, {18, 13}, {18, 18}}) EXPECT_TRUE(rgbAt(x, y, 0, 0, 255)) << x << "," << y;
}

// An 8 x 8 mask image, opaque white on one half and clear on the other,
// written as a PNG file; answers its path.
std::string writeHalfMask(const ScratchFolder& folder, const char* name, bool keepLeft) {
  // The buffer starts as zeros, which is clear black, so only the opaque half needs writing.
  std::vector<unsigned char> rgba(8 * 8 * 4, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // True for columns 0..3 when the left is kept and for 4..7 when it is not. Each pixel takes
      // 4 bytes: x 1, y 1 starts at (8 + 1) * 4 = 36.
      if ((x < 4) == keepLeft) std::fill_n(rgba.begin() + (y * 8 + x) * 4, 4, 255);
    }
  }
  CCImage picture;
  // These are EXPECT checks because the ASSERT forms return without a value, which a function
  // answering a string cannot do.
  EXPECT_TRUE(picture.initWithRawData(rgba.data(), int(rgba.size()), 8, 8, 8, true));
  const std::string path = folder.path(name);
  // The false keeps the alpha channel in the file. Saved as plain RGB, the clear half would become
  // opaque and mask nothing.
  EXPECT_TRUE(picture.saveToFile(path.c_str(), false));
  return path;
}

CCSpriteFrame* halfMaskFrame(bool keepLeft) {
  return CCSpriteFrame::createWithTexture(
      FilterFixture::texture(8, 8,
                             [keepLeft](int x, int) {
                               return (x < 4) == keepLeft ? kWhitePixel : Pixel{0, 0, 0, 0};
                             }),
      CCRect(0, 0, 8, 8));
}

// "both" is a sprite frame keeping the right half and an image file keeping
// the left: `create` takes the frame, `createWithSpriteFrameName` (the flag
// set) the file. A name of only one kind takes that kind either way.
TEST_F(FilteredSprites, MaskFilterTakesAFrameFromCreateAndAFileWithTheFlagSet) {
  // Has to outlive the loop below, where the mask files are read.
  ScratchFolder folder;
  const std::string both = writeHalfMask(folder, "both.png", true);
  const std::string fileOnly = writeHalfMask(folder, "file-only.png", false);
  CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
  // Registered under the image file's full path, so one name finds both kinds. They keep opposite
  // halves, so the half that stays tells which was used.
  frames->addSpriteFrame(halfMaskFrame(false), both.c_str());
  frames->addSpriteFrame(halfMaskFrame(true), "frame-only");

  struct Case {
    const char* how;
    std::function<CCMaskFilter*()> make;
    bool keepsLeft;
  };
  auto named = [](const std::string& name) { return CCString::create(name); };
  // The flag is changed after create and before the filter is attached, so it must be the flag
  // that decides and not the function that made the filter.
  auto flagged = [](CCMaskFilter* filter, bool flag) {
    filter->setIsSpriteFrame(flag);
    return filter;
  };
  // For the name of both kinds, true means that the file was taken. For the other two names it
  // only says which half that mask keeps.
  const Case cases[] = {
      {"create (both)", [&] { return CCMaskFilter::create(named(both)); }, false},
      {"createWithSpriteFrameName (both)", [&] { return CCMaskFilter::createWithSpriteFrameName(named(both)); }, true},
      {"create, flag set (both)", [&] { return flagged(CCMaskFilter::create(named(both)), true); }, true},
      {"createWithSpriteFrameName, flag cleared (both)",
       [&] { return flagged(CCMaskFilter::createWithSpriteFrameName(named(both)), false); }, false},
      {"create (file only)", [&] { return CCMaskFilter::create(named(fileOnly)); }, false},
      {"createWithSpriteFrameName (frame only)",
       [&] { return CCMaskFilter::createWithSpriteFrameName(named("frame-only")); }, true},
  };
  // The 8 x 8 sprite at the centre covers x 12..19: its left half is x 12..15.
  for (const Case& c : cases) {
    // Each case needs a fresh sprite, because a mask replaces the sprite's texture and a second
    // one would be applied to the masked image.
    auto* sprite = placed(CCFilteredSpriteWithOne::createWithTexture(solid(8, 8, kTeal)));
    sprite->setFilter(c.make());
    drawOver(sprite, kOpaqueBlue);
    const Pixel left = c.keepsLeft ? kTeal : kOpaqueBlue, right = c.keepsLeft ? kOpaqueBlue : kTeal;
    EXPECT_TRUE(rgbAt(13, 16, left[0], left[1], left[2])) << c.how;
    EXPECT_TRUE(rgbAt(18, 16, right[0], right[1], right[2])) << c.how;
  }
}

// The render target is never cleared between stages: where the last stage
// leaves it transparent, the stages before it show.
TEST_F(FilteredSprites, MultiFilterLaterStagesShowEarlierOnesWhereTransparent) {
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(halfMaskFrame(true), "keep-left");
  struct Case {
    const char* name;
    CCTexture2D* source;
    std::function<CCFilter*()> first, last;
  };
  const Case cases[] = {
      {"haze clears all", solid(8, 8, {250, 0, 0, 153}), [] { return CCRGBFilter::create(1, 1, 1); },
       [] { return CCHazeFilter::create(0.5f, 0); }},
      {"mask clears the right half", redAndTeal(8, 8), [] { return CCHueFilter::create(180); },
       [] { return CCMaskFilter::create(CCString::create("keep-left")); }},
  };
  for (const Case& c : cases) {
    CCFilteredSpriteWithMulti* sprite = placed(CCFilteredSpriteWithMulti::createWithTexture(c.source));
    // Each case is drawn with its first stage alone and then with both. The views must match: the
    // haze leaves the target as it was, and the mask stage repaints the hue image on the left and
    // leaves the right alone.
    sprite->setFilters(CCArray::createWithObject(c.first()));
    drawOver(sprite, kOpaqueBlue);
    const std::vector<std::uint8_t> firstStageOnly = screen();
    // Makes sure that the first stage shows something, as two empty views would also match.
    EXPECT_FALSE(rgbAt(18, 16, 0, 0, 255)) << c.name;

    CCArray* chain = CCArray::create();
    chain->addObject(c.first());
    chain->addObject(c.last());
    sprite->setFilters(chain);
    drawOver(sprite, kOpaqueBlue);
    EXPECT_EQ(differences(screen(), firstStageOnly, 2), 0) << c.name;
  }
  // The left half is the mask stage's, the right the hue stage's left behind.
  const Pixel red = hueRotated(kRedPixel, 180), teal = hueRotated(kTeal, 180);
  // Reads what the last pass of the loop left in the view, so the mask case has to stay last in
  // the table.
  EXPECT_TRUE(rgbAt(13, 16, red[0], red[1], red[2]));
  EXPECT_TRUE(rgbAt(18, 16, teal[0], teal[1], teal[2]));

  // The first stage draws into a target that starts transparent.
  CCFilteredSpriteWithMulti* halfClear =
      placed(CCFilteredSpriteWithMulti::createWithTexture(texture(8, 8, [](int x, int) {
        return x < 4 ? kRedPixel : Pixel{0, 0, 0, 0};
      })));
  halfClear->setFilters(CCArray::createWithObject(CCRGBFilter::create(1, 1, 1)));
  drawOver(halfClear, kOpaqueBlue);
  EXPECT_TRUE(rgbAt(13, 16, 255, 0, 0));
  EXPECT_TRUE(rgbAt(18, 16, 0, 0, 255));
}

TEST_F(FilteredSprites, RotatedFrameComesOutUpright) {
  // The frame's 8 x 16 image is stored turned in a 16 x 8 region.
  CCTexture2D* atlas = texture(16, 8, [](int x, int y) {
    // Each texel gets its own colour, so a wrong turn or a mirrored image cannot pass. The largest
    // values, 15 * 16 = 240 and 7 * 32 = 224, still fit a byte.
    return Pixel{std::uint8_t(x * 16), std::uint8_t(y * 32), std::uint8_t(x < 8 ? 255 : 0), 255};
  });
  // The rectangle gives the upright size, 8 x 16, although the region in the atlas is 16 x 8; the
  // true marks it as turned.
  CCSpriteFrame* frame = CCSpriteFrame::createWithTexture(atlas, CCRect(0, 0, 8, 16), true, CCPointZero, CCSize(8, 16));
  CCSprite* plain = placed(CCSprite::createWithSpriteFrame(frame));
  CCFilteredSpriteWithOne* filtered = placed(CCFilteredSpriteWithOne::createWithSpriteFrame(frame));
  ASSERT_NE(filtered, nullptr);
  // The filtered sprite works on an upright copy, so it must not still be marked as turned, or the
  // image would be turned twice. The plain sprite draws the frame directly and serves as the
  // reference.
  EXPECT_FALSE(filtered->isTextureRectRotated());
  EXPECT_TRUE(filtered->getContentSize().equals(CCSize(8, 16)));

  drawOver(plain, kBlackPixel);
  const std::vector<std::uint8_t> expected = screen();
  drawOver(filtered, kBlackPixel);
  EXPECT_EQ(differences(screen(), expected, 2), 0);
  EXPECT_EQ(CCFilteredSpriteWithOne::createWithSpriteFrame(nullptr), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
