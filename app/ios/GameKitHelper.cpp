/*
 * Answers Game Center requests through the recorded service layer, with one helper made on first
 * use. Making the helper settles from the system version whether Game Center is there; that answer
 * gates the observer, the login and the leaderboard view, but not score reports or the top-score
 * query. The service layer's answers say whether the player is logged in, and a top score goes on
 * to the application controller.
 */
#include "app/ios/GameKitHelper.h"

#include <cstdlib>
#include <memory>

#include "app/ios/AppController.h"
#include "app/ios/ServiceLayer.h"
#include "cocos2dx/base/CCLog.h"

using cocos2d::CCLog;
using cocos2d::ServiceLayer;

namespace {
std::unique_ptr<GameKitHelper>& sharedSlot() {
  static auto* helper = new std::unique_ptr<GameKitHelper>();
  return *helper;
}

// Reads the digits at *at and steps over one dot after them, so repeated calls walk "10.0" as 10,
// then 0. With no digit there the part counts as 0.
long versionPart(const std::string& text, size_t* at) {
  long value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9') {
    // Growth stops at seven digits, so a long run can't overflow; the remaining digits are still
    // skipped.
    if (value < 1000000) value = value * 10 + (text[*at] - '0');
    ++*at;
  }
  if (*at < text.size() && text[*at] == '.') ++*at;
  return value;
}
}  // namespace

int compareVersions(const std::string& left, const std::string& right) {
  size_t l = 0, r = 0;
  while (l < left.size() || r < right.size()) {
    const size_t lastL = l, lastR = r;
    // A version that has run out gives 0, so "4.1" equals "4.1.0"; "10.0" against "4.1" is settled
    // at 10 over 4.
    long a = versionPart(left, &l), b = versionPart(right, &r);
    if (a != b) return a < b ? -1 : 1;
    if (l == lastL && r == lastR) break;  // neither moves: not a version
  }
  return 0;
}

GameKitHelper* GameKitHelper::sharedGameKitHelper() {
  std::unique_ptr<GameKitHelper>& slot = sharedSlot();
  if (!slot) slot.reset(new GameKitHelper());
  return slot.get();
}

// Pointers handed out earlier dangle after this.
void GameKitHelper::purgeSharedHelper() { sharedSlot().reset(); }

GameKitHelper::GameKitHelper() : gameCenterAvailable_(isGameCenterAvailable()) {
  if (gameCenterAvailable_) ServiceLayer::shared().setAuthenticationObserver([this] { authenticationChanged(); });
}

GameKitHelper::~GameKitHelper() {
  // The observer captures this, so it has to go before the helper does.
  if (gameCenterAvailable_) ServiceLayer::shared().setAuthenticationObserver(nullptr);
}

bool GameKitHelper::isGameCenterAvailable() {
  return compareVersions(ServiceLayer::shared().answers().systemVersion, "4.1") >= 0;
}

void GameKitHelper::authenticationChanged() {
  const bool authenticated = ServiceLayer::shared().answers().localPlayerAuthenticated;
  // Comparing with the remembered state keeps repeated notices of the same state out of the log.
  if (authenticated && !userAuthenticated_) {
    CCLog("Authentication changed: player authenticated.");
    userAuthenticated_ = true;
  } else if (!authenticated && userAuthenticated_) {
    CCLog("Authentication changed: player not authenticated");
    userAuthenticated_ = false;
  }
}

void GameKitHelper::authenticateLocalUser() {
  if (!gameCenterAvailable_) return;
  CCLog("Authenticating local user...");
  if (ServiceLayer::shared().answers().localPlayerAuthenticated) {
    CCLog("Already authenticated!");
    return;
  }
  ServiceLayer::shared().leaderboardAuthenticate();
}

void GameKitHelper::reportScore(std::int64_t score, const std::string& category) {
  ServiceLayer::shared().leaderboardReport(score, category);
  CCLog(ServiceLayer::shared().answers().localPlayerAuthenticated ? "上传分数成功" : "上传分数出错.");
}

void GameKitHelper::showLeaderboard() {
  if (!gameCenterAvailable_) return;
  holder_ = true;
  ServiceLayer::shared().leaderboardShow();
}

void GameKitHelper::leaderboardViewControllerDidFinish() {
  // Only a view that showLeaderboard() put up is dismissed, so a second finish does nothing.
  if (!holder_) return;
  holder_ = false;
  ServiceLayer::shared().leaderboardDismiss();
}

void GameKitHelper::retrieveTopXScores(int count, const std::string& category) {
  ServiceLayer& services = ServiceLayer::shared();
  services.record("leaderboard", "top " + std::to_string(count) + " " + category);
  if (services.answers().topScoresFail) CCLog("下载失败");
  const std::vector<std::int64_t>& scores = services.answers().topScores;
  if (!scores.empty()) {
    if (AppController* controller = AppController::delegate()) controller->sendToluaMaxScore(scores.front());
  }
  CCLog("下载成功....");
}
