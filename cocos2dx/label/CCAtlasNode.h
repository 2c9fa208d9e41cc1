#pragma once

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCTexture2D;
class CCTextureAtlas;

// A node owning one texture atlas whose texture is a grid of equal cells
// (items). Subclasses fill the quads in updateAtlasValues; the node draws the
// first "quads to draw" of them tinted by its colour and opacity through the
// "ShaderPositionTexture_uColor" program.
class CCAtlasNode : public CCNode, public CCTextureProtocol {
 public:
  // Null when the tile file does not load.
  static CCAtlasNode* create(const char* tileFile, unsigned int itemWidth, unsigned int itemHeight,
                             unsigned int itemsToRender);

  CCAtlasNode() = default;
  ~CCAtlasNode() override;

  bool initWithTileFile(const char* tileFile, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int itemsToRender);
  // Item sizes are in points (pixels when the content scale factor is
  // ignored). False for a null texture or an empty item size.
  bool initWithTexture(CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                       unsigned int itemsToRender);

  virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
  virtual void setTextureAtlas(CCTextureAtlas* textureAtlas);
  ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
  void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
  virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
  virtual void setQuadsToDraw(unsigned int quadsToDraw) { m_uQuadsToDraw = quadsToDraw; }
  // Nothing here; subclasses fill the quads.
  virtual void updateAtlasValues() {}
  CCTexture2D* getTexture() override;
  // A texture without premultiplied alpha switches to (SRC_ALPHA,
  // ONE_MINUS_SRC_ALPHA) blending and leaves the colour unmodified by opacity.
  void setTexture(CCTexture2D* texture) override;

  void draw() override;
  // With opacity modifying RGB, the node's colour is the set colour scaled by
  // the displayed opacity; getColor still answers the colour as set.
  void setColor(const ccColor3B& color) override;
  const ccColor3B& getColor() const override;
  void setOpacity(GLubyte opacity) override;
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return m_bIsOpacityModifyRGB; }

  void setIgnoreContentScaleFactor(bool ignore) { m_bIgnoreContentScaleFactor = ignore; }
  bool isIgnoreContentScaleFactor() const { return m_bIgnoreContentScaleFactor; }
  unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
  unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
  unsigned int getItemWidth() const { return m_uItemWidth; }
  unsigned int getItemHeight() const { return m_uItemHeight; }

 protected:
  // False, changing nothing, when the texture's size (a content scale near 0
  // makes it vast) holds no count of items an unsigned int can keep, or not
  // one whole item across.
  bool computeItemsPerRowAndColumn(CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight);
  void updateBlendFunc();
  void updateOpacityModifyRGB();

  unsigned int m_uItemsPerRow = 0;
  unsigned int m_uItemsPerColumn = 0;
  unsigned int m_uItemWidth = 0;
  unsigned int m_uItemHeight = 0;
  ccColor3B m_tColorUnmodified = {0, 0, 0};
  CCTextureAtlas* m_pTextureAtlas = nullptr;
  bool m_bIsOpacityModifyRGB = false;
  ccBlendFunc m_tBlendFunc = {0, 0};
  unsigned int m_uQuadsToDraw = 0;
  GLint m_nUniformColor = 0;
  bool m_bIgnoreContentScaleFactor = false;
};

}  // namespace cocos2d
