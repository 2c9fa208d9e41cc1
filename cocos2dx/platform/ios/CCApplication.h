#pragma once

#include <string>

#include "cocos2dx/platform/CCApplicationProtocol.h"

namespace cocos2d {

// The engine's handle on the running application. The shell's application
// delegate derives from it; exactly one instance exists at a time.
class CCApplication : public CCApplicationProtocol {
 public:
  CCApplication();
  ~CCApplication() override;

  // The recorded instance; null before the delegate is constructed.
  static CCApplication* sharedApplication();

  // Launches the delegate and, when it answers true, starts the main loop.
  // Always 0. The frames themselves run in the host's run loop afterwards.
  int run();

  void setAnimationInterval(double interval) override;
  ccLanguageType getCurrentLanguage() override;
  TargetPlatform getTargetPlatform() override;

  // The language table, on an iOS language name ("zh-Hant", "pt-BR", "sv").
  static ccLanguageType languageForName(const std::string& languageName);
};

}  // namespace cocos2d
