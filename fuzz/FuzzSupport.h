#pragma once

// For readers that only take a path: the input goes to one scratch file per
// process, rewritten for every run.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace varnowe_fuzz {

inline std::string scratchPath(const char* suffix) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  return (folder / ("varnowe-fuzz-" + std::to_string(getpid()) + suffix)).string();
}

inline bool writeScratch(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace varnowe_fuzz
