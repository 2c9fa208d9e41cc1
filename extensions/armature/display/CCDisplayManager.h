#pragma once

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"
#include "extensions/armature/utils/CCOwnerLinks.h"

namespace cocostudio {

class CCArmature;
class CCBone;
class CCDecorativeDisplay;

// The displays of one bone and the one shown now (index −1: none). The bone
// lists the manager among its links: a manager that outlives its bone (a
// script may hand it to another) has no bone and shows nothing new.
class CCDisplayManager : public cocos2d::CCObject, public OwnerLink, public cocos2d::CCPartHolder {
 public:
  static CCDisplayManager* create(CCBone* bone);

  CCDisplayManager() = default;
  ~CCDisplayManager() override;

  bool init(CCBone* bone);
  void forgetOwner(cocos2d::CCObject* owner) override;

  virtual void initDisplayList(CCBoneData* boneData);
  virtual void setCurrentDecorativeDisplay(CCDecorativeDisplay* decoDisplay);
  virtual CCDecorativeDisplay* getCurrentDecorativeDisplay() { return m_pCurrentDecoDisplay; }
  // Null outside the list.
  virtual CCDecorativeDisplay* getDecorativeDisplayByIndex(int index);
  virtual void setVisible(bool visible);
  virtual bool isVisible() { return m_bVisible; }
  virtual bool containPoint(cocos2d::CCPoint& point);
  virtual bool containPoint(float x, float y);
  virtual bool getForceChangeDisplay() { return m_bForceChangeDisplay; }
  virtual void setForceChangeDisplay(bool force) { m_bForceChangeDisplay = force; }

  // An index at or past the end hides the display, as −1 does.
  void addDisplay(CCDisplayData* displayData, int index);
  void addDisplay(cocos2d::CCNode* display, int index);
  void removeDisplay(int index);
  void changeDisplayWithIndex(int index, bool force);

  cocos2d::CCArray* getDecorativeDisplayList() { return m_pDecoDisplayList; }
  int getCurrentDisplayIndex() { return m_iDisplayIndex; }
  cocos2d::CCNode* getDisplayRenderNode() { return m_pDisplayRenderNode; }
  int getDisplayRenderNodeType() { return m_eDisplayType; }

  cocos2d::CCSize getContentSize();
  cocos2d::CCRect getBoundingBox();
  cocos2d::CCPoint getAnchorPoint();
  cocos2d::CCPoint getAnchorPointInPoints();

 protected:
  CCDecorativeDisplay* slotFor(int index);
  void refreshIfCurrent(int index);
  void dropRenderNode();
  bool hasBone(const char* operation) const;

  cocos2d::CCHeldPart<cocos2d::CCArray> m_pDecoDisplayList{this, "displays"};
  cocos2d::CCHeldPart<cocos2d::CCNode> m_pDisplayRenderNode{this, "shown display"};
  int m_eDisplayType = CS_DISPLAY_MAX;
  CCDecorativeDisplay* m_pCurrentDecoDisplay = nullptr;
  int m_iDisplayIndex = -1;
  bool m_bForceChangeDisplay = false;
  bool m_bVisible = true;
  CCBone* m_pBone = nullptr;
};

}  // namespace cocostudio
