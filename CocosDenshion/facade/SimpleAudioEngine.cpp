#include "CocosDenshion/facade/SimpleAudioEngine.h"

#include <unistd.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/facade/SimpleAudioEngineIOS.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/base/ccTypeNameHash.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"

namespace CocosDenshion {

namespace {

SimpleAudioEngine* gShared = nullptr;

class SharedSimpleAudioEngine : public SimpleAudioEngine {};

std::string fullPath(const char* filePath) {
  if (!filePath) return "";
  return cocos2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(filePath);
}

// An effect call given nil or "" for its file goes on as one given a file
// that cannot be read, but says so, once per call and kind (the music's
// player says it cannot open "").
void sayWhenNoFile(const char* filePath, const char* call, const char* nothing) {
  if (filePath != nullptr && filePath[0] != '\0') return;
  const char* given = filePath == nullptr ? "nil for its file" : "an empty file name";
  if (cocos2d::ccFirstTimeSaid(kCDAudioSaid + std::string(call) + given))
    cocos2d::CCLog("audio: %s was given %s; %s", call, given, nothing);
}

// The path of a sound to load. A name found nowhere gets a line, once, saying
// where it was looked for; the reader's own line then only says it cannot
// open it.
std::string soundPath(const char* filePath) {
  std::string path = fullPath(filePath);
  cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
  if (!path.empty() && access(path.c_str(), F_OK) != 0 &&
      cocos2d::ccFirstTimeSaid(kCDAudioSaid + ("no sound file\n" + path)))
    cocos2d::CCLog("audio: no sound file %s%s", cocos2d::ccQuoted(path).c_str(), files->describeLookup(path).c_str());
  return path;
}

ios::SimpleAudioEngine* platform() { return ios::SimpleAudioEngine::sharedEngine(); }

float clampVolume(float volume) {
  if (std::isnan(volume)) return 1.0f;
  return std::max(std::min(volume, 1.0f), 0.0f);
}

}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
  if (!gShared) gShared = new SharedSimpleAudioEngine();
  return gShared;
}

// Scripts may still hold the facade when a reader or a component ends the
// audio stack: only the stack below it goes, and what it has said.
void SimpleAudioEngine::end() {
  cocos2d::ccForgetSaid(kCDAudioSaid);
  ios::SimpleAudioEngine::end();
}

std::uint32_t SimpleAudioEngine::getClassTypeInfo() { return cocos2d::ccHashTypeName(typeid(SimpleAudioEngine)); }

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
  platform()->preloadBackgroundMusic(soundPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
  platform()->playBackgroundMusic(soundPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic() { platform()->stopBackgroundMusic(); }

void SimpleAudioEngine::pauseBackgroundMusic() { platform()->pauseBackgroundMusic(); }

void SimpleAudioEngine::resumeBackgroundMusic() { platform()->resumeBackgroundMusic(); }

void SimpleAudioEngine::rewindBackgroundMusic() { platform()->rewindBackgroundMusic(); }

bool SimpleAudioEngine::willPlayBackgroundMusic() { return platform()->willPlayBackgroundMusic(); }

bool SimpleAudioEngine::isBackgroundMusicPlaying() { return platform()->isBackgroundMusicPlaying(); }

float SimpleAudioEngine::getBackgroundMusicVolume() { return platform()->backgroundMusicVolume(); }

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
  platform()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() { return platform()->effectsVolume(); }

void SimpleAudioEngine::setEffectsVolume(float volume) { platform()->setEffectsVolume(clampVolume(volume)); }

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop) {
  sayWhenNoFile(filePath, "playEffect", "nothing plays");
  return platform()->playEffect(soundPath(filePath), loop);
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) { platform()->stopEffect(soundId); }

void SimpleAudioEngine::pauseEffect(unsigned int soundId) { platform()->pauseEffect(soundId); }

void SimpleAudioEngine::resumeEffect(unsigned int soundId) { platform()->resumeEffect(soundId); }

void SimpleAudioEngine::pauseAllEffects() { platform()->pauseAllEffects(); }

void SimpleAudioEngine::resumeAllEffects() { platform()->resumeAllEffects(); }

void SimpleAudioEngine::stopAllEffects() { platform()->stopAllEffects(); }

void SimpleAudioEngine::preloadEffect(const char* filePath) {
  sayWhenNoFile(filePath, "preloadEffect", "nothing is loaded");
  platform()->preloadEffect(soundPath(filePath));
}

void SimpleAudioEngine::unloadEffect(const char* filePath) { platform()->unloadEffect(fullPath(filePath)); }

}  // namespace CocosDenshion
