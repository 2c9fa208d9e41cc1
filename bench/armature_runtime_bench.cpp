#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/ArmatureBenchData.h"
#include "bench/BenchView.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;
using namespace cocostudio;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kArmatures = 100;
constexpr int kBones = 30;

class Scene {
 public:
  Scene() : gl(kWidth, kHeight) {
    beginOrthographicView(gl, kWidth, kHeight);
    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    auto* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
    texture->autorelease();
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 16, 16)), "cell.png");

    const std::string json = benchArmatureJson(kBones, 60);
    DecodeContext context;
    context.filename = "bench.json";
    CCDataReaderHelper::addDataFromJsonCache(json.data(), json.size(), &context);

    for (int i = 0; i < kArmatures; ++i) {
      CCArmature* armature = CCArmature::create("bench");
      armature->retain();
      armature->setPosition(float(40 + (i % 10) * 90), float(40 + (i / 10) * 60));
      armature->getAnimation()->play("wave", 0);
      armature->getAnimation()->gotoAndPlay(i % 60);
      armatures.push_back(armature);
    }
  }

  ~Scene() {
    for (CCArmature* armature : armatures) armature->release();
    CCArmatureDataManager::purge();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  void update() {
    for (CCArmature* armature : armatures) armature->update(1.0f / 60);
  }

  void draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    for (CCArmature* armature : armatures) armature->visit();
    glFinish();
  }

  HeadlessGL gl;
  std::vector<CCArmature*> armatures;
};

// The animation and bone poses of 100 armatures of 30 bones for one frame.
void BM_ArmatureUpdate(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.update();
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureUpdate)->Unit(benchmark::kMicrosecond);

// A whole frame: the update, then every armature batching and drawing its quads.
void BM_ArmatureFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.update();
    scene.draw();
  }
  state.SetItemsProcessed(state.iterations() * kArmatures * kBones);
}
BENCHMARK(BM_ArmatureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
