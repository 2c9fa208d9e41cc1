#pragma once

// Plain-colour PNG images written into a scratch folder, for widgets that
// size themselves from their images.

#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {

class SolidImage : public CCImage {
 public:
  SolidImage(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    auto* pixels = new unsigned char[static_cast<size_t>(width) * static_cast<size_t>(height) * 4];
    for (int i = 0; i < width * height; ++i) {
      pixels[i * 4] = r;
      pixels[i * 4 + 1] = g;
      pixels[i * 4 + 2] = b;
      pixels[i * 4 + 3] = 255;
    }
    adoptPixels(pixels, width, height, false);
  }
};

// The full path of a new white (or coloured) image of that size.
inline std::string writeSolidImage(const ScratchFolder& folder, const std::string& name, int width, int height,
                                   unsigned char r = 255, unsigned char g = 255, unsigned char b = 255) {
  SolidImage image(width, height, r, g, b);
  const std::string path = folder.path(name);
  EXPECT_TRUE(image.saveToFile(path.c_str(), false));
  return path;
}

// The scratch folder as the one search path, so that the names interface
// files hold resolve inside the resource folders as they do in a game.
class SearchPathScope {
 public:
  explicit SearchPathScope(const ScratchFolder& folder) : saved_(CCFileUtils::sharedFileUtils()->getSearchPaths()) {
    CCFileUtils::sharedFileUtils()->setSearchPaths({folder.path("")});
  }
  ~SearchPathScope() { CCFileUtils::sharedFileUtils()->setSearchPaths(saved_); }
  SearchPathScope(const SearchPathScope&) = delete;
  SearchPathScope& operator=(const SearchPathScope&) = delete;

 private:
  std::vector<std::string> saved_;
};

}  // namespace cocos2d::testing
