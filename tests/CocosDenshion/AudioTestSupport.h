#pragma once

// What the audio tests share: wave files made on the spot, a loopback device
// that the test mixes by hand, and frames of the main run loop with the
// matching stretch of sound rendered before each.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CocosDenshion/platform/AudioSession.h"
#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "support/ScratchFolder.h"

namespace CocosDenshion::testing {

constexpr int kRate = 44100;
// Samples of one refresh of the run loop at 60 Hz.
constexpr int kFramesPerRefresh = kRate / 60;

struct Tone {
  int channels = 1;
  int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  int rate = kRate;
  int frames = kRate / 10;
  // Peak of the square wave, as a fraction of full scale.
  double amplitude = 0.5;
};

// A square wave of 100 samples per period; false when libsndfile refuses the format.
inline bool writeTone(const std::string& path, const Tone& tone) {
  SF_INFO info{};
  info.channels = tone.channels;
  info.samplerate = tone.rate;
  info.format = tone.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<double> samples(static_cast<std::size_t>(tone.frames) * tone.channels);
  for (int frame = 0; frame < tone.frames; ++frame)
    for (int c = 0; c < tone.channels; ++c)
      samples[static_cast<std::size_t>(frame * tone.channels + c)] = (frame % 100 < 50 ? 1 : -1) * tone.amplitude;
  sf_writef_double(file, samples.data(), tone.frames);
  sf_close(file);
  return true;
}

// Every test starts on a loopback device, a quiet session and a fresh clock.
class LoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenALDevice::setKind(OpenALDevice::Kind::Loopback);
    AudioSession::sharedInstance().reset();
    cocos2d::RunLoop::main().reset();
  }
  void TearDown() override {
    OpenALDevice::clearKind();
    AudioSession::sharedInstance().reset();
    cocos2d::RunLoop::main().reset();
  }

  std::string tone(const std::string& name, const Tone& tone = Tone{}) {
    std::string path = scratch_.path(name);
    EXPECT_TRUE(writeTone(path, tone)) << path;
    return path;
  }

  // Mixes frames stereo frames and answers the peak of each channel.
  struct Peaks {
    float left = 0;
    float right = 0;
    float both() const { return std::max(left, right); }
  };
  static Peaks render(int frames) {
    Peaks peaks;
    auto device = OpenALDevice::current();
    EXPECT_TRUE(device);
    if (!device) return peaks;
    std::vector<float> mixed(static_cast<std::size_t>(frames) * 2);
    EXPECT_TRUE(device->render(mixed.data(), frames));
    for (int i = 0; i < frames; ++i) {
      peaks.left = std::max(peaks.left, std::fabs(mixed[static_cast<std::size_t>(2 * i)]));
      peaks.right = std::max(peaks.right, std::fabs(mixed[static_cast<std::size_t>(2 * i + 1)]));
    }
    return peaks;
  }

  // count refreshes of the main run loop, each after its 1/60 s of sound;
  // answers the peak over all of them.
  static float runFrames(int count) {
    float peak = 0;
    for (int i = 0; i < count; ++i) {
      peak = std::max(peak, render(kFramesPerRefresh).both());
      cocos2d::RunLoop::main().refresh();
    }
    return peak;
  }

  // Below this a mix counts as silent.
  static constexpr float kSilence = 1e-4f;

  cocos2d::testing::ScratchFolder scratch_;
};

}  // namespace CocosDenshion::testing
