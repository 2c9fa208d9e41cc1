// Parallax nodes, TMX maps and tile-map atlases from Lua.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Drives parallax nodes, TMX maps with their layers and parsed records, and tile-map atlases from
// Lua, including cells outside the map, nil input and objects used before init or after release.
// The fixture writes a small tile image, a TMX map and a TGA map into a scratch folder and adds
// that folder to the search paths; the Lua global dir leads to them. Tests keep maps and layers in
// Lua globals, so the order of statements decides which tiles and references still exist. Most
// answers are compared as text, and some tests also read the log.
struct Case {
  const char* expression;
  const char* expected;
};

// Uncompressed base64 tile data: little-endian 32-bit GIDs.
std::string base64Tiles(const std::vector<std::uint32_t>& gids) {
  // The bytes are cut into groups of three, each written as four characters. Six GIDs are 24 bytes
  // and need no padding; the single GID 1 is the bytes 1, 0, 0, 0 and gives AQAAAA==.
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes data;
  // The lowest byte goes first, so 0x80000002 is stored as 02 00 00 80 with its flip flag in the
  // last byte.
  for (std::uint32_t gid : gids)
    for (int shift = 0; shift < 32; shift += 8) data.push_back(static_cast<unsigned char>(gid >> shift));
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    // The loop condition guarantees the first byte of a group. The other two may be missing at the
    // end; they then count as zero bits and their characters become equals signs.
    std::uint32_t group = std::uint32_t(data[i]) << 16;
    if (i + 1 < data.size()) group |= std::uint32_t(data[i + 1]) << 8;
    if (i + 2 < data.size()) group |= data[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

class TileMapBinding : public DirectorBindingTest {
 protected:
  void SetUp() override {
    DirectorBindingTest::SetUp();
    // The base SetUp may have stopped before Lua was ready, and ASSERT does not end this function
    // for it.
    if (HasFatalFailure()) return;
    // Four 8 x 8 tiles in a row.
    writeImage("tiles.png", 32, 8);
    // 3 x 2 cells: gid 1, empty, gid 2 flipped horizontally; 3, 4, 1.
    const std::string map =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"3\" "
        "height=\"2\" tilewidth=\"8\" tileheight=\"8\"><properties><property name=\"title\" value=\"demo\"/>"
        "</properties><tileset name=\"tiles\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\"><image "
        "source=\"tiles.png\" width=\"32\" height=\"8\"/></tileset><layer name=\"ground\" width=\"3\" "
        "height=\"2\"><data encoding=\"base64\">" +
        base64Tiles({1, 0, 0x80000002u, 3, 4, 1}) +
        "</data></layer><objectgroup name=\"things\"><object name=\"spawn\" x=\"8\" y=\"8\"/></objectgroup></map>";
    // The map names tiles.png without a folder, so it is written beside that image.
    folder_.write("map.tmx", bytesOf(map));
    // A 2 x 2 TGA map (24-bit, top row first) of blue-green-red triples: red 1, 2 on top of 3, 0.
    Bytes tga(18, 0);
    // The 18-byte header: byte 2 is the type for uncompressed colour, 12 and 14 are the low bytes
    // of width and height, 16 is the bits per pixel, and 0x20 in byte 17 puts the first row at the
    // top.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga[17] = 0x20;
    // Red is the last byte of each triple, so the four pixels carry 1, 2, 3 and 0 as their tile
    // values.
    for (unsigned char value : {0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0}) tga.push_back(value);
    folder_.write("map.tga", tga);
    // Scripts append file names directly to dir.
    run("dir = '" + folder_.path("") + "'");
    // Tileset images are looked up in the resource folders.
    savedSearchPaths_ = CCFileUtils::sharedFileUtils()->getSearchPaths();
    CCFileUtils::sharedFileUtils()->addSearchPath(folder_.path("").c_str());
  }
  void TearDown() override {
    // The search paths live in the shared file utilities and would outlast the fixture, so the
    // list saved before the addition is put back.
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths_);
    DirectorBindingTest::TearDown();
  }

  std::vector<std::string> savedSearchPaths_;
};

TEST_F(TileMapBinding, ParallaxAddChildTakesAllFourArguments) {
  run("p = CCParallaxNode:create() c = CCNode:create()");
  // The ratio and the offset are both required: leaving out either end of the list is an error and
  // does not fall back to a plain node's addChild.
  EXPECT_EQ(errorOf("p:addChild(c, 1)"), positioned(argumentError("addChild", 4, "[no object]", "CCPoint")));
  EXPECT_EQ(errorOf("p:addChild(c)"), positioned(argumentError("addChild", 3, "[no object]", "number")));
  EXPECT_EQ(errorOf("p:addChild(nil, 1, ccp(1, 1), ccp(0, 0))"),
            positioned(argumentError("addChild", 2, "nil", "value")));
  run("p:addChild(c, -1, ccp(0.5, 0.5), ccp(2, 3))");
  // The z order of -1 reads back as 0, as negative values are held at 0 here.
  EXPECT_EQ(eval("c:getZOrder() .. ' ' .. p:getChildrenCount() .. ' ' .. tostring(c:getParent() == p)"), "0 1 true");
}

// The reference's parallax example, two seconds into its run: each layer's
// left edge is its ratio of the level's move from its offset, as it says.
TEST_F(TileMapBinding, TheReferencesParallaxExampleMovesEachLayerByItsRatio) {
  // The script is taken from the reference document named by an environment variable, so the
  // published example is what actually runs.
  const std::string example =
      blockHolding(readText(fromEnvironment("VARNOWE_LUA_API_DOC")),
                   "scripting/lua/bindings/cocos2dx/tilemap/tilemap.pkg", "lua", "CCParallaxNode:create()");
  // edges is added to the same chunk as the example, which lets it see the example's variables
  // even if they are local. Adding 0.5 before floor rounds to the nearest whole number on both
  // sides of zero, so -479.7 gives -480.
  run("scene = CCScene:create()\n" + example +
      "\nfunction edges()\n"
      "  local function at(node)\n"
      "    local p = node:convertToWorldSpace(ccp(0, 0))\n"
      "    return string.format('%d,%d', math.floor(p.x + 0.5), math.floor(p.y + 0.5))\n"
      "  end\n"
      "  return at(level) .. ' ' .. at(sky) .. ' ' .. at(hills) .. ' ' .. at(ground)\n"
      "end\n"
      "CCDirector:sharedDirector():runWithScene(scene)");
  // The scene enters at the first frame, and the move's first step, at the second, is at its start.
  RunLoop::main().runFrames(2);
  EXPECT_EQ(eval("edges()"), "0,0 0,0 0,40 0,0");
  // At 60 frames a second this is two seconds. With the level at -480, the ground follows fully,
  // the hills by half to -240 and the sky not at all; the hills keep their offset of 40.
  RunLoop::main().runFrames(120);
  EXPECT_EQ(eval("edges()"), "-480,0 0,0 -240,40 -480,0");
  // The sentence in the document that states these positions is checked too, so the text cannot
  // drift from the measured result.
  EXPECT_NE(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))
                .find("Two seconds in, the level is at x = -480, the ground's left edge too, the hills' at -240 "
                      "(still 40 up) and the sky's at 0."),
            std::string::npos);
}

