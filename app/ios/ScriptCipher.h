#pragma once

#include <string>

#include "cocos2dx/platform/host/HostSettings.h"

// The key and signature of the script cipher. The defaults are the ones the
// shipped archives were made with; a settings file may replace them.
//   script.cipher.key       = tofuplinsa
//   script.cipher.signature = KRET
struct ScriptCipher {
  std::string key;
  std::string signature;

  static constexpr const char* kDefaultKey = "tofuplinsa";
  static constexpr const char* kDefaultSignature = "KRET";

  static ScriptCipher fromSettings(const cocos2d::HostSettings& settings) {
    return {settings.getString("script.cipher.key", kDefaultKey),
            settings.getString("script.cipher.signature", kDefaultSignature)};
  }
};
