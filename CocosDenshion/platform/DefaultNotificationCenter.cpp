/*
 * Delivers named notifications synchronously, on the thread that posts them. One mutex guards the
 * observer list and the serial counter, and it is held only while they are read or changed, never
 * while a callback runs, so a callback may itself add, remove or post. A post first collects the
 * serials of the matching registrations and then resolves them one by one, so an observer added
 * during a post waits for the next one.
 */
#include "CocosDenshion/platform/DefaultNotificationCenter.h"

#include <algorithm>

namespace CocosDenshion {

// Never destroyed: the audio stack may end from a static destructor at exit.
DefaultNotificationCenter& DefaultNotificationCenter::defaultCenter() {
  static DefaultNotificationCenter* center = new DefaultNotificationCenter();
  return *center;
}

void DefaultNotificationCenter::addObserver(const void* owner, const std::string& name,
                                            std::function<void()> callback) {
  std::lock_guard<std::mutex> guard(lock_);
  observers_.push_back(Observer{owner, name, std::move(callback), nextSerial_++});
}

void DefaultNotificationCenter::removeObserver(const void* owner) {
  std::lock_guard<std::mutex> guard(lock_);
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [owner](const Observer& observer) { return observer.owner == owner; }),
                   observers_.end());
}

void DefaultNotificationCenter::postNotification(const std::string& name) {
  std::vector<unsigned long long> due;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (const Observer& observer : observers_)
      if (observer.name == name) due.push_back(observer.serial);
  }
  // Each callback is looked up again, so one removed by an earlier callback is skipped.
  for (unsigned long long serial : due) {
    // A copy, so that the function stays alive when the callback removes its own registration.
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto found = std::find_if(observers_.begin(), observers_.end(),
                                [serial](const Observer& observer) { return observer.serial == serial; });
      if (found == observers_.end()) continue;
      callback = found->callback;
    }
    callback();
  }
}

}  // namespace CocosDenshion