TEST_F(TileMapBinding, LayerInfoFieldsConvertOnWrite) {
  run("i = CCTMXLayerInfo:new()");
  // The GID fields hold negatives at 0 and drop fractions, while opacity keeps only its low 8
  // bits: 300.7 becomes 300, and 300 - 256 = 44. A nil name is stored as an empty string.
  for (auto [code, expected] : {Case{"i.m_uMinGID = -5 r = i.m_uMinGID", "0"},
                                {"i.m_uMaxGID = 7.9 r = i.m_uMaxGID", "7"},
                                {"i.m_cOpacity = 256 r = i.m_cOpacity", "0"},
                                {"i.m_cOpacity = 300.7 r = i.m_cOpacity", "44"},
                                {"i.m_bVisible = nil r = i.m_bVisible", "false"},
                                {"i.m_bOwnTiles = true r = i.m_bOwnTiles", "true"},
                                {"i.m_sName = 'top' r = i.m_sName", "top"},
                                {"i.m_sName = nil r = '[' .. i.m_sName .. ']'", "[]"},
                                {"i.m_tOffset = ccp(3, 4) r = i.m_tOffset.y", "4"}}) {
    run(code);
    EXPECT_EQ(eval("r"), expected) << code;
  }
  EXPECT_EQ(errorOf("i.m_tLayerSize = 5"),
            "invalid type in variable assignment.\n     value is 'number'; 'CCSize' expected.\n");
  EXPECT_EQ(errorOf("i.m_tLayerSize = nil"),
            "invalid type in variable assignment.\n     value is 'nil'; 'value' expected.\n");
  // Unlike a getter such as getMapSize, this field hands out a reference into the record, so
  // writing v.width changes i itself. For the same reason v must not be used once i is deleted.
  run("i.m_tLayerSize = CCSize(3, 2) v = i.m_tLayerSize v.width = 9");
  EXPECT_EQ(eval("i.m_tLayerSize.width"), "9");
  EXPECT_EQ(eval("tolua.type(i:getProperties())"), "CCDictionary");
  run("i:delete()");
  EXPECT_EQ(errorOf("local x = i.m_tLayerSize"), "invalid 'self' in accessing variable 'm_tLayerSize'");
  // new_local reports its errors under the name new. Calling the class like a function, as below,
  // gives the same message without the script position in front.
  EXPECT_EQ(errorOf("CCTMXLayerInfo:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCTMXLayerInfo(1)"), argumentError("new", 2, "number", "[no object]"));
  run("ts = CCTMXTilesetInfo:new() r = ts:rectForGID(-1) ts:delete()");
}

