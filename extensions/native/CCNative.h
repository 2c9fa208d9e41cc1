#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d::extra {

class CCAlertViewDelegate {
 public:
  virtual ~CCAlertViewDelegate() = default;
  // index counts from 0, the cancel button first.
  virtual void onButtonClicked(int index) = 0;
};

// The alert and indicator keeper. This host has no dialog service of its own:
// a shown alert is recorded, and whoever plays the user (a test, or the
// setting "native.alertButton" for a scripted run) picks a button with
// clickButton.
class CCNativeIOS {
 public:
  static CCNativeIOS* sharedInstance();

  void showActivityIndicator(int style);
  void hideActivityIndicator();
  bool isActivityIndicatorShown() const { return indicatorShown_; }

  void createAlertView(const std::string& title, const std::string& message,
                       const std::optional<std::string>& cancelButtonTitle);
  int addAlertButton(const std::string& title);
  void showAlertViewWithLuaListener(int handler);
  void showAlertViewWithDelegate(CCAlertViewDelegate* delegate);
  void cancelAlertView();
  void removeAlertView();

  // The button with this 0-based index was chosen; false when no alert is shown.
  bool clickButton(int index);

  bool hasAlert() const { return alertExists_; }
  bool isAlertShown() const { return alertShown_; }
  const std::string& alertTitle() const { return title_; }
  const std::string& alertMessage() const { return message_; }
  const std::vector<std::string>& alertButtons() const { return buttons_; }

  // Tells a Lua listener {action = "clicked", buttonIndex = index + 1}; set by
  // the Lua bindings. The alert owns the listener's handler.
  std::function<void(int handler, int buttonIndex)> luaClick;

 private:
  void removeAlertViewLuaListener();

  bool indicatorShown_ = false;
  bool alertExists_ = false;
  bool alertShown_ = false;
  std::string title_;
  std::string message_;
  std::vector<std::string> buttons_;
  CCAlertViewDelegate* delegate_ = nullptr;
  cocos2d::ScriptHandler luaListener_;
};

// Launches the URL opener with an argument vector; returns whether it started.
using CCURLOpener = std::function<bool(const std::vector<std::string>& arguments)>;

class CCNative {
 public:
  static void showActivityIndicator();
  static void hideActivityIndicator();
  static void createAlert(const char* title, const char* message, const char* cancelButtonTitle);
  static int addAlertButton(const char* buttonTitle);
  static void showAlert(int listener);
  static void showAlert(CCAlertViewDelegate* delegate);
  static void cancelAlert();
  // Any address of any scheme (mailto:, tel:, a store's own), handed whole
  // as the one argument of the opener program (setting "native.urlOpener"),
  // never through a shell; nil and "" open nothing.
  static void openURL(const char* url);
  static std::string getDeviceName();
  // A keyed hash of the machine id under the application's name
  // (setting "app.name"); the machine id itself never leaves.
  static std::string getOpenUDID();
  static std::string getInputText(const char* title, const char* message, const char* defaultValue);
  static void vibrate();

  // Recorded services for tests and headless runs.
  static int vibrationCount();
  static void setURLOpener(CCURLOpener opener);  // empty: spawn the opener program
  static void setDeviceName(std::optional<std::string> name);
};

}  // namespace cocos2d::extra
