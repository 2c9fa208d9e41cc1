#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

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

// A chain of kBones bones, each showing the one sprite frame, and a looping
// movement of 60 frames with three eased key frames per bone.
std::string armatureJson() {
  std::string bones;
  std::string tracks;
  for (int i = 0; i < kBones; ++i) {
    const std::string name = "b" + std::to_string(i);
    if (i > 0) {
      bones += ",";
      tracks += ",";
    }
    bones += R"({"name":")" + name + "\"";
    if (i > 0) bones += R"(,"parent":"b)" + std::to_string(i - 1) + "\"";
    bones += R"(,"x":4,"y":1,"display_data":[{"name":"cell.png","displayType":0,"skin_data":[{}]}]})";
    tracks += R"({"name":")" + name +
              R"(","frame_data":[{"fi":0,"dI":0,"twE":3},{"fi":30,"kX":0.2,"kY":0.2,"x":2,"dI":0,"twE":3},)"
              R"({"fi":59,"dI":0}]})";
  }
  return R"({"armature_data":[{"name":"bench","version":1.0,"bone_data":[)" + bones +
         R"(]}],"animation_data":[{"name":"bench","mov_data":[{"name":"wave","dr":60,"lp":true,"mov_bone_data":[)" +
         tracks + "]}]}]}";
}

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

    const std::string json = armatureJson();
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
