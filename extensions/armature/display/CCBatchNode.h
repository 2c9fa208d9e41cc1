#pragma once

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {
class CCTexture2D;
class CCTextureAtlas;
}  // namespace cocos2d

namespace cocostudio {

class CCArmature;

// Holds armatures as children and lets them draw into shared atlases, so
// armatures of one texture draw together. An armature that leaves it, or
// outlives it, draws into its own atlases again.
class CCBatchNode : public cocos2d::CCNode {
 public:
  static CCBatchNode* create();

  CCBatchNode() = default;
  ~CCBatchNode() override;

  bool init() override;
  void addChild(cocos2d::CCNode* child) override;
  void addChild(cocos2d::CCNode* child, int zOrder) override;
  void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;
  void visit() override;
  void draw() override;

  virtual cocos2d::CCTextureAtlas* getTexureAtlasWithTexture(cocos2d::CCTexture2D* texture);

 protected:
  void removeChildWhileHeld(cocos2d::CCNode* child, bool cleanup) override;

  cocos2d::CCTextureAtlas* m_pAtlas = nullptr;
  cocos2d::CCHeldPart<cocos2d::CCDictionary> m_pTextureAtlasDic{this, "texture atlases"};
};

}  // namespace cocostudio
