#pragma once

#include <sndfile.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CocosDenshion/platform/AudioFramePump.h"
#include "CocosDenshion/platform/AudioSession.h"
#include "CocosDenshion/platform/OpenALDevice.h"

namespace CocosDenshion {

class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  virtual void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) = 0;
  virtual void audioPlayerBeginInterruption(AudioPlayer*) {}
  virtual void audioPlayerEndInterruption(AudioPlayer*) {}
};

// Stand-in for the platform's audio player: one file streamed through
// libsndfile into a queue of OpenAL buffers on a source of its own context,
// outside the sound engine's sources and untouched by its listener gain.
// The main run loop pumps it once per refresh while it plays; the end of the
// file reaches the delegate from that pump, on the main thread.
// Without an OpenAL device it keeps time on the run loop's clock instead, so
// a game sees the same playing and finishing either way.
class AudioPlayer : public AudioFrameClient, public AudioSessionInterruptionListener {
 public:
  // Null, with a log line, when libsndfile cannot read the file or it has
  // more than 2 channels.
  static std::unique_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path);
  ~AudioPlayer() override;
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // Fills the queue so that play starts at once.
  bool prepareToPlay();
  bool play();
  void pause();
  // Stops and lets the queue go; the position stays where it was.
  void stop();
  bool isPlaying() const { return playing_; }

  double duration() const;
  double currentTime() const;
  void setCurrentTime(double seconds);
  float volume() const { return volume_; }
  void setVolume(float volume);
  // -1 loops for ever; n plays the file n + 1 times.
  void setNumberOfLoops(std::int64_t loops);
  std::int64_t numberOfLoops() const { return numberOfLoops_; }

  void setDelegate(AudioPlayerDelegate* delegate) { delegate_ = delegate; }

  void audioFrame() override;
  void sessionInterruptionBegan() override;
  void sessionInterruptionEnded() override;

 private:
  static constexpr int kBufferCount = 4;
  static constexpr int kFramesPerBuffer = 4096;

  struct QueuedBuffer {
    ALuint buffer;
    std::int64_t startFrame;
  };

  AudioPlayer(SNDFILE* file, const SF_INFO& info);
  void pump();
  void pumpWithoutDevice();
  // Decodes the next block into buffer and queues it; false at the end of the stream.
  bool queueNext(ALuint buffer);
  void dropQueue();
  void seekToFrame(std::int64_t frame);
  void finish();
  void watch(bool on);

  SNDFILE* file_;
  SF_INFO info_;
  ALenum format_;
  std::shared_ptr<OpenALDevice> device_;
  ALCcontext* context_ = nullptr;
  ALuint source_ = 0;
  std::array<ALuint, kBufferCount> buffers_{};
  std::vector<ALuint> freeBuffers_;
  std::deque<QueuedBuffer> queued_;
  std::vector<short> scratch_;
  std::int64_t decodeFrame_ = 0;
  std::int64_t numberOfLoops_ = 0;
  std::int64_t loopsLeft_ = 0;
  bool endOfStream_ = false;
  bool playing_ = false;
  bool watched_ = false;
  bool interrupted_ = false;
  float volume_ = 1.0f;
  double clockFrame_ = 0;
  double lastClock_ = 0;
  AudioPlayerDelegate* delegate_ = nullptr;
};

}  // namespace CocosDenshion
