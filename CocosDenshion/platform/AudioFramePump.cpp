#include "CocosDenshion/platform/AudioFramePump.h"

#include <algorithm>

namespace CocosDenshion {

AudioFramePump& AudioFramePump::shared() {
  static AudioFramePump* pump = new AudioFramePump();
  return *pump;
}

void AudioFramePump::add(AudioFrameClient* client) {
  AudioFramePump& pump = shared();
  if (std::find(pump.clients_.begin(), pump.clients_.end(), client) == pump.clients_.end())
    pump.clients_.push_back(client);
  cocos2d::RunLoop::main().addSource(&pump);
}

void AudioFramePump::remove(AudioFrameClient* client) {
  AudioFramePump& pump = shared();
  pump.clients_.erase(std::remove(pump.clients_.begin(), pump.clients_.end(), client), pump.clients_.end());
}

void AudioFramePump::beforeRefresh(std::uint64_t) {
  // A client may remove itself or others while it runs.
  due_.assign(clients_.begin(), clients_.end());
  for (AudioFrameClient* client : due_)
    if (std::find(clients_.begin(), clients_.end(), client) != clients_.end()) client->audioFrame();
  due_.clear();
}

}  // namespace CocosDenshion
