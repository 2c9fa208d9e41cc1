/*
 * Checks the registries of clean-up functions: purges run once in reverse order of registration,
 * and trims run in stage order. The registered functions only append their names to a shared log,
 * so each test clears the log first and then compares it with the expected sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2dx/base/ccSharedPurge.h"

namespace cocos2d::testing {
namespace {

std::vector<std::string> ran;

void purgeA() { ran.push_back("A"); }
void purgeB() { ran.push_back("B"); }
// Makes (and so registers) another shared instance while it is purged.
void purgeMakingA() {
  ran.push_back("making A");
  ccRegisterSharedPurge(purgeA);
}
void trimHolders() { ran.push_back("holders"); }
void trimGL() { ran.push_back("gl"); }
void trimFiles() { ran.push_back("files"); }

TEST(SharedPurge, LatestRegisteredGoesFirstOnceEach) {
  ran.clear();
  ccRegisterSharedPurge(purgeA);
  ccRegisterSharedPurge(purgeB);
  // Registering A again neither adds a second run nor moves it to the front, so the order stays B,
  // A.
  ccRegisterSharedPurge(purgeA);
  ccRunSharedPurges();
  EXPECT_EQ(ran, (std::vector<std::string>{"B", "A"}));
  ran.clear();
  ccRunSharedPurges();
  EXPECT_TRUE(ran.empty()) << "a purge runs once until its instance registers again";
}

TEST(SharedPurge, InstancesMadeDuringThePurgeArePurgedToo) {
  ran.clear();
  ccRegisterSharedPurge(purgeMakingA);
  ccRunSharedPurges();
  EXPECT_EQ(ran, (std::vector<std::string>{"making A", "A"}));
}

TEST(SharedPurge, TrimsRunByStageAndOnlyFileTrimsWithoutGL) {
  ran.clear();
  // Registered in the opposite of stage order and with one duplicate, so the expected log proves
  // both sorting and single runs.
  ccRegisterCacheTrim(trimFiles, kCCTrimFiles);
  ccRegisterCacheTrim(trimGL, kCCTrimGLObjects);
  ccRegisterCacheTrim(trimHolders, kCCTrimHolders);
  ccRegisterCacheTrim(trimGL, kCCTrimGLObjects);
  ccRunCacheTrims(true);
  EXPECT_EQ(ran, (std::vector<std::string>{"holders", "gl", "files"}));
  ran.clear();
  // Trims stay registered after a run, unlike purges, so the file trim runs again here.
  ccRunCacheTrims(false);
  EXPECT_EQ(ran, (std::vector<std::string>{"files"}));
}

}  // namespace
}  // namespace cocos2d::testing
