#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocos2d {
class CCTexture2D;
class CCTextureAtlas;
}  // namespace cocos2d

namespace cocostudio {

class CCBone;
class CCBatchNode;
class CCArmatureAnimation;

// The node that shows one armature: builds its bones from the data
// manager's records, advances its animation every frame and draws the
// bones' sprite displays batched into one atlas per texture.
class CCArmature : public cocos2d::CCNode, public cocos2d::CCBlendProtocol {
 public:
  static CCArmature* create();
  // Null (with a log line) when the data manager holds no armature of that name.
  static CCArmature* create(const char* name);
  static CCArmature* create(const char* name, CCBone* parentBone);

  CCArmature() = default;
  ~CCArmature() override;

  void update(float dt) override;
  bool init() override;
  void onEnter() override;
  void onExit() override;
  void draw() override;
  void visit() override;
  cocos2d::CCRect boundingBox() override;
  cocos2d::CCRect getCascadeBoundingBox() override;
  cocos2d::CCAffineTransform nodeToParentTransform() override;

  virtual bool init(const char* name);
  virtual bool init(const char* name, CCBone* parentBone);
  virtual void addBone(CCBone* bone, const char* parentName);
  virtual CCBone* getBone(const char* name) const;
  virtual void changeBoneParent(CCBone* bone, const char* parentName);
  virtual void removeBone(CCBone* bone, bool recursion);
  virtual void updateOffsetPoint();
  void setBlendFunc(cocos2d::ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
  cocos2d::ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }
  // The armature keeps a reference to its animation; null is ignored.
  virtual void setAnimation(CCArmatureAnimation* animation);
  virtual CCArmatureAnimation* getAnimation() { return m_pAnimation; }
  virtual cocos2d::CCTextureAtlas* getTexureAtlasWithTexture(cocos2d::CCTexture2D* texture);
  virtual void drawContour();
  virtual CCArmatureData* getArmatureData() const { return m_pArmatureData; }
  virtual void setArmatureData(CCArmatureData* armatureData) { m_pArmatureData = armatureData; }
  virtual CCBatchNode* getBatchNode() const { return m_pBatchNode; }
  virtual void setBatchNode(CCBatchNode* batchNode) { m_pBatchNode = batchNode; }
  virtual std::string getName() const { return m_strName; }
  virtual void setName(const std::string& name) { m_strName = name; }
  virtual cocos2d::CCTextureAtlas* getTextureAtlas() const { return m_pAtlas; }
  // Kept by reference: a script may hand over an atlas that nothing else holds.
  virtual void setTextureAtlas(cocos2d::CCTextureAtlas* atlas);
  virtual CCBone* getParentBone() { return m_pParentBone; }
  virtual void setParentBone(CCBone* parentBone);
  virtual float getVersion() const { return m_fVersion; }
  virtual void setVersion(float version) { m_fVersion = version; }
  virtual bool getArmatureTransformDirty() const { return m_bArmatureTransformDirty; }

  cocos2d::CCDictionary* getBoneDic() { return m_pBoneDic; }
  cocos2d::CCArray* getTopBoneList() { return m_pTopBoneList; }
  CCBone* getBoneAtPoint(float x, float y);
  // The bone of that name, made (parents first) from its record when missing.
  CCBone* createBone(const char* boneName);
  const cocos2d::CCPoint& getOffsetPoint() const { return m_pOffsetPoint; }

  // Draws what the atlas holds and empties it; batch nodes flush the same way.
  static void flush(cocos2d::CCTextureAtlas* atlas);

 protected:
  // inProgress holds the names whose parents are being made, to cut cycles.
  CCBone* createBone(const std::string& boneName, std::vector<std::string>& inProgress);
  void drawSetup();

  CCArmatureData* m_pArmatureData = nullptr;
  CCBatchNode* m_pBatchNode = nullptr;
  std::string m_strName;
  cocos2d::CCTextureAtlas* m_pAtlas = nullptr;
  CCBone* m_pParentBone = nullptr;
  float m_fVersion = 0;
  bool m_bArmatureTransformDirty = true;
  cocos2d::CCDictionary* m_pBoneDic = nullptr;
  cocos2d::CCArray* m_pTopBoneList = nullptr;
  cocos2d::ccBlendFunc m_sBlendFunc = {1, 0x303};
  cocos2d::CCPoint m_pOffsetPoint;
  CCArmatureAnimation* m_pAnimation = nullptr;
  cocos2d::CCDictionary* m_pTextureAtlasDic = nullptr;
};

}  // namespace cocostudio
