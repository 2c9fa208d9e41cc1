// Input scripts (the text files of touches the host plays back).
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/platform/host/InputScript.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputScript script;
  if (script.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz input")) {
    for (const InputScriptEvent& event : script.events())
      if (event.frame > InputScript::kMaxFrame) __builtin_trap();
  }
  return 0;
}
