#pragma once

#include <AL/al.h>

#include <memory>

#include "CocosDenshion/engine/CDProtocols.h"

namespace CocosDenshion {

class CDSoundEngine;

// One OpenAL source of the engine held for its owner: playSound never takes
// it until the object is released. Made only by the engine's
// soundSourceForSound. Every OpenAL call records its error in lastError();
// once the engine is gone every call does nothing.
class CDSoundSource : public CDAudioInterruptProtocol, public CDAudioTransportProtocol {
 public:
  ~CDSoundSource() override;
  CDSoundSource(const CDSoundSource&) = delete;
  CDSoundSource& operator=(const CDSoundSource&) = delete;

  float pitch() const;
  void setPitch(float pitch);
  // While muted, the gain is kept and applied on unmuting.
  float gain() const;
  void setGain(float gain);
  // The source sits at (pan, 0, 0).
  float pan() const;
  void setPan(float pan);
  bool looping() const;
  void setLooping(bool looping);
  bool isPlaying() const;

  bool play() override;
  bool pause() override;
  bool stop() override;
  bool rewind() override;

  // Attaches another loaded sound, stopping the source first when it plays.
  void setSoundId(int soundId);
  int soundId() const { return soundId_; }
  float durationInSeconds() const;

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  ALenum lastError() const { return lastError_; }
  ALuint sourceId() const { return sourceId_; }
  unsigned int sourceIndex() const { return sourceIndex_; }

 private:
  friend class CDSoundEngine;
  CDSoundSource(ALuint sourceId, unsigned int sourceIndex, std::weak_ptr<CDSoundEngine> engine);
  // Records the OpenAL error of the last call; true when there was none.
  bool recordError() const;

  ALuint sourceId_;
  unsigned int sourceIndex_;
  std::weak_ptr<CDSoundEngine> engine_;
  int soundId_ = -1;
  float preMuteGain_ = 1.0f;
  bool enabled_ = true;
  bool mute_ = false;
  mutable ALenum lastError_ = AL_NO_ERROR;
};

}  // namespace CocosDenshion
