/*
 * Plays loaded buffers on a fixed set of OpenAL sources. The constructor opens the device, makes
 * the sources and puts them in one group; defineSourceGroups can divide them anew. A play checks
 * the buffer record, lets chooseSource pick a source from the group and sets that source up.
 * soundSourceForSound picks the same way but locks the source, so later picks pass over it. If
 * device or context is missing, functioning_ stays false and plays are refused.
 */
#include "CocosDenshion/engine/CDSoundEngine.h"

#include <algorithm>

#include "CocosDenshion/platform/DefaultNotificationCenter.h"
#include "CocosDenshion/platform/OpenALDevice.h"
#include "CocosDenshion/sources/CDSoundSource.h"
#include "cocos2dx/base/CCLog.h"

using cocos2d::CCLog;

namespace CocosDenshion {

namespace {

// Covers the rate and its flag together, so a reader cannot see one without the other.
std::mutex gMixerRateLock;
float gMixerSampleRate = 0;
bool gMixerSampleRateSet = false;

}  // namespace

void CDSoundEngine::setMixerSampleRate(float rate) {
  std::lock_guard<std::mutex> lock(gMixerRateLock);
  gMixerSampleRate = rate;
  gMixerSampleRateSet = true;
}

float CDSoundEngine::mixerSampleRate() {
  std::lock_guard<std::mutex> lock(gMixerRateLock);
  return gMixerSampleRateSet ? gMixerSampleRate : CD_SAMPLE_RATE_DEFAULT;
}

CDSoundEngine::CDSoundEngine() : bufferChunks_(new std::atomic<BufferInfo*>[kBufferChunks]) {
  for (int i = 0; i < kBufferChunks; ++i) bufferChunks_[i].store(nullptr);
  setUpOpenAL();
  // Done before the functioning_ test, so the table is set up even when there is no sound device.
  growBufferTable(CD_BUFFERS_START);
  if (!functioning_) return;

  // Until groups are defined, group 0 holds every source.
  sourceGroups_.resize(1);
  SourceGroup& all = sourceGroups_[0];
  all.totalSources = sourceTotal_;
  // The low bit is the lock: source 5 is stored as 10 when free and as 11 when held.
  for (int i = 0; i < sourceTotal_; ++i) all.sourceStatuses.push_back(i << 1);

  alGetListenerf(AL_GAIN, &preMuteGain_);
  if (sourceTotal_ > 0) {
    // Some devices do not report back the gain they were given; callers that
    // fade by reading the gain need to know.
    ALuint first = sources_[0].sourceId;
    alSourcef(first, AL_GAIN, 0.0f);
    alSourcef(first, AL_GAIN, 0.7f);
    ALfloat read = 0;
    alGetSourcef(first, AL_GAIN, &read);
    // An exact comparison is meant: a device that keeps the gain returns the very float it was
    // given.
    getGainWorks_ = read == 0.7f;
  }
  alGetError();
}

void CDSoundEngine::setUpOpenAL() {
  float rate = mixerSampleRate();
  setMixerSampleRate(rate);
  // The platform's mixer-rate extension does not exist on this host; the
  // rate goes to the device instead where the device takes one (loopback).
  device_ = OpenALDevice::open(static_cast<int>(rate));
  if (!device_) return;
  context_ = device_->createContext();
  if (!context_) {
    CCLog("audio: no OpenAL context could be created; sound is off");
    device_.reset();
    return;
  }
  alcMakeContextCurrent(context_);
  functioning_ = true;
  createSources();
}

// Sources are made one at a time until the device refuses, so a device with fewer than 32 still
// works. Indices 0 to sourceTotal_ - 1 are the valid ones.
void CDSoundEngine::createSources() {
  alGetError();
  for (int i = 0; i < CD_SOURCE_LIMIT; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    alSourcei(source, AL_BUFFER, 0);
    sources_[i].usable = true;
    sources_[i].sourceId = source;
    ++sourceTotal_;
  }
  alGetError();
}

CDSoundEngine::~CDSoundEngine() {
  // Comes first because the loader threads use this engine, its records and its context.
  waitForAsynchronousLoads();
  // Another engine's context may be current (or none, during an
  // interruption); this engine's objects are deleted in its own.
  ALCcontext* previous = alcGetCurrentContext();
  if (functioning_) alcMakeContextCurrent(context_);
  stopAllSounds();
  freeSourceGroups();
  if (functioning_) {
    for (int i = 0; i < sourceTotal_; ++i) {
      // OpenAL will not delete a buffer that is still attached to a source, so sources are emptied
      // and deleted before the buffers.
      alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
      alDeleteSources(1, &sources_[i].sourceId);
      lastErrorCode_ = alGetError();
    }
  }
  int total = bufferTotal_.load();
  for (int id = 0; id < total; ++id) {
    ALuint name = bufferRecord(id)->bufferId.load();
    if (functioning_ && name) alDeleteBuffers(1, &name);
  }
  alGetError();
  // Goes through all slots; those never filled are null, which delete[] accepts.
  for (int i = 0; i < kBufferChunks; ++i) delete[] bufferChunks_[i].load();
  if (context_) {
    // A context must not be current when it is destroyed. If this engine's own was current before,
    // none is afterwards.
    alcMakeContextCurrent(previous == context_ ? nullptr : previous);
    alcDestroyContext(context_);
  }
  // Released after the context, which must not outlive its device.
  device_.reset();
}

ALuint CDSoundEngine::sourceIdForIndex(int sourceIndex) const {
  if (sourceIndex < 0 || sourceIndex >= sourceTotal_) return 0;
  return sources_[sourceIndex].sourceId;
}

bool CDSoundEngine::sourceIsPlaying(ALuint sourceId) const {
  ALint state = AL_STOPPED;
  alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// Searches round robin from the place after the last pick. In a group of 3 with startIndex 2 the
// order is 2, 0, 1, and picking 2 moves startIndex to 0. Locked sources are passed over. A group
// that may be interrupted can yield a source that is still playing, so callers stop it; a
// non-interruptible group yields -1 when all its unlocked sources are playing.
int CDSoundEngine::chooseSource(int sourceGroupId) {
  if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) return -1;
  SourceGroup& group = sourceGroups_[static_cast<std::size_t>(sourceGroupId)];
  if (group.totalSources <= 0) return -1;
  int cursor = group.startIndex;
  do {
    int status = group.sourceStatuses[static_cast<std::size_t>(cursor)];
    if ((status & 1) == 0) {
      int index = status >> 1;
      if (!group.nonInterruptible || !sourceIsPlaying(sources_[index].sourceId)) {
        group.startIndex = cursor + 1 == group.totalSources ? 0 : cursor + 1;
        group.currentIndex = cursor;
        return index;
      }
    }
    cursor = cursor + 1 == group.totalSources ? 0 : cursor + 1;
  } while (cursor != group.startIndex);
  return -1;
}

void CDSoundEngine::setSourceLocked(int sourceIndex, bool locked) {
  for (SourceGroup& group : sourceGroups_)
    for (int& status : group.sourceStatuses)
      if (status >> 1 == sourceIndex) status = (sourceIndex << 1) | (locked ? 1 : 0);
}

void CDSoundEngine::postBadContextWhenNone() {
  if (!alcGetCurrentContext()) DefaultNotificationCenter::defaultCenter().postNotification(kCDN_BadAlContext);
}

unsigned int CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
  if (!enabled_ || !functioning_) return CD_NOT_PLAYED;
  BufferInfo* record = bufferRecord(soundId);
  // Acquire keeps the later read of the buffer name from moving ahead of this check.
  if (!record || record->state.load(std::memory_order_acquire) != CD_BS_LOADED) return CD_NOT_PLAYED;
  // A group id out of range passes this test and ends as CD_NO_FREE_SOURCE, since chooseSource
  // returns -1 for it.
  if (sourceGroupId >= 0 && sourceGroupId < sourceGroupTotal() &&
      sourceGroups_[static_cast<std::size_t>(sourceGroupId)].silenced)
    return CD_NOT_PLAYED;

