#pragma once

#include <vector>

#include "cocos2dx/platform/host/RunLoop.h"

namespace CocosDenshion {

// Something the audio engine does once per refresh of the main run loop.
class AudioFrameClient {
 public:
  virtual ~AudioFrameClient() = default;
  virtual void audioFrame() = 0;
};

// The audio engine's one source on the main run loop. It is never destroyed,
// so audio objects that go away during the process's exit (the application
// delegate ends the audio stack from a static destructor) never reach back
// into a run loop that is already gone. Main thread only.
class AudioFramePump : public cocos2d::RunLoopSource {
 public:
  // Joins the run loop again when needed (a test may have reset it).
  static void add(AudioFrameClient* client);
  // Never touches the run loop.
  static void remove(AudioFrameClient* client);

  void beforeRefresh(std::uint64_t refreshIndex) override;

 private:
  static AudioFramePump& shared();
  std::vector<AudioFrameClient*> clients_;
  std::vector<AudioFrameClient*> due_;
};

}  // namespace CocosDenshion
