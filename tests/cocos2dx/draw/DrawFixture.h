#pragma once

// The sprite tests' headless view (one pixel per point), with the drawing
// primitives' program given back before the GL caches go.

#include "cocos2dx/draw/CCDrawingPrimitives.h"
#include "cocos2dx/sprite/SpriteFixture.h"

namespace cocos2d::testing {

constexpr Pixel kWhite = {255, 255, 255, 255};

class DrawTest : public SpriteTest {
 protected:
  void TearDown() override {
    ccDrawColor4F(1, 1, 1, 1);
    ccDrawFree();
    SpriteTest::TearDown();
  }

  // Clears to transparent black and runs the drawing; answers its draw calls.
  template <typename Drawing>
  unsigned int drawNow(Drawing drawing) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const unsigned int before = g_uNumberOfDraws;
    drawing();
    return g_uNumberOfDraws - before;
  }

  bool lit(int x, int y) const { return gl_->pixel(x, y)[3] != 0; }
};

}  // namespace cocos2d::testing
