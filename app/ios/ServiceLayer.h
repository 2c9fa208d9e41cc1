#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cocos2d {

struct HostSettingValues;

// The platform services that have no peer on this host (analytics, sharing,
// leaderboards, ads, URLs, alerts, the badge) answer from here: a settings file
// or a test sets the answers, and every call is journaled with the virtual time
// it was made at. Nothing reaches a network. Main thread only.
class ServiceLayer {
 public:
  struct Call {
    double time;          // seconds on the run loop's clock
    std::string service;  // "analytics", "share", "social", "leaderboard", "banner", "interstitial", "url", "alert",
                          // "badge", "script"
    std::string what;
  };

  // What the services answer; tests and the settings file fill it in.
  struct Answers {
    // Online parameters and when they arrive after the fetch; never when unset.
    std::map<std::string, std::string> parameters;
    std::optional<double> parametersAfter;
    bool messagingInstalled = true;
    int shareErrorCode = 0;               // the messaging client's response to a share
    std::string socialResult = "done";    // "done", "cancelled" or "unavailable"
    std::vector<std::int64_t> topScores;  // the leaderboard query's scores, best first
    bool topScoresFail = false;
    bool localPlayerAuthenticated = false;
    std::optional<double> interstitialLoadAfter;  // seconds a load takes; never done when unset
    std::optional<int> alertButton;               // the button index the user taps; none: the alert stays up
    std::string systemVersion = "10.0";
  };

  static ServiceLayer& shared();

  Answers& answers() { return answers_; }
  const std::vector<Call>& journal() const { return journal_; }
  void clearJournal() { journal_.clear(); }
  // The answers the settings file gives.
  void applySettings(const HostSettingValues& values);
  // Forgets the answers, the journal and every service's state.
  void reset();

  // The journal's entries whose service is one of the given ones, as
  // "service what" lines.
  std::vector<std::string> lines(const std::vector<std::string>& services = {}) const;

  void record(const std::string& service, const std::string& what);

  // Analytics with online parameters.
  void analyticsStart(const std::string& key);
  void analyticsSetVersion(const std::string& version);
  void analyticsFetchParameters();
  void analyticsEvent(const std::string& name);
  // Absent until the parameters have arrived or when not defined.
  std::optional<std::string> onlineParameter(const std::string& name) const;

  // The messaging-share client.
  void shareRegister(const std::string& applicationId);
  bool messagingInstalled() const { return answers_.messagingInstalled; }
  // The client's response code to a request sent now.
  int shareSend(const std::string& title, const std::string& url);
  bool shareHandleUrl(const std::string& url);

  // The social sheet: its result, or "unavailable" when none can be made.
  std::string socialPresent(const std::string& text, const std::string& url);

  // Leaderboards.
  void leaderboardAuthenticate();
  // What the platform's authentication-change notification does: the local
  // player is now signed in or out, and the observer (the Game Center
  // helper) is told. The observer outlives reset().
  void changeAuthentication(bool authenticated);
  void setAuthenticationObserver(std::function<void()> observer) { authenticationObserver_ = std::move(observer); }
  void leaderboardReport(std::int64_t score, const std::string& category);
  void leaderboardShow();
  void leaderboardDismiss();

  // Banner and interstitial.
  void bannerSetUp(const std::string& description);
  void bannerSetHidden(bool hidden);
  bool bannerHidden() const { return bannerHidden_; }
  void interstitialLoad();
  bool interstitialReady() const;
  void interstitialShow();

  void openUrl(const std::string& url);
  void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons);
  void setBadge(int number);
  int badge() const { return badge_; }

  // Seconds since 1970 as the platform reports them: the real clock unless a
  // test sets it; it moves on with the run loop's clock.
  double wallClock() const;
  void setWallClock(double secondsSince1970);

 private:
  ServiceLayer();
  double now() const;

  Answers answers_;
  std::vector<Call> journal_;
  std::optional<double> fetchedAt_;
  bool bannerHidden_ = false;
  std::optional<double> loadStartedAt_;
  int badge_ = 0;
  double wallBase_ = 0;
  double wallSetAt_ = 0;
  std::function<void()> authenticationObserver_;
};

}  // namespace cocos2d
