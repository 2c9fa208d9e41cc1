#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace CocosDenshion {

// Stand-in for the platform's default notification centre: native observers
// by name, called on the posting thread (the batch loader posts from its own).
// Observers are identified by an owner pointer, which is never dereferenced.
class DefaultNotificationCenter {
 public:
  static DefaultNotificationCenter& defaultCenter();

  void addObserver(const void* owner, const std::string& name, std::function<void()> callback);
  // Every registration of owner, for all names.
  void removeObserver(const void* owner);
  // Observers may add and remove observers while a post runs; one removed
  // during the post is not called afterwards.
  void postNotification(const std::string& name);

 private:
  struct Observer {
    const void* owner;
    std::string name;
    std::function<void()> callback;
    unsigned long long serial;
  };
  std::mutex lock_;
  std::vector<Observer> observers_;
  unsigned long long nextSerial_ = 0;
};

}  // namespace CocosDenshion
