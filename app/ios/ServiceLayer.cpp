/*
 * Answers service calls from values held in memory and notes requests in one journal, stamped with
 * the run loop's time. Nothing here waits or schedules a callback: a fetch or an ad load only
 * stores its start time, and later queries compare that time plus the configured delay with the
 * clock. Answers are read at the moment of the query, so changing one also affects a request
 * already under way.
 */
#include "app/ios/ServiceLayer.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d {

// Allocated once and never deleted, so the layer can still be used while other static objects are
// destroyed at exit.
ServiceLayer& ServiceLayer::shared() {
  static auto* layer = new ServiceLayer();
  return *layer;
}

ServiceLayer::ServiceLayer() { reset(); }

void ServiceLayer::reset() {
  answers_ = Answers();
  journal_.clear();
  fetchedAt_.reset();
  bannerHidden_ = false;
  loadStartedAt_.reset();
  badge_ = 0;
  wallBase_ = static_cast<double>(std::time(nullptr));
  wallSetAt_ = now();
}

void ServiceLayer::applySettings(const HostSettingValues& values) {
  answers_.parameters.clear();
  const std::string& pairs = values.servicesParameters;
  size_t at = 0;
  // Splits "name=value" pairs at semicolons and each pair at its first equals sign.
  // "a=1;b=x=y;;=3" gives a "1" and b "x=y"; the empty piece and the one without a name are
  // skipped. A repeated name keeps its last value.
  while (at < pairs.size()) {
    size_t end = pairs.find(';', at);
    if (end == std::string::npos) end = pairs.size();
    const std::string pair = pairs.substr(at, end - at);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos && equals > 0)
      answers_.parameters[pair.substr(0, equals)] = pair.substr(equals + 1);
    at = end + 1;
  }
  // A negative setting means unset, so each optional is emptied first; otherwise a value from an
  // earlier call would survive. Zero is kept and means without delay, or button index 0.
  answers_.parametersAfter.reset();
  if (values.servicesParametersAfter >= 0) answers_.parametersAfter = values.servicesParametersAfter;
  answers_.interstitialLoadAfter.reset();
  if (values.servicesInterstitialAfter >= 0) answers_.interstitialLoadAfter = values.servicesInterstitialAfter;
  answers_.alertButton.reset();
  if (values.servicesAlertButton >= 0) answers_.alertButton = static_cast<int>(values.servicesAlertButton);
  answers_.systemVersion = values.servicesSystemVersion;
}

double ServiceLayer::now() const { return RunLoop::main().now(); }

// The base and the run loop time it was set at belong together. With base 1000 set at 5, the
// result at 7.5 is 1002.5.
double ServiceLayer::wallClock() const { return wallBase_ + (now() - wallSetAt_); }

void ServiceLayer::setWallClock(double secondsSince1970) {
  wallBase_ = secondsSince1970;
  wallSetAt_ = now();
}

void ServiceLayer::record(const std::string& service, const std::string& what) {
  journal_.push_back({now(), service, what});
}

std::vector<std::string> ServiceLayer::lines(const std::vector<std::string>& services) const {
  std::vector<std::string> result;
  for (const Call& call : journal_) {
    bool wanted = services.empty();
    for (const std::string& service : services) wanted = wanted || service == call.service;
    if (wanted) result.push_back(call.service + " " + call.what);
  }
  return result;
}

void ServiceLayer::analyticsStart(const std::string& key) {
  // The key is a secret of the build: the journal only notes that one was given.
  record("analytics", key.empty() ? "start without key" : "start");
}

void ServiceLayer::analyticsSetVersion(const std::string& version) { record("analytics", "version " + version); }

void ServiceLayer::analyticsFetchParameters() {
  record("analytics", "fetch");
  // A second fetch restarts the wait, so parameters that had already arrived are absent again
  // until the delay has passed.
  fetchedAt_ = now();
}

void ServiceLayer::analyticsEvent(const std::string& name) { record("analytics", "event " + name); }

std::optional<std::string> ServiceLayer::onlineParameter(const std::string& name) const {
  // Fetched at 10 with a delay of 2, parameters are absent before 12 and present from exactly 12
  // on.
  if (!fetchedAt_ || !answers_.parametersAfter || now() < *fetchedAt_ + *answers_.parametersAfter) return std::nullopt;
  auto found = answers_.parameters.find(name);
  if (found == answers_.parameters.end()) return std::nullopt;
  return found->second;
}

void ServiceLayer::shareRegister(const std::string& applicationId) {
  record("share", applicationId.empty() ? "register without id" : "register");
}

int ServiceLayer::shareSend(const std::string& title, const std::string& url) {
  record("share", "send \"" + title + "\" " + url);
  // A missing client takes precedence over the configured error code; the attempt is journaled
  // either way.
  return answers_.messagingInstalled ? answers_.shareErrorCode : -2;
}

bool ServiceLayer::shareHandleUrl(const std::string& url) {
  record("share", "handle " + url);
  return true;
}

std::string ServiceLayer::socialPresent(const std::string& text, const std::string& url) {
  record("social", "present \"" + text + "\" " + url);
  return answers_.socialResult;
}

void ServiceLayer::leaderboardAuthenticate() { record("leaderboard", "authenticate"); }

void ServiceLayer::changeAuthentication(bool authenticated) {
  // Stored before the observer runs, so an observer that reads the answers sees the new state. It
  // is called synchronously, even when the state did not change.
  answers_.localPlayerAuthenticated = authenticated;
  if (authenticationObserver_) authenticationObserver_();
}

void ServiceLayer::leaderboardReport(std::int64_t score, const std::string& category) {
  char text[64];
  // The buffer holds only the prefix and the number, at most 28 characters; the category is
  // appended as a string, so its length is not limited.
  std::snprintf(text, sizeof text, "report %" PRId64 " ", score);
  record("leaderboard", text + category);
}

void ServiceLayer::leaderboardShow() { record("leaderboard", "show"); }
void ServiceLayer::leaderboardDismiss() { record("leaderboard", "dismiss"); }

void ServiceLayer::bannerSetUp(const std::string& description) { record("banner", "set up " + description); }

void ServiceLayer::bannerSetHidden(bool hidden) {
  bannerHidden_ = hidden;
  record("banner", hidden ? "hide" : "show");
}

void ServiceLayer::interstitialLoad() {
  record("interstitial", "load");
  loadStartedAt_ = now();
}

bool ServiceLayer::interstitialReady() const {
  return loadStartedAt_ && answers_.interstitialLoadAfter && now() >= *loadStartedAt_ + *answers_.interstitialLoadAfter;
}

void ServiceLayer::interstitialShow() {
  record("interstitial", "show");
  // Showing uses up the load: interstitialReady stays false until interstitialLoad is called
  // again.
  loadStartedAt_.reset();
}

void ServiceLayer::openUrl(const std::string& url) { record("url", "open " + url); }

void ServiceLayer::showAlert(const std::string& title, const std::string& message,
                             const std::vector<std::string>& buttons) {
  std::string what = "\"" + title + "\" \"" + message + "\"";
  for (const std::string& button : buttons) what += " [" + button + "]";
  record("alert", what);
}

void ServiceLayer::setBadge(int number) {
  badge_ = number;
  record("badge", std::to_string(number));
}

}  // namespace cocos2d
