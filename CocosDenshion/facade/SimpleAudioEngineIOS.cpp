/*
 * Forwards music calls to the audio manager and effect calls to the sound engine, after the buffer
 * manager has turned an effect's file into a sound id. The single instance is made on first use
 * and takes the shared audio manager with it. It owns only the buffer manager; the manager and
 * engine pointers are borrowed, which is why the shutdown follows a fixed order. Mute and enabled
 * are remembered here, and only changes are passed on.
 */
#include "CocosDenshion/facade/SimpleAudioEngineIOS.h"

#include <mutex>

#include "CocosDenshion/engine/CDBufferManager.h"
#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/manager/CDAudioManager.h"
#include "CocosDenshion/sources/CDSoundSource.h"

namespace CocosDenshion::ios {

namespace {

// Guards the gShared pointer, not the calls made on the instance.
std::mutex gClassLock;
// A plain pointer: it may be ended from a static destructor at exit.
SimpleAudioEngine* gShared = nullptr;

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
  std::lock_guard<std::mutex> lock(gClassLock);
  if (!gShared) gShared = new SimpleAudioEngine();
  return gShared;
}

void SimpleAudioEngine::end() {
  // Takes the instance over under the lock, so the teardown itself runs with the lock released.
  std::unique_ptr<SimpleAudioEngine> ending;
  {
    std::lock_guard<std::mutex> lock(gClassLock);
    ending.reset(gShared);
    gShared = nullptr;
  }
  // The audio manager can exist without this instance, so it is ended in either case.
  if (!ending) {
    CDAudioManager::end();
    return;
  }
  // Both pointers are dropped first because CDAudioManager::end deletes the manager, which would
  // leave them dangling.
  ending->audioManager_ = nullptr;
  ending->soundEngine_ = nullptr;
  CDAudioManager::end();
  ending->bufferManager_.reset();
}

// The members are initialised in the order the class declares them, and each needs the one before
// it; reordering the declarations would break this. The engine stays owned by the manager's shared
// pointer.
SimpleAudioEngine::SimpleAudioEngine()
    : audioManager_(CDAudioManager::sharedManager()),
      soundEngine_(audioManager_->soundEngine().get()),
      bufferManager_(new CDBufferManager(soundEngine_)) {}

// Defined here, where CDBufferManager is a complete type, as the unique_ptr needs in order to
// delete it.
SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath) {
  audioManager_->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath) { playBackgroundMusic(filePath, true); }

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop) {
  audioManager_->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic() { audioManager_->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { audioManager_->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { audioManager_->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { audioManager_->rewindBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return audioManager_->isBackgroundMusicPlaying(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return audioManager_->willPlayBackgroundMusic(); }

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop) {
  // Plays with neutral settings: pitch 1, pan 0 and gain 1.
  return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain) {
  // Loads the file if need be, so a first play without preloadEffect pays for the load here. An id
  // of -1 means there is no buffer, and nothing is asked of the engine.
  int soundId = bufferManager_->bufferForFile(filePath, true);
  if (soundId == -1) return CD_NOT_PLAYED;
  return soundEngine_->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(unsigned int sourceId) { soundEngine_->stopSound(sourceId); }

void SimpleAudioEngine::pauseEffect(unsigned int sourceId) { soundEngine_->pauseSound(sourceId); }

void SimpleAudioEngine::resumeEffect(unsigned int sourceId) { soundEngine_->resumeSound(sourceId); }

void SimpleAudioEngine::stopAllEffects() { soundEngine_->stopAllSounds(); }

void SimpleAudioEngine::pauseAllEffects() { soundEngine_->pauseAllSounds(); }

void SimpleAudioEngine::resumeAllEffects() { soundEngine_->resumeAllSounds(); }

void SimpleAudioEngine::preloadEffect(const std::string& filePath) { bufferManager_->bufferForFile(filePath, true); }

void SimpleAudioEngine::unloadEffect(const std::string& filePath) { bufferManager_->releaseBufferForFile(filePath); }

std::shared_ptr<CDSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath) {
  int soundId = bufferManager_->bufferForFile(filePath, true);
  if (soundId == -1) return nullptr;
  return soundEngine_->soundSourceForSound(soundId, 0);
}

float SimpleAudioEngine::backgroundMusicVolume() { return audioManager_->backgroundMusic()->volume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { audioManager_->backgroundMusic()->setVolume(volume); }

// The effects volume is the sound engine's master gain, not a setting of single effects.
float SimpleAudioEngine::effectsVolume() { return soundEngine_->masterGain(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { soundEngine_->setMasterGain(volume); }

void SimpleAudioEngine::setMute(bool mute) {
  // Compares with this object's own flag, so a mute set directly on the audio manager is not
  // noticed here.
  if (mute == mute_) return;
  mute_ = mute;
  audioManager_->setMute(mute);
}

void SimpleAudioEngine::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  audioManager_->setEnabled(enabled);
}

}  // namespace CocosDenshion::ios
