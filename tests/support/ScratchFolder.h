#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace cocos2d::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A folder under the system temporary folder (TMPDIR where it is set),
// removed with everything in it.
// Its name is the prefix and six random characters.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix = "varnowe-test-")
      : ScratchFolder(prefix, std::filesystem::temp_directory_path().string()) {}
  // The same in the base folder given, made where it is missing: kShortBase
  // for a test whose paths must stay short whatever TMPDIR names.
  ScratchFolder(const std::string& prefix, const std::string& base) {
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    std::string pattern = (std::filesystem::path(base) / (prefix + "XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    EXPECT_NE(mkdtemp(buffer.data()), nullptr);
    path_ = buffer.data();
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  static constexpr const char* kShortBase = "/tmp";

  std::string path(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

  std::string write(const std::string& name, const Bytes& data) const {
    std::string full = path(name);
    std::ofstream out(full, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return full;
  }

 private:
  std::string path_;
};

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::string& path) {
  const Bytes bytes = readBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace cocos2d::testing
