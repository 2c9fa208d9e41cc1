// The headless player's memory over a long run: 10,000 sprites drawn for
// 1,200 frames through the real present path. The counters report the
// resident size after the first frame, after the last, and the peak; a
// growth near zero means nothing piles up per frame. Under AddressSanitizer
// run it with ASAN_OPTIONS=quarantine_size_mb=0, or the freed blocks the
// sanitizer holds back show as growth.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "tests/support/HeadlessGL.h"

namespace {

using namespace cocos2d;

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char* field) {
  FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return 0;
  char line[256];
  double kilobytes = 0;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      std::sscanf(line + length + 1, "%lf", &kilobytes);
      break;
    }
  }
  std::fclose(file);
  return kilobytes / 1024;
}

void HeadlessSpritesOverFrames(benchmark::State& state) {
  const int sprites = static_cast<int>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  for (auto _ : state) {
    HeadlessGL gl(320, 568, HeadlessGL::kWithDirector);
    if (!gl.ok()) {
      state.SkipWithError("no headless GL");
      return;
    }
    std::vector<unsigned char> pixels(8 * 8 * 4, 200);
    auto* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8));
    CCScene* scene = CCScene::create();
    for (int i = 0; i < sprites; ++i) {
      CCSprite* sprite = CCSprite::createWithTexture(texture);
      sprite->setPosition(CCPoint(float(i % 320), float((i / 320) % 568)));
      scene->addChild(sprite);
    }
    texture->release();
    gl.director()->runWithScene(scene);
    RunLoop::main().runFrames(1);
    const double first = statusMegabytes("VmRSS");
    RunLoop::main().runFrames(frames - 1);
    const double last = statusMegabytes("VmRSS");
    state.counters["rss_after_first_frame_MB"] = first;
    state.counters["rss_after_last_frame_MB"] = last;
    state.counters["growth_per_frame_KB"] = (last - first) * 1024 / (frames - 1);
    state.counters["peak_MB"] = statusMegabytes("VmHWM");
  }
}
BENCHMARK(HeadlessSpritesOverFrames)->Args({10000, 1200})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
