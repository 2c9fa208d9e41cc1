/*
 * Checks CCLabelAtlas, which cuts each character from a grid of equal cells in one texture, from
 * the quads it builds to the pixels it leaves in a headless GL view. Small images with one flat
 * colour per cell are built in memory, so a single pixel read back tells which cell was drawn.
 * Layout tests use a texture without content and read the quads; drawing tests set up a 16 x 16
 * projection and then visit the label. Tests that load by path write their maps and property lists
 * into the fixture's scratch folder first. Log lines are checked by capturing stdout before the
 * label is made.
 */
#include <string>
#include <vector>

#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "cocos2dx/textures/TextureFixture.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// A character map one row high: cell i is filled with colors[i].
class MapImage : public CCImage {
 public:
  // The image is as wide as all cells together: three colours with 4 x 8 cells give 12 x 8 pixels
  // of 4 bytes each. Cell sizes must be above 0, since x is divided by the cell width below.
  MapImage(const std::vector<ccColor4B>& colors, int cellWidth, int cellHeight) {
    const int width = cellWidth * int(colors.size());
    auto* pixels = new unsigned char[size_t(width) * size_t(cellHeight) * 4];
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < width; ++x) {
        // Integer division turns a pixel column into a cell: with cells 4 wide, columns 4 to 7
        // give 1, the second colour.
        const ccColor4B& c = colors[size_t(x / cellWidth)];
        unsigned char* p = pixels + 4 * (size_t(y) * size_t(width) + size_t(x));
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    }
    // The buffer is handed over here and not deleted by this class.
    adoptPixels(pixels, width, cellHeight, false);
  }
};

// A map of two 4 x 4 cells: cell 0 red over green, cell 1 blue.
class TwoCellImage : public CCImage {
 public:
  // Row 0 is the top of the picture, so red is the upper half of cell 0. Two colours in one cell
  // let a test tell the top rows from the repeated bottom row, which a flat cell could not show.
  TwoCellImage() {
    auto* pixels = new unsigned char[8 * 4 * 4];
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const ccColor4B c = x >= 4  ? ccColor4B{0, 0, 255, 255}
                            : y < 2 ? ccColor4B{255, 0, 0, 255}
                                    : ccColor4B{0, 255, 0, 255};
        unsigned char* p = pixels + 4 * (y * 8 + x);
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
    }
    adoptPixels(pixels, 8, 4, false);
  }
};

// Keeps what the tests share: labels made from a texture in hand, a pixel-exact view, and a folder
// for files that are loaded by path.
class LabelAtlasTest : public TextureTest {
 protected:
  // The cache lets go of the textures loaded by path while the base fixture is still up, so the
  // base teardown has to come last.
  void TearDown() override {
    CCTextureCache::purgeSharedTextureCache();
    TextureTest::TearDown();
  }

  // A texture of the size with no content: only its size matters to the quads.
  static CCTexture2D* blankTexture(unsigned int width, unsigned int height) {
    // The reference from new is given to the autorelease pool, so a caller can pass the texture
    // straight into labelOf without releasing it.
    auto* texture = new CCTexture2D();
    texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, width, height,
                          CCSize(float(width), float(height)));
    texture->autorelease();
    return texture;
  }

  static CCLabelAtlas* labelOf(const char* text, CCTexture2D* texture, unsigned int w, unsigned int h,
                               unsigned int start) {
    // A failed init is recorded but does not stop the test, and the label is returned all the
    // same. The caller holds no reference of its own: the pool has it.
    auto* label = new CCLabelAtlas();
    EXPECT_TRUE(label->initWithString(text, texture, w, h, start));
    label->autorelease();
    return label;
  }

  // There is no bounds check, so i must be below the atlas's quad count. The reference points into
  // the atlas's own array; fetch it again after setString, which can grow that array.
  static const ccV3F_C4B_T2F_Quad& quadAt(CCLabelAtlas* label, unsigned int i) {
    return label->getTextureAtlas()->getQuads()[i];
  }

  // One point per pixel over the 16 x 16 view, cleared.
  void drawInPixels(CCNode* node) {
    // The projection maps 0 to 16 on both axes, so one point covers one pixel with y up. The stack
    // is switched back to modelview before the visit, because node transforms belong there and not
    // on the projection.
    ccMatrixStackSelect(CC_GL_PROJECTION);
    ccMat4 ortho;
    ccMat4Ortho(&ortho, 0, 16, 0, 16, -1, 1);
    ccMatrixStackLoadIdentity();
    ccMatrixStackMultiply(&ortho);
    ccMatrixStackSelect(CC_GL_MODELVIEW);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    node->visit();
  }

  ScratchFolder scratch_;
};

