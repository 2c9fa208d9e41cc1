#pragma once

namespace cocos2d {

// Values of CCApplication::getCurrentLanguage.
enum ccLanguageType {
  kLanguageEnglish = 0,
  kLanguageChinese = 1,
  kLanguageFrench = 2,
  kLanguageItalian = 3,
  kLanguageGerman = 4,
  kLanguageSpanish = 5,
  kLanguageDutch = 6,
  kLanguageRussian = 7,
  kLanguageKorean = 8,
  kLanguageJapanese = 9,
  kLanguageHungarian = 10,
  kLanguagePortuguese = 11,
  kLanguageArabic = 12,
  kLanguageChineseTW = 13,
};

// Values of CCApplication::getTargetPlatform; this platform answers only
// kTargetIphone or kTargetIpad.
enum TargetPlatform {
  kTargetWindows = 0,
  kTargetLinux = 1,
  kTargetMacOS = 2,
  kTargetAndroid = 3,
  kTargetIphone = 4,
  kTargetIpad = 5,
  kTargetBlackBerry = 6,
  kTargetNaCl = 7,
  kTargetEmscripten = 8,
  kTargetTizen = 9,
};

class CCApplicationProtocol {
 public:
  virtual ~CCApplicationProtocol() = default;

  // Set up the director and the scene; false leaves the application without a
  // main loop.
  virtual bool applicationDidFinishLaunching() = 0;
  virtual void applicationDidEnterBackground() = 0;
  virtual void applicationWillEnterForeground() = 0;

  virtual void setAnimationInterval(double interval) = 0;
  virtual ccLanguageType getCurrentLanguage() = 0;
  virtual TargetPlatform getTargetPlatform() = 0;
};

}  // namespace cocos2d
