#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/engine/CDProtocols.h"
#include "CocosDenshion/manager/CDLongAudioSource.h"
#include "CocosDenshion/platform/AudioFramePump.h"
#include "CocosDenshion/platform/AudioSession.h"

namespace CocosDenshion {

class CDSoundEngine;

// Owns the sound engine and two long-audio channels (0 background music,
// 1 a second channel), chooses the audio session's category from the audio
// mode, and keeps sound alive across session interruptions and lost OpenAL
// contexts. One shared instance, made by sharedManager.
class CDAudioManager : public CDLongAudioSourceDelegate,
                       public CDAudioInterruptProtocol,
                       public AudioSessionDelegate,
                       public AudioFrameClient {
 public:
  // Made on first call in the configured mode (else
  // kCDAudioModeEffectsPlusMusicIfNoOtherAudio); posts "kCDN_AudioManagerInitialised".
  static CDAudioManager* sharedManager();
  // The shared manager when it exists; never makes one.
  static CDAudioManager* existingManager();
  // The mode of the first sharedManager; no effect on one that exists.
  static void configure(int mode);
  // Makes the shared manager on a thread of its own; only before anything else.
  static void initAsynchronously(int mode);
  static int sharedManagerState();
  // Releases the shared manager; the next sharedManager makes a new one.
  static void end();

  ~CDAudioManager() override;
  CDAudioManager(const CDAudioManager&) = delete;
  CDAudioManager& operator=(const CDAudioManager&) = delete;

  void setMode(int mode);
  int mode() const { return mode_; }
  const std::string& audioSessionCategory() const { return audioSessionCategory_; }
  bool audioSessionSetCategory(const std::string& category);
  bool audioSessionSetActive(bool active);
  bool audioSessionActive() const { return audioSessionActive_; }
  bool isOtherAudioPlaying() const;
  bool isDeviceMuted() const;

  const std::shared_ptr<CDLongAudioSource>& audioSourceForChannel(int channel) const;
  const std::shared_ptr<CDLongAudioSource>& audioSourceLoad(const std::string& filePath, int channel);

  void preloadBackgroundMusic(const std::string& filePath);
  // Loads the file; it sounds only when the mode lets background music play
  // and the manager is not muted.
  void playBackgroundMusic(const std::string& filePath, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  void rewindBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  // Called on the main loop when the background music ends by itself.
  void setBackgroundMusicCompletionListener(std::function<void()> listener);

  bool mute() const override { return mute_; }
  void setMute(bool mute) override;
  bool enabled() const override { return enabled_; }
  void setEnabled(bool enabled) override;

  // behaviour: kCDResignDoNothing, kCDResignPauseAndResume or kCDResignStop.
  // With autoHandle the manager follows the application notifications itself.
  void setResignBehavior(int behavior, bool autoHandle);
  void applicationWillResignActive();
  void applicationDidBecomeActive();
  void applicationWillTerminate();

  // Session interruptions. The end re-activates the session, retrying up to
  // 10 times 0.5 s apart on the run loop's clock without blocking it.
  void beginInterruption() override { audioSessionInterrupted(); }
  void endInterruption() override { audioSessionResumed(); }
  void audioSessionInterrupted();
  void audioSessionResumed();
  void badAlContextHandler();

  const std::shared_ptr<CDSoundEngine>& soundEngine() const { return soundEngine_; }
  const std::shared_ptr<CDLongAudioSource>& backgroundMusic() const { return backgroundMusic_; }
  bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }

  void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;
  void audioFrame() override;

 private:
  explicit CDAudioManager(int mode);
  void retryActivation(bool on);
  void restoreContext();

  std::shared_ptr<CDSoundEngine> soundEngine_;
  std::vector<std::shared_ptr<CDLongAudioSource>> audioSourceChannels_;
  std::shared_ptr<CDLongAudioSource> backgroundMusic_;
  int mode_;
  std::string audioSessionCategory_;
  bool willPlayBackgroundMusic_ = false;
  bool mute_ = false;
  bool enabled_ = true;
  bool resigned_ = false;
  bool interrupted_ = false;
  bool audioSessionActive_ = false;
  bool isObservingAppEvents_ = false;
  int resignBehavior_ = kCDResignDoNothing;
  std::function<void()> backgroundMusicCompletionListener_;
  int activationRetriesLeft_ = 0;
  double nextActivationAt_ = 0;
  bool retrying_ = false;
};

}  // namespace CocosDenshion
