#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CocosDenshion/engine/CDProtocols.h"
#include "CocosDenshion/platform/AudioPlayer.h"

namespace CocosDenshion {

class CDLongAudioSource;

// Both optional.
class CDLongAudioSourceDelegate {
 public:
  virtual ~CDLongAudioSourceDelegate() = default;
  virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {}
  virtual void cdAudioSourceFileDidChange(CDLongAudioSource*) {}
};

// A long-audio channel: one file streamed by an audio player. A file that
// cannot be opened leaves the channel loaded but without a player: every
// request then does nothing and isPlaying() is false.
class CDLongAudioSource : public CDAudioInterruptProtocol, public CDAudioTransportProtocol, public AudioPlayerDelegate {
 public:
  CDLongAudioSource() = default;
  ~CDLongAudioSource() override;
  CDLongAudioSource(const CDLongAudioSource&) = delete;
  CDLongAudioSource& operator=(const CDLongAudioSource&) = delete;

  // Loading the file that is loaded already pauses and rewinds it instead of
  // opening it again.
  void load(const std::string& filePath);

  bool play() override;
  bool stop() override;
  bool pause() override;
  bool rewind() override;
  void resume();
  bool isPlaying() const;

  float volume() const { return volume_; }
  void setVolume(float volume);
  void setNumberOfLoops(std::int64_t loops);
  std::int64_t numberOfLoops() const { return numberOfLoops_; }

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  void setDelegate(CDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
  CDLongAudioSourceDelegate* delegate() const { return delegate_; }
  bool backgroundMusic() const { return backgroundMusic_; }
  void setBackgroundMusic(bool backgroundMusic) { backgroundMusic_ = backgroundMusic; }
  bool paused() const { return paused_; }
  bool systemPaused() const { return systemPaused_; }
  void setSystemPaused(bool systemPaused) { systemPaused_ = systemPaused; }
  // 0 nothing loaded, 1 loaded.
  int state() const { return state_; }
  const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
  AudioPlayer* audioSourcePlayer() const { return audioSourcePlayer_.get(); }

  void audioPlayerDidFinishPlaying(AudioPlayer* player, bool successfully) override;
  void audioPlayerBeginInterruption(AudioPlayer* player) override;
  void audioPlayerEndInterruption(AudioPlayer* player) override;

 private:
  std::unique_ptr<AudioPlayer> audioSourcePlayer_;
  std::string audioSourceFilePath_;
  std::int64_t numberOfLoops_ = 0;
  float volume_ = 1.0f;
  CDLongAudioSourceDelegate* delegate_ = nullptr;
  bool mute_ = false;
  bool enabled_ = true;
  bool backgroundMusic_ = false;
  bool paused_ = false;
  bool systemPaused_ = false;
  int state_ = 0;
};

}  // namespace CocosDenshion
