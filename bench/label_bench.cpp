/*
 * Measures how long a bitmap-font label takes to lay out a new string, using a font made on the
 * spot. The page image and its description are written to a temporary folder, loaded through the
 * normal label path and deleted at the end. The headless GL context is created first and, as a
 * local, outlives the explicit clean-up.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "tests/support/HeadlessGL.h"

using namespace cocos2d;

namespace {

// A page of the 95 printable ASCII characters in cells of 8 x 10, 16 a row.
class AsciiPage : public CCImage {
 public:
  AsciiPage() {
    auto* pixels = new unsigned char[128 * 60 * 4];
    for (int i = 0; i < 128 * 60 * 4; ++i) pixels[i] = static_cast<unsigned char>(i * 37);
    adoptPixels(pixels, 128, 60, false);
  }
};

std::string asciiFont() {
  std::string text =
      "info face=\"bench\" size=10 padding=0,0,0,0\ncommon lineHeight=10 base=8 scaleW=128 scaleH=60 pages=1\n"
      "page id=0 file=\"ascii.png\"\nchars count=95\n";
  // Code 65 is cell 33, so x = 33 % 16 * 8 = 8 and y = 33 / 16 * 10 = 20.
  for (int c = 32; c < 127; ++c) {
    const int cell = c - 32;
    text += "char id=" + std::to_string(c) + " x=" + std::to_string(cell % 16 * 8) +
            " y=" + std::to_string(cell / 16 * 10) + " width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0\n";
  }
  // Pulls a V after an A one unit left; the first benchmark text contains "AVA", so this pair
  // occurs in it.
  text += "kerning first=65 second=86 amount=-1\n";
  return text;
}

// setString on one label of 20 characters, alternating two texts so every
// call lays out again; the sprites are reused after the first call.
void BM_BitmapLabelSetString(benchmark::State& state) {
  HeadlessGL gl(64, 64);
  ccGLCacheInvalidate();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCConfiguration::sharedConfiguration()->gatherGPUInfo();

  std::string pattern = (std::filesystem::temp_directory_path() / "varnowe-bench-XXXXXX").string();
  // mkdtemp overwrites the X characters in place, hence the mutable string.
  const std::filesystem::path folder = mkdtemp(pattern.data());
  AsciiPage page;
  page.saveToFile((folder / "ascii.png").c_str(), false);
  // The temporary stream closes at the end of this statement, so the whole description is on disk
  // before the label reads it.
  std::ofstream((folder / "bench.fnt").string()) << asciiFont();

  CCLabelBMFont* label = CCLabelBMFont::create("", (folder / "bench.fnt").c_str());
  label->retain();
  const char* texts[2] = {"Score: 0012345 AVA!?", "Lives: 3 Level 17 ok"};
  int i = 0;
  for (auto _ : state) {
    label->setString(texts[i]);
    i ^= 1;
    benchmark::DoNotOptimize(label->getContentSize());
  }
  state.SetItemsProcessed(state.iterations());
  label->release();
  CCLabelBMFont::purgeCachedData();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCTextureCache::purgeSharedTextureCache();
  std::filesystem::remove_all(folder);
}
// A fixed count spares the library's trial runs, which would repeat the file and font set-up.
BENCHMARK(BM_BitmapLabelSetString)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
