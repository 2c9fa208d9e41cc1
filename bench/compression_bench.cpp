// Buffer inflation: the cost of growing from a small hint against an exact one.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

#include "cocos2dx/files/ZipUtils.h"

using namespace cocos2d;

namespace {

std::vector<unsigned char> compressedText(size_t size) {
  std::vector<unsigned char> plain(size);
  uint32_t state = 7;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    plain[i] = static_cast<unsigned char>('a' + (state >> 28));  // 16 letters: compresses about 2:1
  }
  uLongf packedSize = compressBound(size);
  std::vector<unsigned char> packed(packedSize);
  compress2(packed.data(), &packedSize, plain.data(), size, Z_DEFAULT_COMPRESSION);
  packed.resize(packedSize);
  return packed;
}

void BM_InflateBuffer(benchmark::State& state) {
  const size_t size = 4 << 20;
  static const std::vector<unsigned char> packed = compressedText(size);
  const auto hint = static_cast<unsigned int>(state.range(0));
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned int length = ccDecompressBufferWithHint(packed.data(), static_cast<unsigned>(packed.size()), &out, hint);
    benchmark::DoNotOptimize(length);
    delete[] out;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
// The default hint (256 KB, four doublings) and the exact size.
BENCHMARK(BM_InflateBuffer)->Arg(256 << 10)->Arg(4 << 20);

}  // namespace
