// Playing a loaded effect: the sound engine's play allocates nothing; the
// facade adds the path look-ups. Mixed on a loopback device, so no sound card
// is needed and the figures do not include mixing.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "CocosDenshion/platform/OpenALDevice.h"

namespace {

std::string writeEffect() {
  std::string path = "/tmp/varnowe-audio-bench-" + std::to_string(getpid()) + ".wav";
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> samples(4410, 1000);
  sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return path;
}

void BM_SoundEnginePlaySound(benchmark::State& state) {
  CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Loopback);
  auto engine = std::make_shared<CocosDenshion::CDSoundEngine>();
  std::string path = writeEffect();
  engine->loadBuffer(0, path);
  for (auto _ : state) benchmark::DoNotOptimize(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false));
  engine.reset();
  std::remove(path.c_str());
}
BENCHMARK(BM_SoundEnginePlaySound);

void BM_FacadePlayEffect(benchmark::State& state) {
  CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Loopback);
  std::string path = writeEffect();
  CocosDenshion::SimpleAudioEngine* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
  audio->preloadEffect(path.c_str());
  for (auto _ : state) benchmark::DoNotOptimize(audio->playEffect(path.c_str()));
  CocosDenshion::SimpleAudioEngine::end();
  std::remove(path.c_str());
}
BENCHMARK(BM_FacadePlayEffect);

}  // namespace
