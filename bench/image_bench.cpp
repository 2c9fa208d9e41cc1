// Image decoding, saving's encoders and text rendering: the per-image costs a
// texture load or a label update pays before any GL call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/image/ImageCodecs.h"

using namespace cocos2d;

namespace {

// A 512 x 512 picture with smooth gradients and a noisy alpha: compresses like
// game art rather than like a flat colour.
std::vector<unsigned char> picture() {
  const int size = 512;
  std::vector<unsigned char> rgba(size_t(size) * size * 4);
  uint32_t state = 11;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      state = state * 1664525u + 1013904223u;
      unsigned char* p = &rgba[(size_t(y) * size + size_t(x)) * 4];
      p[0] = static_cast<unsigned char>(x / 2);
      p[1] = static_cast<unsigned char>(y / 2);
      p[2] = static_cast<unsigned char>((x + y) / 4);
      p[3] = static_cast<unsigned char>(192 + (state >> 28));
    }
  return rgba;
}

const std::string& encoded(bool png) {
  static const std::string pngBytes = [] {
    std::string out;
    encodePng(picture().data(), 512, 512, 4, &out);
    return out;
  }();
  static const std::string jpegBytes = [] {
    std::vector<unsigned char> rgba = picture(), rgb(512 * 512 * 3);
    for (size_t i = 0; i < 512 * 512; ++i)
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
    std::string out;
    encodeJpeg(rgb.data(), 512, 512, 90, &out);
    return out;
  }();
  return png ? pngBytes : jpegBytes;
}

void decode(benchmark::State& state, bool png) {
  const std::string& bytes = encoded(png);
  for (auto _ : state) {
    CCImage image;
    bool ok = image.initWithImageData(const_cast<char*>(bytes.data()), int(bytes.size()));
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 512 * 512);
}

void BM_DecodePng512(benchmark::State& state) { decode(state, true); }
void BM_DecodeJpeg512(benchmark::State& state) { decode(state, false); }
BENCHMARK(BM_DecodePng512);
BENCHMARK(BM_DecodeJpeg512);

void BM_EncodePng512(benchmark::State& state) {
  std::vector<unsigned char> rgba = picture();
  for (auto _ : state) {
    std::string out;
    encodePng(rgba.data(), 512, 512, 4, &out);
    benchmark::DoNotOptimize(out.size());
  }
}
BENCHMARK(BM_EncodePng512);

// A label's render: one short line and a wrapped paragraph with stroke and shadow.
void BM_RenderLabel(benchmark::State& state) {
  bool decorated = state.range(0) != 0;
  const char* text =
      decorated ? "The quick brown fox jumps over the lazy dog, twice, in a box of 300 pixels." : "Score: 12345";
  for (auto _ : state) {
    CCImage image;
    bool ok = image.initWithStringShadowStroke(text, decorated ? 300 : 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 24,
                                               1, 1, 1, decorated, 2, -2, 1, 2, decorated, 0, 0, 0, 1.5f);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_RenderLabel)->Arg(0)->Arg(1);

// The costliest labels a script can ask for: the largest shadow offset and
// blur, and a font size that a large content scale factor makes (clamped to
// the largest font); both end at the text-bitmap budget.
void BM_RenderLabelAtTheBudget(benchmark::State& state) {
  const bool shadow = state.range(0) != 0;
  for (auto _ : state) {
    CCImage image;
    bool ok = shadow ? image.initWithStringShadowStroke("Score: 12345", 0, 0, CCImage::kAlignCenter, "DejaVu Sans", 24,
                                                        1, 1, 1, true, 4096, -4096, 1, 512, true, 0, 0, 0, 256)
                     : image.initWithStringShadowStroke("Score: 12345", 0, 0, CCImage::kAlignCenter, "DejaVu Sans",
                                                        12 * 65536);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_RenderLabelAtTheBudget)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
