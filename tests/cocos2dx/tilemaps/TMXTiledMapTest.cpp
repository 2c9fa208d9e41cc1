/*
 * Builds small TMX maps, as strings or as files in a scratch folder, loads them through
 * CCTMXTiledMap and checks the resulting layers, lookups, log lines and drawn pixels. The fixture
 * writes one shared tileset image before each test, and the colours expected after drawing follow
 * from its tile order. Maps made by the map() helper go in as XML with the scratch folder as
 * resource path, while tests about file paths write a .tmx and load that. Where log output
 * matters, a CapturedStdout has to exist before the map is created, because the messages are
 * printed during loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TileMapTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/tilemaps/CCTMXLayer.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

class TMXTiledMapTest : public TileMapTest {
 protected:
  void SetUp() override {
    TileMapTest::SetUp();
    // With firstgid 1 this image gives gid 1 the four-colour cell, gid 2 red, gid 3 green and gid
    // 4 blue. Changing the tile order breaks the pixel checks below.
    writeTileset(folder_);
  }

  // Tiles are fixed at 8 x 8, so the default 4 x 4 map is 32 x 32 pixels. The image names in the
  // body are resolved against the scratch folder passed as the second argument.
  CCTMXTiledMap* map(const std::string& body, const std::string& orientation = "orthogonal", int width = 4,
                     int height = 4) {
    return CCTMXTiledMap::createWithXML(mapDocument(orientation, width, height, 8, 8, body).c_str(),
                                        folder_.path("").c_str());
  }

  // The cast is unchecked, so this may be used only on maps whose children are all layers, with an
  // index below the child count.
  static CCTMXLayer* child(CCTMXTiledMap* map, unsigned int index) {
    return static_cast<CCTMXLayer*>(map->getChildren()->objectAtIndex(index));
  }
};

TEST_F(TMXTiledMapTest, EveryOrientationLoadsInEveryEncoding) {
  // Six cells for a 3 x 2 layer, row by row. Five are non-zero, hence five quads. Cell (0, 1) is
  // index 0 + 1 * 3 = 3, which carries a flip flag, and cell (1, 0) is index 1, the empty one.
  const std::vector<uint32_t> gids = {2, 0, 3, 4 | kCCTMXTileVerticalFlag, 1, 2};
  for (const char* orientation : {"orthogonal", "isometric", "hexagonal"}) {
    for (Encoding encoding : {Encoding::Base64, Encoding::Gzip, Encoding::Zlib}) {
      const std::string document = mapDocument(
          orientation, 3, 2, 8, 8, tilesetElement("tiles.png") + layerElement("l", 3, 2, gids, "", encoding));
      // The same file name is overwritten on each of the nine passes, so every load has to read
      // the new content.
      const std::string path = writeText("map.tmx", document);
      CCTMXTiledMap* tiled = CCTMXTiledMap::create(path.c_str());
      ASSERT_NE(tiled, nullptr) << orientation << " " << int(encoding);
      EXPECT_EQ(tiled->getChildrenCount(), 1u);
      CCTMXLayer* l = tiled->layerNamed("l");
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->getTextureAtlas()->getTotalQuads(), 5u);
      // The stored value is 4 with the vertical flag set; the lookup has to return the gid with
      // the flag bits removed.
      EXPECT_EQ(l->tileGIDAt(CCPoint(0, 1)), 4u);
      EXPECT_EQ(l->tileGIDAt(CCPoint(1, 0)), 0u);
      EXPECT_EQ(int(l->getLayerOrientation()), tiled->getMapOrientation());
      EXPECT_EQ(tiled->getMapSize().width, 3);
      EXPECT_EQ(tiled->getTileSize().height, 8);
    }
  }
}

TEST_F(TMXTiledMapTest, InvisibleLayersAreSkippedAndUseNoNumber) {
  // Four layers, the second invisible, and two sharing the name "first". The children expected are
  // red "first" (4 x 1), blue "third" (1 x 4) and green "first" (1 x 1).
  CCTMXTiledMap* tiled = map(tilesetElement("tiles.png") + layerElement("first", 4, 1, {2, 2, 2, 2}) +
                             layerElement("hidden", 4, 4, std::vector<uint32_t>(16, 3), " visible=\"0\"") +
                             layerElement("third", 1, 4, {4, 4, 4, 4}) + layerElement("first", 1, 1, {3}));
  ASSERT_NE(tiled, nullptr);
  ASSERT_EQ(tiled->getChildrenCount(), 3u);
  // Tags and z-orders run 0, 1, 2 without a gap, so the hidden layer must not advance the counter.
  for (unsigned int i = 0; i < 3; ++i) {
    EXPECT_EQ(child(tiled, i)->getTag(), int(i));
    EXPECT_EQ(child(tiled, i)->getZOrder(), int(i));
  }
  EXPECT_STREQ(child(tiled, 1)->getLayerName(), "third");
  // With duplicate names the lookup returns the earliest child, not the last one added.
  EXPECT_EQ(tiled->layerNamed("first"), child(tiled, 0));
  EXPECT_EQ(tiled->layerNamed("hidden"), nullptr);
  // The widest layer gives the width, the tallest the height.
  EXPECT_FLOAT_EQ(tiled->getContentSize().width, 32);
  EXPECT_FLOAT_EQ(tiled->getContentSize().height, 32);

  // Layers draw over each other in order.
  draw(tiled);
  // All three layers cover the cell at (0, 0): red first, then blue, then green on top. Red
  // therefore shows only from x = 8 and blue only from y = 8.
  EXPECT_TRUE(regionIs(8, 0, 24, 8, kRed));
  EXPECT_TRUE(regionIs(0, 8, 8, 24, kBlue));
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kGreen));
}

TEST_F(TMXTiledMapTest, EachLayerDrawsFromTheLastTilesetItReaches) {
  // Two tiles, so with firstgid 101 gid 101 is yellow and gid 102 is green.
  writePng(folder_, "second.png", 16, 8, [](int x, int) { return x < 8 ? kYellowRgba : kGreenRgba; });
  CCTMXTiledMap* tiled =
      map(tilesetElement("tiles.png", 1) + tilesetElement("second.png", 101) + layerElement("low", 2, 1, {2, 4}) +
          layerElement("high", 2, 1, {101, 2}) + layerElement("flagged", 2, 1, {102 | kCCTMXTileHorizontalFlag, 0}));
  ASSERT_NE(tiled, nullptr);
  // Both gids, 2 and 4, lie below 101, so the second tileset is not reached. In "high" a single
  // 101 is enough to choose the second one, although gid 2 belongs to the first.
  EXPECT_EQ(tiled->layerNamed("low")->getTileSet()->m_uFirstGid, 1u);
  EXPECT_EQ(tiled->layerNamed("high")->getTileSet()->m_uFirstGid, 101u);
  // The flip flag sits in the high bits of the gid. It has to be masked off before the gid is
  // compared with the tilesets' first gids, and the empty cell has no say.
  EXPECT_EQ(tiled->layerNamed("flagged")->getTileSet()->m_uFirstGid, 101u);

  CCTMXLayer* high = tiled->layerNamed("high");
  draw(high);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kYellow));
}

// Cells whose gid is no tile of the tileset their layer draws from (past
// every tileset, or of another one) are built all the same, with one line a
// layer naming how many and the first; a layer of its tileset's tiles says
// nothing.
TEST_F(TMXTiledMapTest, CellsOutsideTheirLayersTilesetAreNamedOnceALayer) {
  writePng(folder_, "second.png", 16, 8, [](int x, int) { return x < 8 ? kYellowRgba : kGreenRgba; });
  // "ground" reaches no gid of 101 or more, so it draws from the first tileset and 9 and 12 fall
  // outside 1 to 4. "mixed" draws from the second because of 102, which leaves 3 outside. "good"
  // holds only 4 and 1.
  const std::string path = writeText(
      "level.tmx", mapDocument("orthogonal", 4, 2, 8, 8,
                               tilesetElement("tiles.png", 1) + tilesetElement("second.png", 101) +
                                   layerElement("ground", 4, 2, {1, 9, 0, 4, 0, 0, 12 | kCCTMXTileHorizontalFlag, 2}) +
                                   layerElement("mixed", 2, 1, {102, 3}) + layerElement("good", 2, 1, {4, 1})));
  CapturedStdout out;
  CCTMXTiledMap* tiled = CCTMXTiledMap::create(path.c_str());
  ASSERT_NE(tiled, nullptr);
  // Both tilesets are called "tiles" because tilesetElement writes that name for each, so only the
  // gid range tells them apart in the messages.
  const std::string held =
      "a gid that is not a tile of \"tiles\", the tileset the layer draws from (it holds gids 1 to 4)";
  // The whole output is compared, not searched, so an extra line for "good" or a second line for
  // "ground" would fail. The range 101 to 102 matches the 16-pixel image on disk, not the width of
  // 32 that tilesetElement declares.
  EXPECT_EQ(out.text(),
            "Cocos2d: CCTMXLayer: map " + cocos2d::ccQuoted(path) + ", layer \"ground\": 2 cells hold " + held +
                ", and their tiles are cut from outside that tileset's image (the first: gid 9 at (1, 0))\n"
                "Cocos2d: CCTMXLayer: map " +
                cocos2d::ccQuoted(path) +
                ", layer \"mixed\": 1 cell holds a gid that is not a tile of \"tiles\", the tileset the layer "
                "draws from (it holds gids 101 to 102), and its tile is cut from outside that tileset's image (the "
                "first: gid 3 at (1, 0))\n");
  ASSERT_NE(tiled->layerNamed("ground"), nullptr);
  EXPECT_EQ(tiled->layerNamed("ground")->tileGIDAt(CCPoint(1, 0)), 9u) << "the cell keeps its gid";
  // Five of the eight cells are non-zero, and the two outside the tileset still count as quads.
  EXPECT_EQ(tiled->layerNamed("ground")->getTextureAtlas()->getTotalQuads(), 5u);
}

TEST_F(TMXTiledMapTest, LayersThatCannotBeBuiltAreLeftOutWithALogLine) {
  // The field logged is a fragment that the captured output must contain; what only labels a
  // failing case.
  struct Case {
    const char* what;
    std::string body;
    const char* logged;
  };
  // The short data case supplies 2 gids, 8 bytes, where a 4 x 4 layer needs 16 gids, 64 bytes. In
  // the zero columns case a tile is 64 pixels wide and the image only 32, so 32 / 64 leaves no
  // tile per row. With only empty cells no gid exists to choose a tileset by.
  const std::vector<Case> cases = {
      {"only empty cells", tilesetElement("tiles.png") + layerElement("l", 2, 1, {0, 0}), "no tile of any tileset"},
      {"no tileset", layerElement("l", 2, 1, {1, 2}), "no tile of any tileset"},
      {"short data", tilesetElement("tiles.png") + layerElement("l", 4, 4, {1, 2}), "no usable tile data"},
      {"missing image", tilesetElement("nothing.png") + layerElement("l", 2, 1, {1, 2}),
       "cannot be read: it is missing"},
      {"zero columns", tilesetElement("tiles.png", 1, 64, 8) + layerElement("l", 2, 1, {1, 2}), "no whole tile"},
      {"image outside", tilesetElement("../../../../etc/passwd") + layerElement("l", 2, 1, {1, 2}), "outside"},
  };
  for (const Case& c : cases) {
    CapturedStdout out;
    CCTMXTiledMap* tiled = map(c.body + layerElement("good", 1, 1, {2}));
    const std::string log = out.text();
    // A layer that fails is dropped on its own; the map node must still be created.
    ASSERT_NE(tiled, nullptr) << c.what;
    EXPECT_EQ(tiled->layerNamed("l"), nullptr) << c.what;
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
  }
}

TEST_F(TMXTiledMapTest, ObjectGroupsPropertiesAndTileProperties) {
  CCTMXTiledMap* tiled =
      map("<properties><property name=\"music\" value=\"calm.ogg\"/></properties>"
          "<tileset name=\"t\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/>"
          "<tile id=\"2\"><properties><property name=\"solid\" value=\"1\"/></properties></tile></tileset>" +
          layerElement("l", 1, 1, {3}) +
          "<objectgroup name=\"spawns\"><object name=\"hero\" x=\"8\" y=\"8\"/></objectgroup>"
          "<objectgroup name=\"spawns\"/>");
  ASSERT_NE(tiled, nullptr);
  EXPECT_STREQ(tiled->propertyNamed("music")->getCString(), "calm.ogg");
  EXPECT_EQ(tiled->propertyNamed("volume"), nullptr);
  // Tile ids count from 0 within their tileset, so id 2 with firstgid 1 is gid 3.
  CCDictionary* tileProperties = tiled->propertiesForGID(3);
  ASSERT_NE(tileProperties, nullptr);
  EXPECT_STREQ(tileProperties->valueForKey(std::string("solid"))->getCString(), "1");
  EXPECT_EQ(tiled->propertiesForGID(4), nullptr);
  CCTMXObjectGroup* spawns = tiled->objectGroupNamed("spawns");
  ASSERT_NE(spawns, nullptr);
  // Two groups are named "spawns" and the second is empty; the lookup has to give the first, which
  // holds "hero".
  EXPECT_EQ(spawns, tiled->getObjectGroups()->objectAtIndex(0));
  ASSERT_NE(spawns->objectNamed("hero"), nullptr);
  // TMX measures y from the top and the stored value from the bottom: 4 rows * 8 pixels - 8 = 24,
  // the object having no height to subtract.
  EXPECT_STREQ(spawns->objectNamed("hero")->valueForKey(std::string("y"))->getCString(), "24");
  EXPECT_EQ(tiled->objectGroupNamed("exits"), nullptr);

  // A map without properties, object groups or tile properties must answer the same lookups with
  // null.
  CCTMXTiledMap* bare = map(tilesetElement("tiles.png") + layerElement("l", 1, 1, {2}));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->objectGroupNamed("spawns"), nullptr);
  EXPECT_EQ(bare->propertyNamed("music"), nullptr);
  EXPECT_EQ(bare->propertiesForGID(2), nullptr);
}

TEST_F(TMXTiledMapTest, MapFileWithAnExternalTilesetDraws) {
  // The tileset file has no firstgid, since that belongs to the map's own tileset element. Its
  // image path climbs one folder, from sets/ to the tiles.png the fixture wrote.
  writeText("sets/ground.tsx",
            "<tileset name=\"ground\" tilewidth=\"8\" tileheight=\"8\"><image source=\"../tiles.png\"/></tileset>");
  const std::string path = writeText(
      "maps/level.tmx",
      mapDocument("orthogonal", 2, 1, 8, 8,
                  "<tileset firstgid=\"1\" source=\"../sets/ground.tsx\"/>" + layerElement("l", 2, 1, {3, 4})));
  CCTMXTiledMap* tiled = CCTMXTiledMap::create(path.c_str());
  ASSERT_NE(tiled, nullptr);
  ASSERT_NE(tiled->layerNamed("l"), nullptr);
  draw(tiled);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kGreen));
  EXPECT_TRUE(regionIs(8, 0, 8, 8, kBlue));
}

TEST_F(TMXTiledMapTest, UnreadableMapsGiveNoNode) {
  // Capture starts first because the failing loads below log; the last check needs the message
  // only once among them.
  CapturedStdout out;
  EXPECT_EQ(CCTMXTiledMap::create(folder_.path("absent.tmx").c_str()), nullptr);
  EXPECT_EQ(CCTMXTiledMap::create(writeText("broken.tmx", "<map><layer>").c_str()), nullptr);
  EXPECT_EQ(CCTMXTiledMap::createWithXML("", ""), nullptr);
  EXPECT_EQ(CCTMXTiledMap::createWithXML(nullptr, nullptr), nullptr);
  EXPECT_NE(out.text().find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
