#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dragonBones {

class Event;

// Listeners per event type, called in the order they were added.
class EventDispatcher {
 public:
  using Listener = std::function<void(Event*)>;

  EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // The key is kept with the listener and never consulted.
  void addListener(const std::string& type, Listener listener, const std::string& key);
  // Calls the listeners of the event's type, then releases the event, also
  // when nobody listens or a listener throws. A listener without a callable
  // throws std::bad_function_call. Listeners added or removed during the call
  // take effect for the next event.
  void dispatch(Event* event);
  bool hasListener(const std::string& type) const;
  void removeListeners(const std::string& type);
  void removeAllListeners();

 private:
  std::map<std::string, std::vector<std::pair<Listener, std::string>>> listeners;
};

// The process-wide hub of sound events, made on first use.
class SoundEventHub : public EventDispatcher {
 public:
  static SoundEventHub* getInstance();
  // A second instance throws std::invalid_argument "Singleton already constructed!".
  SoundEventHub();

 private:
  static bool constructed;
};

}  // namespace dragonBones
