#pragma once

#include <string>

#include "cocos2dx/platform/host/HostSettings.h"

// The key and signature of the script cipher: the settings' script.cipher.key
// and script.cipher.signature, whose defaults are the ones the shipped
// archives were made with.
struct ScriptCipher {
  std::string key;
  std::string signature;

  static ScriptCipher fromSettings(const cocos2d::HostSettings& settings) {
    return {settings.values().scriptCipherKey, settings.values().scriptCipherSignature};
  }
};
