/*
 * Keeps one sound id per loaded path and hands freed ids out again before taking new ones, which
 * keeps the engine's table small. An id moves between the map and the free list as files are
 * loaded and released.
 */
#include "CocosDenshion/engine/CDBufferManager.h"

#include "CocosDenshion/engine/CDSoundEngine.h"

namespace CocosDenshion {

CDBufferManager::CDBufferManager(CDSoundEngine* engine) : soundEngine_(engine) { loadedBuffers_.reserve(64); }

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
  auto found = loadedBuffers_.find(filePath);
  if (found != loadedBuffers_.end()) return found->second;
  if (!create || !soundEngine_) return -1;
  int soundId;
  if (!freedBuffers_.empty()) {
    soundId = freedBuffers_.back();
    freedBuffers_.pop_back();
  } else {
    soundId = nextBufferId_++;
  }
  if (soundEngine_->loadBuffer(soundId, filePath)) {
    loadedBuffers_[filePath] = soundId;
    return soundId;
  }
  // If id 5 fails to load, the next new file gets 5.
  freedBuffers_.push_back(soundId);
  return -1;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
  auto found = loadedBuffers_.find(filePath);
  if (found == loadedBuffers_.end()) return;
  int soundId = found->second;
  if (soundEngine_) soundEngine_->unloadBuffer(soundId);
  loadedBuffers_.erase(found);
  freedBuffers_.push_back(soundId);
}

}  // namespace CocosDenshion
