#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ios/RootViewController.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

// The build's service values. Keys and ids are secrets: they are read from the
// settings and never logged.
struct ShellConfig {
  std::string analyticsKey = "a3c90b7d42e18f6c05d9b2e7";
  std::string shareAppId = "wx3e07a9c15d82f46b";
  std::string adKey = "SDK31975046219847qpwmzk53vx8rjft";
  std::string messagingApp = "com.tencent.xin";
  std::string shareTitle = "Reach the top!";
  std::string shareText = "Can you reach the top?";
  std::string storeId = "1000000000";
  std::string storePage = "https://apps.apple.com/app/id1000000000";
  std::string otherStorePage = "https://apps.apple.com/developer/id1000000001";

  static ShellConfig fromSettings(const cocos2d::HostSettingValues& values);
};

// The platform application controller: launches the engine, starts the
// services, answers the scripts' class methods and forwards the lifecycle.
class AppController : public cocos2d::RunLoopSource {
 public:
  explicit AppController(ShellConfig config = ShellConfig());
  ~AppController() override;

  // The controller once launch has reached it; null before.
  static AppController* instance();
  // The application's delegate: the controller from its creation on.
  static AppController* delegate();
  // Adds "AppController" and its class methods to the bridge's allow-list.
  static void registerNativeMethods();

  // Steps of launch; engineRun runs the engine (the shared application's run).
  bool didFinishLaunching(const std::function<void()>& engineRun);

  bool openURL(const std::string& url, const std::string& sourceApplication);
  void willResignActive();
  void didBecomeActive();
  void didEnterBackground();
  void willEnterForeground();
  void didReceiveLocalNotification();
  void alertClicked(int buttonIndex);
  void selfShowChaping();
  void sendToluaMaxScore(std::int64_t score);
  void reviewUsWithSelf();

  // Runs delayed performs that are due on the run loop's clock.
  void beforeRefresh(std::uint64_t refreshIndex) override;
  void runDuePerforms();

  RootViewController* viewController() { return viewController_.get(); }
  const ShellConfig& config() const { return config_; }
  int isChinese = 0;
  bool bannerIsHide = false;
  int callbackFunId = 0;
  int samebackFunId = 0;
  int setdataFunId = 0;
  int callBackconfig = 0;
  double lastTimeInterval = 0;
  int getLifeTime = 0;
  int getGiftsTime = 0;

  // The review page of a product with that store id, percent-encoded into the address.
  static std::string reviewUrl(const std::string& storeId);

 private:
  struct Perform {
    double due;
    std::function<void()> run;
  };
  void performAfter(double seconds, std::function<void()> run);
  void dailyReset();

  ShellConfig config_;
  std::unique_ptr<RootViewController> viewController_;
  std::vector<Perform> performs_;
  bool alertUp_ = false;
};

// Calls the bridge function kept under id with one argument pushed by push;
// releases it when asked. False when no function is kept under id.
bool callLuaListener(int id, const std::function<void()>& push, bool release);
