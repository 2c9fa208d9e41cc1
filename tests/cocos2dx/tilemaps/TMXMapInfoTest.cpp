/*
 * Exercises the TMX map reader by feeding it small maps and checking both the records it builds
 * and the lines it prints. Tests build a map body as text, wrap it in a map element through the
 * fixture's parse helper or write it to a scratch folder, and then inspect the layers, tilesets,
 * object groups and properties of the resulting map info. Input the reader turns down is checked
 * through captured standard output as well as through what is left out of the records. The fixture
 * adds the scratch folder to the shared search paths for each test and puts the old paths back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TileMapTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"

namespace cocos2d::testing {
namespace {

// Holds the state each test needs around a parse: an autorelease pool, a scratch folder and a copy
// of the search paths. The pool and the paths belong to shared singletons, so whatever SetUp
// changes has to be undone in TearDown or it would reach the next test.
class TMXMapInfoTest : public ::testing::Test {
 protected:
  // The pool is pushed before anything is parsed, because the tests never release the map infos
  // they get and rely on the pop in TearDown to let them go.
  void SetUp() override {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    // The paths are copied before the scratch folder is added; taken afterwards, the copy would
    // carry this test's folder into the following tests.
    savedSearchPaths_ = CCFileUtils::sharedFileUtils()->getSearchPaths();
    // The reader refuses images and tileset files outside the resource folders, so the scratch
    // folder has to count as one of them for the files written there to be found.
    CCFileUtils::sharedFileUtils()->addSearchPath(folder_.path("").c_str());
  }
  // GoogleTest also calls this after a failed ASSERT, so tests may return early without leaving
  // the search paths or the pool behind.
  void TearDown() override {
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths_);
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // Wraps the body in a map element and reads it with the scratch folder as the base for relative
  // paths. The defaults matter to the expected numbers below: 10 rows of 32 pixels make a map 320
  // pixels high, which is what object positions are turned against.
  CCTMXMapInfo* parse(const std::string& body, const std::string& orientation = "orthogonal", int width = 10,
                      int height = 10, int tileWidth = 32, int tileHeight = 32) {
    return CCTMXMapInfo::formatWithXML(mapDocument(orientation, width, height, tileWidth, tileHeight, body).c_str(),
                                       folder_.path("").c_str());
  }

  // The cast is unchecked and the index must be below the layer count, so tests with several
  // layers assert the count first.
  static CCTMXLayerInfo* layerAt(CCTMXMapInfo* info, unsigned int index) {
    return static_cast<CCTMXLayerInfo*>(info->getLayers()->objectAtIndex(index));
  }
  static CCTMXTilesetInfo* tilesetAt(CCTMXMapInfo* info, unsigned int index) {
    return static_cast<CCTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(index));
  }
  // Gives a marker instead of an empty string when the key is missing or its value is not a
  // string, because the tests need to tell an attribute stored as empty from one that has no
  // entry.
  static std::string text(CCDictionary* dict, const char* key) {
    auto* value = dynamic_cast<CCString*>(dict->objectForKey(std::string(key)));
    return value != nullptr ? value->getCString() : "<absent>";
  }
  // Copies width times height entries from the layer, so the tile array has to hold that many. A
  // layer without tiles gives an empty vector, which makes a refused layer fail a comparison
  // instead of reading through null.
  static std::vector<uint32_t> tiles(CCTMXLayerInfo* layer) {
    const size_t count = size_t(layer->m_tLayerSize.width * layer->m_tLayerSize.height);
    if (layer->m_pTiles == nullptr) return {};
    return std::vector<uint32_t>(layer->m_pTiles, layer->m_pTiles + count);
  }

  ScratchFolder folder_;
  std::vector<std::string> savedSearchPaths_;
};

TEST_F(TMXMapInfoTest, OrientationNamesMapToTheirConstants) {
  struct Case {
    const char* name;
    int expected;
  };
  // The last case is a name outside the three known ones and is expected to fall back to
  // orthogonal.
  for (auto [name, expected] : {Case{"orthogonal", CCTMXOrientationOrtho},
                                {"isometric", CCTMXOrientationIso},
                                {"hexagonal", CCTMXOrientationHex},
                                {"staggered", CCTMXOrientationOrtho}}) {
    CCTMXMapInfo* info = parse("", name);
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->getOrientation(), expected) << name;
  }
}

TEST_F(TMXMapInfoTest, MapSizesAndLayerAttributesAreRead) {
  const std::vector<uint32_t> four = {1, 2, 3, 4};
  // The same four tiles go into every layer so that only the attributes differ, and the map is 7
  // by 5 cells of 16 by 24 pixels so that swapped widths and heights would show.
  CCTMXMapInfo* info = parse(layerElement("a", 2, 2, four) + layerElement("b", 2, 2, four, " visible=\"0\"") +
                                 layerElement("c", 2, 2, four, " visible=\"false\" opacity=\"0.5\"") +
                                 layerElement("d", 2, 2, four, " opacity=\"1\" x=\"1\" y=\"2\""),
                             "orthogonal", 7, 5, 16, 24);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getMapSize().width, 7);
  EXPECT_EQ(info->getMapSize().height, 5);
  EXPECT_EQ(info->getTileSize().width, 16);
  EXPECT_EQ(info->getTileSize().height, 24);
  ASSERT_EQ(info->getLayers()->count(), 4u);

  struct Case {
    bool visible;
    int opacity;
  };
  // Layers a and d have the default or full opacity of 255. Layer c has 0.5, and 0.5 * 255 = 127.5
  // is cut to 127, not rounded up. Only visible="0" hides a layer: the word "false" in layer c
  // still reads as visible.
  const Case expected[] = {{true, 255}, {false, 255}, {true, 127}, {true, 255}};
  for (unsigned int i = 0; i < 4; ++i) {
    EXPECT_EQ(layerAt(info, i)->m_bVisible, expected[i].visible) << i;
    EXPECT_EQ(layerAt(info, i)->m_cOpacity, expected[i].opacity) << i;
    EXPECT_EQ(tiles(layerAt(info, i)), four) << i;
    // The GID range keeps its starting values, a minimum above its maximum, although the layer
    // holds GIDs 1 to 4: parsing does not narrow it.
    EXPECT_EQ(layerAt(info, i)->m_uMinGID, 100000u);
    EXPECT_EQ(layerAt(info, i)->m_uMaxGID, 0u);
  }
  // The layer offset stays in the file's own units, 1 and 2, and is not multiplied by the 16 by 24
  // tile size.
  EXPECT_EQ(layerAt(info, 3)->m_tOffset.x, 1);
  EXPECT_EQ(layerAt(info, 3)->m_tOffset.y, 2);
  EXPECT_EQ(layerAt(info, 0)->m_sName, "a");
}

TEST_F(TMXMapInfoTest, EveryEncodingDecodesTheSameTilesWithFlagBits) {
  // The three highest bits are flags on top of the tile number: each is set alone once, then all
  // three together on tile 1, and 0 stands for an empty cell. The decoder must keep these bits,
  // since the expected values are the raw ones.
  const std::vector<uint32_t> gids = {1, 0x80000002u, 0x40000003u, 0x20000004u, 0xE0000001u, 0};
  for (Encoding encoding : {Encoding::Base64, Encoding::Gzip, Encoding::Zlib}) {
    CCTMXMapInfo* info = parse(layerElement("l", 3, 2, gids, "", encoding));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(tiles(layerAt(info, 0)), gids) << int(encoding);
  }
}

TEST_F(TMXMapInfoTest, CompressedDataOverSeveralIndentedLinesDecodesLikeOneLine) {
  std::vector<uint32_t> gids(64);
  // Gives 64 different values from 1 to 442, enough for an 8 by 8 layer, so a lost or shifted byte
  // changes the result.
  for (size_t i = 0; i < gids.size(); ++i) gids[i] = uint32_t(i * 7 + 1);
  // The second argument goes with the compression named in the layer: 31 is used with gzip here,
  // and 15 with zlib in the oversized stream further down.
  const std::string encoded = base64Encode(deflated(littleEndian(gids), 31));
  std::string wrapped;
  // Pieces of 10 characters do not line up with base64's groups of four, so line breaks and
  // indentation fall inside groups and the decoder has to skip them there too. The substr call
  // shortens the last piece by itself.
  for (size_t i = 0; i < encoded.size(); i += 10) wrapped += "\n      " + encoded.substr(i, 10);
  wrapped += "\n   ";
  CCTMXMapInfo* info = parse(
      "<layer name=\"l\" width=\"8\" height=\"8\"><data encoding=\"base64\" "
      "compression=\"gzip\">" +
      wrapped + "</data></layer>");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(tiles(layerAt(info, 0)), gids);
}

TEST_F(TMXMapInfoTest, EachLayerUsesItsOwnEncoding) {
  // A compressed layer followed by a plain one: the plain one is not inflated.
  const std::vector<uint32_t> first = {1, 2, 3, 4}, second = {4, 3, 2, 1};
  CCTMXMapInfo* info =
      parse(layerElement("zipped", 2, 2, first, "", Encoding::Zlib) + layerElement("plain", 2, 2, second));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(tiles(layerAt(info, 0)), first);
  EXPECT_EQ(tiles(layerAt(info, 1)), second);
  // The attributes kept on the map info describe the layer read last. No compression flag remains
  // from the first layer, which is why the second one is not inflated.
  EXPECT_EQ(info->getLayerAttribs(), TMXLayerAttribNone | TMXLayerAttribBase64);
}

// Every case has one layer named "l" whose data cannot fill it as declared. The layer must stay in
// the list with a null tile array, the map must still be returned, and the log must name the
// layer.
TEST_F(TMXMapInfoTest, BadTileDataIsRefusedWithALogLine) {
  struct Case {
    const char* what;
    std::string layer;
  };
  // 200 MiB of zeros deflate to a small stream, while the layer it is put in declares 2 by 2
  // cells, which need only 16 bytes.
  const Bytes bomb = deflated(Bytes(200u * 1024 * 1024, 0), 15);
  // The sizes and the data disagree in different ways. Three GIDs are given for 16 cells; 100000
  // by 100000 is 10^10 cells, more than 32 bits can count; -2 by -2 multiplies to 4, exactly the
  // number of GIDs present, so a check of the product alone would accept it. The base64 text "QUJ"
  // has three characters where a full group needs four, and csv is an encoding the reader does not
  // decode.
  const std::vector<Case> cases = {
      {"short data", layerElement("l", 4, 4, {1, 2, 3})},
      {"short compressed data", layerElement("l", 4, 4, {1, 2, 3}, "", Encoding::Gzip)},
      {"huge size", "<layer name=\"l\" width=\"100000\" height=\"100000\">" + dataElement({1, 2, 3, 4}) + "</layer>"},
      {"negative size", "<layer name=\"l\" width=\"-2\" height=\"-2\">" + dataElement({1, 2, 3, 4}) + "</layer>"},
      {"fractional size", "<layer name=\"l\" width=\"1.5\" height=\"2\">" + dataElement({1, 2, 3, 4}) + "</layer>"},
      {"bomb", "<layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"base64\" compression=\"zlib\">" +
                   base64Encode(bomb) + "</data></layer>"},
      {"not deflate", "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\" compression=\"gzip\">" +
                          base64Encode(bytesOf("plainly not a stream")) + "</data></layer>"},
      {"broken base64", "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\">QUJ</data></layer>"},
      {"csv", "<layer name=\"l\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,2</data></layer>"},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, opened before the parse, keeps one case's log line from satisfying
    // the check of the next.
    CapturedStdout out;
    CCTMXMapInfo* info = parse(c.layer);
    const std::string log = out.text();
    ASSERT_NE(info, nullptr) << c.what;
    ASSERT_EQ(info->getLayers()->count(), 1u) << c.what;
    EXPECT_EQ(layerAt(info, 0)->m_pTiles, nullptr) << c.what;
    EXPECT_NE(log.find("layer \"l\""), std::string::npos) << c.what << ": " << log;
    // Refusing the data must also end the collecting of characters and empty the buffer, or text
    // that follows would be joined to the refused data.
    EXPECT_FALSE(info->getStoringCharacters()) << c.what;
    EXPECT_STREQ(info->getCurrentString(), "") << c.what;
  }
}

TEST_F(TMXMapInfoTest, TilesetsAndTheirTileProperties) {
  // The tileset has its own properties after its tiles, and the last tile has none, which shows
  // whether the reader still holds on to an earlier tile's dictionary.
  CCTMXMapInfo* info = parse(
      "<tileset name=\"ground\" firstgid=\"5\" tilewidth=\"16\" tileheight=\"8\" spacing=\"2\" margin=\"1\">"
      "<image source=\"ground.png\"/>"
      "<tile id=\"3\"><properties><property name=\"kind\" value=\"grass\"/></properties></tile>"
      "<tile id=\"4\"><properties><property name=\"kind\" value=\"old\"/></properties></tile>"
      "<tile id=\"4\"/>"
      "<properties><property name=\"leak\" value=\"no\"/></properties>"
      "</tileset>");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getTilesets()->count(), 1u);
  CCTMXTilesetInfo* tileset = tilesetAt(info, 0);
  EXPECT_EQ(tileset->m_sName, "ground");
  EXPECT_EQ(tileset->m_uFirstGid, 5u);
  EXPECT_EQ(tileset->m_uSpacing, 2u);
  EXPECT_EQ(tileset->m_uMargin, 1u);
  EXPECT_EQ(tileset->m_tTileSize.width, 16);
  EXPECT_EQ(tileset->m_tTileSize.height, 8);
  // The image name is joined to the folder given to the parse, so the record holds a full path.
  EXPECT_EQ(tileset->m_sSourceImage, folder_.path("ground.png"));

  // Tile properties are keyed by global id, the tileset's first GID plus the tile's local id: 5 +
  // 3 = 8 here and 5 + 4 = 9 below. The intptr_t cast picks the integer key over the string key.
  auto* eight = dynamic_cast<CCDictionary*>(info->getTileProperties()->objectForKey(intptr_t(8)));
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(text(eight, "kind"), "grass");
  // The second element with id 4 replaced the first one's dictionary.
  auto* nine = dynamic_cast<CCDictionary*>(info->getTileProperties()->objectForKey(intptr_t(9)));
  ASSERT_NE(nine, nullptr);
  EXPECT_EQ(nine->count(), 0u);
  // Properties of the tileset itself, after its tiles, go to the map.
  EXPECT_EQ(text(info->getProperties(), "leak"), "no");
  EXPECT_EQ(text(nine, "leak"), "<absent>");
}

TEST_F(TMXMapInfoTest, ExternalTilesetTakesTheMapsFirstGidAndResolvesAgainstTheMap) {
  // The tileset file has no first GID of its own and sits in a subfolder, so both the number and
  // the base folder must come from the map that names it.
  writeFile(folder_, "sets/external.tsx",
            "<tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\"><image source=\"sets/ext.png\"/>"
            "<tile id=\"1\"><properties><property name=\"p\" value=\"v\"/></properties></tile></tileset>");
  CCTMXMapInfo* info = parse("<tileset firstgid=\"9\" source=\"sets/external.tsx\"/>");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getTilesets()->count(), 1u);
  EXPECT_EQ(tilesetAt(info, 0)->m_uFirstGid, 9u);
  EXPECT_EQ(tilesetAt(info, 0)->m_sName, "ext");
  // Against the map's folder, not the tileset file's.
  EXPECT_EQ(tilesetAt(info, 0)->m_sSourceImage, folder_.path("sets/ext.png"));
  // The map's first GID is applied to the file's tiles as well: 9 + 1 = 10.
  auto* ten = dynamic_cast<CCDictionary*>(info->getTileProperties()->objectForKey(intptr_t(10)));
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(text(ten, "p"), "v");

  // The pending first GID was consumed: a later inline tileset keeps its own.
  info = parse("<tileset firstgid=\"9\" source=\"sets/external.tsx\"/>" + tilesetElement("a.png", 30));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getTilesets()->count(), 2u);
  EXPECT_EQ(tilesetAt(info, 1)->m_uFirstGid, 30u);

  // A file that cannot be read hands its first GID to nobody.
  CapturedStdout out;
  info = parse("<tileset firstgid=\"9\" source=\"sets/missing.tsx\"/>" + tilesetElement("a.png", 30));
  ASSERT_NE(info, nullptr);
  // Only the inline tileset is in the list; the unreadable one leaves no empty record, and the
  // inline one keeps 30 instead of taking the pending 9.
  ASSERT_EQ(info->getTilesets()->count(), 1u);
  EXPECT_EQ(tilesetAt(info, 0)->m_uFirstGid, 30u);
  EXPECT_NE(out.text().find("cannot be read"), std::string::npos);
}

// A tileset file whose tileset names another file is left out whole: its
// image and tiles go to no tileset, the one read before it included.
TEST_F(TMXMapInfoTest, ATilesetFileNamingAnotherIsLeftOutWithItsImageAndTiles) {
  // The file's tileset has an image, a tile and a property besides its source, so anything that
  // slips through would show up in a neighbouring tileset, the tile properties or the map's
  // properties.
  writeFile(folder_, "sets/stray.tsx",
            "<tileset name=\"stray\" source=\"other.tsx\" tilewidth=\"8\" tileheight=\"8\">"
            "<image source=\"stray.png\"/><tile id=\"0\"><properties><property name=\"p\" value=\"v\"/>"
            "</properties></tile></tileset>");
  CapturedStdout out;
  // One ordinary tileset stands on each side: the first could wrongly receive the stray image, the
  // second the stray first GID of 5.
  CCTMXMapInfo* info = parse(tilesetElement("a.png", 1) + "<tileset firstgid=\"5\" source=\"sets/stray.tsx\"/>" +
                             tilesetElement("b.png", 9));
  ASSERT_NE(info, nullptr);
  // The whole output is compared, so this also requires that exactly one line is printed for the
  // file.
  EXPECT_EQ(out.text(), "Cocos2d: CCTMXMapInfo: tileset file " + ccQuoted(folder_.path("sets/stray.tsx")) +
                            ": its tileset names another file (\"other.tsx\"), which a tileset file may not do; "
                            "the tileset is left out, with its image and tiles\n");
  ASSERT_EQ(info->getTilesets()->count(), 2u);
  EXPECT_EQ(tilesetAt(info, 0)->m_sSourceImage, folder_.path("a.png"));
  EXPECT_EQ(tilesetAt(info, 1)->m_uFirstGid, 9u) << "the file's first gid goes to no later tileset";
  EXPECT_EQ(info->getTileProperties()->count(), 0u);
  EXPECT_EQ(info->getProperties()->count(), 0u);
}

// The numbers a map needs, missing or not numbers, are named in one line.
TEST_F(TMXMapInfoTest, MapSizesThatAreMissingOrNotNumbersAreNamed) {
  // An empty faults string means that nothing may be printed for the attributes.
  struct Case {
    const char* attributes;
    const char* faults;
    CCSize mapSize, tileSize;
  };
  // Text that only starts with a number keeps that number, so "32px" reads as 32 but is still
  // named, while "four" reads as 0. Surrounding blanks, "4.0" and "3.2e1", which is 32, are
  // accepted as numbers without a word.
  for (const Case& c :
       {Case{"width=\"8\" height=\"4\" tileheight=\"32\"", "\"tilewidth\" is missing, read as 0", CCSize(8, 4),
             CCSize(0, 32)},
        {"width=\"8\" height=\"four\" tilewidth=\"32px\" tileheight=\"32\"",
         "\"height\" is \"four\", not a number, read as 0; \"tilewidth\" is \"32px\", not a number, read as 32",
         CCSize(8, 0), CCSize(32, 32)},
        {"width=\" 8 \" height=\"4.0\" tilewidth=\"32\" tileheight=\"3.2e1\"", "", CCSize(8, 4), CCSize(32, 32)}}) {
    // The same file is overwritten for each case and then opened by its bare name, so it is found
    // through the search path, and the message quotes the name as it was passed in.
    writeFile(folder_, "map.tmx", std::string("<map orientation=\"orthogonal\" ") + c.attributes + "></map>");
    CapturedStdout out;
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile("map.tmx");
    ASSERT_NE(info, nullptr) << c.attributes;
    EXPECT_TRUE(info->getMapSize().equals(c.mapSize)) << c.attributes;
    EXPECT_TRUE(info->getTileSize().equals(c.tileSize)) << c.attributes;
    const std::string expected =
        *c.faults == '\0'
            ? ""
            : std::string("Cocos2d: CCTMXMapInfo: map \"map.tmx\": ") + c.faults +
                  " (the map's size in cells and its cells' size in pixels place every tile and object)\n";
    EXPECT_EQ(out.text(), expected) << c.attributes;
  }
  CapturedStdout out;
  ASSERT_NE(CCTMXMapInfo::formatWithXML("<map orientation=\"orthogonal\" width=\"1\" height=\"1\"/>", ""), nullptr);
  // Text has no file name, so the message says where the map came from instead. Both faults share
  // one line, in the order width then height.
  EXPECT_NE(out.text().find("CCTMXMapInfo: map read from TMX text: \"tilewidth\" is missing, read as 0; "
                            "\"tileheight\" is missing, read as 0 (the map's"),
            std::string::npos)
      << out.text();
}

// A tileset's tile size, missing or not a number, is named with the map and
// the tileset file it is read from.
TEST_F(TMXMapInfoTest, TilesetSizesThatAreMissingOrNotNumbersAreNamed) {
  writeFile(folder_, "sets/bare.tsx", "<tileset name=\"bare\" tileheight=\"8\"><image source=\"a.png\"/></tileset>");
  CapturedStdout out;
  // The first tileset lacks a width in its file, the second has a height that is no number, and
  // the third is complete and must add no line to the output.
  CCTMXMapInfo* info = parse(
      "<tileset firstgid=\"1\" source=\"sets/bare.tsx\"/>"
      "<tileset firstgid=\"5\" name=\"inline\" tilewidth=\"8\" tileheight=\"x\"/>" +
      tilesetElement("c.png", 9));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getTilesets()->count(), 3u);
  EXPECT_TRUE(tilesetAt(info, 0)->m_tTileSize.equals(CCSize(0, 8)));
  // The lines follow document order. The tileset file is named only for the tileset that came from
  // one; the inline tileset is named by the map and its own name.
  EXPECT_EQ(out.text(),
            "Cocos2d: CCTMXMapInfo: map read from TMX text, tileset file " + ccQuoted(folder_.path("sets/bare.tsx")) +
                ", tileset \"bare\": \"tilewidth\" is missing, read as 0 (its tiles' size cuts them from "
                "its image)\n"
                "Cocos2d: CCTMXMapInfo: map read from TMX text, tileset \"inline\": \"tileheight\" is \"x\", "
                "not a number, read as 0 (its tiles' size cuts them from its image)\n");
}

// Object attributes the reader does not read and polylines are said as the
// parse ends, one line each naming the first; attributes an editor writes
// that are left out on purpose are not.
TEST_F(TMXMapInfoTest, ObjectAttributesAndPolylinesItDoesNotReadAreSaidOnce) {
  CapturedStdout out;
  // The first object has two unread attributes, Name and X: the message names the first and counts
  // the other as 1 more. The second object's id, rotation, visible and template must stay out of
  // that count. Of the two polylines, object c is named and d is only counted.
  CCTMXMapInfo* info = parse(
      "<objectgroup name=\"g\">"
      "<object Name=\"a\" X=\"1\"/>"
      "<object name=\"b\" id=\"3\" rotation=\"10\" visible=\"1\" template=\"t.tx\"/>"
      "<object name=\"c\"><polyline points=\"0,0 4,4\"/></object>"
      "<object name=\"d\"><polyline points=\"0,0\"/></object>"
      "</objectgroup>");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(out.text(),
            "Cocos2d: CCTMXMapInfo: map read from TMX text: the 1st object of group \"g\" has the attribute \"Name\", "
            "which is not read: an object reads name, type, x, y, width, height and gid, and \"name\" differs from it "
            "only in letter case (and 1 more attribute)\n"
            "Cocos2d: CCTMXMapInfo: map read from TMX text: the 3rd object of group \"g\" (\"c\") is drawn as a "
            "<polyline>, whose points are not read, so it has no \"points\" key (a <polygon> gives one) (and 1 more "
            "polyline)\n");
  auto* group = static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
  EXPECT_EQ(text(group->objectNamed("c"), "points"), "<absent>");
  // Because "Name" is not taken for "name", the key is present with an empty value, not missing.
  EXPECT_EQ(text(static_cast<CCDictionary*>(group->getObjects()->objectAtIndex(0)), "name"), "");
}

TEST_F(TMXMapInfoTest, PathsLeavingTheResourceFoldersAreRefused) {
  folder_.write("outside.png", bytesOf("x"));
  // This tileset file names itself, so following its source would never end; the reader has to
  // refuse it instead of opening it again.
  writeFile(folder_, "inner/loop.tsx", "<tileset firstgid=\"1\" source=\"loop.tsx\"/>");
  struct Case {
    const char* what;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"image climbing out", tilesetElement("../../../../etc/passwd")},
      {"tileset file climbing out", "<tileset firstgid=\"1\" source=\"../../../../etc/hosts\"/>"},
      {"external tileset naming another", "<tileset firstgid=\"1\" source=\"inner/loop.tsx\"/>"},
  };
  for (const Case& c : cases) {
    CapturedStdout out;
    CCTMXMapInfo* info = parse(c.body);
    const std::string log = out.text();
    ASSERT_NE(info, nullptr) << c.what;
    // Whether a refused tileset is kept without its image or left out altogether is open here; the
    // check is that no record holds a path outside the folders.
    for (unsigned int i = 0; i < info->getTilesets()->count(); ++i)
      EXPECT_EQ(tilesetAt(info, i)->m_sSourceImage, "") << c.what;
    EXPECT_FALSE(log.empty()) << c.what;
  }

  // A map read from text with a relative folder may not climb above it either.
  CapturedStdout out;
  // An empty base folder leaves nothing to climb out of, so a single ".." is already outside.
  CCTMXMapInfo* info =
      CCTMXMapInfo::formatWithXML(mapDocument("orthogonal", 1, 1, 8, 8, tilesetElement("../x.png")).c_str(), "");
  const std::string log = out.text();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(tilesetAt(info, 0)->m_sSourceImage, "");
  EXPECT_NE(log.find("outside the resource folders"), std::string::npos) << log;

  // Climbing inside the resource folder is fine.
  info =
      CCTMXMapInfo::formatWithXML(mapDocument("orthogonal", 1, 1, 8, 8, tilesetElement("a/../b.png")).c_str(), "maps");
  ASSERT_NE(info, nullptr);
  // The path is shortened before it is judged: "a/../b.png" becomes "b.png" and is then joined to
  // "maps".
  EXPECT_EQ(tilesetAt(info, 0)->m_sSourceImage, "maps/b.png");
}

TEST_F(TMXMapInfoTest, ObjectsTurnTheirYUpwardAndKeepEveryEntry) {
  // The group has properties both before and after an object, and its three objects differ in what
  // they carry: a plain one, one with a polygon, and one whose point list has a double space.
  CCTMXMapInfo* info = parse(
      "<objectgroup name=\"things\" x=\"1\">"
      "<properties><property name=\"before\" value=\"1\"/></properties>"
      "<object name=\"door\" x=\"10\" y=\"20\" height=\"16\">"
      "<properties><property name=\"locked\" value=\"yes\"/></properties></object>"
      "<properties><property name=\"after\" value=\"2\"/></properties>"
      "<object x=\"0\" y=\"0\"><polygon points=\"0,0 10,0 10,10\"/></object>"
      "<object><polygon points=\"0,0  10,0\"/></object>"
      "</objectgroup>");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getObjectGroups()->count(), 1u);
  auto* group = static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
  EXPECT_STREQ(group->getGroupName(), "things");
  // The group's offset is given in cells and stored in pixels: 1 * 32 = 32.
  EXPECT_EQ(group->getPositionOffset().x, 32);
  ASSERT_NE(group->propertyNamed("before"), nullptr);
  // Group properties after an object are kept.
  ASSERT_NE(group->propertyNamed("after"), nullptr);
  EXPECT_STREQ(group->propertyNamed("after")->getCString(), "2");
  EXPECT_EQ(group->propertyNamed("missing"), nullptr);

  CCDictionary* door = group->objectNamed("door");
  ASSERT_NE(door, nullptr);
  // The object's x has the group's offset added, 10 + 32 = 42.
  EXPECT_EQ(text(door, "x"), "42");
  // The file counts y downward from the top of the map, the record upward from its bottom to the
  // object's lower edge: 10 * 32 - 20 - 16 = 284.
  EXPECT_EQ(text(door, "y"), "284");
  EXPECT_EQ(text(door, "locked"), "yes");
  // Attributes the object lacks are stored as empty strings, so their keys are present.
  for (const char* key : {"type", "width", "gid"}) EXPECT_EQ(text(door, key), "") << key;
  EXPECT_EQ(group->objectNamed("window"), nullptr);

  ASSERT_EQ(group->getObjects()->count(), 3u);
  auto* second = static_cast<CCDictionary*>(group->getObjects()->objectAtIndex(1));
  auto* points = dynamic_cast<CCArray*>(second->objectForKey(std::string("points")));
  ASSERT_NE(points, nullptr);
  ASSERT_EQ(points->count(), 3u);
  // The x values 0, 10 and 10 move by the offset of 32, while the y values 0, 0 and 10 stay as
  // written and are not turned upward as an object's y is.
  const char* expected[3][2] = {{"32", "0"}, {"42", "0"}, {"42", "10"}};
  for (unsigned int i = 0; i < 3; ++i) {
    auto* point = static_cast<CCDictionary*>(points->objectAtIndex(i));
    EXPECT_EQ(text(point, "x"), expected[i][0]) << i;
    EXPECT_EQ(text(point, "y"), expected[i][1]) << i;
  }
  auto* third = static_cast<CCDictionary*>(group->getObjects()->objectAtIndex(2));
  auto* gapped = dynamic_cast<CCArray*>(third->objectForKey(std::string("points")));
  ASSERT_NE(gapped, nullptr);
  ASSERT_EQ(gapped->count(), 3u);
  // The double space yields an empty point between the two real ones. It is kept as a dictionary
  // without keys, so the later points keep their positions in the list.
  EXPECT_EQ(static_cast<CCDictionary*>(gapped->objectAtIndex(1))->count(), 0u);
}

TEST_F(TMXMapInfoTest, PropertiesGoToTheRecordAroundThem) {
  // The title is given twice to show that the later value replaces the earlier one. The middle
  // text is made a std::string because two string literals cannot be joined with a plus sign.
  CCTMXMapInfo* info = parse(
      "<properties><property name=\"title\" value=\"first\"/><property name=\"title\" value=\"second\"/>"
      "</properties>" +
      std::string("<layer name=\"l\" width=\"1\" height=\"1\"><properties><property name=\"depth\" value=\"3\"/>"
                  "</properties>") +
      dataElement({1}) + "</layer><properties><property name=\"late\" value=\"map\"/></properties>");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(text(info->getProperties(), "title"), "second");
  EXPECT_EQ(text(info->getProperties(), "late"), "map");
  EXPECT_EQ(text(layerAt(info, 0)->getProperties(), "depth"), "3");
  // The layer's property must not appear on the map too, and the property after the layer must go
  // back to the map.
  EXPECT_EQ(info->getProperties()->objectForKey(std::string("depth")), nullptr);

  // Properties placed directly in a tileset, before its tiles or in a tileset
  // file, are the map's; a tile's stay the tile's.
  writeFile(folder_, "sets/props.tsx",
            "<tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\">"
            "<properties><property name=\"fromFile\" value=\"yes\"/></properties><image source=\"a.png\"/>"
            "</tileset>");
  info = parse(
      "<tileset name=\"t\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\">"
      "<properties><property name=\"inline\" value=\"first\"/></properties>"
      "<tile id=\"0\"><properties><property name=\"kind\" value=\"rock\"/></properties></tile></tileset>"
      "<tileset firstgid=\"5\" source=\"sets/props.tsx\"/>");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(text(info->getProperties(), "inline"), "first");
  EXPECT_EQ(text(info->getProperties(), "fromFile"), "yes");
  EXPECT_EQ(text(info->getProperties(), "kind"), "<absent>");
  // First GID 1 plus local id 0 gives key 1.
  auto* rock = dynamic_cast<CCDictionary*>(info->getTileProperties()->objectForKey(intptr_t(1)));
  ASSERT_NE(rock, nullptr);
  EXPECT_EQ(text(rock, "kind"), "rock");
  EXPECT_EQ(text(rock, "inline"), "<absent>");
}

// Empty layers compress to almost nothing, so a small file can name many
// layers at the cell cap: past a budget for the whole map (a setting, small
// here), layers keep no tiles.
TEST_F(TMXMapInfoTest, TheLayersOfAMapShareOneCellBudget) {
  EXPECT_EQ(ccTMXMapCellBudget(), 4ull * kCCTMXMaxLayerCells) << "by default, four layers at the cap";
  // Each large layer has 4 * 2 = 8 cells, so the first two use 16 of the 20. The third would make
  // 24 and is refused, and the small one then fits at 16 + 2 = 18.
  HostSettings::shared().set("tmx.max.cells", "20");
  std::string body;
  for (int i = 0; i < 3; ++i)
    body += layerElement("l" + std::to_string(i), 4, 2, std::vector<uint32_t>(8, 0), "", Encoding::Zlib);
  body += layerElement("small", 2, 1, {1, 2});
  CapturedStdout out;
  CCTMXMapInfo* info = parse(body);
  const std::string log = out.text();
  // The setting is shared by the whole process, so it is removed before the first ASSERT; a
  // failing ASSERT returns at once and would leave it set for other tests.
  HostSettings::shared().remove("tmx.max.cells");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getLayers()->count(), 4u);
  EXPECT_NE(layerAt(info, 0)->m_pTiles, nullptr);
  EXPECT_NE(layerAt(info, 1)->m_pTiles, nullptr);
  EXPECT_EQ(layerAt(info, 2)->m_pTiles, nullptr);
  EXPECT_NE(layerAt(info, 3)->m_pTiles, nullptr) << "a refused layer takes nothing of the budget";
  EXPECT_NE(log.find("layer \"l2\": the map's layers would hold more than 20 cells"), std::string::npos) << log;
  EXPECT_EQ(log.find("layer \"small\""), std::string::npos) << log;

  // The budget is the map's: another map starts afresh.
  HostSettings::shared().set("tmx.max.cells", "20");
  // These 16 cells would not fit beside the 18 used by the map before, so they are kept only if
  // the count starts from zero.
  info = parse(layerElement("l0", 4, 4, std::vector<uint32_t>(16, 0)));
  HostSettings::shared().remove("tmx.max.cells");
  ASSERT_NE(info, nullptr);
  EXPECT_NE(layerAt(info, 0)->m_pTiles, nullptr);
}

// An empty object costs a dictionary of seven strings and a polygon point a
// dictionary of two, so a small file could ask for gigabytes: past a budget
// for the whole map (a setting, small here), later records are left out.
TEST_F(TMXMapInfoTest, ObjectsAndPropertiesOfAMapShareOneRecordBudget) {
  EXPECT_EQ(ccTMXMapRecordBudget(), 131072ull);
  // Records in document order: tile 1, its property 2, map property 3, group 4,
  // o1 5, its property 6, o2 7; o2's two points would make 9.
  const std::string body =
      "<tileset name=\"t\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"0\"><properties>"
      "<property name=\"kind\" value=\"rock\"/></properties></tile></tileset>"
      "<properties><property name=\"a\" value=\"1\"/></properties>"
      "<objectgroup name=\"g\"><object name=\"o1\"><properties><property name=\"k\" value=\"v\"/></properties>"
      "</object><object name=\"o2\"><polygon points=\"0,0 8,8\"/></object>"
      "<object name=\"o3\"><properties><property name=\"p\" value=\"q\"/></properties>"
      "<polygon points=\"1,1\"/></object></objectgroup>"
      "<objectgroup name=\"h\"><object name=\"o4\"/></objectgroup>"
      "<properties><property name=\"b\" value=\"2\"/></properties>";
  // Both helpers index without checking, so the counts of groups and objects are asserted before
  // they are used.
  auto objectsOf = [](CCTMXMapInfo* info, unsigned int group) {
    return static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(group))->getObjects();
  };
  auto objectAt = [&](CCTMXMapInfo* info, unsigned int group, unsigned int index) {
    return static_cast<CCDictionary*>(objectsOf(info, group)->objectAtIndex(index));
  };

  // With 8 allowed, the seven records up to o2 fit, and its two points are refused together, not
  // one by one.
  HostSettings::shared().set("tmx.max.objects", "8");
  CapturedStdout out;
  CCTMXMapInfo* info = parse(body);
  const std::string log = out.text();
  HostSettings::shared().remove("tmx.max.objects");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(text(static_cast<CCDictionary*>(info->getTileProperties()->objectForKey(intptr_t(1))), "kind"), "rock");
  EXPECT_EQ(text(info->getProperties(), "a"), "1");
  // Unlike the cell budget, this one stays closed once it is exceeded: 7 + 1 = 8 would still fit a
  // single record, yet o3, group h and property b are all left out.
  EXPECT_EQ(text(info->getProperties(), "b"), "<absent>");
  ASSERT_EQ(info->getObjectGroups()->count(), 1u);
  ASSERT_EQ(objectsOf(info, 0)->count(), 2u);
  EXPECT_EQ(text(objectAt(info, 0, 0), "k"), "v");
  EXPECT_EQ(text(objectAt(info, 0, 1), "name"), "o2");
  EXPECT_EQ(objectAt(info, 0, 1)->objectForKey(std::string("points")), nullptr);
  EXPECT_EQ(text(objectAt(info, 0, 1), "p"), "<absent>") << "a left-out object's property goes nowhere";
  const std::string line = "the map holds more than 8 object groups, objects, polygon points and properties";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // A second search, starting one character after the first match, shows that the line is printed
  // once although many records are dropped.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
  // Children of a left-out object are skipped quietly and are not reported as standing outside
  // their parent.
  EXPECT_EQ(log.find("outside"), std::string::npos) << log;

  // Exactly at the budget, on the next map, everything is read.
  HostSettings::shared().set("tmx.max.objects", "15");
  // Counting on from o2's 7: its two points make 9, o3, its property and its point 12, group h and
  // o4 14, and property b 15. The limit itself is therefore still allowed.
  info = parse(body);
  HostSettings::shared().remove("tmx.max.objects");
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(info->getObjectGroups()->count(), 2u);
  ASSERT_EQ(objectsOf(info, 0)->count(), 3u);
  EXPECT_EQ(static_cast<CCArray*>(objectAt(info, 0, 1)->objectForKey(std::string("points")))->count(), 2u);
  EXPECT_EQ(text(objectAt(info, 0, 2), "p"), "q");
  EXPECT_EQ(text(objectAt(info, 1, 0), "name"), "o4");
  EXPECT_EQ(text(info->getProperties(), "b"), "2");
}

TEST_F(TMXMapInfoTest, ElementsOutsideTheirParentsAreIgnored) {
  CapturedStdout out;
  // The elements are well formed but misplaced: an image, a tile, an object, a polygon and a data
  // element directly in the map, a polygon in a group without an object, and a tile inside a
  // layer's data.
  CCTMXMapInfo* info = parse(
      "<image source=\"orphan.png\"/><tile id=\"1\"/>"
      "<object name=\"stray\" x=\"1\" y=\"1\"/><polygon points=\"1,1\"/><data encoding=\"base64\">AQAAAA==</data>"
      "<objectgroup name=\"g\"><polygon points=\"1,1\"/></objectgroup>"
      "<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"xml\"><tile gid=\"1\"/></data></layer>");
  const std::string log = out.text();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->getTilesets()->count(), 0u);
  // Neither the tile directly in the map nor the one inside the layer's data may create a tile
  // property entry.
  EXPECT_EQ(info->getTileProperties()->count(), 0u);
  ASSERT_EQ(info->getObjectGroups()->count(), 1u);
  EXPECT_EQ(static_cast<CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0))->getObjects()->count(), 0u);
  EXPECT_EQ(layerAt(info, 0)->m_pTiles, nullptr);
  EXPECT_NE(log.find("image element outside a tileset"), std::string::npos) << log;
  EXPECT_NE(log.find("object element outside an object group"), std::string::npos) << log;
  EXPECT_NE(log.find("data element outside a layer"), std::string::npos) << log;
}

TEST_F(TMXMapInfoTest, RectForGIDCutsTilesFromTheImage) {
  CCTMXTilesetInfo tileset;
  tileset.m_uFirstGid = 1;
  tileset.m_tTileSize = CCSize(32, 32);
  // An image of 96 by 64 holds 3 columns of 32 pixels.
  tileset.m_tImageSize = CCSize(96, 64);
  struct Case {
    unsigned int gid;
    CCRect expected;
  };
  // GID 4 has index 3, which is column 0 of row 1, so (0, 32). GID 6 has index 5, column 2 of row
  // 1, so (64, 32). The flag bits must be taken off first, or the index would be far outside the
  // image.
  for (auto [gid, expected] : {Case{1, CCRect(0, 0, 32, 32)},
                               {4, CCRect(0, 32, 32, 32)},
                               {4 | kCCTMXTileHorizontalFlag, CCRect(0, 32, 32, 32)},
                               {6 | kCCFlipedAll, CCRect(64, 32, 32, 32)}}) {
    EXPECT_TRUE(tileset.rectForGID(gid).equals(expected)) << gid;
  }

  tileset.m_uMargin = 1;
  tileset.m_uSpacing = 2;
  tileset.m_tImageSize = CCSize(104, 64);
  // Three columns with margin 1 and spacing 2 end at 1 + 32 + 2 + 32 + 2 + 32 = 101 pixels, which
  // fits into 104 but not into the 100 used next. GID 5 has index 4: with 3 columns it is column 1
  // of row 1, and 1 + 34 = 35 for both x and y.
  EXPECT_EQ(tileset.columns(), 3u);
  EXPECT_TRUE(tileset.rectForGID(5).equals(CCRect(35, 35, 32, 32)));
  tileset.m_tImageSize = CCSize(100, 64);
  EXPECT_EQ(tileset.columns(), 2u);
  // With 2 columns index 4 is column 0 of row 2, so y is 1 + 2 * 34 = 69. The image's height of 64
  // does not limit the result.
  EXPECT_TRUE(tileset.rectForGID(5).equals(CCRect(1, 69, 32, 32)));

  // No whole column: no division by zero, the first tile's rectangle.
  for (CCSize tileSize : {CCSize(200, 32), CCSize(0, 0)}) {
    // The first size is wider than the image, which is still 100 pixels wide; the second is zero,
    // and the image is then made zero as well. Both must give 0 columns.
    tileset.m_tTileSize = tileSize;
    tileset.m_uSpacing = 0;
    tileset.m_uMargin = 0;
    if (tileSize.width == 0) tileset.m_tImageSize = CCSize(0, 0);
    EXPECT_EQ(tileset.columns(), 0u);
    EXPECT_TRUE(tileset.rectForGID(7).equals(CCRect(0, 0, tileSize.width, tileSize.height)));
  }
}

TEST_F(TMXMapInfoTest, UnreadableInputGivesNoMapInfo) {
  // Captures what the reader prints about these inputs; the text is not checked, only the null
  // results.
  CapturedStdout out;
  EXPECT_EQ(CCTMXMapInfo::formatWithXML("", ""), nullptr);
  EXPECT_EQ(CCTMXMapInfo::formatWithXML(nullptr, ""), nullptr);
  // The layer element is never closed, so the XML is malformed and no partly filled map is handed
  // back.
  EXPECT_EQ(CCTMXMapInfo::formatWithXML("<map><layer></map>", ""), nullptr);
  EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(folder_.path("missing.tmx").c_str()), nullptr);
  EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(folder_.write("empty.tmx", {}).c_str()), nullptr);
  EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(nullptr), nullptr);
}

TEST_F(TMXMapInfoTest, MapFileResolvesImagesAgainstItsFolder) {
  const std::string path =
      writeFile(folder_, "maps/level.tmx", mapDocument("orthogonal", 1, 1, 8, 8, tilesetElement("../art/t.png")));
  CCTMXMapInfo* info = CCTMXMapInfo::formatWithTMXFile(path.c_str());
  ASSERT_NE(info, nullptr);
  // The map info keeps the file name as it was passed in.
  EXPECT_STREQ(info->getTMXFileName(), path.c_str());
  EXPECT_EQ(tilesetAt(info, 0)->m_sSourceImage, folder_.path("art/t.png"));
}

}  // namespace
}  // namespace cocos2d::testing
