// Lines said once from several threads while the main thread makes shared
// instances, as a socket's service thread says its first line while the game
// builds its scene. Built with ThreadSanitizer: a race fails the run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/base/ccSharedPurge.h"

namespace cocos2d {
namespace {

constexpr int kThreads = 4;
constexpr int kLines = 64;
constexpr int kRounds = 4;

// The shared instances the main thread makes, each registering its purge.
void purgeCache() {}
void purgeReader() {}
void purgeManager() {}
void trimCache() {}
constexpr ccPurgeFunction kPurges[] = {purgeCache, purgeReader, purgeManager};

// Every thread says the same lines, of places and of objects: how many it
// said first.
int sayLines() {
  int first = 0;
  for (int line = 0; line < kLines; ++line) {
    if (ccFirstTimeSaid("connection error " + std::to_string(line))) ++first;
    if (ccFirstTimeSaidOfObject(uint64_t{1000} + line, "closed while connecting")) ++first;
  }
  return first;
}

// Each round the record is purged at the end, so its next first line, on
// whichever thread, registers its purge again while the main thread
// registers its own.
TEST(SaidOnceOnThreads, LinesSaidOnThreadsWhileTheMainThreadRegistersPurgesAreSaidOnceEach) {
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<int> said{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&said] { said += sayLines(); });
    for (int i = 0; i < 256; ++i) {
      ccRegisterSharedPurge(kPurges[i % 3]);
      ccRegisterCacheTrim(trimCache, kCCTrimFiles);
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(said.load(), 2 * kLines) << "round " << round << ": each line is said once, by one thread";
    // The record's purge, registered on one of the threads, forgets every line.
    ccRunSharedPurges();
    EXPECT_FALSE(ccAlreadySaid("connection error 0")) << "round " << round;
  }
}

}  // namespace
}  // namespace cocos2d
