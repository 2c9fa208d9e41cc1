#pragma once

#include <vector>

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

// Draws particle systems that share its texture and blend function with one
// draw call. Each child (a CCParticleSystemQuad) owns a contiguous run of
// quads in the atlas and writes its particles straight into it. After every
// public operation: the children are sorted by z order (equal z goes after);
// a child's atlas index is the sum of the totalParticles of the children
// before it; the atlas holds exactly the sum of all of them. Children are
// never visited.
class CCParticleBatchNode : public CCNode, public CCTextureProtocol {
 public:
  static constexpr unsigned int kDefaultCapacity = 500;

  // Autoreleased; null (logged) when the atlas cannot be made.
  static CCParticleBatchNode* createWithTexture(CCTexture2D* texture, unsigned int capacity = kDefaultCapacity);
  // Null (logged) when the image cannot be loaded.
  static CCParticleBatchNode* create(const char* fileImage, unsigned int capacity = kDefaultCapacity);

  CCParticleBatchNode();
  ~CCParticleBatchNode() override;

  // False (logged) when the atlas cannot be made.
  bool initWithTexture(CCTexture2D* texture, unsigned int capacity);
  bool initWithFile(const char* fileImage, unsigned int capacity);

  // Children must be CCParticleSystemQuads without a parent; anything else is
  // refused with a log line.
  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  // Puts a system's run at an atlas index at or below the quads in use.
  void insertChild(CCParticleSystem* system, unsigned int index);
  void removeChildAtIndex(unsigned int index, bool cleanup);
  void reorderChild(CCNode* child, int zOrder) override;
  // Hides a quad; indexes outside the atlas are ignored with a log line.
  void disableParticle(unsigned int particleIndex);
  void draw() override;
  void visit() override;

  // A child's totalParticles changed from oldTotal: its run grows or shrinks
  // and later runs move. False (logged) when the atlas cannot grow.
  bool resizeRunOf(CCParticleSystem* child, unsigned int oldTotal);

  CCTexture2D* getTexture() override;
  void setTexture(CCTexture2D* texture) override;
  void setBlendFunc(ccBlendFunc blendFunc) override;
  ccBlendFunc getBlendFunc() override;

  CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
  // Retains the new atlas and releases the old one.
  void setTextureAtlas(CCTextureAtlas* atlas);

  // Kept by CCParticleSystem::setBatchNode and the system's destructor: every
  // system that points at this batch node, its children and any other a
  // script pointed here, is let go when the batch node dies.
  void attachSystem(CCParticleSystem* system);
  void detachSystem(CCParticleSystem* system);

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;

 private:
  // Inserts into the children array by z order; answers the position.
  unsigned int addChildHelper(CCParticleSystem* child, int z, int tag);
  unsigned int searchNewPositionInChildrenForZ(int z);
  void getCurrentIndex(unsigned int* oldIndex, unsigned int* newIndex, CCNode* child, int z);
  void updateAllAtlasIndexes();
  // Makes the capacity at least quads; false when the atlas cannot grow.
  bool ensureCapacity(unsigned int quads);

  CCTextureAtlas* m_pTextureAtlas = nullptr;
  ccBlendFunc m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  std::vector<CCParticleSystem*> m_attachedSystems;  // not retained
};

}  // namespace cocos2d
