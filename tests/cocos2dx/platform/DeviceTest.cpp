/*
 * Checks the screen density, screen settings and worker autorelease scope. The settings belong to
 * the whole process, so tests remove what they set, while the cached density cannot be reset here.
 */
#include <gtest/gtest.h>

#include "cocos2dx/platform/CCDevice.h"
#include "cocos2dx/platform/host/HostDevice.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/ios/CCThreadAutoreleaseScope.h"

using namespace cocos2d;

// Density is the scale times a base for the idiom: 163 for phone and none, 132 for pad, 160 for
// other. The product is cut, so 1.5 * 163 = 244.5 gives 244.
TEST(Device, DensityFollowsScaleAndIdiom) {
  struct Case {
    float scale;
    HostIdiom idiom;
    int expected;
  };
  for (auto [scale, idiom, want] : {Case{2, HostIdiom::Phone, 326},
                                    {3, HostIdiom::Phone, 489},
                                    {2, HostIdiom::Pad, 264},
                                    {1, HostIdiom::Pad, 132},
                                    {1, HostIdiom::None, 163},
                                    {2, HostIdiom::Other, 320},
                                    {1.5f, HostIdiom::Phone, 244}})
    EXPECT_EQ(densityForScreen(scale, idiom), want) << scale;
}

// This must make the process's first getDPI call, or an earlier cached value would replace 3 * 163
// = 489. The override is still read afresh.
TEST(Device, DensityIsComputedOnceAndCached) {
  HostSettings& settings = HostSettings::shared();
  settings.set("screen.scale", "3");
  settings.set("device.idiom", "phone");
  int first = CCDevice::getDPI();
  settings.set("screen.scale", "1");
  settings.set("device.dpi", "999");
  EXPECT_EQ(CCDevice::getDPI(), first);
  EXPECT_EQ(first, 489);
  EXPECT_EQ(hostDPIOverride(), 999);
  settings.remove("screen.scale");
  settings.remove("device.idiom");
  settings.remove("device.dpi");
}

// A negative width and an unreadable scale give way to the defaults one by one.
TEST(Device, ScreenSettingsFallBackOnNonsense) {
  HostSettings& settings = HostSettings::shared();
  settings.set("screen.width", "-5");
  settings.set("screen.scale", "abc");
  HostScreen screen = hostMainScreen();
  EXPECT_FLOAT_EQ(screen.widthInPoints, 320);
  EXPECT_FLOAT_EQ(screen.heightInPoints, 568);
  EXPECT_FLOAT_EQ(screen.scale, 2);
  settings.remove("screen.width");
  settings.remove("screen.scale");
}

// Constructing the scope makes no pool; that takes the explicit call.
TEST(Device, WorkerScopeHoldsItsPoolUntilItCloses) {
  CCThreadAutoreleaseScope scope;
  EXPECT_FALSE(scope.hasAutoreleasePool());
  scope.createAutoreleasePool();
  EXPECT_TRUE(scope.hasAutoreleasePool());
}
