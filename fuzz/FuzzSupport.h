#pragma once

// For readers that only take a path: the input goes to one scratch file per
// process, rewritten for every run, and removed (with anything made under it)
// when the process exits normally; a crash leaves it for a look.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace varnowe_fuzz {

inline std::set<std::string>& scratchPaths() {
  static auto* paths = new std::set<std::string>();
  return *paths;
}

inline void removeScratchPaths() {
  std::error_code error;
  for (const std::string& path : scratchPaths()) std::filesystem::remove_all(path, error);
}

inline std::string scratchPath(const char* suffix) {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  const std::string path = (folder / ("varnowe-fuzz-" + std::to_string(getpid()) + suffix)).string();
  if (scratchPaths().empty()) std::atexit(removeScratchPaths);
  scratchPaths().insert(path);
  return path;
}

inline bool writeScratch(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace varnowe_fuzz
