/*
 * Checks the free director functions through which lower code reaches an installed
 * DirectorContext. With none installed they give fixed defaults and ignore changes; with one
 * installed they pass questions and changes on to it. The installation is process-wide, so the
 * second test has to undo its own.
 */
#include <gtest/gtest.h>

#include "cocos2dx/scheduler/CCScheduler.h"
#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d::testing {
namespace {

// A director as the floors below it see one.
class FixedContext : public DirectorContext {
 public:
  // The context keeps the reference that new gives and releases it in the destructor, so the
  // scheduler lives as long as the context.
  FixedContext() : scheduler(new CCScheduler()) {}
  ~FixedContext() override { scheduler->release(); }
  CCScheduler* getScheduler() override { return scheduler; }
  CCActionManager* getActionManager() override { return nullptr; }
  CCTouchDispatcher* getTouchDispatcher() override { return nullptr; }
  CCKeypadDispatcher* getKeypadDispatcher() override { return nullptr; }
  CCAccelerometer* getAccelerometer() override { return nullptr; }
  // From here on the answers differ from the defaults without a director, such as 2 against 1,
  // 0.25 against 0 or 1/30 against 1/60, so a fallback cannot pass for a forwarded value.
  float getContentScaleFactor() override { return 2.0f; }
  CCSize getWinSize() override { return CCSize(320, 568); }
  float getDeltaTime() override { return 0.25f; }
  unsigned int getTotalFrames() override { return 7; }
  double getAnimationInterval() override { return 1.0 / 30; }
  int getProjection() override { return projection; }
  void setProjection(int kind) override { projection = kind; }
  // Counting shows that the request arrived exactly once.
  void setViewport() override { ++viewports; }
  CCSize getWinSizeInPixels() override { return CCSize(640, 1136); }

  CCScheduler* scheduler;
  int projection = 2;
  int viewports = 0;
};

TEST(DirectorContext, WithoutADirectorTheFloorsSeeAnIdleEngine) {
  // The defaults below hold just while nothing is installed, so a leftover context ends the test
  // here.
  ASSERT_EQ(DirectorContext::installed(), nullptr);
  EXPECT_EQ(directorScheduler(), nullptr);
  EXPECT_EQ(directorActionManager(), nullptr);
  EXPECT_EQ(directorKeypadDispatcher(), nullptr);
  EXPECT_EQ(directorAccelerometer(), nullptr);
  EXPECT_EQ(directorTouchDispatcher(), nullptr);
  EXPECT_EQ(directorContentScaleFactor(), 1.0f);
  EXPECT_EQ(directorWinSize().width, 0.0f);
  EXPECT_EQ(directorWinSize().height, 0.0f);
  EXPECT_EQ(directorDeltaTime(), 0.0f);
  EXPECT_EQ(directorTotalFrames(), 0u);
  EXPECT_DOUBLE_EQ(directorAnimationInterval(), 1.0 / 60);
  EXPECT_EQ(directorProjection(), 1);
  directorSetProjection(0);
  directorSetViewport();
  EXPECT_EQ(directorProjection(), 1) << "without a director nothing changes";
  EXPECT_EQ(directorWinSizeInPixels().width, 0.0f);
}

TEST(DirectorContext, TheInstalledContextAnswersUntilItIsRemoved) {
  FixedContext context;
  DirectorContext::install(&context);
  EXPECT_EQ(directorScheduler(), context.scheduler);
  EXPECT_EQ(directorContentScaleFactor(), 2.0f);
  EXPECT_EQ(directorWinSize().height, 568.0f);
  EXPECT_EQ(directorDeltaTime(), 0.25f);
  EXPECT_EQ(directorTotalFrames(), 7u);
  EXPECT_DOUBLE_EQ(directorAnimationInterval(), 1.0 / 30);
  EXPECT_EQ(directorProjection(), 2);
  // 0 is neither the context's starting value 2 nor the default 1, so finding it in the context
  // proves that the change was passed on.
  directorSetProjection(0);
  directorSetViewport();
  EXPECT_EQ(context.projection, 0);
  EXPECT_EQ(context.viewports, 1);
  EXPECT_EQ(directorWinSizeInPixels().height, 1136.0f);
  // The context is a local variable, so it has to be uninstalled before the test ends.
  DirectorContext::install(nullptr);
  EXPECT_EQ(directorScheduler(), nullptr);
  EXPECT_EQ(directorContentScaleFactor(), 1.0f);
}

}  // namespace
}  // namespace cocos2d::testing
