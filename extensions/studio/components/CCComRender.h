#pragma once

#include "cocos2dx/node/CCComponent.h"

namespace cocos2d {
class CCNode;
}

namespace cocos2d::extension {

// Shows one node (a sprite, tile map, particle system, armature or interface
// layout) as a child of its owner while it is attached.
class CCComRender : public CCComponent {
 public:
  CCComRender();
  // Holds and retains the node (null allowed).
  CCComRender(CCNode* node, const char* name);
  ~CCComRender() override;

  // Autoreleased.
  static CCComRender* create(CCNode* node, const char* name);
  static CCComRender* create();

  void onEnter() override;
  void onExit() override;
  // data is a ComponentSerialData; false (the component unusable) when the
  // entry names nothing that can be shown.
  bool serialize(void* data) override;

  virtual CCNode* getNode();
  // Releases the node held, then holds and retains this one.
  virtual void setNode(CCNode* node);

 private:
  CCNode* m_pRender = nullptr;
};

}  // namespace cocos2d::extension
