// CCNative and CCNetwork through Lua, over the recorded service layer.

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cocos2dx/platform/host/HostSettings.h"
#include "extensions/native/CCNative.h"
#include "extensions/network/CCNetwork.h"
#include "support/CapturedStdout.h"
#include "tests/scripting/lua/bindings/extensions/extra/ExtraTestSupport.h"

namespace cocos2d::testing {
namespace {

using extra::CCNative;
using extra::CCNativeIOS;
using extra::CCNetwork;

// Alerts, the URL opener, network answers and host settings live in process-wide objects that
// outlast a test, so TearDown puts them back. A test that sets another such value must reset it
// here or in its own body.
class NativeBinding : public ExtraBindingTest {
 protected:
  void TearDown() override {
    CCNativeIOS::sharedInstance()->removeAlertView();
    CCNative::setURLOpener(nullptr);
    CCNetwork::setAnswers(std::nullopt);
    for (const char* key : {"network.flightMode", "native.urlOpener", "native.alertButton", "app.name"})
      HostSettings::shared().remove(key);
    ExtraBindingTest::TearDown();
  }
};

// Native button indexes start at 0 and Lua's at 1. Cancel is 0 and OK is 1, which addAlertButton
// returns unshifted, while the listener gets 1 + 1 = 2 for the same button. A nil title becomes
// "Button".
TEST_F(NativeBinding, ButtonAfterCancelReachesLuaAsIndexTwo) {
  run("CCNative:createAlert('T', 'M', 'Cancel')\n"
      "first = CCNative:addAlertButton('OK')\n"
      "CCNative:addAlertButton(nil)\n"
      "CCNative:showAlert(function(e) action, index = e.action, e.buttonIndex end)");
  EXPECT_EQ(number("first"), 1);
  CCNativeIOS* native = CCNativeIOS::sharedInstance();
  EXPECT_EQ(native->alertButtons(), (std::vector<std::string>{"Cancel", "OK", "Button"}));
  ASSERT_TRUE(native->clickButton(1));
  EXPECT_EQ(bytes("action"), "clicked");
  EXPECT_EQ(number("index"), 2);
  // A click also ends the alert, so the next test step could create a new one.
  EXPECT_FALSE(native->hasAlert());
}

TEST_F(NativeBinding, SecondCreateChangesNothingAndCancelTellsNobody) {
  // The nil message is stored as "" and the nil cancel title adds no button, which leaves 'A' as
  // the only one. The second createAlert is ignored while the first alert exists.
  run("CCNative:createAlert('first', nil, nil) CCNative:addAlertButton('A')\n"
      "CCNative:createAlert('second', 'x', 'y')\n"
      "told = false CCNative:showAlert(function() told = true end)");
  CCNativeIOS* native = CCNativeIOS::sharedInstance();
  EXPECT_EQ(native->alertTitle(), "first");
  EXPECT_EQ(native->alertMessage(), "");
  EXPECT_EQ(native->alertButtons(), std::vector<std::string>{"A"});
  // Cancelling drops the alert without calling the listener, and a later click finds nothing to
  // press and returns false.
  run("CCNative:cancelAlert()");
  EXPECT_FALSE(native->hasAlert());
  EXPECT_FALSE(native->clickButton(0));
  EXPECT_EQ(bytes("tostring(told)"), "false");
}

TEST_F(NativeBinding, ShowAlertNeedsAFunctionAndAnAlert) {
  struct Case {
    const char* call;
    const char* given;
    const char* expected;
  };
  // The argument number is 2 because the colon call puts the class in slot 1. An explicit nil is
  // reported with "value" as the expected type, while a wrong type or an absent argument gives
  // "[not function]".
  for (auto [call, given, expected] : {Case{"CCNative:showAlert(nil)", "nil", "value"},
                                       {"CCNative:showAlert(5)", "number", "[not function]"},
                                       {"CCNative:showAlert()", "[no object]", "[not function]"}})
    EXPECT_EQ(errorOf(call), positioned(argumentError("showAlert", 2, given, expected))) << call;
  // With a proper function but no alert created, the call raises no error and shows nothing.
  run("CCNative:showAlert(function() end)");
  EXPECT_FALSE(CCNativeIOS::sharedInstance()->isAlertShown());
  EXPECT_EQ(number("CCNative:addAlertButton('x')"), 0);
}

TEST_F(NativeBinding, ASettingAnswersAlertsInAScriptedRun) {
  // The setting holds a native index: "0" presses Cancel, which the listener sees as 1. The answer
  // arrives within showAlert, with no clickButton call, and ends the alert as a real click does.
  HostSettings::shared().set("native.alertButton", "0");
  run("CCNative:createAlert('T', 'M', 'Cancel') CCNative:addAlertButton('OK')\n"
      "CCNative:showAlert(function(e) index = e.buttonIndex end)");
  EXPECT_EQ(number("index"), 1);
  EXPECT_FALSE(CCNativeIOS::sharedInstance()->hasAlert());
}

TEST_F(NativeBinding, RecordedServices) {
  // Showing is a state and not a count: one hide undoes two shows.
  run("CCNative:showActivityIndicator() CCNative:showActivityIndicator()");
  EXPECT_TRUE(CCNativeIOS::sharedInstance()->isActivityIndicatorShown());
  run("CCNative:hideActivityIndicator()");
  EXPECT_FALSE(CCNativeIOS::sharedInstance()->isActivityIndicatorShown());
  // The count runs on across tests, so only its increase is compared.
  const int before = CCNative::vibrationCount();
  run("CCNative:vibrate()");
  EXPECT_EQ(CCNative::vibrationCount(), before + 1);
  EXPECT_EQ(bytes("CCNative:getInputText('a', nil, 'c')"), "");
  CCNative::setDeviceName(std::string("bench-7"));
  EXPECT_EQ(bytes("CCNative:getDeviceName()"), "bench-7");
  // Without a set name the device name falls back to the host's. This also clears the override,
  // which TearDown does not touch.
  CCNative::setDeviceName(std::nullopt);
  // The zeroed array and the size less one keep the name terminated even if gethostname has to cut
  // it.
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(bytes("CCNative:getDeviceName()"), host);
}

TEST_F(NativeBinding, OpenUDIDIsStableAndHidesTheMachineId) {
  const std::string id = bytes("CCNative:getOpenUDID()");
  EXPECT_EQ(id.size(), 40u);
  EXPECT_EQ(bytes("CCNative:getOpenUDID()"), id);
  const std::string machine = command("cat /etc/machine-id 2>/dev/null");
  // The comparison is skipped on a host with no machine id; otherwise its first 8 characters must
  // not appear in the identifier.
  if (machine.size() > 8) {
    EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
  }
  // The application name goes into the identifier, so two games on one machine get different ones.
  HostSettings::shared().set("app.name", "AnotherGame");
  EXPECT_NE(bytes("CCNative:getOpenUDID()"), id);
}

// Every scheme reaches the opener, each address whole as its one argument;
// nil and "" reach it not at all.
TEST_F(NativeBinding, OpenURLHandsAnAddressOfAnySchemeWholeToTheOpener) {
  std::vector<std::vector<std::string>> launched;
  // The opener records its arguments instead of starting a program. It holds a reference to the
  // local vector, so it must not be called after the test; TearDown removes it.
  CCNative::setURLOpener([&](const std::vector<std::string>& arguments) {
    launched.push_back(arguments);
    return true;
  });
  // The spaces, quotes, semicolon and $(...) are there to show that nothing splits or interprets
  // an address on its way to the opener.
  const std::vector<std::string> addresses{"https://example.invalid/a?b=1",
                                           "mailto:someone@example.invalid?subject=Hi there", "tel:+15550100",
                                           "mygame-store://item/7;$(touch x) 'two words'", "file:///etc/passwd"};
  for (const std::string& address : addresses) {
    setGlobal("url", address);
    run("CCNative:openURL(url)");
  }
  // Capture starts after the real addresses, so the log searched below comes from the nil and
  // empty calls alone.
  CapturedStdout log;
  run("CCNative:openURL(nil) CCNative:openURL('')");
  // An assertion that stops the test, because the loop below indexes launched by the position of
  // each address.
  ASSERT_EQ(launched.size(), addresses.size());
  for (size_t i = 0; i < addresses.size(); ++i)
    EXPECT_EQ(launched[i], (std::vector<std::string>{"xdg-open", addresses[i]}));
  EXPECT_NE(log.text().find("CCNative::openURL: the address is empty; nothing is opened"), std::string::npos);
}

TEST_F(NativeBinding, OpenURLNeverGoesThroughAShell) {
  // The real spawn: a command line handed to a shell would run the $(...) before returning.
  HostSettings::shared().set("native.urlOpener", "true");
  // The path lies in this test's own new directory, so a file found there could only come from the
  // $(touch ...) in the address.
  const std::string planted = dir + "/y";
  setGlobal("url", "http://x/;$(touch " + planted + ")");
  run("CCNative:openURL(url)");
  struct stat info;
  EXPECT_NE(stat(planted.c_str(), &info), 0);
}

TEST_F(NativeBinding, NetworkAnswersAndFlightMode) {
  EXPECT_EQ(number("kCCNetworkStatusNotReachable"), 0);
  EXPECT_EQ(number("kCCNetworkStatusReachableViaWiFi"), 1);
  EXPECT_EQ(number("kCCNetworkStatusReachableViaWWAN"), 2);
  // WiFi and internet are answered separately: in the second row there is no local WiFi, yet the
  // internet is reachable with status 2. hostReachable stays unset, and the host result then
  // follows the internet status, true for 1 and 2 and false for 0.
  const struct {
    int wifi, internet;
    const char* expected;
  } cases[] = {
      {1, 1, "true true 1 true"},
      {0, 2, "false true 2 true"},
      {0, 0, "false false 0 false"},
  };
  for (const auto& c : cases) {
    extra::CCNetworkAnswers answers;
    answers.localWiFi = c.wifi;
    answers.internet = c.internet;
    CCNetwork::setAnswers(answers);
    EXPECT_EQ(
        bytes("tostring(CCNetwork:isLocalWiFiAvailable()) .. ' ' .. "
              "tostring(CCNetwork:isInternetConnectionAvailable()) .. ' ' .. "
              "CCNetwork:getInternetConnectionStatus() .. ' ' .. tostring(CCNetwork:isHostNameReachable('localhost'))"),
        c.expected);
  }
  extra::CCNetworkAnswers all;
  all.localWiFi = 1;
  all.internet = 1;
  all.hostReachable = true;
  CCNetwork::setAnswers(all);
  // Flight mode wins over the answers: they report everything as reachable, and the script still
  // sees false, false and 0.
  HostSettings::shared().set("network.flightMode", "true");
  EXPECT_EQ(
      bytes("tostring(CCNetwork:isLocalWiFiAvailable()) .. ' ' .. "
            "tostring(CCNetwork:isInternetConnectionAvailable()) .. ' ' .. CCNetwork:getInternetConnectionStatus()"),
      "false false 0");
}

// Needs no Lua state, since the kind is worked out from the name alone. Loopback and an empty name
// count as not reachable, wired interfaces share status 1 with WiFi, and wwan, ppp and rmnet names
// give 2.
TEST(NetworkInterfaces, KindByName) {
  const struct {
    const char* name;
    int status;
  } cases[] = {{"lo", 0},    {"", 0},      {"eth0", 1}, {"enp3s0", 1},
               {"wlan0", 1}, {"wwan0", 2}, {"ppp0", 2}, {"rmnet_data0", 2}};
  for (const auto& c : cases) EXPECT_EQ(CCNetwork::statusOfInterface(c.name), c.status) << c.name;
}

}  // namespace
}  // namespace cocos2d::testing
