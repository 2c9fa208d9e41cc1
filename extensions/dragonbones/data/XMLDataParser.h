#pragma once

// Reads the skeleton XML and the texture-atlas XML into the data records.

#include "cocos2dx/base/ccCountWords.h"

namespace tinyxml2 {
class XMLElement;
}

namespace dragonBones {

class SkeletonData;
struct TextureAtlasData;

// The attributes a parse needed as numbers and found no number in: how many,
// and the first, as `the frame on line 14 has duration="six"`.
struct UnreadNumbers : cocos2d::ccFaultCount {
  UnreadNumbers() : ccFaultCount("value") {}
  // The first one's default, which it reads as.
  double firstReadsAs = 0;
};

class XMLDataParser {
 public:
  // A new SkeletonData the caller owns. Throws std::invalid_argument
  // "Nonsupport version!" unless the version is exactly "2.3", and
  // "Invalid frameRate!" when the frame rate is absent or not positive
  // (every time in the file divides by it). A null root has no version.
  // Numbers that are not numbers read as their defaults, noted in unread
  // when it is given.
  static SkeletonData* decodeSkeleton(const tinyxml2::XMLElement* root, UnreadNumbers* unread = nullptr);
  // A new TextureAtlasData the caller owns, or null for a null root.
  // Rectangles are divided by scale (a scale that is not positive counts as 1).
  static TextureAtlasData* decodeTextureAtlas(const tinyxml2::XMLElement* root, float scale,
                                              UnreadNumbers* unread = nullptr);
};

}  // namespace dragonBones
