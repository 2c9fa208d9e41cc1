#pragma once

#include <vector>

#include "CocosDenshion/engine/CDSoundEngine.h"

namespace CocosDenshion {

// One batch of buffer loads, run on a thread of its own by the engine's
// loadBuffersAsynchronously. The engine joins the thread before it goes away,
// so the loader keeps a plain pointer to it.
class CDAsynchBufferLoader {
 public:
  CDAsynchBufferLoader(std::vector<CDBufferLoadRequest> loadRequests, CDSoundEngine* soundEngine)
      : loadRequests_(std::move(loadRequests)), soundEngine_(soundEngine) {}

  // Loads each request in order, raising the engine's progress by 1/n after
  // each; then progress 1 and "kCDN_AsynchLoadComplete".
  void main();

 private:
  std::vector<CDBufferLoadRequest> loadRequests_;
  CDSoundEngine* soundEngine_;
};

}  // namespace CocosDenshion
