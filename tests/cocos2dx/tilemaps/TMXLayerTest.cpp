/*
 * Builds small TMX maps from XML text, takes one layer from each and checks its cell arithmetic,
 * its quads and its drawn pixels. A layer keeps a grid of GIDs, an atlas with one quad for each
 * filled cell, a sorted array naming the cell behind each quad, and sprites made on demand by
 * tileAt. The editing tests check that these stay in step when a tile is set, removed or flipped.
 * Others cover the atlas size limit, cells outside the layer and the state after releaseMap, which
 * gives up the GID grid but leaves the quads drawable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "TileMapTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/tilemaps/CCTMXLayer.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"

namespace cocos2d::testing {
namespace {

// The flags share the 32-bit cell value with the GID, so 1 | H in a map's data means tile 1
// mirrored left to right. setTileGID takes them as a separate argument.
constexpr uint32_t H = kCCTMXTileHorizontalFlag;
constexpr uint32_t V = kCCTMXTileVerticalFlag;
constexpr uint32_t D = kCCTMXTileDiagonalFlag;

class TMXLayerTest : public TileMapTest {
 protected:
  // The base class goes first, because the tileset is written into its folder_.
  void SetUp() override {
    TileMapTest::SetUp();
    writeTileset(folder_);
  }

  CCTMXTiledMap* map(const std::string& body, const std::string& orientation = "orthogonal", int width = 4,
                     int height = 4, int tileWidth = 8, int tileHeight = 8) {
    // The scratch folder is handed over as the place to look for the tileset image that the XML
    // names.
    return CCTMXTiledMap::createWithXML(mapDocument(orientation, width, height, tileWidth, tileHeight, body).c_str(),
                                        folder_.path("").c_str());
  }

  // One layer "l" of width x height cells over the test tileset.
  CCTMXLayer* layer(const std::vector<uint32_t>& gids, int width, int height,
                    const std::string& orientation = "orthogonal", int tileWidth = 8, int tileHeight = 8,
                    const std::string& extra = "") {
    // The layer has the same size in cells as the map. The extra text lands inside the layer's
    // opening tag, so it can add attributes, or close the tag and start a properties element.
    CCTMXTiledMap* tiled = map(tilesetElement("tiles.png") + layerElement("l", width, height, gids, extra), orientation,
                               width, height, tileWidth, tileHeight);
    // An ASSERT cannot be used in a function that returns a value, so the failure is noted and
    // null returned; callers assert on the layer.
    EXPECT_NE(tiled, nullptr);
    if (tiled == nullptr) return nullptr;
    maps_.push_back(tiled);
    return tiled->layerNamed("l");
  }

  // Each quarter of an 8 x 8 cell at (x, y) from the view's bottom-left, its
  // inner 2 x 2 pixels checked.
  ::testing::AssertionResult quarters(int x, int y, const Pixel& topLeft, const Pixel& topRight,
                                      const Pixel& bottomLeft, const Pixel& bottomRight) {
    // A quarter is 4 x 4 pixels. Starting one pixel in and reading 2 x 2 leaves its border out, so
    // blending at the edges cannot upset the check. The first wrong quarter is the one reported.
    for (auto [qx, qy, colour] :
         {std::tuple{x, y + 4, topLeft}, {x + 4, y + 4, topRight}, {x, y, bottomLeft}, {x + 4, y, bottomRight}}) {
      ::testing::AssertionResult result = regionIs(qx + 1, qy + 1, 2, 2, colour);
      if (!result) return result;
    }
    return ::testing::AssertionSuccess();
  }

  std::vector<CCTMXTiledMap*> maps_;
};

TEST_F(TMXLayerTest, PositionAtFollowsTheOrientation) {
  struct Case {
    const char* orientation;
    int tileWidth, tileHeight;
    float scale;
    CCPoint cell, expected;
  };
  const std::vector<uint32_t> filled(100, 2);
  // Positions are a tile's bottom-left corner with y pointing up, so the top row of ten 32 pixel
  // rows sits at 320 - 32 = 288. For isometric cell (1, 0), x is 32 x (10 + 1 - 0 - 1) = 320 and y
  // is 16 x (20 - 1 - 0 - 2) = 272. Hexagonal columns stand three quarters of a tile apart, 24
  // pixels, and odd ones drop by 16. A scale of 2 halves the results.
  for (const Case& c : {Case{"orthogonal", 32, 32, 1, {0, 0}, {0, 288}},
                        {"orthogonal", 32, 32, 1, {3, 9}, {96, 0}},
                        {"orthogonal", 32, 32, 2, {0, 0}, {0, 144}},
                        {"orthogonal", 32, 32, 2, {3, 9}, {48, 0}},
                        {"isometric", 64, 32, 1, {0, 0}, {288, 288}},
                        {"isometric", 64, 32, 1, {1, 0}, {320, 272}},
                        {"hexagonal", 32, 32, 1, {1, 0}, {24, 272}},
                        {"hexagonal", 32, 32, 1, {2, 0}, {48, 288}}}) {
    // The scale is set before the layer is built, since its content size is worked out in points
    // as well.
    CCDirector::sharedDirector()->setContentScaleFactor(c.scale);
    CCTMXLayer* l = layer(filled, 10, 10, c.orientation, c.tileWidth, c.tileHeight);
    ASSERT_NE(l, nullptr) << c.orientation;
    const CCPoint position = l->positionAt(c.cell);
    EXPECT_FLOAT_EQ(position.x, c.expected.x) << c.orientation << " " << c.cell.x << "," << c.cell.y << " x" << c.scale;
    EXPECT_FLOAT_EQ(position.y, c.expected.y) << c.orientation << " " << c.cell.x << "," << c.cell.y << " x" << c.scale;
    // The width is plain columns times tile width for all three orientations, although hexagonal
    // columns overlap.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 10 * c.tileWidth / c.scale);
  }
}

// positionAt reads no tile: the same arithmetic answers for any cell, whole
// or not, inside the layer or not, before and after releaseMap.
TEST_F(TMXLayerTest, PositionAtAnswersForAnyCell) {
  struct Case {
    const char* orientation;
    CCPoint cell, expected;
  };
  const std::vector<uint32_t> filled(6, 2);
  // The map has 3 x 2 cells of 32 pixels, so orthogonal y is (2 - row - 1) x 32: 32 for row 0 and
  // -32 for row 2, below the layer. For isometric cell (1.5, 0), x is 16 x (3 + 1.5 - 1) = 56 and
  // y is 16 x (4 - 1.5 - 2) = 8.
  for (const Case& c : {Case{"orthogonal", {3, 0}, {96, 32}},
                        {"orthogonal", {-1, 0}, {-32, 32}},
                        {"orthogonal", {1.5f, 0}, {48, 32}},
                        {"orthogonal", {0.25f, 2}, {8, -32}},
                        {"orthogonal", {1e6f, -1e6f}, {32e6f, 32000032}},
                        {"isometric", {1.5f, 0}, {56, 8}},
                        {"isometric", {-1, 0}, {16, 48}},
                        {"isometric", {3, 2}, {48, -48}},
                        // Odd columns sit half a tile lower, by the whole part of the column.
                        {"hexagonal", {1.5f, 0}, {36, 16}},
                        {"hexagonal", {2.5f, 0}, {60, 32}},
                        {"hexagonal", {3, 0}, {72, 16}},
                        {"hexagonal", {-1, 0}, {-24, 16}},
                        {"hexagonal", {-2, 1}, {-48, 0}}}) {
    CCTMXLayer* l = layer(filled, 3, 2, c.orientation, 32, 32);
    ASSERT_NE(l, nullptr) << c.orientation;
    for (bool released : {false, true}) {
      // The second pass asks the same layer again without its GID grid, which the answer must not
      // depend on.
      if (released) l->releaseMap();
      CCPoint position;
      std::string log;
      {
        CapturedStdout out;
        position = l->positionAt(c.cell);
        log = out.text();
      }
      EXPECT_FLOAT_EQ(position.x, c.expected.x) << c.orientation << " " << c.cell.x << "," << c.cell.y << released;
      EXPECT_FLOAT_EQ(position.y, c.expected.y) << c.orientation << " " << c.cell.x << "," << c.cell.y << released;
      EXPECT_EQ(log, "") << "no cell is refused";
    }
  }
  // Nor is a cell that is no number: it answers what the arithmetic gives.
  CCTMXLayer* l = layer(filled, 3, 2, "hexagonal", 32, 32);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(std::isnan(l->positionAt(CCPoint(NAN, 0)).x));
  EXPECT_TRUE(std::isinf(l->positionAt(CCPoint(INFINITY, 0)).x));
}

TEST_F(TMXLayerTest, AutomaticVertexZDependsOnTheCell) {
  struct Case {
    const char* orientation;
    CCPoint cell;
    float expected;
  };
  const std::vector<uint32_t> filled(100, 2);
  // Orthogonal depth follows the row, -(10 - row), so row 9 gives -1. Isometric depth follows
  // column plus row, -(20 - (9 + 9)) = -2. Lower tiles thus come out nearer. Hexagonal layers stay
  // at 0.
  for (const Case& c : {Case{"orthogonal", {0, 0}, -10},
                        {"orthogonal", {5, 9}, -1},
                        {"isometric", {0, 0}, -20},
                        {"isometric", {9, 9}, -2},
                        {"hexagonal", {3, 4}, 0}}) {
    // The text starts by closing the layer's opening tag and leaves its own last bracket off,
    // because the code after it supplies that bracket.
    const std::string properties =
        "><properties><property name=\"cc_vertexz\" value=\"automatic\"/>"
        "<property name=\"cc_alpha_func\" value=\"0.5\"/></properties";
    CCTMXTiledMap* tiled = map(tilesetElement("tiles.png") + "<layer name=\"l\" width=\"10\" height=\"10\"" +
                                   properties + ">" + dataElement(filled) + "</layer>",
                               c.orientation, 10, 10, 8, 8);
    ASSERT_NE(tiled, nullptr);
    CCTMXLayer* l = tiled->layerNamed("l");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isAutomaticVertexZ());
    // Automatic depth selects the alpha test program, in contrast to the fixed depth in the next
    // test.
    EXPECT_EQ(l->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
    // The quad written at build time and the sprite made later agree.
    const unsigned int index = unsigned(c.cell.x + 10 * c.cell.y);
    // Every cell is filled, so a quad's place in the atlas equals its cell number: (5, 9) is quad
    // 5 + 10 x 9 = 95. With empty cells before it the two would differ.
    EXPECT_FLOAT_EQ(l->getTextureAtlas()->getQuads()[index].bl.vertices.z, c.expected) << c.orientation;
    CCSprite* tile = l->tileAt(c.cell);
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->getVertexZ(), c.expected) << c.orientation;
  }
}

TEST_F(TMXLayerTest, FixedVertexZKeepsTheNormalProgram) {
  CCTMXLayer* l = layer({2, 3, 4, 2}, 2, 2, "orthogonal", 8, 8,
                        "><properties><property name=\"cc_vertexz\" value=\"-5\"/></properties");
  ASSERT_NE(l, nullptr);
  EXPECT_FALSE(l->isAutomaticVertexZ());
  // A number in cc_vertexz is used as it stands for every tile, whatever its row.
  EXPECT_EQ(l->getVertexZValue(), -5);
  EXPECT_EQ(l->getShaderProgram(), CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  for (unsigned int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(l->getTextureAtlas()->getQuads()[i].tr.vertices.z, -5) << i;
  // Properties keep the text of the file, and a name the layer does not have answers null.
  EXPECT_STREQ(l->propertyNamed("cc_vertexz")->getCString(), "-5");
  EXPECT_EQ(l->propertyNamed("other"), nullptr);
}

TEST_F(TMXLayerTest, LayerOffsetMovesTheLayer) {
  struct Case {
    const char* orientation;
    CCPoint expected;
  };
  for (auto [orientation, expected] :
       {Case{"orthogonal", {32, -64}}, {"isometric", {-16, -48}}, {"hexagonal", {0, 0}}}) {
    // The offset is given in cells, here (1, 2), and turned into pixels by orientation. Orthogonal
    // moves right and down, (32, -64). Isometric gives 16 x (1 - 2) = -16 and 16 x (-1 - 2) = -48.
    // Hexagonal layers accept no offset other than zero, so the position stays at 0 here.
    CCTMXLayer* l = layer({2}, 1, 1, orientation, 32, 32, " x=\"1\" y=\"2\"");
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->getPosition().x, expected.x) << orientation;
    EXPECT_FLOAT_EQ(l->getPosition().y, expected.y) << orientation;
  }
}

TEST_F(TMXLayerTest, SmallOrthogonalMapReadsBackTileByTile) {
  // Row 0 is the top row of the map and of the view.
  const std::vector<uint32_t> gids = {2, 3, 4, 0,  //
                                      0, 2, 3, 4,  //
                                      4, 0, 2, 3,  //
                                      3, 4, 0, 2};
  CCTMXLayer* l = layer(gids, 4, 4);
  ASSERT_NE(l, nullptr);
  // The whole layer shares one atlas, so one draw is expected however many tiles it has.
  EXPECT_EQ(draw(l), 1u);
  // GID 1 is the four-colour tile, unused here.
  const Pixel colours[] = {kClear, kClear, kRed, kGreen, kBlue};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The view counts y from the bottom and the map from the top, so row 0 is read at y = 24.
      // The GID itself picks the expected colour, with 0 for an empty cell.
      EXPECT_TRUE(regionIs(column * 8, (3 - row) * 8, 8, 8, colours[gids[size_t(row * 4 + column)]]))
          << column << "," << row;
    }
  }
}

TEST_F(TMXLayerTest, FlippedTilesShowFlipped) {
  // Tile 1 shows red, green over blue, yellow.
  const std::vector<uint32_t> gids = {1,         1 | H, 1 | V, 1 | H | V,  //
                                      1 | D | H, 1 | D, 0,     0,          //
                                      0,         0,     0,     0,          //
                                      0,         0,     0,     0};
  CCTMXLayer* l = layer(gids, 4, 4);
  ASSERT_NE(l, nullptr);
  draw(l);
  // The first four checks are the top row, at y = 24. The two diagonal ones below are the second
  // row, at y = 16.
  EXPECT_TRUE(quarters(0, 24, kRed, kGreen, kBlue, kYellow));
  EXPECT_TRUE(quarters(8, 24, kGreen, kRed, kYellow, kBlue));
  EXPECT_TRUE(quarters(16, 24, kBlue, kYellow, kRed, kGreen));
  EXPECT_TRUE(quarters(24, 24, kYellow, kBlue, kGreen, kRed));
  // Diagonal with horizontal: turned a quarter clockwise, not mirrored.
  EXPECT_TRUE(quarters(0, 16, kBlue, kRed, kYellow, kGreen));
  // Diagonal alone: mirrored across the diagonal from the top-left.
  EXPECT_TRUE(quarters(8, 16, kRed, kBlue, kGreen, kYellow));
  // tileGIDAt answers the bare GID, while the raw grid keeps the flags beside it.
  EXPECT_EQ(l->tileGIDAt(CCPoint(1, 0)), 1u);
  EXPECT_EQ(l->getTiles()[1], 1 | H);

  // Sprites made for flipped cells keep showing them flipped.
  ASSERT_NE(l->tileAt(CCPoint(1, 0)), nullptr);
  // From here these two cells are drawn from sprites, so the same pictures must come out of a
  // different path than the quads written at build time.
  ASSERT_NE(l->tileAt(CCPoint(1, 1)), nullptr);
  draw(l);
  EXPECT_TRUE(quarters(8, 24, kGreen, kRed, kYellow, kBlue));
  EXPECT_TRUE(quarters(8, 16, kRed, kBlue, kGreen, kYellow));

  // Dropping the flags shows the tile unflipped again.
  l->setTileGID(1, CCPoint(1, 0));
  // Cell (1, 0) has a sprite by now and (2, 0) has none, so both ways of updating a tile are
  // covered.
  l->setTileGID(1, CCPoint(2, 0));
  EXPECT_EQ(l->getTiles()[1], 1u);
  draw(l);
  EXPECT_TRUE(quarters(8, 24, kRed, kGreen, kBlue, kYellow));
  EXPECT_TRUE(quarters(16, 24, kRed, kGreen, kBlue, kYellow));
}

TEST_F(TMXLayerTest, SetTileGIDInsertsBetweenNeighboursAndRenumbersSprites) {
  CCTMXLayer* l = layer({2, 0, 3, 0}, 4, 1);
  ASSERT_NE(l, nullptr);
  CCSprite* later = l->tileAt(CCPoint(2, 0));
  ASSERT_NE(later, nullptr);
  // Atlas index and tag differ on purpose. The sprite's tile is the second quad, index 1, because
  // the empty cell before it has none, while the tag is the cell number, 2.
  EXPECT_EQ(later->getAtlasIndex(), 1u);
  EXPECT_EQ(later->getTag(), 2);

  l->setTileGID(4, CCPoint(1, 0));
  // The array lists the cell number behind each quad in rising order. Filling cell 1 puts it
  // between 0 and 2, so the later sprite has to move from quad 1 to quad 2 or it would overwrite
  // the new tile.
  EXPECT_EQ(l->getAtlasIndexArray(), (std::vector<unsigned int>{0, 1, 2}));
  EXPECT_EQ(later->getAtlasIndex(), 2u);
  EXPECT_EQ(l->tileGIDAt(CCPoint(1, 0)), 4u);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 3u);
  draw(l);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kRed));
  EXPECT_TRUE(regionIs(8, 0, 8, 8, kBlue));
  EXPECT_TRUE(regionIs(16, 0, 8, 8, kGreen));
  EXPECT_TRUE(regionIs(24, 0, 8, 8, kClear));

  // The cell's own GID and flags again: nothing moves.
  std::vector<ccV3F_C4B_T2F_Quad> before(l->getTextureAtlas()->getQuads(), l->getTextureAtlas()->getQuads() + 3);
  // The bytes of the quads are compared around this call, which also shows that no quad was added.
  l->setTileGID(4, CCPoint(1, 0));
  EXPECT_EQ(std::memcmp(before.data(), l->getTextureAtlas()->getQuads(), sizeof(ccV3F_C4B_T2F_Quad) * 3), 0);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 3u);

  // A cell without a sprite changes its quad in place; one with a sprite changes the sprite.
  l->setTileGID(3, CCPoint(0, 0));
  l->setTileGID(2, CCPoint(2, 0));
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 3u);
  draw(l);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kGreen));
  EXPECT_TRUE(regionIs(16, 0, 8, 8, kRed));
  // The sprite a caller already holds stays the one for its cell after the GID changes.
  EXPECT_EQ(l->tileAt(CCPoint(2, 0)), later);

  // A flip on an existing cell.
  l->setTileGID(1, CCPoint(0, 0), H);
  draw(l);
  EXPECT_TRUE(quarters(0, 0, kGreen, kRed, kYellow, kBlue));
}

// A GID the layer's tileset does not hold is still set, as before, and said
// once for each time it is set; the tileset's own GIDs and emptying a cell
// say nothing.
TEST_F(TMXLayerTest, AGidOutsideTheTilesetIsSetWithALogLine) {
  CCTMXLayer* l = layer({2, 0, 3, 0}, 4, 1);
  ASSERT_NE(l, nullptr);
  {
    CapturedStdout out;
    // 1 and 4 are the two ends of the tileset's range, where an off-by-one check would log.
    for (unsigned int gid : {1u, 4u}) l->setTileGID(gid, CCPoint(1, 0));
    // The flags are not part of the GID when it is checked, so a flipped tile 2 is still tile 2.
    l->setTileGID(2, CCPoint(3, 0), H | V);
    l->setTileGID(0, CCPoint(3, 0));
    EXPECT_EQ(out.text(), "");
  }
  // The first two cells already hold a tile and the third is empty, so both changing and inserting
  // are covered. That is also why four quads are counted afterwards.
  for (auto [gid, cell] : {std::pair{5u, CCPoint(1, 0)}, {5u, CCPoint(0, 0)}, {4096u, CCPoint(3, 0)}}) {
    CapturedStdout out;
    l->setTileGID(gid, cell, H);
    const std::string expected = "CCTMXLayer::setTileGID: gid " + std::to_string(gid) + " at (" +
                                 std::to_string(int(cell.x)) +
                                 ", 0) is not a tile of \"tiles\", the tileset layer \"l\" draws from (it holds gids "
                                 "1 to 4); the cell takes it, and its tile is cut from outside that tileset's image";
    const std::string log = out.text();
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    // One line break means one message for one call.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(l->tileGIDAt(cell), gid) << "the cell takes the gid";
  }
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 4u);

  // Below a tileset's first gid.
  CCTMXTiledMap* later = map(tilesetElement("tiles.png", 3) + layerElement("m", 2, 1, {3, 6}), "orthogonal", 2, 1);
  ASSERT_NE(later, nullptr);
  CCTMXLayer* m = later->layerNamed("m");
  ASSERT_NE(m, nullptr);
  CapturedStdout out;
  // The tileset starts at 3 and has four tiles, so it holds 3 to 6. GID 2 falls just below and is
  // logged; 5 is inside and adds no second line.
  m->setTileGID(2, CCPoint(0, 0));
  m->setTileGID(5, CCPoint(1, 0));
  const std::string log = out.text();
  EXPECT_NE(log.find("gid 2 at (0, 0) is not a tile of \"tiles\", the tileset layer \"m\" draws from (it holds gids 3 "
                     "to 6)"),
            std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(TMXLayerTest, RemoveTileAtDropsQuadsAndRenumbersLaterSprites) {
  CCTMXLayer* l = layer({2, 3, 4, 2}, 4, 1);
  ASSERT_NE(l, nullptr);
  CCSprite* second = l->tileAt(CCPoint(1, 0));
  CCSprite* last = l->tileAt(CCPoint(3, 0));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getAtlasIndex(), 3u);

  // Each quad after the removed one moves down a place, so the sprites at 1 and 3 must follow to 0
  // and 2.
  l->removeTileAt(CCPoint(0, 0));
  EXPECT_EQ(l->tileGIDAt(CCPoint(0, 0)), 0u);
  EXPECT_EQ(second->getAtlasIndex(), 0u);
  EXPECT_EQ(last->getAtlasIndex(), 2u);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 3u);

  // Removing an empty cell changes nothing.
  l->removeTileAt(CCPoint(0, 0));
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 3u);

  // Removing the tile takes its sprite out of the layer, which drops the layer's reference. The
  // extra one keeps the sprite alive while its parent is checked.
  second->retain();
  l->removeTileAt(CCPoint(1, 0));
  EXPECT_EQ(second->getParent(), nullptr);
  EXPECT_EQ(l->getChildrenCount(), 1u);
  EXPECT_EQ(last->getAtlasIndex(), 1u);
  // Cells 0 and 1 are gone, so the two remaining quads belong to cells 2 and 3.
  EXPECT_EQ(l->getAtlasIndexArray(), (std::vector<unsigned int>{2, 3}));
  second->release();

  draw(l);
  EXPECT_TRUE(regionIs(0, 0, 16, 8, kClear));
  EXPECT_TRUE(regionIs(16, 0, 8, 8, kBlue));
  EXPECT_TRUE(regionIs(24, 0, 8, 8, kRed));

  // Setting GID 0 empties the cell too, also through removeChild.
  l->setTileGID(0, CCPoint(2, 0));
  // Removing a tile's sprite as a child must clear its cell as well, or the grid would name a tile
  // that has no quad.
  l->removeChild(last, true);
  EXPECT_EQ(l->tileGIDAt(CCPoint(3, 0)), 0u);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 0u);
  EXPECT_TRUE(l->getAtlasIndexArray().empty());
}

TEST_F(TMXLayerTest, TileAtMakesOneSpritePerCellAndAddChildAddsNothing) {
  CCTMXLayer* l = layer({2, 0, 3, 4}, 2, 2);
  ASSERT_NE(l, nullptr);
  CCSprite* tile = l->tileAt(CCPoint(1, 1));
  ASSERT_NE(tile, nullptr);
  // A second call returns the same sprite and adds no child, so the caller's changes to it last.
  // The empty cell answers null.
  EXPECT_EQ(l->tileAt(CCPoint(1, 1)), tile);
  EXPECT_EQ(l->tileAt(CCPoint(1, 0)), nullptr);
  EXPECT_EQ(l->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(tile->getPosition().x, 8);
  EXPECT_FLOAT_EQ(tile->getPosition().y, 0);

  // The capture keeps what the two calls print out of the test's output; it is the unchanged child
  // count that matters.
  CapturedStdout out;
  l->addChild(CCSprite::create());
  l->addChild(CCNode::create(), 3, 4);
  EXPECT_EQ(l->getChildrenCount(), 1u);

  // A tile sprite moved by the caller draws where it was moved.
  tile->setPosition(CCPoint(24, 24));
  draw(l);
  // Row 1 of a two-row layer puts the sprite at (8, 0) at first. After the move its old place must
  // be clear, which shows that its quad moved and was not copied.
  EXPECT_TRUE(regionIs(24, 24, 8, 8, kBlue));
  EXPECT_TRUE(regionIs(8, 0, 8, 8, kClear));
}

// One atlas holds kMaxCapacity quads (1024 x 1024). A layer with more tiles is
// refused once; a layer at the limit builds whole, and a tile past it is
// refused without losing the quads already there.
TEST_F(TMXLayerTest, TilesStopAtTheAtlasLimit) {
  const unsigned int limit = CCTextureAtlas::kMaxCapacity;
  ASSERT_EQ(limit, 1024u * 1024u);
  {
    CapturedStdout out;
    // 1100 x 1100 makes 1,210,000 tiles against a limit of 1,048,576. The map still loads, and the
    // layer that did not fit is the one missing from it.
    CCTMXTiledMap* tiled =
        map(tilesetElement("tiles.png") +
                layerElement("l", 1100, 1100, std::vector<uint32_t>(1100 * 1100, 2), "", Encoding::Zlib),
            "orthogonal", 1100, 1100);
    const std::string log = out.text();
    ASSERT_NE(tiled, nullptr);
    EXPECT_EQ(tiled->layerNamed("l"), nullptr);
    const std::string refusal = "1210000 tiles, more than one atlas holds";
    const size_t refused = log.find(refusal);
    ASSERT_NE(refused, std::string::npos) << log;
    // Searching on from the end of the first message finds a second refusal if there is one.
    EXPECT_EQ(log.find("atlas", refused + refusal.size()), std::string::npos) << "refused once: " << log;
  }

  // The first 1024 rows fill the atlas to its limit exactly. The extra empty row brings the cell
  // count above the limit while the tile count stays at it, and leaves room in the grid for one
  // tile too many.
  std::vector<uint32_t> gids(size_t(limit), 2);
  gids.resize(size_t(limit) + 1024, 0);  // a last row of empty cells
  CCTMXTiledMap* tiled = map(tilesetElement("tiles.png") + layerElement("l", 1024, 1025, gids, "", Encoding::Zlib),
                             "orthogonal", 1024, 1025);
  ASSERT_NE(tiled, nullptr);
  CCTMXLayer* l = tiled->layerNamed("l");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), limit);
  EXPECT_EQ(l->getAtlasIndexArray().size(), size_t(limit));

  CapturedStdout out;
  // Cell (5, 1024) lies in the empty row, so it needs a new quad, which the full atlas cannot
  // give. The grid, the quads and the index array must all stay as they were, or they would fall
  // out of step.
  l->setTileGID(3, CCPoint(5, 1024));
  EXPECT_NE(out.text().find("more than one atlas holds"), std::string::npos) << out.text();
  EXPECT_EQ(l->tileGIDAt(CCPoint(5, 1024)), 0u);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), limit);
  EXPECT_EQ(l->getAtlasIndexArray().size(), size_t(limit));
  // Changing a cell that has a quad needs no room.
  l->setTileGID(3, CCPoint(5, 5));
  EXPECT_EQ(l->tileGIDAt(CCPoint(5, 5)), 3u);
}

// A sparse layer of more cells than one atlas holds builds its few tiles.
TEST_F(TMXLayerTest, ALargeSparseLayerBuilds) {
  // 4,000,000 cells are well above the limit, but only filled ones need a quad. The two tiles sit
  // in the very first and the very last cell, so the whole grid has to be walked to find them.
  std::vector<uint32_t> gids(2000 * 2000, 0);
  gids[0] = 2;
  gids.back() = 3;
  CCTMXTiledMap* tiled = map(tilesetElement("tiles.png") + layerElement("l", 2000, 2000, gids, "", Encoding::Zlib),
                             "orthogonal", 2000, 2000);
  ASSERT_NE(tiled, nullptr);
  CCTMXLayer* l = tiled->layerNamed("l");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 2u);
  EXPECT_EQ(l->tileGIDAt(CCPoint(1999, 1999)), 3u);
}

TEST_F(TMXLayerTest, AfterReleaseMapTheLayerStillDrawsAndRefusesCellOperations) {
  CCTMXLayer* l = layer({2, 3, 4, 2}, 2, 2);
  ASSERT_NE(l, nullptr);
  // This gives up the GID grid. The quads are already in the atlas, so drawing does not need it,
  // while the cell operations below do.
  l->releaseMap();
  EXPECT_EQ(l->getTiles(), nullptr);
  draw(l);
  EXPECT_TRUE(regionIs(0, 8, 8, 8, kRed));
  EXPECT_TRUE(regionIs(8, 0, 8, 8, kRed));

  CapturedStdout out;
  EXPECT_EQ(l->tileGIDAt(CCPoint(0, 0)), 0u);
  EXPECT_EQ(l->tileAt(CCPoint(0, 0)), nullptr);
  l->setTileGID(3, CCPoint(0, 0));
  l->removeTileAt(CCPoint(0, 0));
  EXPECT_NE(out.text().find("released its map"), std::string::npos);
  // Neither the set nor the remove got through to the quads.
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 4u);
}

TEST_F(TMXLayerTest, CellsOutsideTheLayerAreRefused) {
  CCTMXLayer* l = layer({2, 3, 4, 2}, 2, 2);
  ASSERT_NE(l, nullptr);
  // Column 2 and row 2 are the first ones outside a 2 x 2 layer. A row of -0.5 would turn into 0
  // if it were cut to a whole number before the check, and 1e9 squared would not fit an index, so
  // the range has to be checked on the values as given.
  for (CCPoint cell : {CCPoint(2, 0), CCPoint(0, 2), CCPoint(-1, 0), CCPoint(0, -0.5f), CCPoint(1e9f, 1e9f)}) {
    CapturedStdout out;
    EXPECT_EQ(l->tileGIDAt(cell), 0u);
    EXPECT_EQ(l->tileAt(cell), nullptr);
    l->setTileGID(3, cell);
    l->removeTileAt(cell);
    EXPECT_NE(out.text().find("outside layer"), std::string::npos) << cell.x << "," << cell.y;
  }
  EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 4u);
}

TEST_F(TMXLayerTest, OpacityReachesEveryQuad) {
  CCTMXLayer* l = layer({2, 3}, 2, 1, "orthogonal", 8, 8, " opacity=\"0.5\"");
  ASSERT_NE(l, nullptr);
  // Half of 255 is 127.5, which is cut down to 127. Both the quads written at build time and a
  // sprite made later must carry it.
  for (unsigned int i = 0; i < 2; ++i) EXPECT_EQ(l->getTextureAtlas()->getQuads()[i].bl.colors.a, 127) << i;
  EXPECT_EQ(l->tileAt(CCPoint(1, 0))->getOpacity(), 127);
}

}  // namespace
}  // namespace cocos2d::testing
