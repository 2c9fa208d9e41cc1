#pragma once

// Particle tests draw in the sprite tests' headless view and build their
// property lists, compressed streams and PNG images here, with zlib directly,
// so no input comes from the code under test.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "tests/cocos2dx/sprite/SpriteFixture.h"
#include "tests/support/ScratchFolder.h"

namespace cocos2d::testing {

// One entry of a property list: the value's element name ("real", "integer",
// "string", "true", "false") and its text.
struct PlistEntry {
  std::string key;
  std::string type;
  std::string value;
};

inline std::string plistXml(const std::vector<PlistEntry>& entries) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n";
  for (const PlistEntry& entry : entries) {
    xml += "  <key>" + entry.key + "</key>\n";
    if (entry.type == "true" || entry.type == "false") {
      xml += "  <" + entry.type + "/>\n";
    } else {
      xml += "  <" + entry.type + ">" + entry.value + "</" + entry.type + ">\n";
    }
  }
  return xml + "</dict>\n</plist>\n";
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

inline std::string base64(const Bytes& data) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < data.size(); i += 3) {
    const uint32_t chunk = (uint32_t(data[i]) << 16) | (i + 1 < data.size() ? uint32_t(data[i + 1]) << 8 : 0) |
                           (i + 2 < data.size() ? uint32_t(data[i + 2]) : 0);
    text += kAlphabet[(chunk >> 18) & 63];
    text += kAlphabet[(chunk >> 12) & 63];
    text += i + 1 < data.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < data.size() ? kAlphabet[chunk & 63] : '=';
  }
  return text;
}

// A PNG of one RGBA colour.
inline Bytes solidPng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto put32 = [](Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
  };
  auto chunk = [&put32](Bytes& out, const char* type, const Bytes& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  };
  Bytes header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width; ++x) rows.insert(rows.end(), {r, g, b, a});
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", deflated(rows, 15));
  chunk(png, "IEND", {});
  return png;
}

class ParticleTest : public SpriteTest {
 protected:
  // An opaque white texture of size x size pixels, not premultiplied.
  static CCTexture2D* whiteTexture(unsigned int size = 8) {
    std::vector<std::uint8_t> pixels(size_t(size) * size * 4, 255);
    auto* texture = new CCTexture2D();
    EXPECT_TRUE(texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, size, size,
                                      CCSize(float(size), float(size))));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
  }

  // A system that emits nothing by itself: every parameter zero or fixed, the
  // given colour, grouped positions (drawn where they are).
  static CCParticleSystemQuad* still(unsigned int count, ccColor4F colour = {1, 0, 0, 1}) {
    CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(count);
    system->setLife(100);
    system->setStartColor(colour);
    system->setEndColor(colour);
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    system->setPositionType(kCCPositionTypeGrouped);
    return system;
  }

  ScratchFolder scratch_;
};

}  // namespace cocos2d::testing
