/*
 * Checks the TGA reader and the CCTileMapAtlas built on top of it. The reader tests feed hand-made
 * TGA bytes, from memory or through the file layer, and compare the decoded pixels or the status
 * of a refused image. The atlas tests write a TGA whose red channel holds tile numbers, build an
 * atlas from it and a tile image, and check quads, texture coordinates, edits and drawn colours.
 * Cell rows count from the bottom, which relies on the reader giving rows bottom-up, and a red
 * value of 0 means an empty cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TileMapTestSupport.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/tilemaps/CCTGAlib.h"
#include "cocos2dx/tilemaps/CCTileMapAtlas.h"

namespace cocos2d::testing {
namespace {

// Lets a unique_ptr release images through ccTGADestroy, so a test that stops at a failed ASSERT
// still frees its image, refused ones included.
struct TGADeleter {
  void operator()(ccTGAImage* image) const { ccTGADestroy(image); }
};
using TGA = std::unique_ptr<ccTGAImage, TGADeleter>;

TGA load(const Bytes& bytes) { return TGA(ccTGALoadBuffer(bytes.data(), bytes.size())); }

// Copies out width * height * (depth / 8) bytes, for example 2 * 2 * 3 = 12 for a 2 x 2 image of
// 24 bits. The image itself must not be null, so callers assert that first; missing pixel data
// gives an empty result.
Bytes pixelsOf(const TGA& image) {
  const size_t size = size_t(image->width) * size_t(image->height) * (image->pixelDepth / 8u);
  return image->imageData != nullptr ? Bytes(image->imageData, image->imageData + size) : Bytes();
}

TEST(TGAReader, RowsComeBottomUpWhicheverWayTheFileStoresThem) {
  // Stored B, G, R: the first row of the file is (1, 2, 3), (4, 5, 6).
  const Bytes body = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
  TGA bottomUp = load(tgaFile(2, 2, 2, 24, false, body));
  ASSERT_NE(bottomUp, nullptr);
  EXPECT_EQ(bottomUp->status, kCCTGAOk);
  // Each pixel is turned from B, G, R into R, G, B while the rows keep their stored order.
  EXPECT_EQ(pixelsOf(bottomUp), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(bottomUp->flipped, 0);

  TGA topDown = load(tgaFile(2, 2, 2, 24, true, body));
  ASSERT_NE(topDown, nullptr);
  EXPECT_EQ(topDown->status, kCCTGAOk);
  // The file's first row is the top one here, so the two 6-byte rows change places. The flag
  // flipped is expected to be 0 either way, as the rows already have their final order.
  EXPECT_EQ(pixelsOf(topDown), (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(topDown->flipped, 0);
}

TEST(TGAReader, PixelFormats) {
  TGA rgb = load(tgaFile(2, 1, 1, 24, false, {10, 20, 30}));
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(pixelsOf(rgb), (Bytes{30, 20, 10}));
  TGA rgba = load(tgaFile(2, 1, 1, 32, false, {10, 20, 30, 40}));
  ASSERT_NE(rgba, nullptr);
  // Only blue and red trade places in a 32-bit pixel; alpha stays last.
  EXPECT_EQ(pixelsOf(rgba), (Bytes{30, 20, 10, 40}));
  TGA grey = load(tgaFile(3, 3, 1, 8, false, {10, 20, 30}));
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->status, kCCTGAOk);
  // One byte per pixel leaves nothing to swap, so grey values come through unchanged.
  EXPECT_EQ(pixelsOf(grey), (Bytes{10, 20, 30}));
  TGA greyTopDown = load(tgaFile(3, 1, 3, 8, true, {10, 20, 30}));
  ASSERT_NE(greyTopDown, nullptr);
  // Three rows of one pixel each, stored top-down, come out reversed.
  EXPECT_EQ(pixelsOf(greyTopDown), (Bytes{30, 20, 10}));
}

TEST(TGAReader, RunLengthPackets) {
  // The high bit of a packet byte marks a repeat and the low seven bits hold the count less one:
  // 0x82 means the next pixel is used 2 + 1 = 3 times.
  TGA repeat = load(tgaFile(10, 3, 1, 24, false, {0x82, 1, 2, 3}));
  ASSERT_NE(repeat, nullptr);
  EXPECT_EQ(repeat->status, kCCTGAOk);
  EXPECT_EQ(pixelsOf(repeat), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1}));

  // With the high bit clear the packet is raw: 0x01 is followed by 1 + 1 = 2 separate pixels.
  TGA raw = load(tgaFile(10, 2, 1, 24, false, {0x01, 1, 2, 3, 4, 5, 6}));
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(pixelsOf(raw), (Bytes{3, 2, 1, 6, 5, 4}));

  // Both kinds in one image, top-down.
  TGA mixed = load(tgaFile(10, 2, 2, 24, true, {0x81, 1, 1, 1, 0x01, 2, 2, 2, 3, 3, 3}));
  ASSERT_NE(mixed, nullptr);
  // The repeat packet fills the first stored row and the raw packet the second. The rows are
  // turned after unpacking, so the raw pixels come first.
  EXPECT_EQ(pixelsOf(mixed), (Bytes{2, 2, 2, 3, 3, 3, 1, 1, 1, 1, 1, 1}));
}

TEST(TGAReader, RefusedFilesCarryTheirStatus) {
  struct Case {
    const char* what;
    Bytes bytes;
    int status;
  };
  // The sizes are chosen to miss narrowly: 2 x 2 at 24 bits needs 12 bytes and gets 11, and packet
  // 0x81 yields 2 of 4 pixels. Ten bytes are fewer than the 18 of a TGA header. A width of 0xFFFF
  // is -1 as a signed 16-bit number, and a depth of 12 is no whole number of bytes.
  const std::vector<Case> cases = {
      {"colour-mapped", tgaFile(1, 1, 1, 8, false, {0}), kCCTGAErrorIndexedColor},
      {"type 9", tgaFile(9, 1, 1, 8, false, {0}), kCCTGAErrorCompressedFile},
      {"type 11", tgaFile(11, 1, 1, 8, false, {0}), kCCTGAErrorCompressedFile},
      {"ten bytes", Bytes(10, 2), kCCTGAErrorMemory},
      {"short raw pixels", tgaFile(2, 2, 2, 24, false, Bytes(11, 0)), kCCTGAErrorReadingFile},
      {"run-length data ending early", tgaFile(10, 4, 1, 24, false, {0x81, 1, 2, 3}), kCCTGAErrorReadingFile},
      {"run-length pixel cut short", tgaFile(10, 2, 1, 24, false, {0x01, 1, 2, 3, 4}), kCCTGAErrorReadingFile},
      {"huge claimed size", tgaFile(10, 32767, 32767, 32, false, {0xFF, 1, 2, 3, 4}), kCCTGAErrorReadingFile},
      {"negative size", tgaFile(2, 0xFFFF, 1, 24, false, {1, 2, 3}), kCCTGAErrorMemory},
      {"odd depth", tgaFile(2, 1, 1, 12, false, {1, 2}), kCCTGAErrorMemory},
  };
  for (const Case& c : cases) {
    CapturedStdout out;
    TGA image = load(c.bytes);
    // A refused buffer still yields an image object, which carries the status but no pixels.
    // Callers must look at the status, not only at the pointer.
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(image->status, c.status) << c.what;
    EXPECT_EQ(image->imageData, nullptr) << c.what;
  }
}

TEST(TGAReader, FilesAreReadThroughTheResourceReader) {
  ScratchFolder folder;
  const std::string path = folder.write("map.tga", tgaFile(2, 1, 1, 24, false, {10, 20, 30}));
  TGA image(ccTGALoad(path.c_str()));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(pixelsOf(image), (Bytes{30, 20, 10}));

  CapturedStdout out;
  // A file that is absent or empty gives null instead of an image with an error status.
  EXPECT_EQ(ccTGALoad(folder.path("absent.tga").c_str()), nullptr);
  EXPECT_EQ(ccTGALoad(folder.write("empty.tga", {}).c_str()), nullptr);
  // Destroying null has to be harmless.
  ccTGADestroy(nullptr);

  // An installed reader (the script host's decipherer) serves the bytes.
  CCFileUtils::setResourceDataReader([](const char*, const char*, unsigned long* size) {
    const Bytes bytes = tgaFile(2, 1, 1, 24, false, {1, 2, 3});
    // The bytes vector ends with the lambda, so the data is copied into a new[] array that is
    // handed to the caller along with its size.
    auto* copy = new unsigned char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    *size = bytes.size();
    return copy;
  });
  // No file of this name was written; the pixels can only come from the installed reader, which
  // ignores the name.
  TGA served(ccTGALoad("signed.tga"));
  // The reader is global state. It is removed before the assertions, because a failing ASSERT
  // returns at once and would leave it in place for later tests.
  CCFileUtils::setResourceDataReader(nullptr);
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(pixelsOf(served), (Bytes{3, 2, 1}));
}

class TileMapAtlasTest : public TileMapTest {
 protected:
  // A map of width x height cells; cells[x + y * width] is the red value,
  // row 0 the bottom row.
  std::string writeMap(const std::string& name, int width, int height, const std::vector<unsigned char>& reds) {
    // Pixels are stored B, G, R, so the tile number goes in the third byte. Nothing compares the
    // count of reds with width * height; a mismatch would write a malformed map.
    Bytes body;
    for (unsigned char red : reds) body.insert(body.end(), {0, 0, red});
    return folder_.write(name, tgaFile(2, width, height, 24, false, body));
  }
};

TEST_F(TileMapAtlasTest, CellsBecomeQuadsInColumnOrder) {
  // Tile texture 128 x 64: four 32 x 32 tiles per row.
  const std::string tiles = writePng(folder_, "big.png", 128, 64, [](int, int) { return kRedRgba; });
  // The cells are (0, 0) = 1, (1, 0) = 0, (0, 1) = 5 and (1, 1) = 3. Three are non-zero, so there
  // are three quads.
  CCTileMapAtlas* atlas = CCTileMapAtlas::create(tiles.c_str(), writeMap("m.tga", 2, 2, {1, 0, 5, 3}).c_str(), 32, 32);
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3u);
  EXPECT_EQ(atlas->getQuadsToDraw(), 3u);
  // Quads are numbered up each column before moving right, skipping empty cells: (0, 0), (0, 1),
  // then (1, 1). The empty cell (1, 0) answers -1.
  EXPECT_EQ(atlas->atlasIndexAt(0, 0), 0);
  EXPECT_EQ(atlas->atlasIndexAt(0, 1), 1);
  EXPECT_EQ(atlas->atlasIndexAt(1, 1), 2);
  EXPECT_EQ(atlas->atlasIndexAt(1, 0), -1);
  EXPECT_FLOAT_EQ(atlas->getContentSize().width, 64);

  // Cell (0, 1) holds tile 5: second row of the texture, second column.
  const ccV3F_C4B_T2F_Quad& quad = atlas->getTextureAtlas()->getQuads()[1];
  // With four tiles per row, 5 % 4 = 1 gives u from 32 / 128 to 64 / 128, and 5 / 4 = 1 gives v
  // from 32 / 64 to 64 / 64. The cell's row 1 puts the quad between y = 32 and y = 64.
  EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
  EXPECT_FLOAT_EQ(quad.tr.texCoords.u, 0.5f);
  EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.5f);
  EXPECT_FLOAT_EQ(quad.bl.texCoords.v, 1.0f);
  EXPECT_FLOAT_EQ(quad.bl.vertices.x, 0);
  EXPECT_FLOAT_EQ(quad.bl.vertices.y, 32);
  EXPECT_FLOAT_EQ(quad.tr.vertices.x, 32);
  EXPECT_FLOAT_EQ(quad.tr.vertices.y, 64);

  atlas->setTile(ccc3(7, 0, 0), CCPoint(0, 1));
  EXPECT_EQ(atlas->tileAt(CCPoint(0, 1)).r, 7);
  // Tile 7 is column 7 % 4 = 3, so u starts at 96 / 128 = 0.75. The change is made in the existing
  // quad 1, and the map's red value changes with it.
  EXPECT_FLOAT_EQ(atlas->getTextureAtlas()->getQuads()[1].tl.texCoords.u, 0.75f);

  // An empty cell has no quad to change.
  atlas->setTile(ccc3(7, 0, 0), CCPoint(1, 0));
  EXPECT_EQ(atlas->tileAt(CCPoint(1, 0)).r, 0);
  EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3u);

  CapturedStdout out;
  // Positions outside the 2 x 2 map read as an empty tile and are logged, not treated as fatal.
  EXPECT_EQ(atlas->tileAt(CCPoint(2, 0)).r, 0);
  atlas->setTile(ccc3(1, 0, 0), CCPoint(-1, 5));
  EXPECT_NE(out.text().find("outside"), std::string::npos);
}

TEST_F(TileMapAtlasTest, TwentyFourBitMapDraws) {
  // Tiles 0..3 of the test tileset: the four-colour cell, red, green, blue.
  const std::string tiles = writeTileset(folder_);
  // 4 x 4 cells, row 0 at the bottom; red 0 is empty, so tile 0 never shows.
  const std::vector<unsigned char> reds = {1, 2, 3, 0,  //
                                           0, 1, 2, 3,  //
                                           3, 0, 1, 2,  //
                                           2, 3, 0, 1};
  CCTileMapAtlas* atlas = CCTileMapAtlas::create(tiles.c_str(), writeMap("m.tga", 4, 4, reds).c_str(), 8, 8);
  ASSERT_NE(atlas, nullptr);
  draw(atlas);
  // Indexed by the red value. Tile numbers count from 0 here, so 1 is the red tile, which a TMX
  // map with firstgid 1 calls gid 2.
  const Pixel colours[] = {kClear, kRed, kGreen, kBlue};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_TRUE(regionIs(x * 8, y * 8, 8, 8, colours[reds[size_t(x + y * 4)]])) << x << "," << y;

  // Releasing the map drops only the cell data. The quads are already built, so the atlas draws as
  // before, but cell (0, 0), which held 1, now reads as 0.
  atlas->releaseMap();
  EXPECT_EQ(atlas->getTGAImage(), nullptr);
  draw(atlas);
  EXPECT_TRUE(regionIs(0, 0, 8, 8, kRed));
  CapturedStdout out;
  EXPECT_EQ(atlas->tileAt(CCPoint(0, 0)).r, 0);
  atlas->updateAtlasValues();
  EXPECT_NE(out.text().find("released"), std::string::npos);
}

TEST_F(TileMapAtlasTest, MapsThatDoNotLoadGiveNoAtlas) {
  const std::string tiles = writeTileset(folder_);
  struct Case {
    const char* what;
    std::string map;
  };
  // The greyscale file is one the TGA reader accepts, so the atlas itself has to refuse it as a
  // map. The short file holds 3 of the 4 * 4 * 3 = 48 bytes it needs.
  const std::vector<Case> cases = {
      {"absent", folder_.path("absent.tga")},
      {"greyscale", folder_.write("grey.tga", tgaFile(3, 1, 1, 8, false, {1}))},
      {"colour-mapped", folder_.write("mapped.tga", tgaFile(1, 1, 1, 8, false, {1}))},
      {"short", folder_.write("short.tga", tgaFile(2, 4, 4, 24, false, {1, 2, 3}))},
  };
  for (const Case& c : cases) {
    CapturedStdout out;
    EXPECT_EQ(CCTileMapAtlas::create(tiles.c_str(), c.map.c_str(), 8, 8), nullptr) << c.what;
    // Failing without any message would be an error too, so each case must print something.
    EXPECT_FALSE(out.text().empty()) << c.what;
  }
  CapturedStdout out;
  const std::string map = writeMap("m.tga", 1, 1, {1});
  EXPECT_EQ(CCTileMapAtlas::create(folder_.path("nothing.png").c_str(), map.c_str(), 8, 8), nullptr);
  // A 64-pixel tile in a 32-pixel image leaves 32 / 64 = 0 tiles per row, and a width of 0 cannot
  // be divided by. Both have to be refused before tile numbers are split into row and column.
  EXPECT_EQ(CCTileMapAtlas::create(tiles.c_str(), map.c_str(), 64, 8), nullptr);
  EXPECT_EQ(CCTileMapAtlas::create(tiles.c_str(), map.c_str(), 0, 8), nullptr);
  // Nothing divides by the tiles down: a tile taller than its image is made.
  EXPECT_NE(CCTileMapAtlas::create(tiles.c_str(), map.c_str(), 8, 64), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
