/*
 * Times the loading of a scene file from disk into a node tree. The fixture builds the scene in
 * memory, writes it once to a temporary folder and removes the folder when it is destroyed. Each
 * pass then uses a new reader inside its own autorelease pool, so objects autoreleased during a
 * load do not pile up over the run, and their release at the pop is timed with the load.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/scene/CCDirector.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "extensions/builder_reader/CCNodeLoaderLibrary.h"
#include "tests/extensions/builder_reader/SceneFileWriter.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;
using namespace cocos2d::extension;
using namespace scene_file;

namespace {

constexpr int kGroups = 10;
constexpr int kPerGroup = 99;

// 1,000 nodes: a root, 10 layers and 990 textureless sprites, each placed,
// scaled, turned and tinted; one sprite in ten has a two-keyframe timeline.
struct ThousandNodes {
  // The headless view is set up together with the director, whose action manager the benchmark
  // clears at the end.
  ThousandNodes() : gl(64, 64, HeadlessGL::kWithDirector) {
    Writer writer;
    writer.sequence(1.0f, "intro", 0, -1);
    Node root("CCNode");
    for (int g = 0; g < kGroups; ++g) {
      Node layer("CCLayer", {{kCCBPropTypeSize, "contentSize", cat({f(100), f(100), u(1)})}});
      for (int i = 0; i < kPerGroup; ++i) {
        Node sprite("CCSprite", {{kCCBPropTypePosition, "position", position(float(i), float(g), 4)},
                                 {kCCBPropTypeScaleLock, "scale", position(1.5f, 1.5f, 0)},
                                 {kCCBPropTypeDegrees, "rotation", f(float(i))},
                                 {kCCBPropTypeColor3, "color", colour(10, 20, 30)},
                                 {kCCBPropTypeByte, "opacity", byte(200)}});
        // i = 0, 10, ... 90 match, which gives 10 animated sprites in each layer and 100 in all;
        // each turns from 0 to 90 degrees over one second.
        if (i % 10 == 0) sprite.animations = {{0, {{"rotation", kCCBPropTypeDegrees, {{0, 1, f(0)}, {1, 1, f(90)}}}}}};
        // The sprite is copied into its layer, so its animations must be set before this line.
        layer.children.push_back(sprite);
      }
      root.children.push_back(layer);
    }
    const Bytes bytes = writer.file(root);
    folder = (std::filesystem::temp_directory_path() / "varnowe-bench-ccbi").string();
    std::filesystem::create_directories(folder);
    path = folder + "/thousand.ccbi";
    // The stream is a temporary that closes at the end of this statement, so the whole file is
    // written before the first load opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    size = bytes.size();
  }
  ~ThousandNodes() {
    // The overload taking an error code reports a failure there instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  HeadlessGL gl;
  std::string folder;
  std::string path;
  size_t size = 0;
};

void BM_LoadThousandNodeSceneFile(benchmark::State& state) {
  ThousandNodes fixture;
  for (auto _ : state) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    auto* reader = new CCBReader(CCNodeLoaderLibrary::sharedLibrary());
    CCNode* root = reader->load(fixture.path.c_str());
    if (root == nullptr) {
      state.SkipWithError("the file did not load");
      // Leaving the loop early still has to release the reader and pop the pool pushed for this
      // pass.
      reader->release();
      CCAutoreleasePoolStack::sharedPoolManager()->pop();
      break;
    }
    reader->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  // Drops whatever actions the loads left with the director's manager, outside the timing and
  // while the fixture is still alive.
  CCDirector::sharedDirector()->getActionManager()->removeAllActions();
  // 1 + 10 x (1 + 99) = 1,001 nodes: the root, 10 layers and 990 sprites.
  state.counters["nodes"] = 1 + kGroups * (1 + kPerGroup);
  state.counters["bytes"] = double(fixture.size);
}
BENCHMARK(BM_LoadThousandNodeSceneFile)->Unit(benchmark::kMillisecond);

}  // namespace
