#pragma once

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/node/CCHeldPart.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocostudio {

class CCBone;

// One collision polygon of a display with its vertices in armature space.
class ColliderBody : public cocos2d::CCObject {
 public:
  explicit ColliderBody(CCContourData* contourData);
  ~ColliderBody() override;

  virtual cocos2d::CCArray* getCalculatedVertexList() { return m_pCalculatedVertexList; }
  CCContourData* getContourData() { return m_pContourData; }

 private:
  cocos2d::CCArray* m_pCalculatedVertexList = nullptr;
  CCContourData* m_pContourData = nullptr;
};

// The collision polygons of one bone display, re-placed whenever the bone
// moves while the display is shown. Nothing collides them: the game reads them.
class CCColliderDetector : public cocos2d::CCObject, public cocos2d::CCPartHolder {
 public:
  static CCColliderDetector* create();
  static CCColliderDetector* create(CCBone* bone);

  CCColliderDetector() = default;
  ~CCColliderDetector() override;

  virtual bool init();
  virtual bool init(CCBone* bone);
  virtual CCBone* getBone() { return m_pBone; }
  virtual void setBone(CCBone* bone) { m_pBone = bone; }

  void addContourData(CCContourData* contourData);
  void addContourDataList(cocos2d::CCArray* contourDataList);
  void setActive(bool active) { m_bActive = active; }
  bool getActive() const { return m_bActive; }
  cocos2d::CCArray* getColliderBodyList() { return m_pColliderBodyList; }
  void updateTransform(const cocos2d::CCAffineTransform& t);

 private:
  cocos2d::CCHeldPart<cocos2d::CCArray> m_pColliderBodyList{this, "collider bodies"};
  CCBone* m_pBone = nullptr;
  bool m_bActive = false;
};

}  // namespace cocostudio
