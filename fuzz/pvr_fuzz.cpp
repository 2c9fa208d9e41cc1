// PVR headers (versions 2 and 3) and their level tables; no GL is touched:
// the GPU facts the parser asks about are set by hand.
#include <cstddef>
#include <cstdint>

#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexturePVR.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool configured = [] {
    CCConfiguration::GPUInfo info;
    info.extensions = "GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA888";
    info.maxTextureSize = 4096;
    CCConfiguration::sharedConfiguration()->applyGPUInfo(info);
    return true;
  }();
  (void)configured;
  if (size > 0xFFFFFFFFu) return 0;
  const unsigned int length = static_cast<unsigned int>(size);
  for (int version = 2; version <= 3; ++version) {
    CCTexturePVR* pvr = new CCTexturePVR();
    const bool parsed = version == 2 ? pvr->parseHeaderV2(data, length) : pvr->parseHeaderV3(data, length);
    if (parsed) {
      if (pvr->getNumberOfMipmaps() > kCCPVRMipmapMax) __builtin_trap();
      // Each level lies inside the input, so together they fit in it.
      uint64_t total = 0;
      for (unsigned int level = 0; level < pvr->getNumberOfMipmaps(); ++level) total += pvr->getMipmapLength(level);
      if (total > size) __builtin_trap();
    }
    pvr->release();
  }
  return 0;
}
