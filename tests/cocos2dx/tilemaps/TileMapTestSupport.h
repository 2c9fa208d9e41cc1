#pragma once

// Builders for the maps, tilesets and TGA files the tile-map tests read, made
// here with zlib and plain byte writing so the data does not come from the
// code under test; and a headless GL fixture whose scratch folder is a
// resource folder.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/sprite/SpriteFixture.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {

inline std::string base64Encode(const Bytes& data) {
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

// windowBits 15: zlib header; 31: gzip header.
inline Bytes deflated(const Bytes& data, int windowBits) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&stream, data.size()) + 64);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

inline Bytes littleEndian(const std::vector<uint32_t>& gids) {
  Bytes bytes;
  for (uint32_t gid : gids)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(gid >> shift));
  return bytes;
}

enum class Encoding { Base64, Gzip, Zlib };

// A data element in the encoding: its attributes and its text.
inline std::string dataElement(const std::vector<uint32_t>& gids, Encoding encoding = Encoding::Base64) {
  const Bytes raw = littleEndian(gids);
  switch (encoding) {
    case Encoding::Gzip:
      return "<data encoding=\"base64\" compression=\"gzip\">" + base64Encode(deflated(raw, 31)) + "</data>";
    case Encoding::Zlib:
      return "<data encoding=\"base64\" compression=\"zlib\">" + base64Encode(deflated(raw, 15)) + "</data>";
    default:
      return "<data encoding=\"base64\">" + base64Encode(raw) + "</data>";
  }
}

inline std::string layerElement(const std::string& name, int width, int height, const std::vector<uint32_t>& gids,
                                const std::string& extra = "", Encoding encoding = Encoding::Base64) {
  return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\"" + extra + ">" + dataElement(gids, encoding) + "</layer>";
}

inline std::string mapDocument(const std::string& orientation, int width, int height, int tileWidth, int tileHeight,
                               const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
         "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" tilewidth=\"" +
         std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\">" + body + "</map>";
}

inline std::string tilesetElement(const std::string& image, int firstGid = 1, int tileWidth = 8, int tileHeight = 8,
                                  const std::string& extra = "") {
  return "<tileset name=\"tiles\" firstgid=\"" + std::to_string(firstGid) + "\" tilewidth=\"" +
         std::to_string(tileWidth) + "\" tileheight=\"" + std::to_string(tileHeight) + "\"" + extra +
         "><image source=\"" + image + "\" width=\"32\" height=\"8\"/></tileset>";
}

// Writes a file of the folder, making the folders its name holds.
inline std::string writeFile(const ScratchFolder& folder, const std::string& name, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
  return folder.write(name, bytesOf(text));
}

using Rgba = std::array<unsigned char, 4>;

// Writes a PNG of width x height pixels coloured by colourAt(x, y), y from the top.
template <typename ColourAt>
std::string writePng(const ScratchFolder& folder, const std::string& name, int width, int height, ColourAt colourAt) {
  std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba colour = colourAt(x, y);
      std::copy(colour.begin(), colour.end(), pixels.begin() + (size_t(y) * size_t(width) + size_t(x)) * 4);
    }
  }
  CCImage* image = new CCImage();
  EXPECT_TRUE(image->initWithRawData(pixels.data(), int(pixels.size()), width, height, 8));
  const std::string path = folder.path(name);
  EXPECT_TRUE(image->saveToFile(path.c_str(), false));
  image->release();
  return path;
}

constexpr Rgba kRedRgba = {255, 0, 0, 255};
constexpr Rgba kGreenRgba = {0, 255, 0, 255};
constexpr Rgba kBlueRgba = {0, 0, 255, 255};
constexpr Rgba kYellowRgba = {255, 255, 0, 255};

// The tileset of the tests: four 8 x 8 tiles in a row. Tile 1 is the
// four-colour cell (red, green over blue, yellow, in 4 x 4 quarters); tiles 2,
// 3 and 4 are plain red, green and blue.
inline std::string writeTileset(const ScratchFolder& folder, const std::string& name = "tiles.png") {
  return writePng(folder, name, 32, 8, [](int x, int y) {
    switch (x / 8) {
      case 0:
        if (y < 4) return x % 8 < 4 ? kRedRgba : kGreenRgba;
        return x % 8 < 4 ? kBlueRgba : kYellowRgba;
      case 1:
        return kRedRgba;
      case 2:
        return kGreenRgba;
      default:
        return kBlueRgba;
    }
  });
}

// A TGA file: the header's fields, then the body as given.
inline Bytes tgaFile(unsigned char type, int width, int height, unsigned char depth, bool topDown, const Bytes& body) {
  Bytes bytes(18 + body.size(), 0);
  bytes[2] = type;
  bytes[12] = static_cast<unsigned char>(width & 0xFF);
  bytes[13] = static_cast<unsigned char>(width >> 8);
  bytes[14] = static_cast<unsigned char>(height & 0xFF);
  bytes[15] = static_cast<unsigned char>(height >> 8);
  bytes[16] = depth;
  bytes[17] = topDown ? 0x20 : 0x00;
  std::copy(body.begin(), body.end(), bytes.begin() + 18);
  return bytes;
}

// Headless GL with a scratch folder that is a resource folder for the test.
class TileMapTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    savedSearchPaths_ = CCFileUtils::sharedFileUtils()->getSearchPaths();
    CCFileUtils::sharedFileUtils()->addSearchPath(folder_.path("").c_str());
  }

  void TearDown() override {
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths_);
    SpriteTest::TearDown();
  }

  std::string writeText(const std::string& name, const std::string& text) { return writeFile(folder_, name, text); }

  ScratchFolder folder_;
  std::vector<std::string> savedSearchPaths_;
};

}  // namespace cocos2d::testing
