/*
 * Runs the app's controller inside a headless player and checks it from both sides: Lua code calls
 * its methods through the bridge, and the tests call its life-cycle methods directly. Outside
 * services are replaced by ServiceLayer, which takes prepared answers and keeps a journal of calls
 * that the tests compare. The script's listeners append what they receive to a Lua table, which
 * shows what came back. Delays run on the run loop's virtual clock at 60 refreshes a second. The
 * singletons outlive a test, so the fixture resets them around each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ios/AppController.h"
#include "app/ios/GameKitHelper.h"
#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "app/ios/ServiceLayer.h"
#include "app/ios/UserDefaults.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "support/CapturedStdout.h"

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d::testing {
namespace {

// The wall clock is pinned to this value, so that the daily reset does not depend on when the
// tests run.
constexpr double kStart = 1700000000;

// Scripts call the controller as a game does; "main" tries to register a
// background callback before the controller is reachable.
const char* kMain = R"(
  function native(method, args)
    return CCLuaObjcBridge.callStaticMethod('AppController', method, args)
  end
  heard = {}
  function listen(tag) return function(value)
    if type(value) == 'table' then
      heard[#heard + 1] = tag .. ':' .. tostring(value.urlID) .. '|' .. tostring(value.isShow)
    else
      heard[#heard + 1] = tag .. ':' .. tostring(value)
    end
  end end
  function kept(f) return debug.getregistry().lua_bridge_function_id[f] ~= nil end
  earlyListener = listen('early')
  native('setScoreStep', {listener = earlyListener})
)";

// Setting up does not start the player: a test may first prepare answers or settings and then call
// start. Some tests call these methods again to begin afresh for each case.
class AppControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    HostSettings::shared().clear();
    ServiceLayer::shared().reset();
    ServiceLayer::shared().setWallClock(kStart);
    GameKitHelper::purgeSharedHelper();
    ASSERT_TRUE(root.pack("game.zip", {{"main.lua", kMain}}));
  }
  void TearDown() override {
    // The player is taken down before the file utilities and settings it was started with.
    player.reset();
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().clear();
    GameKitHelper::purgeSharedHelper();
  }

  // Starts the player with these settings lines besides the writable folder.
  void start(const std::string& settings = "") {
    PlayerOptions options;
    options.resourceRoot = root.path();
    options.backend = "headless";
    options.width = options.height = 32;
    options.scale = 1;
    // The caller's lines follow the writable folder, so each must end in a newline of its own.
    options.settingsFile = root.writeFile("player.conf", "path.writable = " + root.file("data") + "\n" + settings);
    player = std::make_unique<Player>(options);
    ASSERT_TRUE(player->start());
    // Borrowed from the player: the pointer is good until the player is reset or started again.
    controller = player->controller();
    ASSERT_NE(controller, nullptr);
  }

  static void lua(const std::string& code) {
    lua_State* L = CCLuaEngine::existingEngine()->getLuaStack()->getLuaState();
    // A script error is recorded as a failure but the test carries on, and the stack is emptied
    // either way.
    if (luaL_dostring(L, code.c_str()) != 0) {
      ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
    }
    lua_settop(L, 0);
  }
  // Wrapping the expression in tostring makes booleans and nil readable too: a false value comes
  // back as "false". An error gives "<error>", which then fails the comparison in the caller.
  static std::string eval(const std::string& expression) {
    lua_State* L = CCLuaEngine::existingEngine()->getLuaStack()->getLuaState();
    std::string result = "<error>";
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) == 0) result = lua_tostring(L, -1);
    lua_settop(L, 0);
    return result;
  }
  // The values appear in the order received, parted by spaces, so one comparison checks both order
  // and number.
  static std::string heard() { return eval("table.concat(heard, ' ')"); }
  // Filters the journal by service name; an empty list gives the whole journal.
  static std::vector<std::string> journal(const std::vector<std::string>& services) {
    return ServiceLayer::shared().lines(services);
  }

  RecordingDelegate application;
  ResourceRoot root;
  std::unique_ptr<Player> player;
  AppController* controller = nullptr;
};

TEST_F(AppControllerTest, LaunchRunsInOrderAndShowsAReadyInterstitialAtTenSeconds) {
  // The interstitial is ready after 3 s but must still wait for the 10 s mark.
  start("services.interstitial.after = 3\n");
  const std::vector<std::string> launch = {
      "banner set up with key test=0 log=1 orient=0010 size=2 pos=-1,-2 fix=1",
      "script require 'main'",
      "analytics start",
      "analytics version v1.0",
      "analytics fetch",
      "defaults daily reset",
      "share register",
      "leaderboard authenticate",
      "interstitial load",
  };
  // The whole journal is compared, so an extra call or a changed order during launch fails as
  // well.
  EXPECT_EQ(journal({}), launch);
  // A perform is due before the first refresh that starts at or after its time.
  player->runFrames(600);
  EXPECT_EQ(journal({"interstitial"}).size(), 1u) << "nothing shown before 10.0 s";
  // The 600th refresh begins at 599/60 s, or 9.983 s; this one, the 601st, begins at exactly 10.0
  // s. Showing the interstitial starts the load of the next.
  player->runFrames(1);
  EXPECT_EQ(journal({"interstitial"}),
            (std::vector<std::string>{"interstitial load", "interstitial show", "interstitial load"}));
  EXPECT_DOUBLE_EQ(ServiceLayer::shared().journal().back().time, 10.0);
  for (const auto& call : ServiceLayer::shared().journal()) {
    EXPECT_EQ(call.what.find("a3c90b7d42e18f6c05d9b2e7"), std::string::npos) << "keys stay out of the journal";
    EXPECT_EQ(call.what.find("31975046219847"), std::string::npos);
  }
}

TEST_F(AppControllerTest, NoInterstitialReadyAtTenSecondsShowsNothing) {
  start();
  // 700 refreshes make about 11.7 s. The moment at 10 s passes once, with neither a show nor a
  // second load.
  player->runFrames(700);
  EXPECT_EQ(journal({"interstitial"}), (std::vector<std::string>{"interstitial load"}));
}

TEST_F(AppControllerTest, DailyResetHappensOnlyOnceAFullDayHasPassedSinceTheStoredTime) {
  ScratchFolder folder;
  UserDefaults& defaults = UserDefaults::standard();
  // A file of this test's own, so the launches below share stored values with each other and not
  // with a player.
  defaults.open(folder.path("defaults.plist"));
  // Each call makes a new controller and launches it at the given time, as if the app had been
  // closed in between. What carries over is the stored defaults.
  auto launchAt = [&](double now) {
    ServiceLayer::shared().setWallClock(now);
    AppController launched;
    launched.didFinishLaunching(nullptr);
  };
  // With nothing stored yet, the first launch writes its own time and a count of 0.
  launchAt(kStart);
  EXPECT_EQ(defaults.number("lastTimeCc0"), kStart);
  EXPECT_EQ(defaults.number("playMoviesNumber"), 0);

  // Any value other than 0 will do: it shows whether a later launch cleared the counter.
  defaults.setNumber("playMoviesNumber", 5);
  struct Case {
    double now;
    double stored;
    double counter;
  };
  // The order matters: the first three launches must leave the stored time at kStart, since the
  // last is measured from it. A day is 24 * 60 * 60 = 86400 s since that time, not a change of
  // date.
  const Case cases[] = {
      {kStart + 86399, kStart, 5},          // a second short of a day
      {kStart - 5000, kStart, 5},           // clock set back
      {kStart + 86399.5, kStart, 5},        // still short
      {kStart + 86400, kStart + 86400, 0},  // exactly a day
  };
  for (const Case& c : cases) {
    launchAt(c.now);
    EXPECT_EQ(defaults.number("lastTimeCc0"), c.stored) << std::fixed << c.now - kStart;
    EXPECT_EQ(defaults.number("playMoviesNumber"), c.counter) << std::fixed << c.now - kStart;
  }
  // The file holds what was written last.
  defaults.open(folder.path("defaults.plist"));
  EXPECT_EQ(defaults.number("lastTimeCc0"), kStart + 86400);
  EXPECT_EQ(defaults.number("playMoviesNumber"), 0);
}

// The writable folder holds two property lists: the store scripts reach
// through CCUserDefault and the player's own, with its daily counters.
TEST_F(AppControllerTest, ThePlayersDefaultsLieBesideTheScriptsStore) {
  start();
  // The two file names differ by a single letter, so the full paths are compared.
  EXPECT_EQ(UserDefaults::standard().path(), root.file("data") + "/UserDefaults.plist");
  EXPECT_TRUE(UserDefaults::standard().has("lastTimeCc0"));
  EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStoreFilePath(), root.file("data") + "/UserDefault.plist");
  lua("CCUserDefault:sharedUserDefault():setIntegerForKey('level', 3)");
  // Each store is asked for a key that was written to the other. The script side answers 0 for a
  // number it does not have.
  EXPECT_FALSE(UserDefaults::standard().has("level"));
  EXPECT_EQ(eval("CCUserDefault:sharedUserDefault():getDoubleForKey('lastTimeCc0')"), "0");
  // Written now, while the folder is there.
  CCUserDefault::purgeSharedUserDefault();
}

TEST_F(AppControllerTest, ConfigParametersAnswerEmptyAtOnceBeforeTheyArriveThenTheirValues) {
  start("services.parameters = urlID=123;urlAD=1\nservices.parameters.after = 2\n");
  // The listener is held in a variable so that the registry can be asked about it after the call.
  lua("first = listen('cfg') native('getConfigParams', {listener = first})");
  // Both fields arrive as empty strings, not nil, so scripts can join them without a check.
  EXPECT_EQ(heard(), "cfg:|");
  EXPECT_EQ(eval("kept(first)"), "false") << "the listener is released";
  player->runFrames(120);
  lua("native('getConfigParams', {listener = listen('cfg')})");
  // The first reply is still in the list; the second carries urlID, and the parameter urlAD under
  // the name isShow.
  EXPECT_EQ(heard(), "cfg:| cfg:123|1");
}

TEST_F(AppControllerTest, GetConfigCallsOnlyWithALongEnoughNameAndId) {
  struct Case {
    const char* parameters;
    const char* heard;
    bool kept;
  };
  // Each row sits on a limit: a name of one character fails and two pass, an id of seven
  // characters fails and eight pass. A missing name counts as too short. Where no call is made,
  // the listener stays registered.
  const Case cases[] = {
      {"appName=G;appId=12345678", "", true},
      {"appName=Go;appId=1234567", "", true},
      {"appId=12345678", "", true},
      {"appName=Go;appId=12345678", "config:Go", false},
  };
  for (const Case& c : cases) {
    // The fixture's own steps are repeated for each row, since the parameters are read from the
    // settings of a newly started player and the list of heard values must begin empty.
    SetUp();
    start(std::string("services.parameters.after = 0\nservices.parameters = ") + c.parameters + "\n");
    lua("f = listen('config') native('getConfig', {listener = f})");
    EXPECT_EQ(heard(), c.heard) << c.parameters;
    EXPECT_EQ(eval("kept(f)"), c.kept ? "true" : "false") << c.parameters;
    TearDown();
  }
}

TEST_F(AppControllerTest, LanguageAndScoreAnswersReachTheKeptHandler) {
  start();
  // The codes are matched by exact case: "cn" gives 1, "tw" gives 2, and anything else, capitals
  // included, gives 0.
  const std::pair<const char*, int> languages[] = {{"cn", 1}, {"tw", 2}, {"TW", 0}, {"CN", 0}, {"", 0}};
  for (const auto& [code, flag] : languages) {
    lua(std::string("native('addJichuCallBack', {isChinese = '") + code + "', listener = listen('score')})");
    EXPECT_EQ(controller->isChinese, flag) << code;
  }
  EXPECT_EQ(heard(), "") << "an empty leaderboard calls no Lua";
  // The first score does not fit in 32 bits, so this shows that it reaches Lua whole. The second
  // is never reported: just the top entry is sent.
  ServiceLayer::shared().answers().topScores = {9000000001, 7};
  lua("f = listen('score') native('addJichuCallBack', {isChinese = 'cn', listener = f})");
  // A direct call goes through the handler registered above, which an answer does not use up.
  controller->sendToluaMaxScore(-3);
  EXPECT_EQ(heard(), "score:9000000001 score:-3");
  EXPECT_EQ(eval("kept(f)"), "true");
}

TEST_F(AppControllerTest, SharesCallBackOnceWhenDone) {
  start();
  lua("f = listen('share') native('shareToFacebook', {listener = f})");
  EXPECT_EQ(heard(), "share:1");
  EXPECT_EQ(eval("kept(f)"), "false");
  // The listener was released after its one call, so a later share without a listener must not
  // reach it.
  lua("native('shareToFacebook', {})");
  EXPECT_EQ(heard(), "share:1") << "a second completion has no listener";

  // A cancelled share shows an alert and does not call back, and its listener stays registered.
  ServiceLayer::shared().answers().socialResult = "cancelled";
  lua("g = listen('share') native('shareToFacebook', {listener = g})");
  EXPECT_EQ(heard(), "share:1");
  EXPECT_EQ(eval("kept(g)"), "true");
  EXPECT_EQ(journal({"alert"}).back(), "alert \"Facebook Message\" \"Action Cancelled\" [Ok]");

  ServiceLayer::shared().answers().messagingInstalled = false;
  lua("native('shareToWechat', {cLevel = 3, listener = listen('wechat')})");
  EXPECT_EQ(heard(), "share:1") << "the client rejects the request";
  // The same request now goes through. One "wechat:1" shows that the rejected listener was not
  // called late.
  ServiceLayer::shared().answers().messagingInstalled = true;
  lua("native('shareToWechat', {cLevel = 3, listener = listen('wechat')})");
  EXPECT_EQ(heard(), "share:1 wechat:1");
}

TEST_F(AppControllerTest, ACallbackRegisteredWhileMainRunsIsLost) {
  start();
  // The script's setScoreStep call ran during start, before the controller could be reached. No
  // handler was stored, so going to the background has nothing to call.
  controller->didEnterBackground();
  EXPECT_EQ(heard(), "");
  EXPECT_EQ(controller->setdataFunId, 0);
}

TEST_F(AppControllerTest, ReviewPromptComesTwoSecondsLaterUntilAccepted) {
  // Answers the alert with the button at index 1, the accepting one.
  start("services.alert.button = 1\n");
  lua("native('addJichuCallBack', {isChinese = 'tw'})");
  lua("native('reviewUs', {paras = 0})");
  // The prompt is due 2 s after the request. The 120th refresh begins at 1.983 s, and the next one
  // at 2.0 s brings it.
  player->runFrames(120);
  EXPECT_TRUE(journal({"alert"}).empty());
  player->runFrames(1);
  ASSERT_EQ(journal({"alert"}).size(), 1u);
  EXPECT_EQ(journal({"alert"})[0], "alert \"\" \"親，給個好評！\n（評分之後我就不出現了～）\" [沒時間] [給妳個機會]");
  const std::string review =
      "url open itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=1000000000"
      "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software";
  // Accepting opens the review page and stores "reviewed", which is what silences later requests.
  EXPECT_EQ(journal({"url"}), std::vector<std::string>{review});
  EXPECT_TRUE(UserDefaults::standard().has("reviewed"));

  lua("native('reviewUs', {paras = 0})");
  // 300 refreshes are 5 s, well past the 2 s delay, so a prompt would have come by now.
  player->runFrames(300);
  EXPECT_EQ(journal({"alert"}).size(), 1u) << "no prompt once reviewed";
  // With paras 1 the page opens at once, without a prompt and despite the stored answer.
  lua("native('reviewUs', {paras = 1})");
  EXPECT_EQ(journal({"url"}), (std::vector<std::string>{review, review}));
}

TEST_F(AppControllerTest, ReviewPromptDeclinedComesBackInEnglishByDefault) {
  start("services.alert.button = 0\n");
  lua("native('reviewUs', {paras = 0})");
  // 121 refreshes are needed for each request, as the prompt comes with the one that begins at 2.0
  // s. Declining stores nothing, so the second request prompts again.
  player->runFrames(121);
  lua("native('reviewUs', {paras = 0})");
  player->runFrames(121);
  ASSERT_EQ(journal({"alert"}).size(), 2u);
  // No script has chosen a language here, so the text is the English one.
  EXPECT_EQ(journal({"alert"})[0],
            "alert \"\" \"Let us do better!\n（Comments are no longer prompted after）\" [no] [Yes]");
  EXPECT_TRUE(journal({"url"}).empty());
}

TEST_F(AppControllerTest, StoreIdsFromParametersOpenTheirPageEncoded) {
  const std::string reviews =
      "url open itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?id=";
  const std::string rest = "&onlyLatestVersion=true&pageNumber=0&sortOrdering=1&type=Purple+Software";
  // The selector decides which parameter is used: urlID for the first two rows and appId for the
  // others. The last field tells whether a message about the id is expected.
  struct Case {
    const char* parameters;
    const char* selector;
    const char* encoded;
    bool said;
  };
  // An id of digits goes into the address as it is. Any other is percent-encoded and logged, so
  // characters such as & or / cannot change the rest of the address. In "appId=id 1&x=2?top" the
  // value runs on past its second equals sign.
  for (const Case& c :
       {Case{"urlID=987", "openMygameWithdic", "987", false}, Case{"urlID=12ab", "openMygameWithdic", "12ab", true},
        Case{"appId=id 1&x=2?top", "clickMyGame", "id%201%26x%3D2%3Ftop", true},
        Case{"appId=a/../b?c%", "clickMyGame", "a%2F..%2Fb%3Fc%25", true}}) {
    // A new player is started for each row to read its parameters, and the services are reset so
    // that the journal holds one address at most.
    player.reset();
    ServiceLayer::shared().reset();
    start(std::string("services.parameters.after = 0\nservices.parameters = ") + c.parameters + "\n");
    CapturedStdout log;
    // The selector that starts with "o" is called with an argument table, the other with none.
    lua(std::string("native('") + c.selector + "'" + (c.selector[0] == 'o' ? ", {})" : ")"));
    const std::string said = log.text();
    ASSERT_EQ(journal({"url"}).size(), 1u) << c.parameters;
    EXPECT_EQ(journal({"url"})[0], reviews + c.encoded + rest) << c.parameters;
    EXPECT_EQ(said.find("is not all digits; its review page is opened with it percent-encoded") != std::string::npos,
              c.said)
        << c.parameters << "\n"
        << said;
    EXPECT_EQ(said.find("nothing opened"), std::string::npos) << c.parameters;
  }
  // A whole address from a script has its space encoded but keeps its colon and slashes, unlike an
  // id.
  lua("native('openUrl', {openUrl = 'http://x.test/a b'})");
  EXPECT_EQ(journal({"url"}).back(), "url open http://x.test/a%20b");
}

TEST_F(AppControllerTest, ReturningUrlsReachTheShareClientOnlyFromTheMessagingApp) {
  start();
  EXPECT_TRUE(controller->openURL("wx://a", "com.tencent.xin"));
  // The one entry is the registration made at launch, so this address added nothing.
  EXPECT_TRUE(journal({"share"}).size() == 1u) << "not examined with isChinese 0";
  // Two conditions must hold before an address is handed on: the language flag is set and the
  // sender is the messaging app. The next calls fail the second and then meet both.
  controller->isChinese = 1;
  EXPECT_TRUE(controller->openURL("other://a", "com.example.other"));
  EXPECT_EQ(journal({"share"}).size(), 1u);
  EXPECT_TRUE(controller->openURL("wx://b", "com.tencent.xin"));
  EXPECT_EQ(journal({"share"}).back(), "share handle wx://b");
}

TEST_F(AppControllerTest, GameCenterAvailabilityComparesVersionsNumerically) {
  // Compared as text, "10.0" would come before "4.1" and be refused. The limit lies at 4.1, and a
  // version that is not a number counts as unavailable.
  const std::pair<const char*, bool> versions[] = {
      {"4.0", false}, {"4.1", true}, {"10.0", true}, {"3.9.9", false}, {"junk", false}};
  for (const auto& [version, available] : versions) {
    ServiceLayer::shared().answers().systemVersion = version;
    // A new helper is built for each version, so no answer carries over from the last.
    GameKitHelper::purgeSharedHelper();
    EXPECT_EQ(GameKitHelper::sharedGameKitHelper()->gameCenterAvailable(), available) << version;
  }
  GameKitHelper* helper = GameKitHelper::sharedGameKitHelper();
  // No leaderboard is open here, so this adds nothing to the journal compared at the end.
  helper->leaderboardViewControllerDidFinish();
  ServiceLayer::shared().answers().systemVersion = "10.0";
  GameKitHelper::purgeSharedHelper();
  helper = GameKitHelper::sharedGameKitHelper();
  helper->showLeaderboard();
  helper->leaderboardViewControllerDidFinish();
  // The second call finds the leaderboard already closed: the journal shows one dismissal.
  helper->leaderboardViewControllerDidFinish();
  EXPECT_FALSE(helper->leaderboardShown());
  EXPECT_EQ(journal({"leaderboard"}), (std::vector<std::string>{"leaderboard show", "leaderboard dismiss"}));
}

TEST_F(AppControllerTest, AuthenticationChangesReachTheGameCenterHelperAndLogOncePerChange) {
  ServiceLayer& services = ServiceLayer::shared();
  // The helper has to exist before the changes, since it is the one that listens and logs.
  GameKitHelper::sharedGameKitHelper();
  CapturedStdout log;
  // Five signals give three lines, because a repeat of the same state is not logged.
  for (bool signedIn : {true, true, false, false, true}) services.changeAuthentication(signedIn);
  EXPECT_EQ(log.text(),
            "Cocos2d: Authentication changed: player authenticated.\n"
            "Cocos2d: Authentication changed: player not authenticated\n"
            "Cocos2d: Authentication changed: player authenticated.\n");

  // Without Game Center the helper does not listen; without a helper nobody is told.
  struct Case {
    const char* version;
    bool helper;
  };
  // Either case alone must silence the log. The signals end with a sign-in, which a listening
  // helper logs even when new, as the first loop shows.
  for (auto [version, helper] : {Case{"4.0", true}, {"10.0", false}}) {
    GameKitHelper::purgeSharedHelper();
    services.answers().systemVersion = version;
    if (helper) GameKitHelper::sharedGameKitHelper();
    CapturedStdout quiet;
    services.changeAuthentication(false);
    services.changeAuthentication(true);
    EXPECT_EQ(quiet.text(), "") << version;
  }
}

TEST_F(AppControllerTest, PortraitOnlyAndAnInterstitialShowsOncePerLoad) {
  ServiceLayer::shared().answers().interstitialLoadAfter = 1.0;
  // Hides the fixture's resource folder of the same name: from here on root is the view
  // controller.
  RootViewController root("key");
  EXPECT_TRUE(root.shouldAutorotateToInterfaceOrientation(1));
  EXPECT_TRUE(root.shouldAutorotateToInterfaceOrientation(2));
  EXPECT_FALSE(root.shouldAutorotateToInterfaceOrientation(3));
  EXPECT_FALSE(root.shouldAutorotateToInterfaceOrientation(4));
  EXPECT_EQ(root.supportedInterfaceOrientations(), 2);
  root.attachInterstitial();
  root.loadAdInstl();
  root.showAdInstl();
  EXPECT_EQ(journal({"interstitial"}).size(), 1u) << "not ready yet";
  // 60 refreshes are the 1 s that this load takes.
  RunLoop::main().runFrames(60);
  root.showAdInstl();
  // The first show used up the loaded interstitial and began another load, so the second finds
  // nothing ready and does nothing.
  root.showAdInstl();
  EXPECT_EQ(journal({"interstitial"}),
            (std::vector<std::string>{"interstitial load", "interstitial show", "interstitial load"}));
}

TEST_F(AppControllerTest, BannerFollowsTheScriptsOnceTheControllerIsReachable) {
  start();
  lua("native('resumeBanner') native('dismissBanner')");
  EXPECT_TRUE(ServiceLayer::shared().bannerHidden());
  // The service reports the banner hidden while this field stays false, so one cannot be read in
  // place of the other.
  EXPECT_FALSE(controller->bannerIsHide);
}

TEST_F(AppControllerTest, BackgroundAndForegroundReachTheScriptsAndTheBadge) {
  start();
  lua("native('setScoreStep', {listener = listen('step')})");
  // An observer as the scripts' own would be: a Lua function by handler id.
  lua_State* L = CCLuaEngine::existingEngine()->getLuaStack()->getLuaState();
  ASSERT_EQ(luaL_dostring(L, "events = '' return function(name) events = events .. name .. ' ' end"), 0);
  // The chunk left its function on top of the stack, which index -1 refers to, so it must be
  // stored before the stack is emptied.
  const int observer = toluafix_store_function(L, -1, 0);
  lua_settop(L, 0);
  CCNotificationCenter* center = CCNotificationCenter::sharedNotificationCenter();
  center->registerScriptObserver(CCDirector::sharedDirector(), observer, "APP_ENTER_BACKGROUND_EVENT");
  center->registerScriptObserver(CCDirector::sharedDirector(), observer, "APP_ENTER_FOREGROUND_EVENT");
  controller->willEnterForeground();
  EXPECT_EQ(eval("events"), "APP_ENTER_FOREGROUND_EVENT ");
  controller->didReceiveLocalNotification();
  controller->didReceiveLocalNotification();
  // Each notification takes one off the badge, so two from 0 give -2, and resigning active puts it
  // back to 0.
  EXPECT_EQ(ServiceLayer::shared().badge(), -2);
  controller->willResignActive();
  EXPECT_EQ(ServiceLayer::shared().badge(), 0);
  controller->didEnterBackground();
  CCDirector* director = CCDirector::sharedDirector();
  EXPECT_TRUE(director->isPaused());
  unsigned frames = director->getTotalFrames();
  // The run loop goes on turning while the director is paused, so its frame count must not move
  // over these 30 refreshes.
  player->runFrames(30);
  EXPECT_EQ(director->getTotalFrames(), frames);
  EXPECT_EQ(heard(), "step:0");
  controller->didEnterBackground();
  EXPECT_EQ(heard(), "step:0 step:0") << "the handler stays registered";
  // Makes the badge differ from 0 again, so that the check after the return shows it was really
  // cleared.
  controller->didReceiveLocalNotification();
  controller->willEnterForeground();
  controller->didBecomeActive();
  EXPECT_EQ(ServiceLayer::shared().badge(), 0);
  EXPECT_FALSE(director->isPaused());
  // One event for each call, in the order made: the repeated move to the background is posted
  // again, not merged.
  EXPECT_EQ(
      eval("events"),
      "APP_ENTER_FOREGROUND_EVENT APP_ENTER_BACKGROUND_EVENT APP_ENTER_BACKGROUND_EVENT APP_ENTER_FOREGROUND_EVENT ");
  // The notification center is shared, so the observers must go before a later test posts to a Lua
  // function that no longer exists.
  CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(director);
}

}  // namespace
}  // namespace cocos2d::testing
