/*
 * Wraps one OpenAL source behind property accessors and transport calls. The engine is held
 * weakly, and the accessors and transport calls check it before touching OpenAL, since the source
 * id means nothing once the engine is gone. The error of each OpenAL call is kept for the caller,
 * and the transport calls also return it as success or failure. Mute works through the gain: the
 * audible value is set aside and written back later.
 */
#include "CocosDenshion/sources/CDSoundSource.h"

#include <AL/alc.h>

#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/platform/DefaultNotificationCenter.h"

namespace CocosDenshion {

CDSoundSource::CDSoundSource(ALuint sourceId, unsigned int sourceIndex, std::weak_ptr<CDSoundEngine> engine)
    : sourceId_(sourceId), sourceIndex_(sourceIndex), engine_(std::move(engine)) {
  // Clears an error left by earlier OpenAL calls, so that the one recorded below belongs to
  // reading the gain.
  alGetError();
  alGetSourcef(sourceId_, AL_GAIN, &preMuteGain_);
  recordError();
}

CDSoundSource::~CDSoundSource() {
  // The engine gets a last look at the source while this object still exists; if the engine went
  // first, there is nobody to tell.
  if (auto engine = engine_.lock()) engine->soundSourcePreRelease(this);
}

bool CDSoundSource::recordError() const {
  lastError_ = alGetError();
  return lastError_ == AL_NO_ERROR;
}

float CDSoundSource::pitch() const {
  ALfloat value = 0;
  if (engine_.expired()) return value;
  alGetSourcef(sourceId_, AL_PITCH, &value);
  recordError();
  return value;
}

void CDSoundSource::setPitch(float pitch) {
  if (engine_.expired()) return;
  alSourcef(sourceId_, AL_PITCH, pitch);
  recordError();
}

float CDSoundSource::gain() const {
  if (mute_) return preMuteGain_;
  ALfloat value = 0;
  if (engine_.expired()) return value;
  alGetSourcef(sourceId_, AL_GAIN, &value);
  recordError();
  return value;
}

void CDSoundSource::setGain(float gain) {
  if (mute_) {
    preMuteGain_ = gain;
    return;
  }
  if (engine_.expired()) return;
  alSourcef(sourceId_, AL_GAIN, gain);
  recordError();
}

float CDSoundSource::pan() const {
  ALfloat position[3] = {0, 0, 0};
  if (engine_.expired()) return 0;
  alGetSourcefv(sourceId_, AL_POSITION, position);
  recordError();
  return position[0];
}

void CDSoundSource::setPan(float pan) {
  if (engine_.expired()) return;
  alSource3f(sourceId_, AL_POSITION, pan, 0.0f, 0.0f);
  recordError();
}

bool CDSoundSource::looping() const {
  ALint value = AL_FALSE;
  if (engine_.expired()) return false;
  alGetSourcei(sourceId_, AL_LOOPING, &value);
  recordError();
  return value == AL_TRUE;
}

void CDSoundSource::setLooping(bool looping) {
  if (engine_.expired()) return;
  alSourcei(sourceId_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  recordError();
}

bool CDSoundSource::isPlaying() const {
  ALint state = AL_STOPPED;
  if (engine_.expired()) return false;
  alGetSourcei(sourceId_, AL_SOURCE_STATE, &state);
  recordError();
  return state == AL_PLAYING;
}

bool CDSoundSource::play() {
  if (!enabled_ || engine_.expired()) return false;
  alSourcePlay(sourceId_);
  if (recordError()) return true;
  // Only a failure with no current context is announced; other failures show in the return value
  // and lastError(). The post runs its observers before play() returns.
  if (!alcGetCurrentContext()) DefaultNotificationCenter::defaultCenter().postNotification(kCDN_BadAlContext);
  return false;
}

bool CDSoundSource::pause() {
  if (engine_.expired()) return false;
  alSourcePause(sourceId_);
  return recordError();
}

bool CDSoundSource::stop() {
  if (engine_.expired()) return false;
  alSourceStop(sourceId_);
  return recordError();
}

bool CDSoundSource::rewind() {
  if (engine_.expired()) return false;
  alSourceRewind(sourceId_);
  return recordError();
}

void CDSoundSource::setSoundId(int soundId) {
  auto engine = engine_.lock();
  // The id changes only when the engine accepts the attachment, so soundId_ keeps naming the
  // earlier sound after a refusal.
  if (engine && engine->soundSourceAttachToBuffer(static_cast<int>(sourceIndex_), soundId)) soundId_ = soundId;
}

float CDSoundSource::durationInSeconds() const {
  auto engine = engine_.lock();
  // A length of -1 means that the engine is gone.
  return engine ? engine->bufferDurationInSeconds(soundId_) : -1.0f;
}

void CDSoundSource::setMute(bool mute) {
  if (mute == mute_) return;
  if (mute) {
    // The order matters: gain() and setGain() act on the source only while mute_ is false. With
    // mute_ set first, setGain(0) would overwrite the saved gain. From 0.8, the source goes to 0
    // and preMuteGain_ holds 0.8.
    preMuteGain_ = gain();
    setGain(0.0f);
    mute_ = true;
  } else {
    // Cleared first, so that setGain reaches the source instead of only storing the value again.
    mute_ = false;
    setGain(preMuteGain_);
  }
}

void CDSoundSource::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Enabling again does not resume the sound; it takes a new play().
  if (!enabled) stop();
}

}  // namespace CocosDenshion
