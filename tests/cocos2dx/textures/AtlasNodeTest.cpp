/*
 * Tests of CCAtlasNode: how many items it counts in a texture, which sizes it refuses, how opacity
 * and colour combine, and what it draws. The first three work on the node's values alone. The
 * drawing test renders a four-colour image through GridNode, a subclass that fills the atlas quads
 * from a list of cells, and reads one pixel back from each quadrant of the view. Several tests
 * initialise the same node again, as a refused call must leave its earlier state intact and an
 * accepted one must replace it.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "TextureFixture.h"
#include "cocos2dx/label/CCAtlasNode.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using Rgb = std::array<int, 3>;
// Widens the byte channels to int, so gtest compares them with == and prints a mismatch as
// numbers.
Rgb rgb(const ccColor3B& c) { return {c.r, c.g, c.b}; }

// A 2 x 2 image: red, green on the top row; blue, white below.
class CellImage : public CCImage {
 public:
  explicit CellImage(bool premultiplied) {
    // Every alpha is 255, so the same bytes are valid as premultiplied and as plain colour, and
    // the flag alone makes the difference between the two images.
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto* pixels = new unsigned char[16];
    std::copy(texels, texels + 16, pixels);
    adoptPixels(pixels, 2, 2, premultiplied);
  }
};

// Draws the listed cells, quad i over quadrant i of the view (clip coordinates
// under identity matrices).
class GridNode : public CCAtlasNode {
 public:
  // Cell numbers run along the rows from the top left. The quadrant arithmetic has room for four
  // entries, and tests reserve as many quads when they initialise the node.
  std::vector<unsigned int> cells;

  void updateAtlasValues() override {
    CCTextureAtlas* atlas = getTextureAtlas();
    CCTexture2D* texture = atlas->getTexture();
    const float cellWide = float(m_uItemWidth) / float(texture->getPixelsWide());
    const float cellHigh = float(m_uItemHeight) / float(texture->getPixelsHigh());
    for (unsigned int i = 0; i < cells.size(); ++i) {
      // With two items per row, cell 3 is column 3 % 2 = 1 and row 3 / 2 = 1. In the 2 x 2 image
      // its corner is then at (0.5, 0.5), the white texel.
      const float left = float(cells[i] % m_uItemsPerRow) * cellWide;
      const float top = float(cells[i] / m_uItemsPerRow) * cellHigh;
      // Quads 0 and 1 fill the bottom half from left to right, 2 and 3 the top half. Clip y grows
      // upward while texture rows grow downward, so the upper vertices take the smaller texture
      // coordinate.
      const float x = i % 2 == 0 ? -1.0f : 0.0f, y = i / 2 == 0 ? -1.0f : 0.0f;
      const ccColor4B white = {255, 255, 255, 255};
      ccV3F_C4B_T2F_Quad quad;
      quad.tl = {{x, y + 1, 0}, white, {left, top}};
      quad.bl = {{x, y, 0}, white, {left, top + cellHigh}};
      quad.tr = {{x + 1, y + 1, 0}, white, {left + cellWide, top}};
      quad.br = {{x + 1, y, 0}, white, {left + cellWide, top + cellHigh}};
      atlas->updateQuad(&quad, i);
    }
    setQuadsToDraw(static_cast<unsigned int>(cells.size()));
  }
};

class AtlasNodeTest : public TextureTest {
 protected:
  CCTexture2D* cellTexture(bool premultiplied) {
    CellImage image(premultiplied);
    auto* texture = new CCTexture2D();
    EXPECT_TRUE(texture->initWithImage(&image));
    // Nearest sampling keeps the four texels from blending into each other when each is stretched
    // over a quadrant.
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
  }

  // Uses the numbering of GridNode's quads, k = 0 at the bottom left and 3 at the top right, and
  // samples away from the borders between them.
  HeadlessGL::Pixel quadrantPixel(int k) const { return gl_->pixel(k % 2 == 0 ? 4 : 12, k / 2 == 0 ? 4 : 12); }

  void drawNode(CCNode* node) {
    // Transparent black makes a quadrant that nothing drew over differ from one drawn in opaque
    // black. The draw counter is reset so that it covers this visit alone.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    g_uNumberOfDraws = 0;
    node->visit();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
};

TEST_F(AtlasNodeTest, ItemsPerRowAndColumnComeFromTheTextureSize) {
  auto* texture = new CCTexture2D();
  texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 256, 128, CCSize(256, 128));
  auto* node = new CCAtlasNode();
  ASSERT_TRUE(node->initWithTexture(texture, 12, 32, 3));
  // 256 / 12 is 21.3, and only whole items count, which gives 21 across. Down, 128 / 32 is exactly
  // 4.
  EXPECT_EQ(node->getItemsPerRow(), 21u);
  EXPECT_EQ(node->getItemsPerColumn(), 4u);
  EXPECT_EQ(node->getQuadsToDraw(), 3u);
  EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 3u);
  EXPECT_EQ(node->getTexture(), texture);

  EXPECT_FALSE(node->initWithTexture(nullptr, 12, 32, 3));
  EXPECT_FALSE(node->initWithTexture(texture, 0, 32, 3));
  EXPECT_EQ(CCAtlasNode::create("no-such-tiles.png", 4, 4, 1), nullptr);
  node->release();
  texture->release();
}

// A size in points that holds no count of items (what a content scale of 0, a
// negative one, NaN or one near 0 gives) is refused, and a node keeps its cells.
TEST_F(AtlasNodeTest, ATextureSizeNoItemCountFitsIsRefused) {
  CCTexture2D* fits = new CCTexture2D();
  fits->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 64, 64, CCSize(64, 64));
  auto* node = new CCAtlasNode();
  ASSERT_TRUE(node->initWithTexture(fits, 8, 16, 1));
  const float inf = std::numeric_limits<float>::infinity();
  // The pixel size stays 64 x 64 and only the size in points is wrong. For the last one, 1e30 / 16
  // is far beyond what an unsigned int holds.
  for (CCSize points : {CCSize(inf, 64), CCSize(64, std::nanf("")), CCSize(-8, 64), CCSize(64, 1e30f)}) {
    auto* texture = new CCTexture2D();
    texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 64, 64, points);
    EXPECT_FALSE(node->initWithTexture(texture, 8, 16, 2)) << points.width << " x " << points.height;
    // Still 64 / 8 = 8 and 64 / 16 = 4 from the first texture, so a refused call changed neither
    // the counts nor the texture.
    EXPECT_EQ(node->getItemsPerRow(), 8u);
    EXPECT_EQ(node->getItemsPerColumn(), 4u);
    EXPECT_EQ(node->getTexture(), fits);
    texture->release();
  }
  node->release();
  fits->release();
}

// An item wider than the texture would leave 0 items across, and every item
// would be cut from cell 0: refused with a line, the node keeping what it
// had. Nothing divides by the items down: a taller item is made.
TEST_F(AtlasNodeTest, ItemsWiderThanTheTextureAreRefusedTallerOnesMade) {
  auto* texture = new CCTexture2D();
  texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 32, 16, CCSize(32, 16));
  auto* node = new CCAtlasNode();
  ASSERT_TRUE(node->initWithTexture(texture, 32, 16, 1)) << "one item as large as the texture";
  EXPECT_EQ(node->getItemsPerRow(), 1u);
  EXPECT_EQ(node->getItemsPerColumn(), 1u);
  struct Case {
    unsigned int width, height;
    const char* side;
  };
  CapturedStdout out;
  // 33 is one more than the texture's width of 32, the smallest refusal. 40 x 40 is too large both
  // ways and is refused as well.
  for (auto [width, height] : {std::pair{33u, 8u}, {40u, 40u}}) {
    EXPECT_FALSE(node->initWithTexture(texture, width, height, 2)) << width << " x " << height;
    EXPECT_EQ(node->getItemsPerRow(), 1u);
    EXPECT_EQ(node->getItemWidth(), 32u);
    EXPECT_EQ(node->getQuadsToDraw(), 1u);
  }
  // The same mistake from the same place is said once.
  EXPECT_EQ(out.text(),
            "Cocos2d: CCAtlasNode: an item of 33 x 8 is wider than its texture of 32 x 16 points, which then holds no "
            "whole item across; refused\n");
  CapturedStdout taller;
  ASSERT_TRUE(node->initWithTexture(texture, 16, 17, 2)) << "an item taller than the texture";
  EXPECT_EQ(taller.text(), "");
  EXPECT_EQ(node->getItemsPerRow(), 2u);
  // 16 / 17 leaves no whole item down, and the node is made all the same with 32 / 16 = 2 across.
  EXPECT_EQ(node->getItemsPerColumn(), 0u);
  EXPECT_EQ(node->getItemHeight(), 17u);
  EXPECT_EQ(node->getQuadsToDraw(), 2u);
  node->release();
  texture->release();
}

TEST_F(AtlasNodeTest, OpacityModifiesTheColourOfPremultipliedTextures) {
  auto* node = new CCAtlasNode();
  ASSERT_TRUE(node->initWithTexture(cellTexture(true), 1, 1, 4));
  EXPECT_TRUE(node->isOpacityModifyRGB());
  EXPECT_EQ(node->getBlendFunc().src, static_cast<GLenum>(GL_ONE));

  node->setOpacity(128);
  node->setColor(ccc3(255, 0, 0));
  // The shown red is 255 * 128 / 255 = 128, while getColor still returns the colour as it was set.
  EXPECT_EQ(rgb(node->getDisplayedColor()), (Rgb{128, 0, 0}));
  EXPECT_EQ(rgb(node->getColor()), (Rgb{255, 0, 0}));
  // Full opacity brings back 255, so the shown colour is worked out from the one that was set and
  // not from the dimmed one.
  node->setOpacity(255);
  EXPECT_EQ(rgb(node->getDisplayedColor()), (Rgb{255, 0, 0})) << "the colour follows the opacity";

  node->setOpacity(64);
  // With the switch off, opacity 64 no longer scales the colour, so both getters agree on 255.
  node->setOpacityModifyRGB(false);
  EXPECT_EQ(rgb(node->getColor()), (Rgb{255, 0, 0}));
  EXPECT_EQ(rgb(node->getDisplayedColor()), (Rgb{255, 0, 0}));

  ASSERT_TRUE(node->initWithTexture(cellTexture(false), 1, 1, 4));
  EXPECT_FALSE(node->isOpacityModifyRGB());
  EXPECT_EQ(node->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
  EXPECT_EQ(node->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
  node->release();
}

TEST_F(AtlasNodeTest, DrawsItsCellsTintedInOneCall) {
  auto* node = new GridNode();
  ASSERT_TRUE(node->initWithTexture(cellTexture(false), 1, 1, 4));
  EXPECT_EQ(node->getItemsPerRow(), 2u);
  // The reverse order puts white, blue, green and red on quads 0 to 3, so no quad shows the cell
  // of its own number and a mix-up of the two would be seen.
  node->cells = {3, 2, 1, 0};
  node->updateAtlasValues();

  drawNode(node);
  EXPECT_EQ(g_uNumberOfDraws, 1u);
  const HeadlessGL::Pixel want[4] = {{255, 255, 255, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(pixelIs(quadrantPixel(k), want[k])) << k;

  node->setColor(ccc3(0, 255, 0));
  node->setQuadsToDraw(3);
  drawNode(node);
  // The tint multiplies each channel: white turns green, blue turns black and green stays. The
  // fourth quad is left out by setQuadsToDraw(3), so its quadrant keeps the clear colour with
  // alpha 0.
  const HeadlessGL::Pixel tinted[4] = {{0, 255, 0, 255}, {0, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 0, 0}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(pixelIs(quadrantPixel(k), tinted[k])) << k;
  node->release();
}

}  // namespace
}  // namespace cocos2d::testing
