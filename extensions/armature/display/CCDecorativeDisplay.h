#pragma once

#include "cocos2dx/node/CCNode.h"
#include "extensions/armature/data/CCDatas.h"

namespace cocostudio {

class CCColliderDetector;

// One display of a bone: its node, the data it was made from and the
// collision polygons of its texture.
class CCDecorativeDisplay : public cocos2d::CCObject, public cocos2d::CCPartHolder {
 public:
  static CCDecorativeDisplay* create();

  CCDecorativeDisplay() = default;
  ~CCDecorativeDisplay() override;

  virtual bool init() { return true; }
  virtual cocos2d::CCNode* getDisplay() { return m_pDisplay; }
  virtual void setDisplay(cocos2d::CCNode* display);
  virtual CCDisplayData* getDisplayData() { return m_pDisplayData; }
  virtual void setDisplayData(CCDisplayData* data);
  virtual CCColliderDetector* getColliderDetector() { return m_pColliderDetector; }
  virtual void setColliderDetector(CCColliderDetector* detector);

 protected:
  cocos2d::CCHeldPart<cocos2d::CCNode> m_pDisplay{this, "display"};
  CCDisplayData* m_pDisplayData = nullptr;
  cocos2d::CCHeldPart<CCColliderDetector> m_pColliderDetector{this, "collider detector"};
};

}  // namespace cocostudio
