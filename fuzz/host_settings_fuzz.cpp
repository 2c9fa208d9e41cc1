// Host settings files, and the typed reads of what they set.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/platform/host/HostSettings.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HostSettings settings;
  settings.loadText(std::string(reinterpret_cast<const char*>(data), size));
  for (const char* key : {"a", "n", "f", "b", "inflate.max.bytes", "ccz.key", "window.width"}) {
    settings.getString(key);
    settings.getInt(key, 0);
    settings.getFloat(key, 0);
    settings.getBool(key, false);
  }
  return 0;
}
