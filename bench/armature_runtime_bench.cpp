/*
 * Times the per-frame cost of many animated armatures, first the update alone and then the update
 * with drawing, so the difference between the two shows what drawing adds. Both benchmarks build
 * the same scene before the timed loop, step it by a sixtieth of a second per pass and count one
 * item per bone.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ArmatureBenchData.h"
#include "bench/BenchView.h"
#include "extensions/armature/CCArmature.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;
using namespace cocostudio;

namespace {

constexpr int kBones = 30;
constexpr int kFrames = 60;

class Scene {
 public:
  Scene() : gl(kBenchViewWidth, kBenchViewHeight) {
    // This pushes the autorelease pool that the destructor pops, so it has to run before any
    // armature is made.
    beginOrthographicView(gl, kBenchViewWidth, kBenchViewHeight);
    addBenchArmatureData(kBones, kFrames);
    for (int i = 0; i < kBenchArmatures; ++i) armatures.push_back(createBenchArmature(i, kFrames));
  }

  ~Scene() {
    // The armatures go before the data they were built from, and gl, being a member, is destroyed
    // only after this body has run.
    for (CCArmature* armature : armatures) armature->release();
    removeBenchArmatureData();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  void update() {
    for (CCArmature* armature : armatures) armature->update(1.0f / 60);
  }

  void draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    for (CCArmature* armature : armatures) armature->visit();
    // Waits until the GL commands have completed, so the timing covers the rendering and not just
    // the queuing of it.
    glFinish();
  }

  HeadlessGL gl;
  std::vector<CCArmature*> armatures;
};

// The animation and bone poses of 100 armatures of 30 bones for one frame.
void BM_ArmatureUpdate(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.update();
  state.SetItemsProcessed(state.iterations() * kBenchArmatures * kBones);
}
BENCHMARK(BM_ArmatureUpdate)->Unit(benchmark::kMicrosecond);

// A whole frame: the update, then every armature batching and drawing its quads.
void BM_ArmatureFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.update();
    scene.draw();
  }
  state.SetItemsProcessed(state.iterations() * kBenchArmatures * kBones);
}
BENCHMARK(BM_ArmatureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
