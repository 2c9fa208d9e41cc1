#pragma once

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCArray;
class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

// Draws every sprite of its subtree (all of them CCSprites sharing its
// texture) with one draw call from its texture atlas. The descendants array
// lists those sprites in atlas order: the sprite at position i owns quad i.
// Children are never visited: visit sorts them and renumbers the atlas when
// the order changed, and draw asks each child to write its dirty quads.
class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
 public:
  static constexpr unsigned int kDefaultCapacity = 29;

  // Autoreleased. Capacity 0 means kDefaultCapacity.
  static CCSpriteBatchNode* createWithTexture(CCTexture2D* texture, unsigned int capacity = kDefaultCapacity);
  // Null (logged) when the image cannot be loaded.
  static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity = kDefaultCapacity);

  CCSpriteBatchNode();
  ~CCSpriteBatchNode() override;

  // An empty texture and the default capacity.
  bool init() override;
  // False (logged) for a null texture.
  bool initWithTexture(CCTexture2D* texture, unsigned int capacity);
  bool initWithFile(const char* fileImage, unsigned int capacity);

  // Null before init.
  CCTexture2D* getTexture() override;
  void setTexture(CCTexture2D* texture) override;
  void setBlendFunc(ccBlendFunc blendFunc) override;
  ccBlendFunc getBlendFunc() override;

  CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
  // Every batched sprite of the subtree, in atlas order.
  CCArray* getDescendants() { return m_pobDescendants; }

  // Puts a sprite and its sprite subtree at the end of the atlas.
  void appendChild(CCSprite* sprite);
  // Puts a sprite and its subtree at an atlas index, shifting later ones.
  void insertChild(CCSprite* sprite, unsigned int index);
  // Takes a sprite and its subtree out of the atlas; it is self-rendered again.
  void removeSpriteFromAtlas(CCSprite* sprite);
  void removeChildAtIndex(unsigned int index, bool cleanup);

  unsigned int rebuildIndexInOrder(CCSprite* parent, unsigned int index);
  unsigned int highestAtlasIndexInChild(CCSprite* sprite);
  unsigned int lowestAtlasIndexInChild(CCSprite* sprite);
  unsigned int atlasIndexForChild(CCSprite* sprite, int z);

  // The tile-map layer's entry points: they manage the quads and the
  // descendants separately and the caller keeps them consistent.
  void insertQuadFromSprite(CCSprite* sprite, unsigned int index);
  CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* sprite, unsigned int z, int tag);

  void setReorderBatchDirty(bool dirty) { m_bReorderChildDirty = dirty; }

  // Children must be CCSprites.
  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  void reorderChild(CCNode* child, int zOrder) override;
  void sortAllChildren() override;
  void draw() override;
  void visit() override;

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;

 private:
  // A batch node made with `new` and used before its init has no atlas: what
  // needs one does nothing then, logged under `operation` unless it is null.
  bool isInitialised(const char* operation) const;
  unsigned int descendantCount() const;
  // Grows the atlas by a third (plus one, up to its limit) when it is full;
  // false when it cannot.
  bool growAtlasIfFull();
  void renumberAtlasIndex(CCSprite* sprite, unsigned int& runningIndex);
  // A sprite of another texture is drawn with this node's: said once per pair.
  void reportOtherTexture(CCSprite* sprite);
  void assignAtlasIndex(CCSprite* sprite, unsigned int& runningIndex);

  CCTextureAtlas* m_pobTextureAtlas = nullptr;
  ccBlendFunc m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  // Every batched sprite, children and theirs, in atlas order.
  CCHeldPart<CCArray> m_pobDescendants{this, "batched sprites"};
};

}  // namespace cocos2d