TEST_F(LabelAtlasTest, DigitsTakeTheirCellsSideBySide) {
  // 10 cells of 16 x 24 in a row, two rows.
  CCLabelAtlas* label = labelOf("123", blankTexture(160, 48), 16, 24, '0');
  EXPECT_STREQ(label->getString(), "123");
  // Three characters of 16 points give 48; the height is that of one cell.
  EXPECT_EQ(label->getContentSize().width, 48.0f);
  EXPECT_EQ(label->getContentSize().height, 24.0f);
  EXPECT_EQ(label->getQuadsToDraw(), 3u);
  ASSERT_EQ(label->getTextureAtlas()->getTotalQuads(), 3u);
  for (unsigned int i = 0; i < 3; ++i) {
    // Character i stands at 16 * i, but its picture comes from cell i + 1, as '1' lies one past
    // the start character '0'. For i = 0 the cell spans 16 / 160 = 0.1 to 0.2 across, and 24 / 48
    // = 0.5 down.
    const ccV3F_C4B_T2F_Quad& quad = quadAt(label, i);
    EXPECT_EQ(quad.bl.vertices.x, 16.0f * i);
    EXPECT_EQ(quad.bl.vertices.y, 0.0f);
    EXPECT_EQ(quad.tr.vertices.x, 16.0f * i + 16);
    EXPECT_EQ(quad.tr.vertices.y, 24.0f);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.1f * (i + 1)) << "cell " << i + 1;
    EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.1f * (i + 2));
    EXPECT_EQ(quad.tl.texCoords.v, 0.0f);
    EXPECT_EQ(quad.br.texCoords.v, 0.5f);
  }
}

// The cell is the character's code minus the start code, modulo 256; the column is the cell modulo
// 10 and the row is the cell divided by 10. For '<' that is 60 - 48 = 12: column 2, row 1, so u =
// 32 / 160 = 0.2 and v = 24 / 48 = 0.5. Cell 240 gives row 24 and v = 24 * 24 / 48 = 12, far
// outside the texture, and no clamp is applied to it.
TEST_F(LabelAtlasTest, CellsWrapRowByRowAndModulo256) {
  struct Case {
    const char* text;
    float left, top;
  };
  // start '0', 10 cells a row of 16 x 24 pixels in a 160 x 48 texture.
  const Case cases[] = {
      {"<", 0.2f, 0.5f},   // start + 12: third cell of the second row
      {" ", 0.0f, 12.0f},  // 32 - 48 wraps to cell 240: row 24
      {"9", 0.9f, 0.0f},
  };
  for (const Case& c : cases) {
    CCLabelAtlas* label = labelOf(c.text, blankTexture(160, 48), 16, 24, '0');
    EXPECT_FLOAT_EQ(quadAt(label, 0).tl.texCoords.u, c.left) << c.text;
    EXPECT_FLOAT_EQ(quadAt(label, 0).tl.texCoords.v, c.top) << c.text;
  }
}

TEST_F(LabelAtlasTest, ShorterTextDrawsFewerQuadsLongerTextGrowsTheAtlas) {
  CCLabelAtlas* label = labelOf("12345", blankTexture(160, 48), 16, 24, '0');
  // Two numbers part ways here: the atlas still holds five quads, while only the first two are to
  // be drawn. Content size follows the text and not the atlas.
  label->setString("12");
  EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 5u) << "the quad count never shrinks";
  EXPECT_EQ(label->getQuadsToDraw(), 2u);
  EXPECT_EQ(label->getContentSize().width, 32.0f);

  // Seven characters exceed the five the atlas was filled with, so its capacity has to grow before
  // the new quads are written. The last one starts at 6 * 16 = 96.
  label->setString("1234567");
  EXPECT_GE(label->getTextureAtlas()->getCapacity(), 7u);
  EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 7u);
  EXPECT_EQ(label->getQuadsToDraw(), 7u);
  EXPECT_EQ(quadAt(label, 6).bl.vertices.x, 96.0f);

  // A null text counts as an empty one, and getString still returns a usable string.
  label->setString(nullptr);
  EXPECT_STREQ(label->getString(), "");
  EXPECT_EQ(label->getQuadsToDraw(), 0u);
  EXPECT_EQ(label->getContentSize().width, 0.0f);
}

