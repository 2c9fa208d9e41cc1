#pragma once

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;

// Draws one rectangle of a texture as a coloured quad. Self-rendered, it owns
// its texture and keeps its quad in its own space; batched (a descendant of a
// CCSpriteBatchNode), it keeps its quad in the batch node's space, writes it to
// the batch node's atlas when dirty and never draws itself. Rects and offsets
// are in points; texture coordinates come from pixels (points x the content
// scale factor).
class CCSprite : public CCNode, public CCTextureProtocol {
 public:
  // The atlas index of a sprite that is in no atlas.
  static constexpr unsigned int kIndexNotInitialized = 0xffffffffu;

  // Autoreleased; null (and the half-built sprite destroyed) when the
  // initialiser fails.
  static CCSprite* create();
  static CCSprite* create(const char* filename);
  static CCSprite* create(const char* filename, const CCRect& rect);
  static CCSprite* createWithTexture(CCTexture2D* texture);
  static CCSprite* createWithTexture(CCTexture2D* texture, const CCRect& rect);
  static CCSprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
  static CCSprite* createWithSpriteFrameName(const char* spriteFrameName);

  CCSprite();
  ~CCSprite() override;

  // The white 2 x 2 texture, a zero rect.
  bool init() override;

  virtual bool initWithTexture(CCTexture2D* texture);
  virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
  virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated);
  // False for a null frame or a name the frame cache does not hold.
  virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
  virtual bool initWithSpriteFrameName(const char* spriteFrameName);
  // False when the texture cache cannot load the file.
  virtual bool initWithFile(const char* filename);
  virtual bool initWithFile(const char* filename, const CCRect& rect);

  // Ignored while batched; null puts the shared white texture in its place.
  void setTexture(CCTexture2D* texture) override;
  CCTexture2D* getTexture() override;
  void setBlendFunc(ccBlendFunc blendFunc) override;
  ccBlendFunc getBlendFunc() override;

  virtual CCSpriteBatchNode* getBatchNode();
  // The batch node's atlas while batched; null makes the sprite self-rendered
  // again with its quad back in its own space.
  virtual void setBatchNode(CCSpriteBatchNode* batchNode);

  virtual void setTextureRect(const CCRect& rect);
  // The content size becomes the untrimmed size; the rect sits at the frame's offset inside it.
  virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
  virtual void setVertexRect(const CCRect& rect);

  // The frame's texture, rect, rotation, offset and original size.
  virtual void setDisplayFrame(CCSpriteFrame* frame);
  virtual bool isFrameDisplayed(CCSpriteFrame* frame);
  // A new autoreleased frame describing what the sprite shows.
  virtual CCSpriteFrame* displayFrame();
  // The frame at the index of the animation cache's animation of that name;
  // nothing changes (logged) when there is none.
  virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);

  virtual bool isDirty();
  virtual void setDirty(bool dirty);
  // Texture coordinates of a rect in points, with the rotation and flips applied.
  virtual void updateTextureCoords(const CCRect& rect);
  // Premultiplied textures blend with (ONE, ONE_MINUS_SRC_ALPHA) and scale
  // colours by the opacity; others with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA).
  virtual void adaptBlendFuncToTexture();
  virtual void propagateReorderDirty();
  virtual void setDirtyWithChildren(bool dirty);

  using CCNode::setPosition;

  // A child of a batched sprite must be a CCSprite.
  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  void reorderChild(CCNode* child, int zOrder) override;
  void sortAllChildren() override;
  // Self-rendered only: one triangle strip straight from the quad.
  void draw() override;
  // Batched only: recomputes a dirty quad in batch space and writes it to the atlas.
  void updateTransform() override;

  // Through the parent's reorderChild before the value is stored: batch nodes
  // and batched sprites skip a reorder to the z-order the child already has.
  void setZOrder(int zOrder) override;
  void setPosition(const CCPoint& position) override;
  void setRotation(float rotation) override;
  void setRotationX(float rotationX) override;
  void setRotationY(float rotationY) override;
  void setSkewX(float skewX) override;
  void setSkewY(float skewY) override;
  void setScaleX(float scaleX) override;
  void setScaleY(float scaleY) override;
  void setScale(float scale) override;
  void setScale(float scaleX, float scaleY) override;
  void setVertexZ(float vertexZ) override;
  void setAnchorPoint(const CCPoint& anchorPoint) override;
  void ignoreAnchorPointForPosition(bool ignore) override;
  void setVisible(bool visible) override;

  void setOpacity(GLubyte opacity) override;
  void setColor(const ccColor3B& color) override;
  // Stores the flag for this sprite alone (children keep their own, which
  // follows their own textures).
  void setOpacityModifyRGB(bool modify) override;
  bool isOpacityModifyRGB() const override;
  void updateDisplayedColor(const ccColor3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;

  void setFlipX(bool flipX);
  bool isFlipX() const { return m_bFlipX; }
  void setFlipY(bool flipY);
  bool isFlipY() const { return m_bFlipY; }

  bool isTextureRectRotated() const { return m_bRectRotated; }
  unsigned int getAtlasIndex() const { return m_uAtlasIndex; }
  void setAtlasIndex(unsigned int atlasIndex) { m_uAtlasIndex = atlasIndex; }
  const CCRect& getTextureRect() const { return m_obRect; }
  const CCPoint& getOffsetPosition() const { return m_obOffsetPosition; }
  CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
  void setTextureAtlas(CCTextureAtlas* textureAtlas) { m_pobTextureAtlas = textureAtlas; }
  const ccV3F_C4B_T2F_Quad& getQuad() const { return m_sQuad; }

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;
  void updateColor();
  // Transform setters end here: marks the sprite (and its sprite subtree) dirty while batched.
  void markDirtyAfterTransformChange();
  // The quad's positions in the sprite's own space, from the offset and the rect.
  void setLocalQuadPositions();

  // A batched sprite's per-frame update reads these and writes the quad: kept together.
  CCTextureAtlas* m_pobTextureAtlas = nullptr;  // not retained
  unsigned int m_uAtlasIndex = kIndexNotInitialized;
  CCSpriteBatchNode* m_pobBatchNode = nullptr;  // not retained
  bool m_bDirty = false;
  bool m_bRecursiveDirty = false;
  bool m_bHasChildren = false;
  bool m_bShouldBeHidden = false;
  CCPoint m_obOffsetPosition;
  CCRect m_obRect;
  CCAffineTransform m_transformToBatch = CCAffineTransformIdentity;
  ccV3F_C4B_T2F_Quad m_sQuad = {};
  ccBlendFunc m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  CCTexture2D* m_pobTexture = nullptr;  // retained
  bool m_bRectRotated = false;
  CCPoint m_obUnflippedOffsetPositionFromCenter;
  bool m_bFlipX = false;
  bool m_bFlipY = false;
};

}  // namespace cocos2d
