#pragma once

#include <cstdint>
#include <string>

// Authentication, score reports, the leaderboard view and the top-score
// query, over the recorded leaderboard service.
class GameKitHelper {
 public:
  static GameKitHelper* sharedGameKitHelper();
  ~GameKitHelper();
  // Forgets the shared helper; tests make a new one after changing the version.
  static void purgeSharedHelper();

  // "4.1" and later, compared number by number.
  static bool isGameCenterAvailable();
  bool gameCenterAvailable() const { return gameCenterAvailable_; }

  // The observer of the service layer's authentication changes, where Game
  // Center is available: logs each change of the local player's state once.
  void authenticationChanged();
  void authenticateLocalUser();
  void reportScore(std::int64_t score, const std::string& category);
  void showLeaderboard();
  void leaderboardViewControllerDidFinish();
  bool leaderboardShown() const { return holder_; }
  // The best score of everyone, sent to the controller when there is one.
  void retrieveTopXScores(int count, const std::string& category);

 private:
  GameKitHelper();

  bool gameCenterAvailable_ = false;
  bool userAuthenticated_ = false;
  bool holder_ = false;
};

// Numeric, part by part: "10.0" is above "4.1". Negative, zero or positive.
int compareVersions(const std::string& left, const std::string& right);
