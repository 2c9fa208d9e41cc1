// Asset packages: the bytes as a downloaded package, extracted into a scratch
// folder; nothing may land outside it.
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "extensions/assets/PackageExtractor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A plain buffer: it outlives the exit handler that removes the folder.
  static char folder[] = "/tmp/varnowe-package-fuzz-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(folder) == nullptr) return false;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  if (!made) return 0;
  const std::string root = folder;
  const std::string package = root + "/package.zip";
  const std::string storage = root + "/storage/";
  std::filesystem::remove_all(storage);
  std::filesystem::create_directories(storage);
  if (std::FILE* file = std::fopen(package.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  std::atomic<bool> abort{false};
  cocos2d::extension::extractPackage(package, storage, size % 2 == 0, 1 << 20, &abort);
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name != "package.zip" && name != "storage") __builtin_trap();
  }
  return 0;
}
