/*
 * Keeps track of the running application object, starts its main loop and maps the host's language
 * and device idiom to engine values. run launches the delegate first and starts the loop through
 * CCDirectorCaller only if that succeeds; the animation interval goes to the same shared caller. A
 * language name is split into components, and the first one is looked up in a table.
 */
#include "cocos2dx/platform/ios/CCApplication.h"

#include <vector>

#include "cocos2dx/platform/host/HostDevice.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"

namespace cocos2d {

namespace {

CCApplication* s_sharedApplication = nullptr;

// Locale components of an identifier such as "zh-Hant-TW" or "pt_BR".
std::vector<std::string> localeComponents(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The test is <= so that an empty name still gives one empty component, which keeps parts[0]
  // valid in languageForName.
  while (start <= name.size()) {
    size_t end = name.find_first_of("-_", start);
    if (end == std::string::npos) end = name.size();
    parts.push_back(name.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

CCApplication::CCApplication() { s_sharedApplication = this; }

CCApplication::~CCApplication() {
  // A newer instance may have taken the place, and destroying an older one must not clear it.
  if (s_sharedApplication == this) s_sharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() { return s_sharedApplication; }

int CCApplication::run() {
  if (applicationDidFinishLaunching()) CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
  return 0;
}

void CCApplication::setAnimationInterval(double interval) {
  CCDirectorCaller::sharedDirectorCaller()->setAnimationInterval(interval);
}

ccLanguageType CCApplication::languageForName(const std::string& languageName) {
  std::vector<std::string> parts = localeComponents(languageName);
  const std::string& language = parts[0];
  if (language == "zh") {
    // The script code is the four-letter component after the language.
    bool traditional = parts.size() > 1 && parts[1] == "Hant";
    return traditional ? kLanguageChineseTW : kLanguageChinese;
  }
  static const struct {
    const char* code;
    ccLanguageType language;
  } kLanguages[] = {{"en", kLanguageEnglish},   {"fr", kLanguageFrench},     {"it", kLanguageItalian},
                    {"de", kLanguageGerman},    {"es", kLanguageSpanish},    {"nl", kLanguageDutch},
                    {"ru", kLanguageRussian},   {"ko", kLanguageKorean},     {"ja", kLanguageJapanese},
                    {"hu", kLanguageHungarian}, {"pt", kLanguagePortuguese}, {"ar", kLanguageArabic}};
  // Regions are ignored, so "pt-BR" matches "pt"; a code outside the table, such as "sv", falls
  // back to English.
  for (const auto& entry : kLanguages)
    if (language == entry.code) return entry.language;
  return kLanguageEnglish;
}

ccLanguageType CCApplication::getCurrentLanguage() { return languageForName(hostPreferredLanguage()); }

TargetPlatform CCApplication::getTargetPlatform() {
  return hostDeviceIdiom() == HostIdiom::Pad ? kTargetIpad : kTargetIphone;
}

}  // namespace cocos2d
