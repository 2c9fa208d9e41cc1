/*
 * Times loading a large compressed tile map and drawing it for the first time. The fixture writes
 * a tileset image and a map file into a temporary folder, building the layer data as raw cells,
 * then gzip, then base64, the form the map's data element declares. The timed loop then creates
 * the map from that file, visits it once and waits for GL, inside an autorelease pool of its own.
 * The fixture's GL view must outlive everything that holds textures.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchView.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

// The map is 256 * 8 = 2048 points on a side, larger than this view both ways.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kCells = 256;

// Packs three bytes into 24 bits and emits four 6-bit characters, with '=' standing for input
// bytes that are not there. The single byte 0xFF gives "/w==": 63, then 48, then two pads. Empty
// input gives an empty string.
std::string base64(const std::vector<unsigned char>& data) {
  static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < data.size(); i += 3) {
    uint32_t group = uint32_t(data[i]) << 16;
    if (i + 1 < data.size()) group |= uint32_t(data[i + 1]) << 8;
    if (i + 2 < data.size()) group |= data[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(group >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[group & 63] : '=';
  }
  return out;
}

std::vector<unsigned char> gzipped(const std::vector<unsigned char>& data) {
  z_stream stream{};
  // Window bits of 31 are 15, the largest window, plus 16, which asks zlib for a gzip header and
  // trailer instead of its own.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case lets one deflate call with Z_FINISH write the whole stream; total_out
  // then gives the real length.
  std::vector<unsigned char> out(deflateBound(&stream, data.size()) + 64);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A 256 x 256 orthogonal map of 8 x 8 tiles (one in eight cells empty, one in
// sixteen flipped), gzip-compressed, over a 64 x 64 tileset of 64 tiles, in a
// temporary folder; drawn on a 960 x 640 headless view.
struct LargeMap {
  LargeMap() : gl(kWidth, kHeight) {
    beginOrthographicView(gl, kWidth, kHeight);

    std::string pattern = (std::filesystem::temp_directory_path() / "varnowe-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data()) != nullptr ? pattern : std::string("/tmp");
    CCFileUtils::sharedFileUtils()->addSearchPath(folder.c_str());

    std::vector<unsigned char> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const size_t texel = i / 4;
      pixels[i] = static_cast<unsigned char>(texel * 7);
      pixels[i + 1] = static_cast<unsigned char>(texel * 13);
      pixels[i + 2] = static_cast<unsigned char>(texel * 29);
      pixels[i + 3] = 255;
    }
    CCImage* image = new CCImage();
    image->initWithRawData(pixels.data(), int(pixels.size()), 64, 64, 8);
    image->saveToFile((folder + "/tiles.png").c_str(), false);
    image->release();

    std::vector<unsigned char> cells;
    // A fixed seed and wrapping 32-bit arithmetic give the same map on every run. Emptiness, tile
    // and flip are taken from separate bits of the state.
    uint32_t state = 12345;
    for (int i = 0; i < kCells * kCells; ++i) {
      state = state * 1664525u + 1013904223u;
      uint32_t gid = (state >> 24) % 8 == 0 ? 0 : 1 + (state >> 16) % 64;
      // The top bit of a TMX cell marks a horizontal flip, and the bits below it hold the tile's
      // id.
      if (gid != 0 && (state >> 8) % 16 == 0) gid |= 0x80000000u;
      // TMX stores cells as little-endian 32-bit values: 0x80000005 becomes 05 00 00 80.
      for (int shift = 0; shift < 32; shift += 8) cells.push_back(static_cast<unsigned char>(gid >> shift));
    }
    const std::string size = std::to_string(kCells);
    const std::string document =
        "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"" + size + "\" height=\"" +
        size +
        "\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
        "<image source=\"tiles.png\"/></tileset><layer name=\"ground\" width=\"" +
        size + "\" height=\"" + size + "\"><data encoding=\"base64\" compression=\"gzip\">" + base64(gzipped(cells)) +
        "</data></layer></map>";
    path = folder + "/large.tmx";
    // The unnamed stream closes at the end of this statement, so the file is complete before a map
    // reads it.
    std::ofstream(path) << document;
  }

  ~LargeMap() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCTextureCache::purgeSharedTextureCache();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // Declared first and so destroyed last: the destructor's body purges the textures while GL still
  // exists.
  HeadlessGL gl;
  std::string folder;
  std::string path;
};

void BM_LoadAndFirstDrawOf256x256Map(benchmark::State& state) {
  LargeMap fixture;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    CCTMXTiledMap* map = CCTMXTiledMap::create(fixture.path.c_str());
    if (map == nullptr) {
      state.SkipWithError("the map did not load");
      // The break skips the pop at the end of the loop, so the pool is popped here.
      CCAutoreleasePoolStack::sharedPoolManager()->pop();
      break;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    // Waits for the queued GL commands, so the drawing counts in the measured time.
    glFinish();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  state.counters["cells"] = kCells * kCells;
}
BENCHMARK(BM_LoadAndFirstDrawOf256x256Map)->Unit(benchmark::kMillisecond);

}  // namespace
