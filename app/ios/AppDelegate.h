#pragma once

#include "cocos2dx/platform/ios/CCApplication.h"

namespace cocos2d {
class CCLuaStack;
}

// The engine application of the process: its launch configures the director,
// installs the Lua engine, loads the two script archives and runs "main".
class AppDelegate : public cocos2d::CCApplication {
 public:
  AppDelegate() = default;
  // Shuts the audio stack down (making it first if it was never used).
  ~AppDelegate() override;

  // Always true: archives that fail to load and a failing "main" are reported
  // by the Lua host, and the main loop starts regardless.
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override;
  void applicationWillEnterForeground() override;

  // Gives the stack the script cipher and starts preparing the two archives
  // the launch loads, so that the launch finds them read and compiled. For
  // start-up, before the launch; nothing a script sees changes.
  static void prepareScripts(cocos2d::CCLuaStack* stack);

  // Whether "main" could not be loaded or raised an error at launch.
  bool mainFailed() const { return mainFailed_; }

 private:
  bool mainFailed_ = false;
};
