// A 64 MiB response body from a loopback peer through the request's write
// callback: throughput, and the growth of the peak resident size it causes.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "extensions/network/CCHTTPRequest.h"

using namespace cocos2d;

namespace {

// The size is 67,108,864 bytes, a whole multiple of the server's 1 MiB block. Keep it so: serve()
// sends whole blocks, and another size would run past the Content-Length it announces.
constexpr size_t kBody = 64u << 20;

// A context with a scheduler and nothing else to drive; the managers and dispatchers are null, so
// code run under it must not use them. The scheduler starts with one reference, which the
// benchmark releases itself at the end.
class SchedulerOnly : public DirectorContext {
 public:
  CCScheduler* scheduler = new CCScheduler();
  CCScheduler* getScheduler() override { return scheduler; }
  CCActionManager* getActionManager() override { return nullptr; }
  CCTouchDispatcher* getTouchDispatcher() override { return nullptr; }
  CCKeypadDispatcher* getKeypadDispatcher() override { return nullptr; }
  CCAccelerometer* getAccelerometer() override { return nullptr; }
  float getContentScaleFactor() override { return 1; }
  CCSize getWinSize() override { return CCSize(1, 1); }
  float getDeltaTime() override { return 1.0f / 60; }
  unsigned int getTotalFrames() override { return 0; }
  double getAnimationInterval() override { return 1.0 / 60; }
};

// The kernel's high-water mark, which does not fall when memory is freed, so a difference of two
// readings shows only growth beyond the earlier peak. A line "VmHWM:    5120 kB" gives 5120, since
// stol skips the blanks and stops at the unit. Without such a line the result is 0.
long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Answers each connection with the body, from one 1 MiB block.
void serve(int listener, std::atomic<bool>* stop) {
  std::vector<char> block(1u << 20, 'x');
  while (!stop->load()) {
    const int peer = accept(listener, nullptr, nullptr);
    // Shutting the listener down makes accept fail, which is how a thread blocked here gets to
    // end.
    if (peer < 0) return;
    char request[4096];
    ssize_t got = 0;
    std::string head;
    // The request is gathered in head because the blank line that ends it may be split between two
    // reads.
    while (head.find("\r\n\r\n") == std::string::npos && (got = read(peer, request, sizeof request)) > 0)
      head.append(request, static_cast<size_t>(got));
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n";
    bool ok = write(peer, reply.data(), reply.size()) == static_cast<ssize_t>(reply.size());
    for (size_t sent = 0; ok && sent < kBody; sent += block.size()) {
      size_t done = 0;
      // A socket may take less than it is offered, so each block is resumed from done until it is
      // through. A failed write clears ok and ends both loops.
      while (ok && done < block.size()) {
        const ssize_t n = write(peer, block.data() + done, block.size() - done);
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
      }
    }
    close(peer);
  }
}

void BM_HTTPBody64MiB(benchmark::State& state) {
  HostSettings::shared().set("network.http.maxBodyBytes", std::to_string(kBody));
  SchedulerOnly context;
  DirectorContext::install(&context);
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 lets the system pick a free port, which getsockname reads back for the URL.
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 4);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/body";
  std::atomic<bool> stop{false};
  std::thread server(serve, listener, &stop);

  const long before = peakResidentKiB();
  for (auto _ : state) {
    extra::CCHTTPRequest* request = extra::CCHTTPRequest::createWithUrl(nullptr, url.c_str());
    request->retain();
    // Clearing the pool drops its reference and leaves ours, so a count above 1 in the loop below
    // means that something else still holds the request.
    CCAutoreleasePoolStack::sharedPoolManager()->getCurrentPool()->clear();
    request->start();
    while (request->getState() == extra::kCCHTTPRequestStateInProgress || request->retainCount() > 1) {
      // No director runs here, so the loop ticks the scheduler by hand.
      context.scheduler->update(1.0f / 60);
      std::this_thread::yield();
    }
    if (request->getResponseDataLength() != kBody) state.SkipWithError("short body");
    request->release();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBody));
  // The growth is over all iterations together, in KiB turned to MiB: 65,536 KiB reads as 64.
  state.counters["peakGrowthMiB"] = static_cast<double>(peakResidentKiB() - before) / 1024;

  stop.store(true);
  // The shutdown must come before the join: a server waiting in accept would not look at stop
  // again.
  shutdown(listener, SHUT_RDWR);
  close(listener);
  server.join();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  DirectorContext::install(nullptr);
  context.scheduler->release();
  HostSettings::shared().remove("network.http.maxBodyBytes");
}
// Wall-clock time is used because much of the work and waiting is not on the calling thread.
BENCHMARK(BM_HTTPBody64MiB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
