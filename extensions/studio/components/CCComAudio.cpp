/*
 * Forwards music and effect calls to the one shared audio engine and adds a remembered file and
 * loop flag. The preload calls set that pair and the play overloads without arguments use it; the
 * overloads that take a file neither read nor change it. serialize fills the pair from a scene
 * entry. As the engine is shared, the stop, pause-all and volume calls reach sounds started
 * elsewhere too.
 */
#include "extensions/studio/components/CCComAudio.h"

#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "extensions/studio/components/ComponentFields.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::extension {

using CocosDenshion::SimpleAudioEngine;

namespace {

CCObject* createAudio() { return CCComAudio::create(); }

cocostudio::ObjectFactory::TypeEntry s_audioEntry("CCComAudio", &createAudio);

const ComponentLayout kAudioLayout{4, -1, 5};

SimpleAudioEngine* audio() { return SimpleAudioEngine::sharedEngine(); }

}  // namespace

CCComAudio::CCComAudio() { m_strName = "CCComAudio"; }

CCComAudio::~CCComAudio() = default;

CCComAudio* CCComAudio::create() {
  auto* component = new CCComAudio();
  if (!component->init()) {
    component->release();
    return nullptr;
  }
  component->autorelease();
  return component;
}

// Entering starts nothing: a music entry begins to play in serialize, and an effect waits for
// playEffect.
void CCComAudio::onEnter() {}

void CCComAudio::onExit() {
  stopBackgroundMusic(true);
  stopAllEffects();
}

// The component is renamed before the path and class name are judged, so a failed entry can still
// change the name. An empty path returns before the engine or the remembered file is touched.
bool CCComAudio::serialize(void* data) {
  ComponentFields fields;
  if (!readComponentFields(data, kAudioLayout, &fields)) return false;
  if (!fields.hasClassName || !fields.hasFileData || !fields.hasPath || fields.resourceType != 0) return false;
  setName(fields.name.c_str());
  // The binary form writes an empty path for an entry without sound.
  if (fields.path.empty()) return fields.binary;
  std::string path;
  if (!resolveSceneResource(fields.path, &path)) return false;
  if (fields.className == "CCBackgroundAudio") {
    preloadBackgroundMusic(path.c_str());
    // Must come after the preload, which clears m_bLoop; set earlier, a loop value of 1 would be
    // lost and the music would play once.
    m_bLoop = fields.loop != 0;
    playBackgroundMusic(path.c_str(), m_bLoop);
    return true;
  }
  if (fields.className == "CCComAudio") {
    // The entry's loop value is not used for effects, so playEffect() plays the sound once unless
    // setLoop(true) is called afterwards.
    preloadEffect(path.c_str());
    return true;
  }
  return false;
}

void CCComAudio::end() { SimpleAudioEngine::end(); }

void CCComAudio::preloadBackgroundMusic(const char* filePath) {
  audio()->preloadBackgroundMusic(filePath);
  setFile(filePath);
  m_bLoop = false;
}

void CCComAudio::playBackgroundMusic(const char* filePath, bool loop) { audio()->playBackgroundMusic(filePath, loop); }

void CCComAudio::playBackgroundMusic(const char* filePath) { audio()->playBackgroundMusic(filePath, false); }

void CCComAudio::playBackgroundMusic() { audio()->playBackgroundMusic(m_strFile.c_str(), m_bLoop); }

// The engine always lets the music's data go when it stops.
void CCComAudio::stopBackgroundMusic(bool releaseData) {
  (void)releaseData;
  audio()->stopBackgroundMusic();
}

void CCComAudio::stopBackgroundMusic() { audio()->stopBackgroundMusic(); }

void CCComAudio::pauseBackgroundMusic() { audio()->pauseBackgroundMusic(); }

void CCComAudio::resumeBackgroundMusic() { audio()->resumeBackgroundMusic(); }

void CCComAudio::rewindBackgroundMusic() { audio()->rewindBackgroundMusic(); }

bool CCComAudio::willPlayBackgroundMusic() { return audio()->willPlayBackgroundMusic(); }

bool CCComAudio::isBackgroundMusicPlaying() { return audio()->isBackgroundMusicPlaying(); }

float CCComAudio::getBackgroundMusicVolume() { return audio()->getBackgroundMusicVolume(); }

void CCComAudio::setBackgroundMusicVolume(float volume) { audio()->setBackgroundMusicVolume(volume); }

float CCComAudio::getEffectsVolume() { return audio()->getEffectsVolume(); }

void CCComAudio::setEffectsVolume(float volume) { audio()->setEffectsVolume(volume); }

// The component does not keep the returned id; the caller needs it for pauseEffect, resumeEffect
// and stopEffect.
unsigned int CCComAudio::playEffect(const char* filePath, bool loop) { return audio()->playEffect(filePath, loop); }

unsigned int CCComAudio::playEffect(const char* filePath) { return audio()->playEffect(filePath, false); }

unsigned int CCComAudio::playEffect() { return audio()->playEffect(m_strFile.c_str(), m_bLoop); }

void CCComAudio::pauseEffect(unsigned int soundId) { audio()->pauseEffect(soundId); }

void CCComAudio::pauseAllEffects() { audio()->pauseAllEffects(); }

void CCComAudio::resumeEffect(unsigned int soundId) { audio()->resumeEffect(soundId); }

void CCComAudio::resumeAllEffects() { audio()->resumeAllEffects(); }

void CCComAudio::stopEffect(unsigned int soundId) { audio()->stopEffect(soundId); }

void CCComAudio::stopAllEffects() { audio()->stopAllEffects(); }

// Music and effects share one remembered file, so the last preload wins: after
// preloadBackgroundMusic("a.mp3") and preloadEffect("b.wav"), both play calls without arguments
// use "b.wav".
void CCComAudio::preloadEffect(const char* filePath) {
  audio()->preloadEffect(filePath);
  setFile(filePath);
  m_bLoop = false;
}

void CCComAudio::unloadEffect(const char* filePath) { audio()->unloadEffect(filePath); }

// Copies the text, which serialize relies on because its path is a local string. Null becomes
// empty, since a std::string cannot be assigned a null pointer.
void CCComAudio::setFile(const char* filePath) { m_strFile = filePath != nullptr ? filePath : ""; }

}  // namespace cocos2d::extension
