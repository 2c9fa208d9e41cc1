#pragma once

#include <string>

namespace cocos2d {

// What the device would report on iOS, answered from the settings (screen.*,
// device.*, app.language; defaults and ranges in HostSettingKeys.cpp). An
// idiom of "none" is a device that does not answer the idiom query; without
// app.language the language comes from LANGUAGE / LC_ALL / LC_MESSAGES /
// LANG, else "en".
enum class HostIdiom { None, Phone, Pad, Other };

struct HostScreen {
  float widthInPoints;
  float heightInPoints;
  float scale;
};

HostScreen hostMainScreen();
HostIdiom hostDeviceIdiom();
// The density the settings force, or -1 when the device's own rule applies.
int hostDPIOverride();
// The device's rule: scale x 132 on a pad, x 160 on another answered idiom,
// x 163 on a phone or when the idiom is not answered; truncated.
int densityForScreen(float scale, HostIdiom idiom);

// The user's most preferred language as iOS spells it ("en", "zh-Hant", "pt-BR").
std::string hostPreferredLanguage();
// Turns a POSIX locale name ("zh_TW.UTF-8", "pt_BR", "C") into that spelling;
// empty for names that carry no language (C, POSIX, empty).
std::string languageFromLocaleName(const std::string& localeName);

}  // namespace cocos2d
