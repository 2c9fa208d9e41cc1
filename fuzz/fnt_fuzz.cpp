// Bitmap-font descriptions (.fnt, text form), read from a file as labels read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/label/CCBMFontConfiguration.h"
#include "fuzz/FuzzSupport.h"

using namespace cocos2d;

// Loads the description inside its own autorelease pool, then checks that the character set and
// the definitions agree; the pop releases the configuration before the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = varnowe_fuzz::scratchPath(".fnt");
  if (!varnowe_fuzz::writeScratch(path, data, size)) return 0;
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  if (CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(path.c_str())) {
    // An id listed in the set but without a definition stops the run here.
    for (unsigned int id : *configuration->getCharacterSet())
      if (configuration->charDefinition(id) == nullptr) __builtin_trap();
  }
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return 0;
}
