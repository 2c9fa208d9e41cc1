#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCOwnerLinks.h"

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
class CCArmature : public cocos2d::CCNode, public cocos2d::CCBlendProtocol, public OwnerLink {
 public:
  // Armatures shown inside one another, at most; past it the chain counts as
  // a loop (an armature shown inside itself) and is cut.
  static constexpr int kMaxNesting = 64;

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
  // Leaving the batch node (for any other parent or none) drops it.
  void setParent(cocos2d::CCNode* parent) override;

  virtual bool init(const char* name);
  // A parent bone that belongs to this armature (or to one shown inside it)
  // is refused with a log line, as setParentBone refuses it.
  virtual bool init(const char* name, CCBone* parentBone);
  virtual void addBone(CCBone* bone, const char* parentName);
  virtual CCBone* getBone(const char* name) const;
  // Only for a bone of this armature; another is refused with a log line.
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
  // Kept by reference, so a purge of the data manager leaves it alive.
  virtual void setArmatureData(CCArmatureData* armatureData);
  // A nested armature draws in the batch node of the armature it is shown in.
  virtual CCBatchNode* getBatchNode() const;
  // Only the batch node this armature is a child of, or none; the skins then
  // take their atlases from where the armature now draws.
  virtual void setBatchNode(CCBatchNode* batchNode);
  virtual std::string getName() const { return m_strName; }
  virtual void setName(const std::string& name) { m_strName = name; }
  virtual cocos2d::CCTextureAtlas* getTextureAtlas() const { return m_pAtlas; }
  // Kept by reference: a script may hand over an atlas that nothing else holds.
  virtual void setTextureAtlas(cocos2d::CCTextureAtlas* atlas);
  virtual CCBone* getParentBone() { return m_pParentBone; }
  // The bone lists this armature among its links and clears this when it dies.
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

  // Whether the bone is one of this armature's, or of an armature shown
  // inside it however deep (or the chain of parent bones is past kMaxNesting):
  // showing this armature on it would nest the armature in itself.
  bool holdsBone(CCBone* bone);
  // The armature this one is shown in, through parent bones, or itself.
  CCArmature* outermostArmature();
  // Whether this armature's transform, or (drawn in a batch node) that of the
  // armature it is shown in, changed since the last update.
  bool isPlacementDirty();
  // Points every skin of every bone, and of the armatures shown in them, at
  // the atlas it now draws into.
  void refreshSkinAtlases();

  // Bones and animations that point at this armature.
  OwnerLinks& ownerLinks() { return m_ownerLinks; }
  void forgetOwner(cocos2d::CCObject* owner) override;
  void ownerMoved(cocos2d::CCObject* owner) override;

  // Draws what the atlas holds and empties it; batch nodes flush the same way.
  static void flush(cocos2d::CCTextureAtlas* atlas);

 protected:
  void drawSetup();

  CCArmatureData* m_pArmatureData = nullptr;
  CCBatchNode* m_pBatchNode = nullptr;
  std::string m_strName;
  cocos2d::CCTextureAtlas* m_pAtlas = nullptr;
  CCBone* m_pParentBone = nullptr;
  float m_fVersion = 0;
  bool m_bArmatureTransformDirty = true;
  cocos2d::CCHeldPart<cocos2d::CCDictionary> m_pBoneDic{this, "bones"};
  cocos2d::CCHeldPart<cocos2d::CCArray> m_pTopBoneList{this, "top bones"};
  cocos2d::ccBlendFunc m_sBlendFunc = {1, 0x303};
  cocos2d::CCPoint m_pOffsetPoint;
  cocos2d::CCHeldPart<CCArmatureAnimation> m_pAnimation{this, "animation"};
  cocos2d::CCHeldPart<cocos2d::CCDictionary> m_pTextureAtlasDic{this, "texture atlases"};
  OwnerLinks m_ownerLinks;
};

}  // namespace cocostudio
