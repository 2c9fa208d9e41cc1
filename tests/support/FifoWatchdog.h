#pragma once

// Frees a call stuck in the open of a FIFO, so that a test of a call that
// must never wait there fails for its bound rather than hangs.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Once the bound has passed since it was made, opens the other end of the
// FIFO, again every 50 ms until it is finished: the write end for a call that
// reads it, or for a call that writes it the read end, held and drained until
// the end so that the writes return.
class FifoWatchdog {
 public:
  enum class Call { kReads, kWrites };

  FifoWatchdog(std::string fifo, std::chrono::seconds bound, Call call = Call::kReads)
      : fifo_(std::move(fifo)), thread_([this, bound, call] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (finish_.wait_for(lock, bound, [this] { return finished_; })) return;
          fired_ = true;
          int reader = -1;
          while (!finish_.wait_for(lock, std::chrono::milliseconds(50), [this] { return finished_; })) {
            if (call == Call::kReads) {
              const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
              continue;
            }
            if (reader < 0) reader = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char drained[4096];
            while (reader >= 0 && ::read(reader, drained, sizeof(drained)) > 0) {
            }
          }
          if (reader >= 0) ::close(reader);
        }) {}
  ~FifoWatchdog() { finish(); }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Whether the bound passed before this call.
  bool finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ = true;
    }
    finish_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

 private:
  std::string fifo_;
  std::mutex mutex_;
  std::condition_variable finish_;
  bool finished_ = false;
  bool fired_ = false;
  std::thread thread_;
};
