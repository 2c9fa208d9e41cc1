#pragma once

#include <string>

#include "cocos2dx/node/CCComponent.h"

namespace cocos2d::extension {

// Background music or one effect of the shared audio engine, with the file
// and loop flag it remembers. Stops all audio when it leaves its owner.
class CCComAudio : public CCComponent {
 public:
  CCComAudio();
  ~CCComAudio() override;

  // Autoreleased.
  static CCComAudio* create();

  void onEnter() override;
  void onExit() override;
  // data is a ComponentSerialData; "CCBackgroundAudio" entries start their
  // music at once, "CCComAudio" entries preload their effect.
  bool serialize(void* data) override;

  // Ends the shared audio engine.
  void end();
  void preloadBackgroundMusic(const char* filePath);
  void playBackgroundMusic(const char* filePath, bool loop);
  void playBackgroundMusic(const char* filePath);
  // The remembered file and loop flag.
  void playBackgroundMusic();
  void stopBackgroundMusic(bool releaseData);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool willPlayBackgroundMusic();
  bool isBackgroundMusicPlaying();
  float getBackgroundMusicVolume();
  void setBackgroundMusicVolume(float volume);
  float getEffectsVolume();
  void setEffectsVolume(float volume);
  unsigned int playEffect(const char* filePath, bool loop);
  unsigned int playEffect(const char* filePath);
  // The remembered file and loop flag.
  unsigned int playEffect();
  void pauseEffect(unsigned int soundId);
  void pauseAllEffects();
  void resumeEffect(unsigned int soundId);
  void resumeAllEffects();
  void stopEffect(unsigned int soundId);
  void stopAllEffects();
  void preloadEffect(const char* filePath);
  void unloadEffect(const char* filePath);

  void setFile(const char* filePath);
  const char* getFile() const { return m_strFile.c_str(); }
  void setLoop(bool loop) { m_bLoop = loop; }
  bool isLoop() const { return m_bLoop; }

 private:
  std::string m_strFile;
  bool m_bLoop = false;
};

}  // namespace cocos2d::extension
