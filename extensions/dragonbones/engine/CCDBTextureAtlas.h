#pragma once

#include <map>
#include <string>

#include "extensions/dragonbones/factories/BaseFactory.h"

namespace cocos2d {
class CCTextureAtlas;
}

namespace dragonBones {

// A parsed texture atlas as one engine atlas with one quad per sub-texture
// (in name order); the quads' texture coordinates are filled here, their
// positions by the atlas nodes that draw them.
class CCDBTextureAtlas : public ITextureAtlas {
 public:
  // Takes data. Null, with a log line, when the image does not load.
  static CCDBTextureAtlas* create(TextureAtlasData* data);
  ~CCDBTextureAtlas() override;

  const std::string& getName() const override;
  void dispose() override;
  Rectangle getRegion(const std::string& name) const override;
  TextureAtlasData* getData() const override { return data; }

  cocos2d::CCTextureAtlas* getTextureAtlas() const { return textureAtlas; }
  // -1 for a name the atlas lacks.
  int getQuadIndex(const std::string& name) const;

 private:
  explicit CCDBTextureAtlas(TextureAtlasData* data);
  bool init();

  TextureAtlasData* data;
  std::map<std::string, int> quadIndexByName;
  cocos2d::CCTextureAtlas* textureAtlas = nullptr;
};

}  // namespace dragonBones
