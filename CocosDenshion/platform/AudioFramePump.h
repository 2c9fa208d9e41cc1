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
  // A device that the run loop mixes: each refresh mixes it before the
  // clients' frames, so they find that refresh's sound played. Joins the run
  // loop as add does.
  static void addMixer(AudioFrameClient* mixer);
  static void removeMixer(AudioFrameClient* mixer);
  // Joins the run loop again when it has clients or mixers.
  static void join();

  void beforeRefresh(std::uint64_t refreshIndex) override;

 private:
  static AudioFramePump& shared();
  void run(const std::vector<AudioFrameClient*>& list);

  std::vector<AudioFrameClient*> mixers_;
  std::vector<AudioFrameClient*> clients_;
  std::vector<AudioFrameClient*> due_;
};

}  // namespace CocosDenshion
