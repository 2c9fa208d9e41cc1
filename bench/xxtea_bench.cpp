// Deciphering signed scripts and resources at start-up: throughput of XXTEA.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "external/extra/crypto/xxtea.h"

namespace {

const unsigned char kKey[] = "tofuplinsa";

// Encrypts once outside the timed loop, so the loop measures decryption and the freeing of its
// result. The argument is the plain size: 4 KiB, 256 KiB or 4 MiB.
void BM_XxteaDecrypt(benchmark::State& state) {
  std::vector<unsigned char> plain(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<unsigned char>(i * 131u);
  uint32_t cipherLength = 0;
  // The key length of 10 leaves out the literal's terminating zero.
  unsigned char* cipher = xxtea_encrypt(plain.data(), static_cast<uint32_t>(plain.size()), kKey, 10, &cipherLength);
  for (auto _ : state) {
    uint32_t length = 0;
    unsigned char* out = xxtea_decrypt(cipher, cipherLength, kKey, 10, &length);
    benchmark::DoNotOptimize(out);
    // Each call returns its own malloc buffer, freed here so that iterations do not pile up
    // memory.
    std::free(out);
  }
  std::free(cipher);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_XxteaDecrypt)->Arg(4 << 10)->Arg(256 << 10)->Arg(4 << 20);

}  // namespace
