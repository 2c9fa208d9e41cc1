// The sound engine's buffer table: uploads, unloads and the batch loader.

#include <algorithm>

#include "CocosDenshion/engine/AudioFileReaders.h"
#include "CocosDenshion/engine/CDAsynchBufferLoader.h"
#include "CocosDenshion/engine/CDSoundEngine.h"
#include "CocosDenshion/engine/CDUtilities.h"
#include "cocos2dx/base/CCLog.h"

using cocos2d::CCLog;

namespace CocosDenshion {

// Finds a record without taking the load lock. A slot sits in chunk soundId / CD_BUFFERS_INCREMENT
// at position soundId % CD_BUFFERS_INCREMENT, and the acquire loads pair with the release stores
// in growBufferTable, so an id below the total leads to a chunk whose records are filled in. Ids
// out of range give null.
CDSoundEngine::BufferInfo* CDSoundEngine::bufferRecord(int soundId) const {
  if (soundId < 0 || soundId >= bufferTotal_.load(std::memory_order_acquire)) return nullptr;
  BufferInfo* chunk = bufferChunks_[soundId / CD_BUFFERS_INCREMENT].load(std::memory_order_acquire);
  return chunk ? &chunk[soundId % CD_BUFFERS_INCREMENT] : nullptr;
}

// Gives the record a new AL buffer name. When the engine is not functioning the name is 0 and the
// state still becomes CD_BS_EMPTY; only a refused alGenBuffers marks it CD_BS_FAILED.
void CDSoundEngine::attachFreshName(BufferInfo* record) {
  ALuint name = 0;
  if (functioning_) {
    // Clears any older error, so the check below speaks for alGenBuffers alone.
    alGetError();
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) name = 0;
  }
  record->bufferId.store(name);
  record->state.store(functioning_ && name == 0 ? CD_BS_FAILED : CD_BS_EMPTY, std::memory_order_release);
}

// Called with the load lock held (or before any other thread can see the engine).
bool CDSoundEngine::growBufferTable(int minimumTotal) {
  int total = bufferTotal_.load();
  if (minimumTotal <= total) return true;
  // Rounds up to whole chunks: were the increment 50, a minimum of 51 would give (51 + 49) / 50 *
  // 50 = 100.
  int wanted = (minimumTotal + CD_BUFFERS_INCREMENT - 1) / CD_BUFFERS_INCREMENT * CD_BUFFERS_INCREMENT;
  if (wanted > CD_BUFFERS_MAX) {
    CCLog("audio: sound id %d is past the %d buffers the engine keeps", minimumTotal - 1, CD_BUFFERS_MAX);
    return false;
  }
  for (int start = total; start < wanted; start += CD_BUFFERS_INCREMENT) {
    BufferInfo* chunk = new (std::nothrow) BufferInfo[CD_BUFFERS_INCREMENT];
    if (!chunk) {
      CCLog("audio: no memory to grow the buffer table");
      return false;
    }
    for (int i = 0; i < CD_BUFFERS_INCREMENT; ++i) attachFreshName(&chunk[i]);
    bufferChunks_[start / CD_BUFFERS_INCREMENT].store(chunk, std::memory_order_release);
    // The total rises only after its chunk is published, or bufferRecord could accept an id that
    // has no chunk yet. Raising it chunk by chunk also keeps the finished chunks when a later
    // allocation fails.
    bufferTotal_.store(start + CD_BUFFERS_INCREMENT, std::memory_order_release);
  }
  return true;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
  std::string path = CDUtilities::fullPathFromRelativePath(filePath);
  if (path.empty()) return false;
  DecodedAudio audio = decodeAudioFile(path);
  // An unreadable file goes on with null data, so that the record is marked failed under the lock.
  if (!audio.ok()) return loadBufferFromData(soundId, nullptr, 0, 0, 0);
  return loadBufferFromData(soundId, audio.data.data(), audio.format, static_cast<int>(audio.data.size()),
                            audio.frequency);
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size, int frequency) {
  std::lock_guard<std::mutex> lock(mutexBufferLoad_);
  if (soundId < 0 || !functioning_) return false;
  if (soundId >= bufferTotal_.load() && !growBufferTable(soundId + 1)) return false;
  BufferInfo* record = bufferRecord(soundId);
  if (!soundData) {
    record->state.store(CD_BS_FAILED, std::memory_order_release);
    return false;
  }
  // A loaded or failed record is emptied first: that detaches its sources and brings a fresh name,
  // since AL refuses new data for a buffer still attached to a source.
  if (record->state.load() != CD_BS_EMPTY && !unloadBufferLocked(soundId)) return false;
  alGetError();
  alBufferData(record->bufferId.load(), format, soundData, size, frequency);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) {
    record->state.store(CD_BS_FAILED, std::memory_order_release);
    return false;
  }
  record->format.store(format);
  record->sizeInBytes.store(size);
  record->frequencyInHertz.store(frequency);
  // Stored last, with release, so that a reader who sees CD_BS_LOADED also sees the format, size
  // and frequency above.
  record->state.store(CD_BS_LOADED, std::memory_order_release);
  return true;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
  std::lock_guard<std::mutex> lock(mutexBufferLoad_);
  return unloadBufferLocked(soundId);
}