  int index = chooseSource(sourceGroupId);
  if (index < 0) return CD_NO_FREE_SOURCE;
  ALuint source = sources_[index].sourceId;
  ALuint buffer = record->bufferId.load();

  // Clears any older error, so that the code read after the play belongs to this play.
  alGetError();
  // The buffer of a playing source cannot be changed.
  if (sourceIsPlaying(source)) alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_PITCH, pitch);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_GAIN, gain);
  // Pan is the x position of the source. OpenAL positions mono data only, so stereo sounds ignore
  // it.
  alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
  alSourcePlay(source);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ == AL_NO_ERROR) {
    sources_[index].attachedBufferId.store(buffer);
    // A clocked device's effect ends only as the run loop mixes it.
    AudioFramePump::join();
    return source;
  }
  postBadContextWhenNone();
  return CD_NO_FREE_SOURCE;
}

std::shared_ptr<CDSoundSource> CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
  if (!functioning_) return nullptr;
  int index = chooseSource(sourceGroupId);
  if (index < 0) return nullptr;
  std::shared_ptr<CDSoundSource> source(
      new CDSoundSource(sources_[index].sourceId, static_cast<unsigned int>(index), weak_from_this()));
  setSourceLocked(index, true);
  // On failure the object goes away here, and with it the lock.
  if (!soundSourceAttachToBuffer(index, soundId)) return nullptr;
  source->soundId_ = soundId;
  // The source keeps the settings of its last play, so they are put back to neutral.
  source->setPitch(1.0f);
  source->setPan(0.0f);
  source->setGain(1.0f);
  source->setLooping(false);
  return source;
}

bool CDSoundEngine::soundSourceAttachToBuffer(int sourceIndex, int soundId) {
  if (!functioning_ || sourceIndex < 0 || sourceIndex >= sourceTotal_) return false;
  BufferInfo* record = bufferRecord(soundId);
  if (!record || record->state.load(std::memory_order_acquire) != CD_BS_LOADED) return false;
  ALuint source = sources_[sourceIndex].sourceId;
  ALuint buffer = record->bufferId.load();
  alGetError();
  if (sourceIsPlaying(source)) alSourceStop(source);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) return false;
  // Recorded only after OpenAL accepted the buffer, so a failed attach leaves the old name.
  sources_[sourceIndex].attachedBufferId.store(buffer);
  return true;
}

