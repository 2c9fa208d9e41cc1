#pragma once

#include <cstdint>

namespace CocosDenshion {

// Type identity by the hash of the run-time type name, as for engine classes.
class TypeInfo {
 public:
  virtual ~TypeInfo() = default;
  virtual std::uint32_t getClassTypeInfo() = 0;
};

// The one door to sound for the engine, the shell and scripts: background
// music by file and short effects by file, resolved through the file
// utilities and handed to the platform side, which (with the whole audio
// stack) is made by the first call of any kind. Main thread only.
// playEffect answers an effect id, or CD_NOT_PLAYED (0xFEEDBAB) /
// CD_NO_FREE_SOURCE (0xFEEDFAC).
class SimpleAudioEngine : public TypeInfo {
 public:
  static SimpleAudioEngine* sharedEngine();
  // Shuts the audio stack down; the next call of any kind makes it all again.
  // The shared instance, which holds no state, stays valid.
  static void end();

  std::uint32_t getClassTypeInfo() override;

  void preloadBackgroundMusic(const char* filePath);
  void playBackgroundMusic(const char* filePath, bool loop = false);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool willPlayBackgroundMusic();
  bool isBackgroundMusicPlaying();
  float getBackgroundMusicVolume();
  // Clamped to [0, 1]; NaN counts as 1.
  void setBackgroundMusicVolume(float volume);
  float getEffectsVolume();
  void setEffectsVolume(float volume);

  unsigned int playEffect(const char* filePath, bool loop = false);
  void stopEffect(unsigned int soundId);
  void pauseEffect(unsigned int soundId);
  void resumeEffect(unsigned int soundId);
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  void preloadEffect(const char* filePath);
  void unloadEffect(const char* filePath);

 protected:
  SimpleAudioEngine() = default;
  ~SimpleAudioEngine() override = default;
};

}  // namespace CocosDenshion
