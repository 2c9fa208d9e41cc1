#pragma once

#include <string>

#include "extensions/dragonbones/factories/BaseFactory.h"

namespace dragonBones {

class CCDBTextureAtlas;

// The factory over engine nodes: reads the two XML files through the engine's
// file utilities and builds armatures whose slots show atlas nodes.
class CCDBFactory : public BaseFactory {
 public:
  ~CCDBFactory() override;

  // A file that cannot be read or is not XML registers nothing and logs a
  // line; an unsupported skeleton throws the parser's std::invalid_argument.
  void readSkeletonFile(const std::string& path, const std::string& name) override;
  // Filed under the atlas's own name from the file, not under name.
  void readTextureAtlasFile(const std::string& path, const std::string& name) override;
  // A new TextureAtlasData whose image path is relative to the XML file, or
  // null (with a log line) for an unreadable file or an image path that
  // leaves the resource folders.
  static TextureAtlasData* readTextureAtlasDocument(const std::string& path);
  // Says, once per atlas file, that SubTextures reach past the atlas's image:
  // the file's numbers are the editor's, and a hand-written one may be off.
  static void reportRegionsOutside(const CCDBTextureAtlas& atlas, const std::string& path);

  // The name of the first registered skeleton (in name order) that holds the
  // armature, or "".
  std::string findSkeletonWith(const std::string& armatureName) const;

  Armature* makeArmature() override;
  Slot* makeSlot() override;
  Object* makeDisplay(ITextureAtlas* textureAtlas, const std::string& fullName, float pivotX, float pivotY) override;
};

}  // namespace dragonBones
