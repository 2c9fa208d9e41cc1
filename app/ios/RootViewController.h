#pragma once

#include <string>

// The window's root view controller: portrait only, status bar hidden, the
// banner over the game and the interstitial on request.
class RootViewController {
 public:
  explicit RootViewController(std::string adKey) : adKey_(std::move(adKey)) {}

  void viewWillAppear() { setUpView(); }
  void setUpView();
  void setHidden(bool hidden);
  void loadAdInstl();
  // Shows a ready interstitial and loads the next at once; nothing otherwise.
  void showAdInstl();
  void attachInterstitial() { hasInterstitial_ = true; }

  bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1 || orientation == 2; }
  int supportedInterfaceOrientations() const { return 2; }
  bool shouldAutorotate() const { return true; }
  bool prefersStatusBarHidden() const { return true; }

 private:
  std::string adKey_;
  bool hasInterstitial_ = false;
};