TEST_F(LabelAtlasTest, ShowsTextFromTheCharacterMap) {
  // Cell 0 is red, 1 green and 2 blue, so the text "210" must show them in reverse. A label that
  // ignored the characters and copied the map would fail.
  MapImage image({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}, 4, 8);
  auto* texture = new CCTexture2D();
  ASSERT_TRUE(texture->initWithImage(&image));
  // Nearest filtering keeps a cell's colour from mixing with its neighbour's at the edge, which
  // the exact colour checks depend on.
  texture->setAliasTexParameters();
  CCLabelAtlas* label = labelOf("210", texture, 4, 8, '0');
  // The label holds its own reference to the texture, so the creator's can go before drawing.
  texture->release();

  g_uNumberOfDraws = 0;
  drawInPixels(label);
  EXPECT_EQ(g_uNumberOfDraws, 1u);
  // Each sample lies in the middle of a 4 x 8 cell: x = 2, 6 and 10 for the three characters, and
  // y = 4. The last two samples lie just outside the 12 x 8 text.
  EXPECT_TRUE(pixelIs(gl_->pixel(2, 4), {0, 0, 255, 255}));
  EXPECT_TRUE(pixelIs(gl_->pixel(6, 4), {0, 255, 0, 255}));
  EXPECT_TRUE(pixelIs(gl_->pixel(10, 4), {255, 0, 0, 255}));
  EXPECT_TRUE(pixelIs(gl_->pixel(14, 4), {0, 0, 0, 0})) << "right of the text";
  EXPECT_TRUE(pixelIs(gl_->pixel(2, 12), {0, 0, 0, 0})) << "above the text";

  label->setString("1");
  label->setOpacity(128);
  // Only the colour is cleared: the matrices that drawInPixels set are still in place, so a bare
  // visit is enough.
  glClear(GL_COLOR_BUFFER_BIT);
  label->visit();
  // Opacity 128 is about half, and blending multiplies the source by its own alpha: green becomes
  // 255 * 128 / 255 = 128, and alpha 128 * 128 / 255 = 64. The tolerance of 2 covers rounding.
  EXPECT_TRUE(pixelIs(gl_->pixel(2, 4), {0, 128, 0, 64}, 2)) << "green at half opacity, alpha blended by itself";
  EXPECT_TRUE(pixelIs(gl_->pixel(6, 4), {0, 0, 0, 0})) << "only the new length is drawn";
}

