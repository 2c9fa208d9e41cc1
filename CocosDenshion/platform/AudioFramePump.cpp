/*
 * Passes each refresh of the main run loop on to registered audio objects, mixers first and then
 * clients. Both lists hold plain pointers that the pump does not own, so an object must be removed
 * before it goes away. Adding the same pointer twice keeps one entry.
 */
#include "CocosDenshion/platform/AudioFramePump.h"

#include <algorithm>

namespace CocosDenshion {

namespace {

void addOnce(std::vector<AudioFrameClient*>& list, AudioFrameClient* client) {
  if (std::find(list.begin(), list.end(), client) == list.end()) list.push_back(client);
}

void take(std::vector<AudioFrameClient*>& list, AudioFrameClient* client) {
  list.erase(std::remove(list.begin(), list.end(), client), list.end());
}

}  // namespace

AudioFramePump& AudioFramePump::shared() {
  static AudioFramePump* pump = new AudioFramePump();
  return *pump;
}

void AudioFramePump::add(AudioFrameClient* client) {
  addOnce(shared().clients_, client);
  join();
}

void AudioFramePump::remove(AudioFrameClient* client) { take(shared().clients_, client); }

void AudioFramePump::addMixer(AudioFrameClient* mixer) {
  addOnce(shared().mixers_, mixer);
  join();
}

void AudioFramePump::removeMixer(AudioFrameClient* mixer) { take(shared().mixers_, mixer); }

void AudioFramePump::join() {
  AudioFramePump& pump = shared();
  if (!pump.clients_.empty() || !pump.mixers_.empty()) cocos2d::RunLoop::main().addSource(&pump);
}

void AudioFramePump::run(const std::vector<AudioFrameClient*>& list) {
  // A client may remove itself or others while it runs.
  due_.assign(list.begin(), list.end());
  // The copy in due_ keeps the loop valid while callbacks change the live list. The lookup skips a
  // client that an earlier one removed, and one added to this list meanwhile waits for the next
  // refresh.
  for (AudioFrameClient* client : due_)
    if (std::find(list.begin(), list.end(), client) != list.end()) client->audioFrame();
  due_.clear();
}

void AudioFramePump::beforeRefresh(std::uint64_t) {
  run(mixers_);
  run(clients_);
}

}  // namespace CocosDenshion
