/*
 * Answers questions about the device from the settings, and about the language also from the
 * environment. The screen, idiom and dpi functions read the setting values on each call and keep
 * nothing themselves. densityForScreen and languageFromLocaleName work from their arguments alone,
 * and hostPreferredLanguage passes the locale names it finds to the latter.
 */
#include "cocos2dx/platform/host/HostDevice.h"

#include <cstdlib>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d {

HostScreen hostMainScreen() {
  const HostSettingValues& values = HostSettings::shared().values();
  return {values.screenWidth, values.screenHeight, values.screenScale};
}

HostIdiom hostDeviceIdiom() {
  const std::string& idiom = HostSettings::shared().values().deviceIdiom;
  if (idiom == "phone") return HostIdiom::Phone;
  if (idiom == "pad") return HostIdiom::Pad;
  if (idiom == "none") return HostIdiom::None;
  return HostIdiom::Other;
}

int hostDPIOverride() {
  std::int64_t dpi = HostSettings::shared().values().deviceDpi;
  return dpi > 0 ? static_cast<int>(dpi) : -1;
}

int densityForScreen(float scale, HostIdiom idiom) {
  // At scale 2 a phone gives 326, a pad 264 and Other 320.
  float base = 163;
  if (idiom == HostIdiom::Pad)
    base = 132;
  else if (idiom == HostIdiom::Other)
    base = 160;
  return static_cast<int>(scale * base);
}

std::string languageFromLocaleName(const std::string& localeName) {
  // zh_TW.UTF-8 is cut to zh_TW, then split into zh and TW, which gives zh-Hant; pt_BR gives
  // pt-BR.
  std::string name = localeName.substr(0, localeName.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "";
  std::string language = name.substr(0, name.find('_'));
  std::string region = name.find('_') == std::string::npos ? "" : name.substr(name.find('_') + 1);
  // iOS names Chinese by script, not by region.
  if (language == "zh") return (region == "TW" || region == "HK" || region == "MO") ? "zh-Hant" : "zh-Hans";
  return region.empty() ? language : language + "-" + region;
}

std::string hostPreferredLanguage() {
  const std::string& configured = HostSettings::shared().values().appLanguage;
  if (!configured.empty()) return configured;

  // LANGUAGE is a priority list ("sv:en"); the others hold one locale name.
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string entries(list);
    size_t start = 0;
    while (start <= entries.size()) {
      size_t end = entries.find(':', start);
      if (end == std::string::npos) end = entries.size();
      std::string language = languageFromLocaleName(entries.substr(start, end - start));
      // An entry without a language is skipped, so "C:sv" gives sv.
      if (!language.empty()) return language;
      start = end + 1;
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) {
      // The first variable that is set and not empty decides, even when it names no language:
      // LC_ALL=C gives en although LANG is sv_SE.
      std::string language = languageFromLocaleName(value);
      return language.empty() ? "en" : language;
    }
  }
  return "en";
}

}  // namespace cocos2d
