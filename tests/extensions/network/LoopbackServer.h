#pragma once

// A loopback HTTP(S) peer (loopback_server.py beside this file) in a child
// process of the test, and a scheduler driven frame by frame with a virtual
// clock while the transfers' worker threads run.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"

extern char** environ;

namespace cocos2d::testing {

class LoopbackServer {
 public:
  // cert and key given: the server speaks TLS.
  explicit LoopbackServer(const std::string& root, const std::string& cert = "", const std::string& key = "") {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string script = VARNOWE_LOOPBACK_SERVER;
    std::string python = "python3";
    std::vector<char*> argv = {python.data(), script.data(), const_cast<char*>(root.c_str())};
    if (!cert.empty()) {
      argv.push_back(const_cast<char*>(cert.c_str()));
      argv.push_back(const_cast<char*>(key.c_str()));
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::FILE* reader = fdopen(out[0], "r");
    if (reader != nullptr) {
      if (std::fscanf(reader, "%d", &port_) != 1) port_ = 0;
      std::fclose(reader);
    }
  }
  ~LoopbackServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path, const char* scheme = "http") const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// A director context whose only part is a scheduler of its own.
class SchedulerContext : public DirectorContext {
 public:
  SchedulerContext() : scheduler_(new CCScheduler()) {}
  ~SchedulerContext() override { scheduler_->release(); }
  CCScheduler* getScheduler() override { return scheduler_; }
  CCActionManager* getActionManager() override { return nullptr; }
  CCTouchDispatcher* getTouchDispatcher() override { return nullptr; }
  CCKeypadDispatcher* getKeypadDispatcher() override { return nullptr; }
  CCAccelerometer* getAccelerometer() override { return nullptr; }
  float getContentScaleFactor() override { return 1.0f; }
  CCSize getWinSize() override { return CCSize(320, 480); }
  float getDeltaTime() override { return 1.0f / 60; }
  unsigned int getTotalFrames() override { return frames_; }
  double getAnimationInterval() override { return 1.0 / 60; }

  // Runs frames of 1/60 s until done() holds; false when the peer's work has
  // not ended within the bound (frames are cheap, the bound is the wall clock).
  bool runFramesUntil(const std::function<bool()>& done, double boundSeconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      scheduler_->update(1.0f / 60);
      ++frames_;
      std::this_thread::yield();
    }
    return true;
  }
  void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
      scheduler_->update(1.0f / 60);
      ++frames_;
    }
  }

 private:
  CCScheduler* scheduler_;
  unsigned int frames_ = 0;
};

}  // namespace cocos2d::testing