void CDSoundEngine::soundSourcePreRelease(CDSoundSource* source) {
  // Only the lock goes; the source is not stopped here.
  setSourceLocked(static_cast<int>(source->sourceIndex()), false);
}

void CDSoundEngine::stopSound(ALuint sourceId) {
  if (!functioning_) return;
  alSourceStop(sourceId);
  alGetError();
}

void CDSoundEngine::pauseSound(ALuint sourceId) {
  if (!functioning_) return;
  alSourcePause(sourceId);
  alGetError();
}

void CDSoundEngine::resumeSound(ALuint sourceId) {
  if (!functioning_) return;
  ALint state = AL_STOPPED;
  alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
  // Only a paused source is started: alSourcePlay would restart a playing one from the beginning
  // and replay a stopped one.
  if (alGetError() == AL_NO_ERROR && state == AL_PAUSED) alSourcePlay(sourceId);
  alGetError();
}

void CDSoundEngine::stopAllSounds() {
  // Without a context sourceTotal_ is 0, so no source call is made.
  for (int i = 0; i < sourceTotal_; ++i) alSourceStop(sources_[i].sourceId);
  alGetError();
}

void CDSoundEngine::pauseAllSounds() {
  for (int i = 0; i < sourceTotal_; ++i) alSourcePause(sources_[i].sourceId);
  alGetError();
}

void CDSoundEngine::resumeAllSounds() {
  for (int i = 0; i < sourceTotal_; ++i) resumeSound(sources_[i].sourceId);
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
  if (!functioning_ || sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) return;
  for (int status : sourceGroups_[static_cast<std::size_t>(sourceGroupId)].sourceStatuses)
    alSourceStop(sources_[status >> 1].sourceId);
  alGetError();
}

void CDSoundEngine::freeSourceGroups() { sourceGroups_.clear(); }

// Hands sources out in index order. With 32 sources, counts of 16, 8 and 20 give 0-15, 16-23 and
// 24-31, the last group cut to 8. A negative count gives an empty group, which keeps the ids of
// later groups in step. With a total of 0 no group is left, and plays find no source.
void CDSoundEngine::defineSourceGroups(const int* counts, int total) {
  if (!sourceGroups_.empty()) {
    stopAllSounds();
    freeSourceGroups();
  }
  int next = 0;
  for (int k = 0; k < std::max(total, 0); ++k) {
    SourceGroup group;
    int wanted = std::max(counts[k], 0);
    if (next + wanted > sourceTotal_) {
      CCLog("audio: source group %d asks for %d sources, %d are left", k, wanted, sourceTotal_ - next);
      wanted = sourceTotal_ - next;
    }
    group.totalSources = wanted;
    for (int i = 0; i < wanted; ++i) group.sourceStatuses.push_back((next + i) << 1);
    next += wanted;
    sourceGroups_.push_back(std::move(group));
  }
}

void CDSoundEngine::defineSourceGroups(const std::vector<int>& counts) {
  defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool nonInterruptible) {
  if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) return;
  sourceGroups_[static_cast<std::size_t>(sourceGroupId)].nonInterruptible = nonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
  if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) return;
  sourceGroups_[static_cast<std::size_t>(sourceGroupId)].silenced = enabled;
  // Sources are stopped once, here; later plays are refused by the flag.
  if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
  if (sourceGroupId < 0 || sourceGroupId >= sourceGroupTotal()) return false;
  return sourceGroups_[static_cast<std::size_t>(sourceGroupId)].silenced;
}

float CDSoundEngine::masterGain() const {
  // Without a device there is no listener: the stored gain stands in for it.
  if (mute_ || !functioning_) return preMuteGain_;
  ALfloat gain = 0;
  alGetListenerf(AL_GAIN, &gain);
  alGetError();
  return gain;
}

void CDSoundEngine::setMasterGain(float gain) {
  // A gain set while muted is kept for later: muted at 0.8 and then set to 0.5, the engine stays
  // silent and comes back at 0.5.
  if (mute_ || !functioning_) {
    preMuteGain_ = gain;
    return;
  }
  alListenerf(AL_GAIN, gain);
  alGetError();
}

void CDSoundEngine::setMute(bool mute) {
  // Muting twice must do nothing: the second call would read the listener's 0 as the gain to
  // restore.
  if (mute == mute_) return;
  if (!functioning_) {
    mute_ = mute;
    return;
  }
  if (mute) {
    alGetListenerf(AL_GAIN, &preMuteGain_);
    alListenerf(AL_GAIN, 0.0f);
  } else {
    alListenerf(AL_GAIN, preMuteGain_);
  }
  alGetError();
  mute_ = mute;
}

void CDSoundEngine::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  // Stopped sounds do not come back when the engine is enabled again; it only accepts new plays.
  if (!enabled) stopAllSounds();
}

}  // namespace CocosDenshion