// Needs the load lock held. On success the record ends up empty with a new name, ready for
// alBufferData.
bool CDSoundEngine::unloadBufferLocked(int soundId) {
  BufferInfo* record = bufferRecord(soundId);
  if (!record) return false;
  ALuint name = record->bufferId.load();
  alGetError();
  for (int i = 0; i < sourceTotal_; ++i) {
    // Sources with nothing attached hold 0, so a name of 0 must not be matched against them.
    if (name == 0 || sources_[i].attachedBufferId.load() != name) continue;
    alSourceStop(sources_[i].sourceId);
    // AL will not delete a buffer that a source still uses, so each one is detached before
    // alDeleteBuffers.
    alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
    if (alGetError() == AL_NO_ERROR) sources_[i].attachedBufferId.store(0);
  }
  // Readers that take no lock stop seeing the sound as loaded before its buffer goes.
  record->state.store(CD_BS_EMPTY, std::memory_order_release);
  if (name) alDeleteBuffers(1, &name);
  lastErrorCode_ = alGetError();
  if (lastErrorCode_ != AL_NO_ERROR) {
    // The old name stays in the record, and the next load tries the unload again because the state
    // is not CD_BS_EMPTY.
    record->state.store(CD_BS_FAILED, std::memory_order_release);
    return false;
  }
  record->bufferId.store(0);
  attachFreshName(record);
  return record->state.load() == CD_BS_EMPTY;
}

bool CDSoundEngine::validateBufferId(int soundId) const {
  BufferInfo* record = bufferRecord(soundId);
  return record && record->state.load(std::memory_order_acquire) == CD_BS_LOADED;
}

// Bytes divided by bytes per second, the factor being one over the bytes in a sample frame. 176400
// bytes of 16-bit stereo at 44100 Hz give 0.25 * 176400 / 44100 = 1 second. A sound that is not
// loaded gives -1, an unknown format 0.
float CDSoundEngine::bufferDurationInSeconds(int soundId) const {
  if (!validateBufferId(soundId)) return -1.0f;
  BufferInfo* record = bufferRecord(soundId);
  float factor = 0.0f;
  switch (record->format.load()) {
    case CD_FORMAT_MONO8:
      factor = 1.0f;
      break;
    case CD_FORMAT_MONO16:
      factor = 0.5f;
      break;
    case CD_FORMAT_STEREO8:
      factor = 0.5f;
      break;
    case CD_FORMAT_STEREO16:
      factor = 0.25f;
      break;
    default:
      break;
  }
  int frequency = record->frequencyInHertz.load();
  if (frequency <= 0) return 0.0f;
  return factor * static_cast<float>(record->sizeInBytes.load()) / static_cast<float>(frequency);
}

int CDSoundEngine::bufferSizeInBytes(int soundId) const {
  return validateBufferId(soundId) ? bufferRecord(soundId)->sizeInBytes.load() : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) const {
  return validateBufferId(soundId) ? bufferRecord(soundId)->frequencyInHertz.load() : -1;
}

void CDSoundEngine::loadBuffersAsynchronously(std::vector<CDBufferLoadRequest> requests) {
  std::lock_guard<std::mutex> lock(loadersLock_);
  // Reset before the thread starts, so it cannot wipe out progress the loader has reported.
  setAsynchLoadProgress(0.0f);
  loaders_.emplace_back([loader = CDAsynchBufferLoader(std::move(requests), this)]() mutable { loader.main(); });
}

void CDSoundEngine::waitForAsynchronousLoads() {
  std::vector<std::thread> running;
  {
    std::lock_guard<std::mutex> lock(loadersLock_);
    // The threads are taken out under the lock but joined outside it, so new loads can start
    // meanwhile; those are not waited for here.
    running.swap(loaders_);
  }
  for (std::thread& loader : running) loader.join();
}

}  // namespace CocosDenshion
