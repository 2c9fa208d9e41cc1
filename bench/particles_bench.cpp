#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/BenchView.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kSystems = 10;
constexpr unsigned int kParticles = 1000;
constexpr float kFrame = 1.0f / 60;

// Ten fountains of 1,000 particles each (gravity, radial and tangential
// acceleration, spin, colour and size changes), kept full: a particle lives
// 2 s and each system emits 500 a second. Drawn either as ten systems or
// from one batch node, on a 960 x 640 headless view.
struct Fountains {
  explicit Fountains(bool batched) : gl(kWidth, kHeight) {
    beginOrthographicView(gl, kWidth, kHeight);

    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));

    root = CCNode::create();
    root->retain();
    CCNode* parent = root;
    if (batched) {
      batch = CCParticleBatchNode::createWithTexture(texture, kSystems * kParticles);
      root->addChild(batch);
      parent = batch;
    }
    std::srand(7);
    for (int i = 0; i < kSystems; ++i) {
      CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(kParticles);
      system->setTexture(texture);
      system->setDuration(kCCParticleDurationInfinity);
      system->setLife(2);
      system->setLifeVar(0.1f);
      system->setEmissionRate(500);
      system->setAngle(90);
      system->setAngleVar(30);
      system->setSpeed(200);
      system->setSpeedVar(40);
      system->setGravity(CCPoint(0, -150));
      system->setRadialAccel(-10);
      system->setTangentialAccel(15);
      system->setStartSize(12);
      system->setStartSizeVar(4);
      system->setEndSize(4);
      system->setStartSpin(0);
      system->setEndSpin(180);
      system->setStartColor({1, 0.6f, 0.2f, 1});
      system->setEndColor({0.2f, 0.2f, 1, 0});
      system->setPosition(CCPoint(48.0f + 96.0f * float(i), 120));
      parent->addChild(system);
      systems.push_back(system);
    }
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    for (int i = 0; i < 180; ++i) update();
    root->visit();
    glFinish();
  }

  ~Fountains() {
    root->release();
    texture->release();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
    ccMatrixStackFreeAll();
  }

  void update() {
    for (CCParticleSystemQuad* system : systems) system->update(kFrame);
  }

  unsigned int live() const {
    unsigned int total = 0;
    for (CCParticleSystemQuad* system : systems) total += system->getParticleCount();
    return total;
  }

  HeadlessGL gl;
  CCTexture2D* texture = nullptr;
  CCNode* root = nullptr;
  CCParticleBatchNode* batch = nullptr;
  std::vector<CCParticleSystemQuad*> systems;
};

void reportLive(benchmark::State& state, const Fountains& scene) {
  state.counters["particles"] = static_cast<double>(scene.live());
  state.SetItemsProcessed(state.iterations() * scene.live());
}

}  // namespace

// The simulation alone: emission, motion, deaths and the quad writes (and,
// unbatched, each system's vertex upload).
static void BM_ParticlesUpdate(benchmark::State& state) {
  Fountains scene(state.range(0) != 0);
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  for (auto _ : state) {
    scene.update();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  reportLive(state, scene);
}
BENCHMARK(BM_ParticlesUpdate)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond);

// CPU time of a frame on the calling thread: the updates, the visit and the
// draw calls (ten, or one batched), in which Mesa's llvmpipe shades the
// vertices on this thread. Rasterising is not waited for.
static void BM_ParticlesFrame(benchmark::State& state) {
  Fountains scene(state.range(0) != 0);
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  for (auto _ : state) {
    scene.update();
    scene.root->visit();
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  reportLive(state, scene);
}
BENCHMARK(BM_ParticlesFrame)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond);

// A whole frame on Mesa: clear, update, draw and the GL's rendering to the end.
static void BM_ParticlesWholeFrame(benchmark::State& state) {
  Fountains scene(state.range(0) != 0);
  if (!scene.gl.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    scene.update();
    scene.root->visit();
    glFinish();
  }
  reportLive(state, scene);
}
BENCHMARK(BM_ParticlesWholeFrame)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond);
