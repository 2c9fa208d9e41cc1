/*
 * Runs the application's shell: it starts the services at launch, reacts to the app going to and
 * from the background, and offers native methods that Lua scripts call by selector. Those methods
 * read a dictionary argument, act on the services or the controller, and often keep a Lua listener
 * id that is called back later. Delayed work is queued on the controller and run from the run loop
 * before a refresh. Constructing the controller registers the methods, but many of them do nothing
 * until didFinishLaunching has published the instance.
 */
#include "app/ios/AppController.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "CocosDenshion/platform/AudioSession.h"
#include "app/ios/AppDelegate.h"
#include "app/ios/GameKitHelper.h"
#include "app/ios/ServiceLayer.h"
#include "app/ios/UserDefaults.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/ios/CCApplication.h"
#include "cocos2dx/scene/CCDirector.h"
#include "scripting/lua/bridge/CCLuaNativeBridge.h"
#include "scripting/lua/bridge/NativeClassRegistry.h"
#include "scripting/lua/engine/CCLuaStack.h"
#include "scripting/lua/engine/CCLuaValue.h"

extern "C" {
#include <lua.h>
}

using namespace cocos2d;

namespace {
// Two views of the controller: gDelegate is set on construction, gInstance only late in
// didFinishLaunching. A method that uses instance() is therefore inactive for longer than one that
// uses delegate().
AppController* gInstance = nullptr;
AppController* gDelegate = nullptr;

constexpr double kDailyPeriod = 86400;
constexpr const char* kLeaderboard = "cn.mirv.score";

const NativeValue& argument(const NativeValue::Array& arguments) {
  // Callers receive a reference, so the stand-by value for an empty argument list must outlive the
  // call; it is never destroyed.
  static const auto* none = new NativeValue();
  return arguments.empty() ? *none : arguments.front();
}

int intEntry(const NativeValue& dictionary, const char* key) {
  const NativeValue* value = dictionary.find(key);
  // A missing entry reads as 0, which callLuaListener takes as "no listener". Text is accepted as
  // well: "12" gives 12, and text that does not start with a number gives 0.
  if (value == nullptr) return 0;
  if (value->kind() == NativeValue::kString) return std::atoi(value->stringValue().c_str());
  return value->intValue();
}

std::string stringEntry(const NativeValue& dictionary, const char* key) {
  const NativeValue* value = dictionary.find(key);
  return value != nullptr && value->kind() == NativeValue::kString ? value->stringValue() : std::string();
}

bool allDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool isUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Encodes every byte outside the unreserved ones and those `alsoKept` names.
std::string percentEscaped(const std::string& text, const char* alsoKept) {
  static const char* kHex = "0123456789ABCDEF";
  const std::string kept = alsoKept;
  std::string out;
  // The unsigned type keeps the table index below 16 for bytes from 0x80 up: 0xE4 splits into 14
  // and 4 and becomes "%E4".
  for (unsigned char c : text) {
    if (isUnreserved(c) || (c != '\0' && kept.find(char(c)) != std::string::npos)) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A whole address a script gives keeps its delimiters; only what no address holds is encoded.
std::string addressEscaped(const std::string& text) { return percentEscaped(text, ":/?#[]@!$&'()*+,;=%"); }

void openReviewPageOf(const std::optional<std::string>& storeId) {
  // No id opens nothing. An id that is present is opened whatever it holds, and the digit check
  // only decides whether a line is logged.
  if (!storeId) return;
  if (!allDigits(*storeId))
    CCLog("AppController: store id \"%s\" is not all digits; its review page is opened with it percent-encoded",
          storeId->c_str());
  ServiceLayer::shared().openUrl(AppController::reviewUrl(*storeId));
}
}  // namespace

ShellConfig ShellConfig::fromSettings(const HostSettingValues& values) {
  ShellConfig config;
  config.analyticsKey = values.analyticsKey;
  config.shareAppId = values.shareAppId;
  config.adKey = values.adKey;
  config.messagingApp = values.messagingApp;
  config.shareTitle = values.shareTitle;
  config.shareText = values.shareText;
  config.storeId = values.storeId;
  config.storePage = values.storePage;
  config.otherStorePage = values.otherStorePage;
  return config;
}

// Calls a Lua function by its id with one argument. The push function must leave exactly one value
// on the Lua stack, because executeFunction is told to expect one; it is not run when the id is 0
// or unknown. With release set the id is given up after the call, so the caller must not use it
// again. True means that the listener was found and called, not that it ran without an error.
bool callLuaListener(int id, const std::function<void()>& push, bool release) {
  CCLuaStack* stack = CCLuaNativeBridge::getStack();
  lua_State* L = CCLuaNativeBridge::getLuaState();
  if (stack == nullptr || L == nullptr || id == 0) return false;
  const int top = lua_gettop(L);
  if (CCLuaNativeBridge::pushLuaFunctionById(id) == 0) return false;
  push();
  stack->executeFunction(1);
  // Drops whatever the call left behind, so repeated callbacks do not grow the Lua stack.
  lua_settop(L, top);
  if (release) CCLuaNativeBridge::releaseLuaFunctionById(id);
  return true;
}

// The id is one query value of a fixed address: encoded whole, no id can change where the address leads.
std::string AppController::reviewUrl(const std::string& storeId) {
  return "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=" +
         percentEscaped(storeId, "") + "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software";
}

AppController::AppController(ShellConfig config) : config_(std::move(config)) {
  gDelegate = this;
  registerNativeMethods();
  RunLoop::main().addSource(this);
}

AppController::~AppController() {
  // The run loop was given a plain pointer to this object, so it has to let go before the object
  // ends.
  RunLoop::main().removeSource(this);
  // Each pointer is cleared only if it still names this controller; a newer one may have taken its
  // place.
  if (gInstance == this) gInstance = nullptr;
  if (gDelegate == this) gDelegate = nullptr;
}

AppController* AppController::instance() { return gInstance; }
AppController* AppController::delegate() { return gDelegate; }

void AppController::performAfter(double seconds, std::function<void()> run) {
  // The due time is on the run loop's clock, not the wall clock.
  performs_.push_back({RunLoop::main().now() + seconds, std::move(run)});
}

void AppController::beforeRefresh(std::uint64_t) { runDuePerforms(); }

void AppController::runDuePerforms() {
  // The small margin lets a perform count as due when rounding in the added times leaves the clock
  // a hair short of it.
  const double now = RunLoop::main().now() + 1e-9;
  // Due entries are moved out of the queue before any of them runs. A perform may call
  // performAfter, which could reallocate performs_ in the middle of the loop; what it adds waits
  // for a later refresh, even with a delay of 0.
  std::vector<Perform> due;
  for (auto it = performs_.begin(); it != performs_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = performs_.erase(it);
    } else {
      ++it;
    }
  }
  for (Perform& perform : due) perform.run();
}

bool AppController::didFinishLaunching(const std::function<void()>& engineRun) {
  ServiceLayer& services = ServiceLayer::shared();
  viewController_ = std::make_unique<RootViewController>(config_.adKey);
  viewController_->viewWillAppear();
  if (engineRun) engineRun();
  services.analyticsStart(config_.analyticsKey);
  services.analyticsSetVersion("v1.0");
  services.analyticsFetchParameters();
  dailyReset();
  // Set after engineRun, so scripts that run inside it find instance() null and their calls to
  // methods that need it have no effect.
  gInstance = this;
  isChinese = 0;
  services.shareRegister(config_.shareAppId);
  GameKitHelper::sharedGameKitHelper()->authenticateLocalUser();
  viewController_->attachInterstitial();
  viewController_->loadAdInstl();
  // Capturing this is sound because the queue belongs to the controller and goes with it.
  performAfter(10.0, [this] { selfShowChaping(); });
  return true;
}

void AppController::dailyReset() {
  UserDefaults& defaults = UserDefaults::standard();
  const double now = ServiceLayer::shared().wallClock();
  std::optional<double> last = defaults.number("lastTimeCc0");
  // A rolling period rather than a calendar day: after a reset at 1000, the next comes at the
  // first launch from 87400 on. With no stored time, as on a first launch, the reset happens at
  // once.
  if (!last || now >= *last + kDailyPeriod) {
    defaults.setNumber("lastTimeCc0", now);
    defaults.setNumber("playMoviesNumber", 0);
    ServiceLayer::shared().record("defaults", "daily reset");
  }
}

bool AppController::openURL(const std::string& url, const std::string& sourceApplication) {
  // A URL reaches the share service only when a Chinese language is chosen and the configured
  // messaging app sent it. Otherwise it is reported as handled without being looked at.
  if (isChinese == 0) return true;
  if (sourceApplication != config_.messagingApp) return true;
  return ServiceLayer::shared().shareHandleUrl(url);
}

void AppController::willResignActive() {
  CCDirector::sharedDirector()->pause();
  ServiceLayer::shared().setBadge(0);
}

void AppController::didBecomeActive() {
  CCDirector::sharedDirector()->resume();
  ServiceLayer::shared().setBadge(0);
}

void AppController::didEnterBackground() {
  if (CCApplication* application = CCApplication::sharedApplication()) application->applicationDidEnterBackground();
  // The listener from setScoreStep: is called with 0 and not released, so it serves every later
  // move to the background too.
  callLuaListener(
      setdataFunId, [] { CCLuaNativeBridge::getStack()->pushInt(0); }, false);
}

void AppController::willEnterForeground() {
  GameKitHelper::sharedGameKitHelper()->authenticateLocalUser();
  ServiceLayer::shared().setBadge(0);
  // Sound comes back even after an interruption whose own retries gave up;
  // a refusal now changes nothing.
  CocosDenshion::AudioSession::sharedInstance().setActive(true);
  if (CCApplication* application = CCApplication::sharedApplication()) application->applicationWillEnterForeground();
}

void AppController::didReceiveLocalNotification() {
  ServiceLayer::shared().setBadge(ServiceLayer::shared().badge() - 1);
}

void AppController::selfShowChaping() {
  if (viewController_) viewController_->showAdInstl();
}

void AppController::sendToluaMaxScore(std::int64_t score) {
  // Sent as text, so a 64-bit score does not have to fit a Lua number. The longest value, a sign
  // and 19 digits, leaves room to spare. The listener is kept for further scores.
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, score);
  callLuaListener(
      samebackFunId, [&] { CCLuaNativeBridge::getStack()->pushString(text); }, false);
}

