// Effect files through both readers: the wave reader (a ".wav" name) and the
// converting reader (any other name), each touching the data it returns.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "CocosDenshion/engine/AudioFileReaders.h"
#include "fuzz/FuzzSupport.h"

using namespace CocosDenshion;

namespace {

void touch(const DecodedAudio& audio) {
  if (audio.data.empty()) return;
  volatile unsigned char sink = audio.data.front();
  sink = audio.data.back();
  (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string wave = varnowe_fuzz::scratchPath(".wav");
  static const std::string other = varnowe_fuzz::scratchPath(".snd");
  if (varnowe_fuzz::writeScratch(wave, data, size)) touch(readWaveFile(wave));
  if (varnowe_fuzz::writeScratch(other, data, size)) touch(readConvertedFile(other));
  std::remove(wave.c_str());
  std::remove(other.c_str());
  return 0;
}