TEST_F(LabelAtlasTest, CharacterMapPropertyList) {
  MapImage image({{255, 0, 0, 255}, {0, 255, 0, 255}}, 25, 30);
  ASSERT_TRUE(image.saveToFile(scratch_.path("digits.png").c_str(), false));
  auto plist = [&](const std::string& name, const std::string& entries) {
    return scratch_.write(name, bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                        "<plist version=\"1.0\"><dict>" +
                                        entries + "</dict></plist>\n"));
  };
  const std::string complete =
      "<key>version</key><integer>1</integer>"
      "<key>textureFilename</key><string>digits.png</string>"
      "<key>itemWidth</key><integer>25</integer>"
      "<key>itemHeight</key><integer>30</integer>"
      "<key>firstChar</key><integer>48</integer>";
  std::string good = plist("digits.plist", complete);

  CCDirector* director = CCDirector::sharedDirector();
  const float scale = director->getContentScaleFactor();
  // The scale is raised only around create and put back before the assertion, so a null label
  // cannot leave the director at scale 2.
  director->setContentScaleFactor(2);
  CCLabelAtlas* label = CCLabelAtlas::create("01", good.c_str());
  director->setContentScaleFactor(scale);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getItemWidth(), 12u) << "25 pixels at scale 2, truncated";
  EXPECT_EQ(label->getItemHeight(), 15u);
  // The property list gives a bare file name; the texture is found in the cache under the full
  // path, in the folder that holds the list.
  EXPECT_EQ(label->getTexture(),
            CCTextureCache::sharedTextureCache()->textureForKey(scratch_.path("digits.png").c_str()));

  std::string noWidth = plist("nowidth.plist",
                              "<key>textureFilename</key><string>digits.png</string>"
                              "<key>itemHeight</key><integer>30</integer><key>firstChar</key><integer>48</integer>");
  std::string noImage = plist("noimage.plist",
                              "<key>textureFilename</key><string>missing.png</string>"
                              "<key>itemWidth</key><integer>25</integer><key>itemHeight</key><integer>30</integer>"
                              "<key>firstChar</key><integer>48</integer>");
  std::string zeroWidth = plist("zero.plist",
                                "<key>textureFilename</key><string>digits.png</string>"
                                "<key>itemWidth</key><string></string><key>itemHeight</key><integer>30</integer>"
                                "<key>firstChar</key><integer>48</integer>");
  std::string garbage = scratch_.write("garbage.plist", bytesOf("not a property list"));
  // Each list fails for a different reason, and create answers each with null rather than with a
  // half-made label.
  for (const std::string& path : {noWidth, noImage, zeroWidth, garbage, scratch_.path("absent.plist")})
    EXPECT_EQ(CCLabelAtlas::create("01", path.c_str()), nullptr) << path;
  EXPECT_EQ(CCLabelAtlas::create("01", "no-such-map.png", 4, 4, '0'), nullptr);
  // A cell wider than the 50 x 30 map: every character would be cut from
  // cell 0. A taller one is made.
  const std::string sized =
      "<key>textureFilename</key><string>digits.png</string><key>firstChar</key><integer>48</integer>";
  const std::string wide = plist("wide.plist", sized +
                                                   "<key>itemWidth</key><integer>51</integer>"
                                                   "<key>itemHeight</key><integer>30</integer>");
  EXPECT_EQ(CCLabelAtlas::create("01", wide.c_str()), nullptr);
  const std::string tall = plist("tall.plist", sized +
                                                   "<key>itemWidth</key><integer>25</integer>"
                                                   "<key>itemHeight</key><integer>31</integer>");
  CCLabelAtlas* taller = CCLabelAtlas::create("01", tall.c_str());
  ASSERT_NE(taller, nullptr);
  // Two cells of 25 give 50. The height is the 31 points asked for and not the map's 30.
  EXPECT_TRUE(taller->getContentSize().equals(CCSize(50, 31)));
  // The pair marks the limit: 51 exceeds the map's 50 pixels and is refused, while 50 fits exactly
  // once and is accepted.
  EXPECT_EQ(CCLabelAtlas::create("01", scratch_.path("digits.png").c_str(), 51, 30, '0'), nullptr);
  EXPECT_NE(CCLabelAtlas::create("01", scratch_.path("digits.png").c_str(), 50, 30, '0'), nullptr);
}

