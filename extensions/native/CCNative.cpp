/*
 * Serves the native calls with a recorded alert, an indicator flag, a vibration counter, a hashed
 * device id and a spawned URL opener. The static CCNative functions replace null alert texts with
 * defaults and forward alert and indicator work to one shared CCNativeIOS object, which holds at
 * most one alert. An alert is created, may gain buttons, is shown with a Lua listener or a
 * delegate, and ends by a click, a cancel or a removal; showing it or adding buttons before it is
 * created changes nothing. A click clears the alert before it reports the choice, so the callback
 * can start a new one. The hooks for the opener and the device name take precedence over the
 * host's own services.
 */
#include "extensions/native/CCNative.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"

extern char** environ;

namespace cocos2d::extra {

namespace {

int vibrations = 0;
CCURLOpener& urlOpener() {
  // Allocated once and never deleted, so the hook stays usable while other static objects are
  // being destroyed.
  static auto* opener = new CCURLOpener();
  return *opener;
}

std::optional<std::string>& fixedDeviceName() {
  static auto* name = new std::optional<std::string>();
  return *name;
}

bool spawnOpener(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the buffers of the strings, so arguments has to stay unchanged until the
  // spawn call returns. The list must end in a null pointer.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  // The program is looked up in PATH. Success means that the child was started, not that it
  // managed to open the address.
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // Reaped aside, so that a slow opener neither blocks the frame nor stays a zombie.
  std::thread([child] {
    int status = 0;
    waitpid(child, &status, 0);
  }).detach();
  return true;
}

}  // namespace

CCNativeIOS* CCNativeIOS::sharedInstance() {
  static auto* instance = new CCNativeIOS();
  return instance;
}

void CCNativeIOS::showActivityIndicator(int) { indicatorShown_ = true; }

void CCNativeIOS::hideActivityIndicator() { indicatorShown_ = false; }

void CCNativeIOS::createAlertView(const std::string& title, const std::string& message,
                                  const std::optional<std::string>& cancelButtonTitle) {
  // A second create leaves the existing alert untouched, whether it is shown yet or not.
  if (alertExists_) return;
  alertExists_ = true;
  alertShown_ = false;
  title_ = title;
  message_ = message;
  buttons_.clear();
  if (cancelButtonTitle) buttons_.push_back(*cancelButtonTitle);
}

int CCNativeIOS::addAlertButton(const std::string& title) {
  if (!alertExists_) return 0;
  buttons_.push_back(title);
  // With a cancel button at index 0 the first added button returns 1; without one it returns 0.
  return static_cast<int>(buttons_.size()) - 1;
}

void CCNativeIOS::showAlertViewWithLuaListener(int handler) {
  // Released at once when there is no alert to keep it.
  cocos2d::ScriptHandler given(handler);
  if (!alertExists_) return;
  removeAlertViewLuaListener();
  luaListener_ = std::move(given);
  delegate_ = nullptr;
  alertShown_ = true;
  const std::int64_t scripted = HostSettings::shared().values().nativeAlertButton;
  // The click happens inside this call, so the listener may have run before it returns. A setting
  // past the last button fails the range check in clickButton and leaves the alert shown.
  if (scripted >= 0) clickButton(static_cast<int>(scripted));
}

void CCNativeIOS::showAlertViewWithDelegate(CCAlertViewDelegate* delegate) {
  if (!alertExists_) return;
  // Kept as a plain pointer and not owned: the delegate has to live until the alert is clicked,
  // removed or shown again with another receiver.
  delegate_ = delegate;
  removeAlertViewLuaListener();
  alertShown_ = true;
}

void CCNativeIOS::cancelAlertView() {
  if (!alertExists_) return;
  removeAlertView();
}

void CCNativeIOS::removeAlertView() {
  if (!alertExists_) return;
  alertExists_ = false;
  alertShown_ = false;
  title_.clear();
  message_.clear();
  buttons_.clear();
  removeAlertViewLuaListener();
  delegate_ = nullptr;
}

void CCNativeIOS::removeAlertViewLuaListener() { luaListener_.reset(); }

bool CCNativeIOS::clickButton(int index) {
  if (!alertShown_ || index < 0 || index >= static_cast<int>(buttons_.size())) return false;
  // The listener may create the next alert: this one ends first.
  CCAlertViewDelegate* delegate = delegate_;
  // Moved out first, because removeAlertView resets the member and would release the handler
  // before luaClick has used its id. The local keeps it until this function ends.
  const cocos2d::ScriptHandler handler = std::move(luaListener_);
  delegate_ = nullptr;
  removeAlertView();
  if (delegate != nullptr) delegate->onButtonClicked(index);
  if (handler && luaClick) luaClick(handler.id(), index + 1);
  return true;
}

void CCNative::showActivityIndicator() { CCNativeIOS::sharedInstance()->showActivityIndicator(0); }

void CCNative::hideActivityIndicator() { CCNativeIOS::sharedInstance()->hideActivityIndicator(); }

void CCNative::createAlert(const char* title, const char* message, const char* cancelButtonTitle) {
  std::optional<std::string> cancel;
  if (cancelButtonTitle != nullptr) cancel = cancelButtonTitle;
  CCNativeIOS::sharedInstance()->createAlertView(title != nullptr ? title : "", message != nullptr ? message : "",
                                                 cancel);
}

int CCNative::addAlertButton(const char* buttonTitle) {
  return CCNativeIOS::sharedInstance()->addAlertButton(buttonTitle != nullptr ? buttonTitle : "Button");
}

void CCNative::showAlert(int listener) { CCNativeIOS::sharedInstance()->showAlertViewWithLuaListener(listener); }

void CCNative::showAlert(CCAlertViewDelegate* delegate) {
  CCNativeIOS::sharedInstance()->showAlertViewWithDelegate(delegate);
}

void CCNative::cancelAlert() { CCNativeIOS::sharedInstance()->cancelAlertView(); }

void CCNative::openURL(const char* url) {
  if (url == nullptr) return;
  const std::string text = url;
  if (text.empty()) {
    ccSayOnceHere("CCNative::openURL: the address is empty; nothing is opened");
    return;
  }
  const std::string& program = HostSettings::shared().values().nativeUrlOpener;
  const std::vector<std::string> arguments{program.empty() ? "xdg-open" : program, text};
  // An installed hook replaces the spawn altogether, and its result is read in the same way.
  const bool started = urlOpener() ? urlOpener()(arguments) : spawnOpener(arguments);
  if (!started) ccSayOnceHere("CCNative::openURL: could not start %s", arguments[0].c_str());
}

std::string CCNative::getDeviceName() {
  if (fixedDeviceName()) return *fixedDeviceName();
  char name[256] = {};
  // One byte of the zeroed buffer is held back, so a name cut to fit still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string CCNative::getOpenUDID() {
  std::string machineId;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream file(path);
    // A missing file or an empty first line moves the search on to the next path.
    if (std::getline(file, machineId) && !machineId.empty()) break;
  }
  // The id then follows the device name, so renaming the host or calling setDeviceName changes it.
  if (machineId.empty()) machineId = getDeviceName();
  const std::string& key = HostSettings::shared().values().appName;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(machineId.data()),
       machineId.size(), digest, &length);
  static const char digits[] = "0123456789abcdef";
  std::string text;
  // 40 hex digits, the length scripts know device ids by.
  for (unsigned int i = 0; i < length && i < 20; ++i) {
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 0x0f];
  }
  return text;
}

// Returns empty text at once; nothing is asked and the arguments are ignored.
std::string CCNative::getInputText(const char*, const char*, const char*) { return std::string(); }

void CCNative::vibrate() { ++vibrations; }

int CCNative::vibrationCount() { return vibrations; }

void CCNative::setURLOpener(CCURLOpener opener) { urlOpener() = std::move(opener); }

void CCNative::setDeviceName(std::optional<std::string> name) { fixedDeviceName() = std::move(name); }

}  // namespace cocos2d::extra