void AppController::reviewUsWithSelf() {
  // The text follows the language code set by addJichuCallBack:. In each version the agreeing
  // button must stay second, because alertClicked acts on index 1.
  if (isChinese == 2) {
    ServiceLayer::shared().showAlert("", "親，給個好評！\n（評分之後我就不出現了～）", {"沒時間", "給妳個機會"});
  } else if (isChinese == 1) {
    ServiceLayer::shared().showAlert("", "亲，给个好评！\n（评分之后我就不出现了～）", {"没时间", "给你个机会"});
  } else {
    ServiceLayer::shared().showAlert("", "Let us do better!\n（Comments are no longer prompted after）", {"no", "Yes"});
  }
  // Must come before a preset answer is passed on, since alertClicked ignores a click when no
  // alert is up.
  alertUp_ = true;
  if (std::optional<int> button = ServiceLayer::shared().answers().alertButton) alertClicked(*button);
}

void AppController::alertClicked(int buttonIndex) {
  if (!alertUp_) return;
  // Cleared at the first click, so a second one for the same alert has no effect.
  alertUp_ = false;
  if (buttonIndex != 1) return;
  // Stored for good: reviewUs: looks for this entry and then no longer prompts. Declining leaves
  // it unset, so the question can come again.
  UserDefaults::standard().setNumber("reviewed", 1);
  ServiceLayer::shared().openUrl(reviewUrl(config_.storeId));
}

