#pragma once

// Filter tests: a 32 x 32 headless view (one pixel per point) behind the
// stand-in director, textures made from pixel functions with nearest
// sampling, and colour arithmetic that mirrors the filter shaders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {

constexpr Pixel kOpaqueBlue = {0, 0, 255, 255};

class FilterFixture : public GridFixture {
 protected:
  void TearDown() override {
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    GridFixture::TearDown();
  }

 public:
  // A width x height texture; pixel (x, y) counts y from the texture's first
  // row, which a sprite shows at its top.
  static CCTexture2D* texture(int width, int height, const std::function<Pixel(int, int)>& pixelAt) {
    std::vector<unsigned char> data(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Pixel p = pixelAt(x, y);
        std::copy(p.begin(), p.end(), data.begin() + (ptrdiff_t(y) * width + x) * 4);
      }
    }
    auto* made = new CCTexture2D();
    made->initWithData(data.data(), kCCTexture2DPixelFormat_RGBA8888, unsigned(width), unsigned(height),
                       CCSize(float(width), float(height)));
    made->setAliasTexParameters();
    made->autorelease();
    return made;
  }

  static CCTexture2D* solid(int width, int height, Pixel colour) {
    return texture(width, height, [colour](int, int) { return colour; });
  }

 protected:
  // Clears the view to the colour, visits the node and answers its draw calls.
  unsigned int drawOver(CCNode* node, Pixel background) {
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, background[3] / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned int before = g_uNumberOfDraws;
    node->visit();
    return g_uNumberOfDraws - before;
  }

  // The colour channels are within tolerance; alpha is not compared.
  ::testing::AssertionResult rgbAt(int x, int y, int r, int g, int b, int tolerance = 3) const {
    const Pixel p = pixel(x, y);
    if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance || std::abs(p[2] - b) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << x << "," << y << ") is " << describe(p) << ", want (" << r << "," << g << "," << b << ")";
    }
    return ::testing::AssertionSuccess();
  }
};

// The hue filter's arithmetic on an opaque colour (0..255), clamped to bytes.
inline Pixel hueRotated(Pixel c, double degrees) {
  const double r = c[0] / 255.0, g = c[1] / 255.0, b = c[2] / 255.0;
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  double i = 0.595716 * r - 0.274453 * g - 0.321263 * b;
  double q = 0.211456 * r - 0.522591 * g + 0.31135 * b;
  const double hue = std::atan2(q, i) - std::fmod(degrees, 360.0) * M_PI / 180.0;
  const double chroma = std::sqrt(i * i + q * q);
  i = chroma * std::cos(hue);
  q = chroma * std::sin(hue);
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return {byte(y + 0.9563 * i + 0.6210 * q), byte(y - 0.2721 * i - 0.6474 * q), byte(y - 1.1070 * i + 1.7046 * q),
          c[3]};
}

inline int greyOf(Pixel c) { return int(std::lround(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2])); }

}  // namespace cocos2d::testing
