#pragma once

#include <string>

#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCOwnerLinks.h"

namespace cocostudio {

class CCBone;
class CCArmature;

// A sprite display of a bone: placed by the bone's transform and appended
// to its armature's atlas at draw time instead of drawing itself.
class CCSkin : public cocos2d::CCSprite, public OwnerLink {
 public:
  static CCSkin* create();
  static CCSkin* createWithSpriteFrameName(const char* spriteFrameName);
  static CCSkin* create(const char* fileName);

  CCSkin() = default;
  ~CCSkin() override;

  bool initWithSpriteFrameName(const char* spriteFrameName) override;
  bool initWithFile(const char* fileName) override;
  using cocos2d::CCSprite::initWithFile;
  // Recomputes the quad at every draw: the bone moves it without telling.
  void updateTransform() override;
  cocos2d::CCAffineTransform nodeToWorldTransform() override;

  virtual CCBaseData& getSkinData() { return m_sSkinData; }
  virtual void setSkinData(const CCBaseData& skinData);
  virtual CCBone* getBone() { return m_pBone; }
  // The armature and the atlas follow the bone's; with none (or a bone
  // without an armature) the skin has neither.
  virtual void setBone(CCBone* bone);
  virtual std::string getDisplayName() const { return m_strDisplayName; }

  void updateArmatureTransform();
  cocos2d::CCAffineTransform nodeToWorldTransformAR();
  CCArmature* getArmature() { return m_pArmature; }

  void forgetOwner(cocos2d::CCObject* owner) override;
  void ownerMoved(cocos2d::CCObject* owner) override;

 protected:
  CCBaseData m_sSkinData;
  CCBone* m_pBone = nullptr;
  CCArmature* m_pArmature = nullptr;
  cocos2d::CCAffineTransform m_tSkinTransform = cocos2d::CCAffineTransformIdentity;
  std::string m_strDisplayName;
};

}  // namespace cocostudio
