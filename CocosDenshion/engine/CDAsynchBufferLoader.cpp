/*
 * Loads a batch of sounds into the engine one by one; a failed load counts as progress too.
 */
#include "CocosDenshion/engine/CDAsynchBufferLoader.h"

#include "CocosDenshion/platform/DefaultNotificationCenter.h"

namespace CocosDenshion {

void CDAsynchBufferLoader::main() {
  soundEngine_->setAsynchLoadProgress(0.0f);
  float step = loadRequests_.empty() ? 0.0f : 1.0f / static_cast<float>(loadRequests_.size());
  float progress = 0.0f;
  for (const CDBufferLoadRequest& request : loadRequests_) {
    soundEngine_->loadBuffer(request.soundId, request.filePath);
    progress += step;
    soundEngine_->setAsynchLoadProgress(progress);
  }
  // Needed for an empty batch, and because steps added as floats may not sum to exactly 1.
  soundEngine_->setAsynchLoadProgress(1.0f);
  DefaultNotificationCenter::defaultCenter().postNotification(kCDN_AsynchLoadComplete);
}

}  // namespace CocosDenshion
