#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/dragonbones/core/DBGeometry.h"

namespace cocos2d {
class CCTextureAtlas;
}

namespace dragonBones {

// Draws one quad of a shared engine atlas, tinted through the shader's colour
// uniform. Every node made for one sub-texture shares that quad.
class CCDBAtlasNode : public cocos2d::CCNode, public cocos2d::CCTextureProtocol, public Object {
 public:
  // Autoreleased, or null without an atlas. A quad index outside the atlas
  // makes a node that draws nothing.
  static CCDBAtlasNode* create(cocos2d::CCTextureAtlas* textureAtlas, int quadIndex, const cocos2d::CCRect& rect);
  ~CCDBAtlasNode() override;

  bool initWithTextureAtlas(cocos2d::CCTextureAtlas* textureAtlas, int quadIndex, const cocos2d::CCRect& rect);
  void draw() override;

  const cocos2d::ccColor3B& getColor() const override;
  void setColor(const cocos2d::ccColor3B& color) override;
  void setOpacity(GLubyte opacity) override;
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return opacityModifyRGB; }

  cocos2d::CCTextureAtlas* getTextureAtlas() const { return textureAtlas; }
  void setTextureAtlas(cocos2d::CCTextureAtlas* atlas);
  cocos2d::ccBlendFunc getBlendFunc() override { return blendFunc; }
  void setBlendFunc(cocos2d::ccBlendFunc value) override { blendFunc = value; }
  cocos2d::CCTexture2D* getTexture() override;
  void setTexture(cocos2d::CCTexture2D* texture) override;
  int getQuadIndex() const { return quadIndex; }

 private:
  bool drawsAQuad() const;

  cocos2d::ccColor3B colorUnmodified = {255, 255, 255};
  cocos2d::CCTextureAtlas* textureAtlas = nullptr;
  bool opacityModifyRGB = false;
  cocos2d::ccBlendFunc blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  GLint colorUniform = -1;
  int quadIndex = -1;
};

}  // namespace dragonBones