// Registers the script-facing methods. The bodies look the controller up on each call instead of
// capturing this, so a call made after its destruction finds null rather than a dangling pointer.
// Each body gets only the first argument of the call.
void AppController::registerNativeMethods() {
  NativeClassRegistry& registry = NativeClassRegistry::shared();
  auto add = [&registry](const char* selector, std::function<void(const NativeValue&)> body) {
    registry.addMethod("AppController", selector, 'v', [body](const NativeValue::Array& arguments) {
      body(argument(arguments));
      return NativeValue();
    });
  };
  ServiceLayer& services = ServiceLayer::shared();

  add("getConfigParams:", [&services](const NativeValue& dictionary) {
    // Parameters that are not set are sent as empty strings, so the listener gets both keys either
    // way.
    const std::string urlId = services.onlineParameter("urlID").value_or("");
    const std::string urlAd = services.onlineParameter("urlAD").value_or("");
    CCLog("-------------%s-------%s", urlId.c_str(), urlAd.c_str());
    CCLuaScriptValueDict answer;
    answer["urlID"] = CCLuaScriptValue::stringValue(urlId);
    answer["isShow"] = CCLuaScriptValue::stringValue(urlAd);
    callLuaListener(
        intEntry(dictionary, "listener"), [&answer] { CCLuaNativeBridge::getStack()->pushScriptValueDict(answer); },
        true);
  });
  add("openMygameWithdic:", [&services](const NativeValue&) { openReviewPageOf(services.onlineParameter("urlID")); });
  add("clickMyGame", [&services](const NativeValue&) {
    std::optional<std::string> appId = services.onlineParameter("appId");
    if (!appId) CCLog("AppController: no \"appId\" parameter; nothing opened");
    openReviewPageOf(appId);
  });
  add("getConfig:", [&services](const NativeValue& dictionary) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->callBackconfig = intEntry(dictionary, "listener");
    std::optional<std::string> name = services.onlineParameter("appName");
    std::optional<std::string> appId = services.onlineParameter("appId");
    // The listener hears nothing unless both parameters are there, the name with at least 2 bytes
    // and the id with at least 8. The id only gates the answer; the name is what is sent.
    if (!name || !appId || name->size() < 2 || appId->size() < 8) return;
    const std::string text = *name;
    callLuaListener(
        controller->callBackconfig, [&text] { CCLuaNativeBridge::getStack()->pushString(text.c_str()); }, true);
  });
  add("showChaping", [](const NativeValue&) {
    CCLog("ad1");
    if (AppController* controller = instance()) controller->selfShowChaping();
  });
  add("hideChaping", [](const NativeValue&) { CCLog("noad1"); });
  add("resumeBanner", [](const NativeValue&) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->bannerIsHide = true;
    controller->viewController()->setHidden(false);
  });
  add("dismissBanner", [](const NativeValue&) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->bannerIsHide = false;
    controller->viewController()->setHidden(true);
  });
  add("shareToWechat:", [&services](const NativeValue& dictionary) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->callbackFunId = intEntry(dictionary, "listener");
    if (!services.messagingInstalled())
      services.showAlert("温馨提示!", "您好像没有安装微信客户端哦", {"好的，我知道了"});
    const int code = services.shareSend(controller->config().shareTitle, controller->config().storePage);
    if (code != 0) return;
    services.analyticsEvent("shareNumber");
    callLuaListener(
        controller->callbackFunId, [] { CCLuaNativeBridge::getStack()->pushInt(1); }, true);
    // The id was released by the call above, so it is forgotten here to keep it from being used
    // again.
    controller->callbackFunId = 0;
  });
  add("shareToFacebook:", [&services](const NativeValue& dictionary) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->callbackFunId = intEntry(dictionary, "listener");
    if (compareVersions(services.answers().systemVersion, "6") < 0) return;
    // Only "done" counts as a share and calls the listener with 1; "cancelled" just shows an
    // alert, and "unavailable" ends silently.
    const std::string result = services.socialPresent(controller->config().shareText, controller->config().storePage);
    if (result == "unavailable") return;
    CCLog("start completion block");
    if (result == "cancelled") {
      services.showAlert("Facebook Message", "Action Cancelled", {"Ok"});
    } else if (result == "done") {
      services.analyticsEvent("shareNumber");
      callLuaListener(
          controller->callbackFunId, [] { CCLuaNativeBridge::getStack()->pushInt(1); }, true);
      controller->callbackFunId = 0;
    }
  });
  add("showCenter", [](const NativeValue&) { GameKitHelper::sharedGameKitHelper()->showLeaderboard(); });
  add("showCenterToScore:", [](const NativeValue& dictionary) {
    GameKitHelper::sharedGameKitHelper()->reportScore(intEntry(dictionary, "intScore"), kLeaderboard);
  });
  add("addJichuCallBack:", [&services](const NativeValue& dictionary) {
    if (AppController* controller = instance()) {
      // Stored before the scores are requested below, so that sendToluaMaxScore already has its
      // listener.
      controller->samebackFunId = intEntry(dictionary, "listener");
      CCLog("------------++ same functionid:%d", controller->samebackFunId);
      const std::string language = stringEntry(dictionary, "isChinese");
      // "cn" gives 1 and "tw" gives 2; any other text, or none, gives 0, which selects the English
      // alert and keeps openURL from passing URLs on.
      controller->isChinese = language == "cn" ? 1 : language == "tw" ? 2 : 0;
      CCLog("------------++ same functionid:%s", language.c_str());
      controller->lastTimeInterval = services.wallClock();
    }
    GameKitHelper::sharedGameKitHelper()->retrieveTopXScores(1, kLeaderboard);
  });
  add("setScoreStep:", [](const NativeValue& dictionary) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->setdataFunId = intEntry(dictionary, "listener");
    CCLog("---------functionid:%d", controller->setdataFunId);
  });
  add("addNotify:", [&services](const NativeValue& dictionary) {
    AppController* controller = instance();
    if (controller == nullptr) return;
    controller->lastTimeInterval = services.wallClock();
    controller->getLifeTime = intEntry(dictionary, "getLifeTime");
    controller->getGiftsTime = intEntry(dictionary, "getGiftsTime");
  });
  add("setEventid:", [](const NativeValue&) {});
  add("reviewUs:", [](const NativeValue& dictionary) {
    AppController* controller = delegate();
    // The value 1 is a direct request: the page opens at once, even for someone already marked as
    // having reviewed. Any other value asks first, two seconds later, and only while "reviewed" is
    // unset.
    if (intEntry(dictionary, "paras") == 1) {
      if (controller != nullptr) ServiceLayer::shared().openUrl(reviewUrl(controller->config().storeId));
      return;
    }
    if (UserDefaults::standard().has("reviewed")) return;
    if (AppController* reachable = instance())
      reachable->performAfter(2.0, [reachable] { reachable->reviewUsWithSelf(); });
  });
  add("openUrl:", [](const NativeValue& dictionary) {
    // A percent sign is kept as it is, so an address that is already encoded is not encoded twice:
    // "%20" stays "%20" and does not become "%2520".
    ServiceLayer::shared().openUrl(addressEscaped(stringEntry(dictionary, "openUrl")));
  });
  add("downAppAd", [](const NativeValue&) {
    // Goes through delegate(), so it works as soon as the controller is constructed, before launch
    // has finished.
    if (AppController* controller = delegate()) ServiceLayer::shared().openUrl(controller->config().otherStorePage);
  });
}