// A cell taller than its map is drawn as any cell: the map's rows at its top,
// the map's bottom row repeated below them (the texture's edge), and the
// cells across the map as they are.
TEST_F(LabelAtlasTest, ACellTallerThanItsMapIsDrawnWithTheMapAtItsTop) {
  TwoCellImage image;
  auto* texture = new CCTexture2D();
  ASSERT_TRUE(texture->initWithImage(&image));
  texture->setAliasTexParameters();
  // The line about the cells is printed while the label is initialised, so capturing has to start
  // before labelOf.
  CapturedStdout log;
  CCLabelAtlas* label = labelOf("01", texture, 4, 8, '0');
  texture->release();
  EXPECT_NE(log.text().find("CCLabelAtlas of a texture of 8 x 4 pixels: cells of 4 x 8 points do not divide its "
                            "image of 8 x 4 points: a cell is taller than the image: each shows the image at its top "
                            "and the image's bottom row of pixels repeated below it; it holds 2 cells, 2 across and 1 "
                            "down, for the characters from \"0\" (48) on (said once per image and cell size)"),
            std::string::npos)
      << log.text();
  // Across, 8 / 4 = 2. Down, 4 / 8 is 0 in whole numbers, so code that divides by this count must
  // allow for 0, even though the log line speaks of 1 down.
  EXPECT_EQ(label->getItemsPerRow(), 2u);
  EXPECT_EQ(label->getItemsPerColumn(), 0u);
  EXPECT_TRUE(label->getContentSize().equals(CCSize(8, 8)));
  // The quad covers the whole cell, so v runs to 8 / 4 = 2. Past 1 the texture's edge is repeated,
  // which fills the lower half.
  EXPECT_FLOAT_EQ(quadAt(label, 0).bl.texCoords.v, 2.0f) << "8 rows of a map 4 high";

  drawInPixels(label);
  struct Case {
    int x, y;
    HeadlessGL::Pixel colour;
    const char* what;
  };
  // With y up, the map's four rows land on y = 7 down to 4: red on 7 and 6, green on 5 and 4. Rows
  // 3 to 0 repeat the last green row.
  for (const Case& c : {Case{2, 7, {255, 0, 0, 255}, "the map's red top rows, at the cell's top"},
                        {2, 5, {0, 255, 0, 255}, "its green rows below them"},
                        {2, 1, {0, 255, 0, 255}, "its bottom row repeated to the cell's bottom"},
                        {6, 1, {0, 0, 255, 255}, "the second cell"},
                        {2, 9, {0, 0, 0, 0}, "above the label"},
                        {10, 4, {0, 0, 0, 0}, "right of the label"}})
    EXPECT_TRUE(pixelIs(gl_->pixel(c.x, c.y), c.colour)) << c.what;
}

// A map whose cells leave part of its image out, and a character past its
// cells, are each said once per map; the label draws as before.
TEST_F(LabelAtlasTest, CellsThatDoNotDivideTheMapAndCharactersPastItAreSaidOnce) {
  // Three 4 x 8 cells: red, green, blue.
  MapImage image({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}, 4, 8);
  ASSERT_TRUE(image.saveToFile(scratch_.path("digits.png").c_str(), false));
  const std::string map = scratch_.path("digits.png");
  CapturedStdout log;
  // ':' is 58 - 48 = cell 10 in a map of 3 cells, so it gets the first line; the label is still
  // made.
  CCLabelAtlas* label = CCLabelAtlas::create("0:1", map.c_str(), 4, 8, '0');
  ASSERT_NE(label, nullptr);
  CCLabelAtlas::create("2", map.c_str(), 4, 8, '0');
  // The same stray character appears twice more, and the count below must still be 1.
  label->setString("1:0:");
  // Cells 5 wide fit twice into 12 pixels and leave 2 over. The second label with this size must
  // add no further line.
  CCLabelAtlas* wide = CCLabelAtlas::create("0", map.c_str(), 5, 8, '0');
  ASSERT_NE(wide, nullptr);
  CCLabelAtlas::create("1", map.c_str(), 5, 8, '0');
  const std::string text = log.text();

  const std::string named = "CCLabelAtlas of " + ccQuoted(map) + ": ";
  for (const std::string& line :
       {named + "the text \"0:1\" has \":\" (58), which is none of its 3 cells, for the characters from \"0\" "
                "(48) on, so in its place it draws what lies past its cells: the image's edge pixels, stretched "
                "(said once per image and character)",
        named + "cells of 5 x 8 points do not divide its image of 12 x 8 points: the last 2 points at its right "
                "are in no cell; it holds 2 cells, 2 across and 1 down, for the characters from \"0\" (48) on "
                "(said once per image and cell size)"}) {
    EXPECT_EQ(occurrences(text, line), 1) << text;
  }
  EXPECT_EQ(text.find("cells of 4 x 8"), std::string::npos) << "4-point cells divide 12 points";

  // The ':' takes cell 10, past the one row: the bottom row of its column's
  // cell, the green one, stretched over its place.
  label->setString("0:");
  CCTexture2D* texture = label->getTexture();
  texture->setAliasTexParameters();
  drawInPixels(label);
  EXPECT_TRUE(pixelIs(gl_->pixel(2, 4), {255, 0, 0, 255}));
  // Cell 10 with 3 cells a row is column 10 % 3 = 1, the green one, in row 3. Its v lies past 1,
  // so the texture's edge pixels are drawn.
  EXPECT_TRUE(pixelIs(gl_->pixel(6, 4), {0, 255, 0, 255})) << "what lies past the cells";
}

}  // namespace
}  // namespace cocos2d::testing
