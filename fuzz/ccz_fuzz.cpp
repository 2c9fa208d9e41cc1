// CCZ containers and gzip files, read from a file as the engine reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "fuzz/FuzzSupport.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = varnowe_fuzz::scratchPath(".ccz");
  // Enciphered containers are read too, under a fixed key.
  static const bool keyed = (HostSettings::shared().set("ccz.key", "0123456789abcdef0123456789abcdef"), true);
  (void)keyed;
  if (!varnowe_fuzz::writeScratch(path, data, size)) return 0;
  unsigned char* out = nullptr;
  if (ccDecompressCczFile(path.c_str(), &out) < 0 && out != nullptr) __builtin_trap();
  delete[] out;
  out = nullptr;
  if (ccDecompressGzipFile(path.c_str(), &out) < 0 && out != nullptr) __builtin_trap();
  delete[] out;
  return 0;
}