TEST_F(TileMapBinding, MapsAnswerTheirTilesAndRefuseCellsOutside) {
  // at joins both coordinates into one text, so a single row can check them together.
  run("m = CCTMXTiledMap:create(dir .. 'map.tmx') l = m:layerNamed('ground')\n"
      "function at(x, y) local p = l:positionAt(ccp(x, y)) return p.x .. ',' .. p.y end");
  // The flip flag is stripped on reading, so the cell stored as 0x80000002 answers 2, and
  // rectForGID finds the second tile at x = 8 with or without it. An empty cell answers 0, a cell
  // outside answers nil. Rows count from the top and y from the bottom: with two rows of 8, y is
  // (1 - row) * 8, which gives 8 for row 0 and -32 for row 5.
  for (auto [expression, expected] : {Case{"tolua.type(l)", "CCTMXLayer"},
                                      {"l:getLayerName()", "ground"},
                                      {"l:tileGIDAt(ccp(2, 0))", "2"},
                                      {"l:tileGIDAt(ccp(0, 1))", "3"},
                                      {"l:tileGIDAt(ccp(1, 0))", "0"},
                                      {"l:tileAt(ccp(1, 0))", "nil"},
                                      {"tolua.type(l:tileAt(ccp(0, 0)))", "CCSprite"},
                                      {"l:tileGIDAt(ccp(3, 0))", "nil"},
                                      {"l:tileGIDAt(ccp(-1, 0))", "nil"},
                                      {"l:tileAt(ccp(0, 2))", "nil"},
                                      {"l:positionAt(ccp(1, 0)).x", "8"},
                                      // Where a cell would be drawn, for any cell, fractions kept.
                                      {"at(3, 0)", "24,8"},
                                      {"at(-1, 0)", "-8,8"},
                                      {"at(1.5, 0)", "12,8"},
                                      {"at(5, 5)", "40,-32"},
                                      {"l:getLayerSize().width .. 'x' .. l:getLayerSize().height", "3x2"},
                                      {"l:getMapTileSize().width", "8"},
                                      {"l:getLayerOrientation()", "0"},
                                      {"tolua.type(l:getTileSet())", "CCTMXTilesetInfo"},
                                      {"l:getTileSet():rectForGID(2).origin.x", "8"},
                                      {"l:getTileSet():rectForGID(0x80000002).origin.x", "8"},
                                      {"l:propertyNamed('none')", "nil"},
                                      {"m:layerNamed('none')", "nil"},
                                      {"m:propertyNamed('title'):getCString()", "demo"},
                                      {"m:propertiesForGID(1)", "nil"},
                                      {"m:getMapOrientation()", "0"},
                                      {"m:getObjectGroups():count()", "1"},
                                      {"m:objectGroupNamed('things'):getGroupName()", "things"},
                                      {"m:objectGroupNamed('things'):objectNamed('none')", "nil"},
                                      {"tolua.type(m:objectGroupNamed('things'):objectNamed('spawn'))", "CCDictionary"},
                                      {"m:objectGroupNamed('none')", "nil"}})
    EXPECT_EQ(eval(expression), expected) << expression;

  // The map size is a copy, so the map still answers 3.
  run("s = m:getMapSize() s.width = 10");
  EXPECT_EQ(eval("m:getMapSize().width .. ' ' .. m:getTileSize().height"), "3 8");
  run("g = m:objectGroupNamed('things') g:setPositionOffset(ccp(1, 2))");
  EXPECT_EQ(eval("g:getPositionOffset().y .. ' ' .. g:getObjects():count()"), "2 1");

  // Each call is made once on a cell inside the map and once outside. The inside ones take effect,
  // with a removed tile reading as 0, and the outside ones are ignored.
  run("l:setTileGID(4, ccp(1, 0)) l:setTileGID(4, ccp(9, 9)) l:removeTileAt(ccp(0, 1)) l:removeTileAt(ccp(-3, 0))");
  EXPECT_EQ(eval("l:tileGIDAt(ccp(1, 0)) .. ' ' .. l:tileGIDAt(ccp(0, 1))"), "4 0");
  // Releasing the map drops the tile data, so every cell then reads nil. Positions need only the
  // sizes, so they still work: row 3 gives (1 - 3) * 8 = -16.
  run("l:releaseMap()");
  for (auto [expression, expected] : {Case{"l:tileGIDAt(ccp(0, 0))", "nil"},
                                      {"l:tileAt(ccp(0, 0))", "nil"},
                                      {"at(0, 0)", "0,8"},
                                      {"at(1.5, 3)", "12,-16"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  // With the tile data gone, setting and removing must be harmless even for a cell that was inside
  // the map.
  run("l:setTileGID(1, ccp(0, 0)) l:removeTileAt(ccp(0, 0))");

  EXPECT_EQ(eval("CCTMXTiledMap:create(dir .. 'missing.tmx')"), "nil");
  // A map file or text given nil is not read (the rule for nil texts).
  EXPECT_EQ(eval("CCTMXTiledMap:create(nil)"), "nil");
  EXPECT_EQ(eval("CCTMXTiledMap:createWithXML(nil, dir)"), "nil");
  // A table is a wrong argument type and raises an error, unlike the nil texts above, which give
  // nil.
  EXPECT_EQ(errorOf("m:layerNamed({})"), positioned(argumentError("layerNamed", 2, "table", "string")));
}

TEST_F(TileMapBinding, LayerBeforeItsInitIsEmptyAndDrawsNothing) {
  // A layer made with new_local has had no init, so it has no texture, tiles or size.
  run("l = CCTMXLayer:new_local() scene = CCScene:create() scene:addChild(l)");
  // Calls that return nothing count as nil, so or moves on to the next one; a row thus runs its
  // calls in order and ends with the value to compare. The child count of 0 shows that the sprite
  // was refused.
  for (auto [expression, expected] :
       {Case{"l:getTexture()", "nil"},
        {"l:addChild(CCSprite:create()) or l:getChildrenCount()", "0"},
        {"l:tileAt(ccp(0, 0))", "nil"},
        {"l:tileGIDAt(ccp(0, 0))", "nil"},
        {"l:positionAt(ccp(2, 1)).x == 0 and l:positionAt(ccp(2, 1)).y == 0", "true"},
        {"l:setTileGID(1, ccp(0, 0)) or l:removeTileAt(ccp(0, 0)) or l:releaseMap() or l:getChildrenCount()", "0"},
        {"l:propertyNamed('x')", "nil"},
        {"l:getLayerName() .. '|' .. l:getLayerSize().width", "|0"},
        {"l:draw() or l:visit() or l:removeAllChildrenWithCleanup(true) or l:getChildrenCount()", "0"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  // The scene lets go of the layer before the collection gives up Lua's hold on it, and both must
  // work for a layer that was never built.
  run("scene:removeAllChildren() l = nil collectgarbage('collect')");
}

TEST_F(TileMapBinding, MapInfoParsesAndKeepsItsStrings) {
  run("info = CCTMXMapInfo:formatWithTMXFile(dir .. 'map.tmx')");
  // The last three rows check only that a number comes back, because the values depend on where
  // the parser stopped.
  for (auto [expression, expected] : {Case{"tolua.type(info)", "CCTMXMapInfo"},
                                      {"info:getOrientation()", "0"},
                                      {"info:getMapSize().width .. 'x' .. info:getMapSize().height", "3x2"},
                                      {"info:getTileSize().width", "8"},
                                      {"info:getLayers():count()", "1"},
                                      {"info:getTilesets():count()", "1"},
                                      {"info:getObjectGroups():count()", "1"},
                                      {"info:getLayers():objectAtIndex(0).m_sName", "ground"},
                                      {"info:getLayers():objectAtIndex(0).m_tLayerSize.height", "2"},
                                      {"info:getProperties():valueForKey('title'):getCString()", "demo"},
                                      {"info:getStoringCharacters()", "false"},
                                      {"type(info:getParentGID())", "number"},
                                      {"type(info:getLayerAttribs())", "number"},
                                      {"type(info:getParentElement())", "number"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  // A nil file name is stored as an empty string, which leaves nothing between the two bars.
  run("info:setCurrentString('abc') info:setTMXFileName(nil)");
  EXPECT_EQ(eval("info:getCurrentString() .. '|' .. info:getTMXFileName() .. '|'"), "abc||");
  // A dictionary is stored first so that setting nil has something to replace.
  run("info:setTileProperties(CCDictionary:create()) info:setTileProperties(nil)");
  EXPECT_EQ(eval("info:getTileProperties()"), "nil");

  // A layer built by hand from the parsed records.
  run("local ts = info:getTilesets():objectAtIndex(0) local li = info:getLayers():objectAtIndex(0) "
      "layer = CCTMXLayer:create(ts, li, info)");
  EXPECT_EQ(eval("tolua.type(layer) .. ' ' .. layer:getLayerName()"), "CCTMXLayer ground");
  EXPECT_EQ(errorOf("CCTMXLayer:create(nil, nil, info)"), positioned(argumentError("create", 2, "nil", "value")));
  run("fresh = CCTMXLayer:new()");
  // The refused call fails on its arguments and leaves fresh without tiles, so the complete init
  // that follows can still succeed.
  EXPECT_EQ(errorOf("fresh:initWithTilesetInfo(info:getTilesets():objectAtIndex(0), nil, info)"),
            positioned(argumentError("initWithTilesetInfo", 3, "nil", "value")));
  // Layers built from one record each keep their own tiles.
  EXPECT_EQ(eval("fresh:initWithTilesetInfo(info:getTilesets():objectAtIndex(0), info:getLayers():objectAtIndex(0), "
                 "info)"),
            "true");
  // Both layers were built from the same record. Each answers 2 for the flipped cell, so building
  // the second took nothing from the first.
  EXPECT_EQ(eval("fresh:tileGIDAt(ccp(2, 0)) .. ' ' .. layer:tileGIDAt(ccp(2, 0))"), "2 2");
  // new gave the script a reference of its own, which it has to give back.
  run("fresh:release()");

  // Text that is not well-formed makes the creating functions return nil, while the parse methods
  // on an existing object, below, return false.
  EXPECT_EQ(eval("CCTMXMapInfo:formatWithXML('<map', dir)"), "nil");
  EXPECT_EQ(eval("CCTMXMapInfo:formatWithTMXFile(nil)"), "nil");
  run("raw = CCTMXMapInfo:new()");
  EXPECT_EQ(eval("raw:parseXMLString('<nope')"), "false");
  EXPECT_EQ(eval("raw:parseXMLFile(nil)"), "false");
  // No resource path reads as "": the map's names start from the current folder.
  EXPECT_EQ(eval("raw:initWithXML('<map/>', nil)"), "true");
  run("raw:delete()");
}

TEST_F(TileMapBinding, BuiltLayerRefusesASecondInitAndKeepsItsTiles) {
  // Asking for the tile at (0, 0) makes a sprite for it, and the running action gives the action
  // manager a hold on that sprite. This lets the sprite outlive the map later in the test.
  run("scene = CCScene:create() m = CCTMXTiledMap:create(dir .. 'map.tmx') scene:addChild(m) "
      "l = m:layerNamed('ground') s = l:tileAt(ccp(0, 0)) "
      "CCDirector:sharedDirector():getActionManager():addAction(CCRotateBy:create(10, 90), s, false) "
      "info = CCTMXMapInfo:formatWithTMXFile(dir .. 'map.tmx')");
  // Capturing starts just before the refused init, so the log holds that call's output and not
  // that of the loading.
  CapturedStdout log;
  EXPECT_EQ(eval("l:initWithTilesetInfo(info:getTilesets():objectAtIndex(0), info:getLayers():objectAtIndex(0), "
                 "info)"),
            "false");
  const std::string logged = log.text();
  EXPECT_NE(logged.find("CCTMXLayer::initWithTilesetInfo: layer \"ground\" is already built; it keeps its tiles"),
            std::string::npos)
      << logged;
  // The sprite is still the layer's one child, and cells away from it still answer with their
  // GIDs, so the refusal came before anything was torn down.
  for (auto [expression, expected] : {Case{"tostring(s:getParent() == l) .. ' ' .. l:getChildrenCount()", "true 1"},
                                      {"l:tileGIDAt(ccp(2, 0)) .. ' ' .. l:tileGIDAt(ccp(0, 1))", "2 3"}})
    EXPECT_EQ(eval(expression), expected) << expression;
  // The tile sprite still runs its action while the map goes.
  run("scene:removeChild(m, true) m = nil l = nil info = nil collectgarbage('collect')");
  // An action's first step only marks its start, so the second update is the one that turns the
  // sprite after its layer has gone.
  CCDirector::sharedDirector()->getActionManager()->update(0.5f);
  CCDirector::sharedDirector()->getActionManager()->update(0.5f);
  // These calls would reach into the layer if the sprite still pointed to it. They must work on a
  // sprite that has lost its parent.
  run("s:setTextureRect(CCRect(8, 0, 8, 8)) s:removeFromParentAndCleanup(true) s = nil scene = nil");
}

TEST_F(TileMapBinding, AtlasCellsOutsideTheMapReadNil) {
  run("a = CCTileMapAtlas:create(dir .. 'tiles.png', dir .. 'map.tga', 8, 8)");
  EXPECT_EQ(eval("tolua.type(a)"), "CCTileMapAtlas");
  // The file's first row is the upper one, at y = 1, so 1 and 2 are read there and 3 at (0, 0).
  EXPECT_EQ(eval("a:tileAt(ccp(0, 1)).r .. ' ' .. a:tileAt(ccp(1, 1)).r .. ' ' .. a:tileAt(ccp(0, 0)).r"), "1 2 3");
  EXPECT_EQ(eval("a:tileAt(ccp(2, 0))"), "nil");
  EXPECT_EQ(eval("a:tileAt(ccp(0, -1))"), "nil");
  // The first call changes the 2 at (1, 1) to 4; the second lies outside the 2 x 2 map and is
  // ignored.
  run("a:setTile(ccc3(4, 0, 0), ccp(1, 1)) a:setTile(ccc3(4, 0, 0), ccp(7, 7))");
  EXPECT_EQ(eval("a:tileAt(ccp(1, 1)).r"), "4");
  // After the release even a cell that was inside reads nil, and the setTile below has nothing to
  // write to.
  run("a:releaseMap()");
  EXPECT_EQ(eval("a:tileAt(ccp(0, 0))"), "nil");
  run("a:setTile(ccc3(4, 0, 0), ccp(0, 0))");

  EXPECT_EQ(eval("CCTileMapAtlas:create(dir .. 'tiles.png', dir .. 'missing.tga', 8, 8)"), "nil");
  EXPECT_EQ(eval("CCTileMapAtlas:create(dir .. 'tiles.png', nil, 8, 8)"), "nil");
  // A failed init returns false and leaves an atlas without a map, which answers nil for its cells
  // and can still be deleted.
  run("b = CCTileMapAtlas:new()");
  EXPECT_EQ(eval("b:initWithTileFile(dir .. 'tiles.png', dir .. 'missing.tga', 8, 8)"), "false");
  EXPECT_EQ(eval("b:tileAt(ccp(0, 0))"), "nil");
  run("b:delete()");
}

// A map info reads its last tileset back as a tileset for the tiles and
// images that follow, even where a tileset file failed and added none: the
// array scripts get refuses their changes. Layers and object groups are read
// back only right after the parse appended one, so a script's additions there
// are never reached.
TEST_F(TileMapBinding, ParsingReachesNoStrangerAScriptAddedToTheMapInfo) {
  // The map has no tileset, so the array starts empty and anything in it later would have come
  // from the script or the second parse.
  run("info = CCTMXMapInfo:formatWithXML('<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"/>', dir) "
      "tilesets = info:getTilesets()");
  // The additions are refused without an error, at the end and at the front alike, so the count
  // stays 0.
  run("tilesets:addObject(CCNode:create()) tilesets:insertObject(CCString:create('stranger'), 0)");
  EXPECT_EQ(number("tilesets:count()"), 0);
  // These two arrays do accept additions, which puts a foreign object at index 0 of each before
  // the parse appends its own.
  run("info:getLayers():addObject(CCNode:create()) info:getObjectGroups():addObject(CCString:create('stranger'))");
  // The tileset file cannot be loaded and adds no record, yet the tile and image that follow look
  // for a last tileset. The layer's data is the single GID 1.
  run("info:parseXMLString('<map><tileset source=\"../outside.tsx\"><tile id=\"0\"/></tileset>"
      "<image source=\"cell.png\"/><layer name=\"l\" width=\"1\" height=\"1\"><properties>"
      "<property name=\"p\" value=\"v\"/></properties><data encoding=\"base64\">AQAAAA==</data></layer>"
      "<objectgroup name=\"g\"><object name=\"o\" x=\"1\" y=\"1\"><properties><property name=\"q\" value=\"w\"/>"
      "</properties></object></objectgroup></map>')");
  // No tileset was added; layers and object groups each hold the script's object and the parsed
  // one.
  EXPECT_EQ(eval("tilesets:count() .. ' ' .. info:getLayers():count() .. ' ' .. info:getObjectGroups():count()"),
            "0 2 2");
  // Index 1 is the parsed record behind the foreign one. Reading v and w from there shows that the
  // properties went to the right objects.
  EXPECT_EQ(eval("info:getLayers():objectAtIndex(1):getProperties():valueForKey('p'):getCString() .. "
                 "info:getObjectGroups():objectAtIndex(1):objectNamed('o'):valueForKey('q'):getCString()"),
            "vw");
}

// A map info made with new has no containers to parse into, and a script can
// set one to nil: the parse refuses, with a log line, instead of writing
// through null.
TEST_F(TileMapBinding, AMapInfoWithoutItsContainersParsesNothing) {
  // The text carries its own Lua quotes, so it can be placed directly between the brackets of the
  // call below. Its tile properties are what need the missing container.
  const char* map =
      "'<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\">"
      "<tile id=\"0\"><properties><property name=\"a\" value=\"b\"/></properties></tile>"
      "</tileset></map>'";
  // The first object has had no init at all, and the second lost one container afterwards.
  // autorelease gives up the reference from new; no frame runs here, so the object is still there
  // for the parse.
  for (const char* setUp : {"info = CCTMXMapInfo:new() info:autorelease()",
                            "info = CCTMXMapInfo:formatWithXML('<map/>', dir) info:setTileProperties(nil)"}) {
    run(setUp);
    // A new capture for each case keeps the first one's log line from satisfying the second.
    CapturedStdout log;
    EXPECT_EQ(eval(std::string("tostring(info:parseXMLString(") + map + "))"), "false") << setUp;
    EXPECT_NE(log.text().find("parses nothing"), std::string::npos) << setUp << "\n" << log.text();
  }
}

}  // namespace
}  // namespace cocos2d::testing
