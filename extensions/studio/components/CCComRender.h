#pragma once

#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/node/CCHeldPart.h"

namespace cocos2d {
class CCNode;
}

namespace cocos2d::extension {

// Shows one node (a sprite, tile map, particle system, armature or interface
// layout) as a child of its owner while it is attached.
class CCComRender : public CCComponent, public CCPartHolder {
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
  // Releases the node held, then holds and retains this one; refused with a
  // log line for a node that holds the component.
  virtual void setNode(CCNode* node);

 private:
  CCHeldPart<CCNode> m_pRender{this, "node"};
};

}  // namespace cocos2d::extension
