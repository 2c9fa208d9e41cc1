/*
 * Keeps listeners by event type and passes each dispatched event to those of its type, then
 * releases it. The sound hub is one such dispatcher for the whole process.
 */
#include "extensions/dragonbones/events/EventDispatcher.h"

#include <stdexcept>

#include "extensions/dragonbones/events/Event.h"

namespace dragonBones {

void EventDispatcher::addListener(const std::string& type, Listener listener, const std::string& key) {
  listeners[type].emplace_back(std::move(listener), key);
}

void EventDispatcher::dispatch(Event* event) {
  if (event == nullptr) return;
  // Releasing in a destructor covers the early return and a throwing listener alike.
  struct ReleaseAtEnd {
    Event* event;
    ~ReleaseAtEnd() { event->release(); }
  } releaseAtEnd{event};

  auto found = listeners.find(event->getType());
  if (found == listeners.end()) return;
  // A copy, because a listener may add or remove listeners and so invalidate the vector being
  // walked.
  const std::vector<std::pair<Listener, std::string>> snapshot = found->second;
  for (const auto& entry : snapshot) entry.first(event);
}

bool EventDispatcher::hasListener(const std::string& type) const { return listeners.count(type) != 0; }

void EventDispatcher::removeListeners(const std::string& type) { listeners.erase(type); }

void EventDispatcher::removeAllListeners() { listeners.clear(); }

bool SoundEventHub::constructed = false;

SoundEventHub::SoundEventHub() {
  // The flag is never cleared. If a hub is constructed directly first, getInstance is the call
  // that throws.
  if (constructed) throw std::invalid_argument("Singleton already constructed!");
  constructed = true;
}

SoundEventHub* SoundEventHub::getInstance() {
  static SoundEventHub* hub = new SoundEventHub();
  return hub;
}

}  // namespace dragonBones
