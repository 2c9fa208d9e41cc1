// The release player running the demo headless for one frame, as a child
// process timed by the wall clock: from the spawn to its first frame (the
// child writes a byte to a pipe once the frame's pixels are drawn), and from
// the spawn to its exit, teardown included.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The descriptor the child gets the pipe's write end as.
constexpr int kNoticeFd = 3;

struct Child {
  pid_t pid = 0;
  int notice = -1;  // the read end; -1 when not asked for
};

bool spawnPlayer(bool withNotice, Child* child) {
  const char* argv[] = {VARNOWE_PLAYER, "--root", VARNOWE_DEMO_ROOT, "--headless", "--frames", "1", nullptr};
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
  int pipeEnds[2] = {-1, -1};
  if (withNotice) {
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    variables.push_back("VARNOWE_FIRST_FRAME_FD=" + std::to_string(kNoticeFd));
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // dup2 leaves the copy open across exec; the originals close with it.
  if (withNotice) posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], kNoticeFd);
  const int spawned =
      posix_spawn(&child->pid, VARNOWE_PLAYER, &actions, nullptr, const_cast<char**>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (withNotice) close(pipeEnds[1]);
  if (spawned != 0) {
    if (withNotice) close(pipeEnds[0]);
    return false;
  }
  child->notice = pipeEnds[0];
  return true;
}

bool waitForExit(Child* child) {
  if (child->notice >= 0) close(child->notice);
  child->notice = -1;
  int status = 0;
  return waitpid(child->pid, &status, 0) == child->pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The child's byte, or end of file when it exits without a frame.
bool waitForFirstFrame(const Child& child) {
  char shown = 0;
  ssize_t got;
  do {
    got = read(child.notice, &shown, 1);
  } while (got < 0 && errno == EINTR);
  return got == 1;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    Child child;
    if (!spawnPlayer(true, &child)) {
      state.SkipWithError("the player could not be spawned");
      break;
    }
    const bool shown = waitForFirstFrame(child);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    if (!waitForExit(&child) || !shown) {
      state.SkipWithError("the player failed");
      break;
    }
  }
}

void BM_StartToExit(benchmark::State& state) {
  for (auto _ : state) {
    Child child;
    if (!spawnPlayer(false, &child) || !waitForExit(&child)) {
      state.SkipWithError("the player failed");
      break;
    }
  }
}

BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartToExit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
