#pragma once

#include <string>

#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCOwnerLinks.h"

namespace cocostudio {

class CCArmature;
class CCDisplayManager;
class CCTween;

// One joint of an armature: its bind pose, the working pose its tween writes
// and the displays it shows. Every bone is a node child of its armature; the
// bone hierarchy is kept apart, child bones in this node's children array
// (their node parent stays the armature), so a bone takes no node children.
class CCBone : public cocos2d::CCNode, public OwnerLink {
 public:
  // Bones below a top bone, at most: a deeper bone is refused as a child and
  // becomes a top bone.
  static constexpr int kMaxDepth = 256;

  static CCBone* create();
  static CCBone* create(const char* name);

  CCBone() = default;
  ~CCBone() override;

  void update(float dt) override;
  bool init() override;
  void setZOrder(int zOrder) override;
  cocos2d::CCAffineTransform nodeToWorldTransform() override;
  void setColor(const cocos2d::ccColor3B& color) override;
  void setOpacity(GLubyte opacity) override;
  void updateDisplayedColor(const cocos2d::ccColor3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;
  // Refused with a log line: the children array holds the child bones.
  void addChild(cocos2d::CCNode* child, int zOrder, int tag) override;
  using cocos2d::CCNode::addChild;

  virtual bool init(const char* name);
  virtual void setTransformDirty(bool dirty) { m_bBoneTransformDirty = dirty; }
  virtual bool isTransformDirty() { return m_bBoneTransformDirty; }
  virtual void setBlendFunc(const cocos2d::ccBlendFunc& blendFunc);
  virtual cocos2d::ccBlendFunc getBlendFunc() { return m_sBlendFunc; }
  virtual void setBlendDirty(bool dirty) { m_bBlendDirty = dirty; }
  virtual bool isBlendDirty() { return m_bBlendDirty; }
  virtual cocos2d::CCAffineTransform nodeToArmatureTransform() { return m_tWorldTransform; }
  virtual cocos2d::CCArray* getColliderBodyList();
  virtual CCBoneData* getBoneData() { return m_pBoneData; }
  virtual void setBoneData(CCBoneData* boneData);
  virtual CCArmature* getArmature() { return m_pArmature; }
  // The armature lists the bone among its links and clears this when it dies.
  virtual void setArmature(CCArmature* armature);
  virtual CCArmature* getChildArmature() { return m_pChildArmature; }
  virtual void setChildArmature(CCArmature* childArmature);
  virtual CCDisplayManager* getDisplayManager() const { return m_pDisplayManager; }
  // The bone keeps a reference to its display manager; null is ignored.
  virtual void setDisplayManager(CCDisplayManager* displayManager);
  virtual bool getIgnoreMovementBoneData() { return m_bIgnoreMovementBoneData; }
  virtual void setIgnoreMovementBoneData(bool ignore) { m_bIgnoreMovementBoneData = ignore; }
  virtual void applyParentTransform(CCBone* parent);
  virtual CCFrameData* getTweenData() { return m_pTweenData; }
  virtual std::string getName() const { return m_strName; }
  virtual void setName(const std::string& name) { m_strName = name; }
  virtual CCBaseData* getWorldInfo() const { return m_pWorldInfo; }

  const std::string& name() const { return m_strName; }
  CCTween* getTween() { return m_pTween; }
  // Only the parent that lists this bone among its child bones (or none when
  // no bone lists it): a parent clears the link of the bones it lists as it dies.
  void setParentBone(CCBone* parent);
  CCBone* getParentBone() { return m_pParentBone; }
  // The child bones, or null before the first.
  cocos2d::CCArray* getChildBones() { return m_pChildren; }

  // A bone with another parent bone leaves it first; one that is this bone's
  // ancestor, or would lie deeper than kMaxDepth, is refused with a log line.
  void addChildBone(CCBone* child);
  void removeChildBone(CCBone* bone, bool recursion);
  void removeFromParent(bool recursion);
  using cocos2d::CCNode::removeFromParent;

  void updateZOrder();
  void updateColor();

  // Tweens, display managers, skins and armatures shown on this bone.
  OwnerLinks& ownerLinks() { return m_ownerLinks; }
  void forgetOwner(cocos2d::CCObject* owner) override;
  void ownerMoved(cocos2d::CCObject* owner) override;

  // Forwarded to the display manager.
  cocos2d::CCNode* getDisplayRenderNode();
  int getDisplayRenderNodeType();
  void addDisplay(CCDisplayData* displayData, int index);
  void addDisplay(cocos2d::CCNode* display, int index);
  void removeDisplay(int index);
  void changeDisplayWithIndex(int index, bool force);

 protected:
  // Takes the child bones out (removeChildBone, without recursion).
  void removeAllChildrenWhileHeld(bool cleanup) override;
  // This bone's own pose and displays; update walks the child bones after it.
  void updateSelf(float dt);

  CCBoneData* m_pBoneData = nullptr;
  CCArmature* m_pArmature = nullptr;
  cocos2d::CCHeldPart<CCArmature> m_pChildArmature{this, "child armature"};
  cocos2d::CCHeldPart<CCDisplayManager> m_pDisplayManager{this, "display manager"};
  bool m_bIgnoreMovementBoneData = false;
  CCTween* m_pTween = nullptr;
  CCFrameData* m_pTweenData = nullptr;
  std::string m_strName;
  CCBone* m_pParentBone = nullptr;
  bool m_bBoneTransformDirty = true;
  cocos2d::CCAffineTransform m_tWorldTransform = cocos2d::CCAffineTransformIdentity;
  CCBaseData* m_pWorldInfo = nullptr;
  CCBone* m_pArmatureParentBone = nullptr;
  float m_fDataVersion = 0;
  cocos2d::ccBlendFunc m_sBlendFunc = {1, 0x303};
  bool m_bBlendDirty = false;
  OwnerLinks m_ownerLinks;
};

}  // namespace cocostudio
