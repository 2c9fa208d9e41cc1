#pragma once

#include <memory>
#include <string>

#include "CocosDenshion/engine/CDProtocols.h"

namespace CocosDenshion {

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;
class CDSoundSource;

namespace ios {

// The platform side of the audio facade: drives the audio manager, its sound
// engine and a buffer manager of its own. Every effect plays in source group 0.
class SimpleAudioEngine : public CDAudioInterruptProtocol {
 public:
  // Made on first call, under a lock on the class.
  static SimpleAudioEngine* sharedEngine();
  // Ends the audio manager and releases the buffer manager and the instance.
  static void end();
  ~SimpleAudioEngine() override;

  void preloadBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath);
  void playBackgroundMusic(const std::string& filePath, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying();
  bool willPlayBackgroundMusic();

  unsigned int playEffect(const std::string& filePath, bool loop);
  unsigned int playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
  void stopEffect(unsigned int sourceId);
  void pauseEffect(unsigned int sourceId);
  void resumeEffect(unsigned int sourceId);
  void stopAllEffects();
  void pauseAllEffects();
  void resumeAllEffects();
  void preloadEffect(const std::string& filePath);
  void unloadEffect(const std::string& filePath);
  // A source held for the caller with the file's sound attached; null when
  // the file cannot be loaded or no source is free.
  std::shared_ptr<CDSoundSource> soundSourceForFile(const std::string& filePath);

  float backgroundMusicVolume();
  void setBackgroundMusicVolume(float volume);
  float effectsVolume();
  void setEffectsVolume(float volume);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  CDAudioManager* audioManager() const { return audioManager_; }
  CDSoundEngine* soundEngine() const { return soundEngine_; }
  CDBufferManager* bufferManager() const { return bufferManager_.get(); }

 private:
  SimpleAudioEngine();

  CDAudioManager* audioManager_;
  CDSoundEngine* soundEngine_;
  std::unique_ptr<CDBufferManager> bufferManager_;
  bool mute_ = false;
  bool enabled_ = true;
};

}  // namespace ios
}  // namespace CocosDenshion
