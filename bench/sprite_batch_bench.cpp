#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/BenchView.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSprites = 10000;

// 10,000 sprites of 16 x 16 points, each showing one of the 16 cells of a
// 64 x 64 texture, in one batch node on a 960 x 640 headless view under an
// orthographic projection (one point per pixel).
struct MovingSprites {
  MovingSprites() : gl(kWidth, kHeight) {
    beginOrthographicView(gl, kWidth, kHeight);

    std::vector<unsigned char> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      const size_t texel = i / 4;
      pixels[i] = static_cast<unsigned char>(texel * 7);
      pixels[i + 1] = static_cast<unsigned char>(texel * 13);
      pixels[i + 2] = static_cast<unsigned char>(texel * 29);
      pixels[i + 3] = 255;
    }
    texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 64, 64, CCSize(64, 64));

    batch = CCSpriteBatchNode::createWithTexture(texture, kSprites);
    batch->retain();
    for (int i = 0; i < kSprites; ++i) {
      const float cellX = static_cast<float>(i % 4) * 16, cellY = static_cast<float>((i / 4) % 4) * 16;
      CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(cellX, cellY, 16, 16));
      batch->addChild(sprite, i % 7);
      sprites.push_back(sprite);
    }
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    frame(0);
    glFinish();
  }

  ~MovingSprites() {
    batch->release();
    texture->release();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
    ccMatrixStackFreeAll();
  }

  // Every sprite moves (and turns): every quad is recomputed.
  void move(int step) {
    const float t = static_cast<float>(step) * 0.02f;
    for (int i = 0; i < kSprites; ++i) {
      const float phase = t + static_cast<float>(i) * 0.001f;
      sprites[i]->setPosition(CCPoint(480 + 440 * std::sin(phase * 1.3f + static_cast<float>(i)),
                                      320 + 300 * std::cos(phase * 0.7f + static_cast<float>(i) * 0.5f)));
      sprites[i]->setRotation(phase * 57.0f);
    }
  }

  void frame(int step) {
    move(step);
    batch->visit();
  }

  HeadlessGL gl;
  CCTexture2D* texture = nullptr;
  CCSpriteBatchNode* batch = nullptr;
  std::vector<CCSprite*> sprites;
};

}  // namespace

// The engine's own share of a frame without GL: the moves and the quad
// updates that the batch node's draw asks of its children.
static void BM_SpriteBatchQuadUpdates(benchmark::State& state) {
  MovingSprites scene;
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  int step = 1;
  for (auto _ : state) {
    scene.move(step++);
    scene.batch->sortAllChildren();
    for (CCSprite* sprite : scene.sprites) sprite->updateTransform();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteBatchQuadUpdates)->Unit(benchmark::kMillisecond);

// The engine's work of a frame up to the GL: the moves, the quad updates and
// the upload of all 10,000 quads, which the atlas sends whole at its first
// draw after a change; that draw covers one quad, so the GL's own vertex
// work stays out of the figure.
static void BM_SpriteBatchQuadUpdatesAndUpload(benchmark::State& state) {
  MovingSprites scene;
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  CCGLProgram* program = scene.batch->getShaderProgram();
  int step = 1;
  for (auto _ : state) {
    scene.move(step++);
    scene.batch->sortAllChildren();
    program->use();
    program->setBuiltinUniforms();
    for (CCSprite* sprite : scene.sprites) sprite->updateTransform();
    scene.batch->getTextureAtlas()->drawNumberOfQuads(1, 0);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteBatchQuadUpdatesAndUpload)->Unit(benchmark::kMillisecond);

// CPU time of a frame on the calling thread: the moves, the visit (sort, quad updates in
// batch space, the vertex upload) and the one draw call, in which Mesa's
// llvmpipe shades the 40,000 vertices on this thread. Rasterising is not waited for.
static void BM_SpriteBatchEngineFrame(benchmark::State& state) {
  MovingSprites scene;
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  int step = 1;
  for (auto _ : state) {
    scene.frame(step++);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteBatchEngineFrame)->Unit(benchmark::kMillisecond);

// A whole frame on Mesa: clear, the engine's frame, and the GL's rendering to the end.
static void BM_SpriteBatchWholeFrame(benchmark::State& state) {
  MovingSprites scene;
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  int step = 1;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    scene.frame(step++);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_SpriteBatchWholeFrame)->Unit(benchmark::kMillisecond);
