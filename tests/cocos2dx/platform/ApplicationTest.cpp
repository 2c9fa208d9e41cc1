/*
 * Checks the path from an animation interval in seconds to director frames: the interval becomes a
 * whole number of screen refreshes, a display link fires at that rate, and each tick calls the
 * installed director's mainLoop. Frames are run by hand on a host run loop, so counts and times
 * are exact. Other tests cover how language names and the device idiom become the application's
 * answers. The run loop, director caller, director bridge and host settings are shared by the
 * process, so tests must put them back before the next one runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/host/HostDevice.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCApplication.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"

using namespace cocos2d;

namespace {

// An application whose launch result is fixed at construction, so that tests can follow both
// branches of run.
class TestApplication : public CCApplication {
 public:
  explicit TestApplication(bool launches) : launches_(launches) {}
  bool applicationDidFinishLaunching() override {
    ++launchCalls;
    // As the real delegate does through the director's startAnimation.
    setAnimationInterval(1.0 / 60);
    return launches_;
  }
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}
  int launchCalls = 0;

 private:
  bool launches_;
};

// Counts the ticks that reach the director; the other calls do nothing or return their input
// unchanged.
struct CountingDirector : DirectorBridge {
  int frames = 0;
  void mainLoop() override { ++frames; }
  void drawScene() override {}
  void designResolutionChanged(const CCSize&) override {}
  CCPoint convertToGL(const CCPoint& p) override { return p; }
};

class DirectorCallerTest : public ::testing::Test {
 protected:
  // The loop is emptied before the director is installed, so no link left from earlier can add to
  // its count.
  void SetUp() override {
    RunLoop::main().reset();
    DirectorBridge::install(&director);
  }
  // The caller goes first, which ends its ticks, and then the bridge lets go of the director, a
  // member of this fixture about to be destroyed.
  void TearDown() override {
    CCDirectorCaller::destroy();
    DirectorBridge::install(nullptr);
    RunLoop::main().reset();
  }
  CountingDirector director;
};

}  // namespace

// The interval is multiplied by 60 and cut, not rounded: 1/45 s is 1.33 refreshes and gives 1,
// while 1/120 s is half a refresh and gives 0. Converting an out-of-range double or NaN to int is
// undefined in C++, so those inputs need the explicit results listed here.
TEST(FrameInterval, AnimationIntervalTruncatesToWholeRefreshes) {
  struct Case {
    double seconds;
    int expected;
  };
  // Intervals past int's range once in refreshes take the nearest bound.
  for (auto [s, want] : {Case{1.0 / 60, 1},
                         {1.0 / 30, 2},
                         {0.05, 3},
                         {1.0 / 45, 1},
                         {1.0 / 120, 0},
                         {1.0, 60},
                         {2.147e9, INT_MAX},
                         {-1e300, INT_MIN},
                         {NAN, 0},
                         {INFINITY, INT_MAX}})
    EXPECT_EQ(CCDirectorCaller::frameIntervalForSeconds(s), want) << s;
}

// Without a set interval the caller ticks at every refresh. The loop's clock advances by 1/60 s
// per frame, whatever the real time taken.
TEST_F(DirectorCallerTest, FreshCallerStartsAtEveryRefreshAndTicksTheDirector) {
  CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
  EXPECT_EQ(caller, CCDirectorCaller::sharedDirectorCaller());
  caller->startMainLoop();
  EXPECT_EQ(caller->interval(), 1);
  RunLoop::main().runFrames(10);
  EXPECT_EQ(director.frames, 10);
  EXPECT_DOUBLE_EQ(RunLoop::main().now(), 10.0 / 60);
}

// At 0.05 s the link fires on every third refresh, so 30 refreshes give 10 frames. An earlier link
// left running would add its own ticks to that count.
TEST_F(DirectorCallerTest, ReplacingTheIntervalLeavesOneLiveLinkAtTheNewRate) {
  CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
  caller->setAnimationInterval(1.0 / 60);
  caller->setAnimationInterval(0.05);
  EXPECT_EQ(RunLoop::main().linkCount(), 1u);
  EXPECT_EQ(caller->displayLink()->frameInterval(), 3);
  RunLoop::main().runFrames(30);
  EXPECT_EQ(director.frames, 10);
}

// Both entry points share one link in whatever order they are called, and a new interval changes
// that link in place. Every second refresh of ten gives five frames.
TEST_F(DirectorCallerTest, StartingAndSettingTheIntervalKeepOneLink) {
  CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
  caller->startMainLoop();
  DisplayLink* link = caller->displayLink();
  caller->setAnimationInterval(1.0 / 60);
  caller->startMainLoop();
  caller->setAnimationInterval(1.0 / 30);
  EXPECT_EQ(caller->displayLink(), link);
  EXPECT_EQ(link->frameInterval(), 2);
  EXPECT_EQ(RunLoop::main().linkCount(), 1u);
  RunLoop::main().runFrames(10);
  EXPECT_EQ(director.frames, 5);
}

// A director paused before the loop starts (four frames a second) still
// draws its first frame on the loop's first refresh, then one in 15.
TEST_F(DirectorCallerTest, TheMainLoopStartsWithAFrameWhateverTheInterval) {
  struct Case {
    double seconds;
    std::vector<int> framesAfter;  // after 1, 2, 16 and 31 refreshes
  };
  // With an interval of 15 refreshes the frames fall on refreshes 1, 16 and 31, hence 1, 1, 2, 3.
  // With 2 they fall on the odd refreshes, eight of them by the sixteenth.
  for (const Case& c : {Case{1.0 / 60, {1, 2, 16, 31}}, Case{1.0 / 30, {1, 1, 8, 16}}, Case{0.25, {1, 1, 2, 3}}}) {
    // Each case needs a new caller and an empty loop, or the previous link's position within its
    // interval would shift the first frame.
    RunLoop::main().reset();
    CCDirectorCaller::destroy();
    director.frames = 0;
    CCDirectorCaller* caller = CCDirectorCaller::sharedDirectorCaller();
    caller->setAnimationInterval(c.seconds);
    caller->startMainLoop();
    std::vector<int> seen;
    int ran = 0;
    for (int refreshes : {1, 2, 16, 31}) {
      // The listed refreshes are totals, so only the difference is run: 1, 1, 14 and then 15.
      RunLoop::main().runFrames(refreshes - ran);
      ran = refreshes;
      seen.push_back(director.frames);
    }
    EXPECT_EQ(seen, c.framesAfter) << c.seconds;
  }
}

// 1/240 s is a quarter of a refresh and is cut to 0, which must act as 1 and not stop the link.
// Setting the interval is enough to start ticking; startMainLoop is not called here.
TEST_F(DirectorCallerTest, IntervalBelowOneRefreshRunsEveryRefresh) {
  CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(1.0 / 240);
  EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->interval(), 0);
  RunLoop::main().runFrames(4);
  EXPECT_EQ(director.frames, 4);
}

// After destroy the count stays at two although the loop runs on. The next caller has no link
// until its interval is set or its main loop starts.
TEST_F(DirectorCallerTest, DestroyStopsTicksAndTheNextCallerIsNew) {
  CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
  RunLoop::main().runFrames(2);
  CCDirectorCaller::destroy();
  RunLoop::main().runFrames(2);
  EXPECT_EQ(director.frames, 2);
  EXPECT_EQ(RunLoop::main().linkCount(), 0u);
  EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->displayLink(), nullptr);
}

// The director changes the interval while the link that called it is still in its tick, so the
// link must survive being altered from its own callback. Two frames at full rate and every second
// of the remaining eight refreshes make 2 + 4 = 6.
TEST_F(DirectorCallerTest, IntervalChangedFromInsideATickTakesEffectAtOnce) {
  struct SlowingDirector : CountingDirector {
    void mainLoop() override {
      if (++frames == 2) CCApplication::sharedApplication()->setAnimationInterval(1.0 / 30);
    }
  } slowing;
  DirectorBridge::install(&slowing);
  TestApplication app(true);
  app.run();
  RunLoop::main().runFrames(10);  // 2 frames at 60 Hz, then 8 refreshes at 30 Hz
  EXPECT_EQ(slowing.frames, 6);
  EXPECT_EQ(RunLoop::main().linkCount(), 1u);
}

// The return value is 0 whether or not the launch succeeds, so it cannot be used to detect a
// failed launch.
TEST_F(DirectorCallerTest, RunStartsTheLoopOnlyWhenLaunchSucceeds) {
  {
    TestApplication app(false);
    EXPECT_EQ(CCApplication::sharedApplication(), &app);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.launchCalls, 1);
    // The launch's own setAnimationInterval made a link; no main loop followed,
    // so it is the only one.
    EXPECT_EQ(RunLoop::main().linkCount(), 1u);
  }
  // Leaving the block destroyed the application, which also cleared the shared pointer; a second
  // application can now take its place.
  EXPECT_EQ(CCApplication::sharedApplication(), nullptr);
  // Drops the link made by the failed launch, so that the count below covers the second
  // application alone.
  CCDirectorCaller::destroy();
  TestApplication app(true);
  EXPECT_EQ(app.run(), 0);
  EXPECT_EQ(RunLoop::main().linkCount(), 1u);
  RunLoop::main().runFrames(3);
  EXPECT_EQ(director.frames, 3);
}

// For Chinese the script decides, not the region: zh-Hant-HK gives kLanguageChineseTW, but zh-TW
// gives kLanguageChinese. A region after other languages is ignored, and names without an entry,
// such as sv or the empty one, fall back to English.
TEST(Language, PreferredLanguageMapsThroughTheTable) {
  struct Case {
    const char* name;
    ccLanguageType expected;
  };
  for (auto [name, want] : {Case{"zh-Hant", kLanguageChineseTW},
                            {"zh-Hant-HK", kLanguageChineseTW},
                            {"zh-Hans", kLanguageChinese},
                            {"zh-TW", kLanguageChinese},
                            {"pt-BR", kLanguagePortuguese},
                            {"sv", kLanguageEnglish},
                            {"nl", kLanguageDutch},
                            {"ar", kLanguageArabic},
                            {"ja-JP", kLanguageJapanese},
                            {"", kLanguageEnglish},
                            {"EN", kLanguageEnglish}})
    EXPECT_EQ(CCApplication::languageForName(name), want) << name;
}

// The encoding after a dot and the modifier after an at sign are dropped, and the underscore
// becomes a hyphen. Chinese regions turn into scripts, which the mapping from name to language
// needs to tell the two apart. C and POSIX name no language and give an empty string.
TEST(Language, LocaleNamesBecomeTheDeviceSpelling) {
  struct Case {
    const char* locale;
    const char* expected;
  };
  for (auto [locale, want] : {Case{"zh_TW.UTF-8", "zh-Hant"},
                              {"zh_HK", "zh-Hant"},
                              {"zh_CN.GB2312", "zh-Hans"},
                              {"pt_BR.UTF-8", "pt-BR"},
                              {"sv_SE@euro", "sv-SE"},
                              {"de", "de"},
                              {"C", ""},
                              {"POSIX", ""},
                              {"C.UTF-8", ""}})
    EXPECT_EQ(languageFromLocaleName(locale), want) << locale;
}

TEST(Language, SettingBeatsEnvironmentAndLanguageListIsWalked) {
  TestApplication app(true);
  HostSettings& settings = HostSettings::shared();
  const char* savedLanguage = std::getenv("LANGUAGE");
  // Copied because setenv may invalidate the pointer from getenv. Later the pointer serves only to
  // tell whether the variable was set at all.
  std::string saved = savedLanguage ? savedLanguage : "";
  // The empty entry and C are passed over, so the first usable name is zh_TW, ahead of en.
  setenv("LANGUAGE", ":C:zh_TW:en", 1);
  settings.remove("app.language");
  EXPECT_EQ(app.getCurrentLanguage(), kLanguageChineseTW);
  settings.set("app.language", "pt-BR");
  EXPECT_EQ(app.getCurrentLanguage(), kLanguagePortuguese);
  settings.remove("app.language");
  // An unset variable is removed again rather than set to an empty string, which would be a
  // different state.
  if (savedLanguage)
    setenv("LANGUAGE", saved.c_str(), 1);
  else
    unsetenv("LANGUAGE");
}

TEST(TargetPlatform, PadAnswersIpadAnythingElseIphone) {
  TestApplication app(true);
  HostSettings& settings = HostSettings::shared();
  struct Case {
    const char* idiom;
    TargetPlatform expected;
  };
  for (auto [idiom, want] :
       {Case{"pad", kTargetIpad}, {"phone", kTargetIphone}, {"none", kTargetIphone}, {"tv", kTargetIphone}}) {
    settings.set("device.idiom", idiom);
    EXPECT_EQ(app.getTargetPlatform(), want) << idiom;
  }
  // With no setting stored, the answer must also be the iPhone one.
  settings.remove("device.idiom");
  EXPECT_EQ(app.getTargetPlatform(), kTargetIphone);
}
