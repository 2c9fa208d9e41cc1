#pragma once

// Reads the skeleton XML and the texture-atlas XML into the data records.

namespace tinyxml2 {
class XMLElement;
}

namespace dragonBones {

class SkeletonData;
struct TextureAtlasData;

class XMLDataParser {
 public:
  // A new SkeletonData the caller owns. Throws std::invalid_argument
  // "Nonsupport version!" unless the version is exactly "2.3", and
  // "Invalid frameRate!" when the frame rate is absent or not positive
  // (every time in the file divides by it). A null root has no version.
  static SkeletonData* decodeSkeleton(const tinyxml2::XMLElement* root);
  // A new TextureAtlasData the caller owns, or null for a null root.
  // Rectangles are divided by scale (a scale that is not positive counts as 1).
  static TextureAtlasData* decodeTextureAtlas(const tinyxml2::XMLElement* root, float scale);
};

}  // namespace dragonBones
