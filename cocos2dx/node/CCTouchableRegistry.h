#pragma once

namespace cocos2d {

class CCNode;

// The root that keeps the touch-enabled running nodes under it: the scene.
// Nodes register through this interface so that the node floor never needs
// the scene's own header.
class CCTouchableRegistry {
 public:
  virtual void addTouchableNode(CCNode* node) = 0;
  virtual void removeTouchableNode(CCNode* node) = 0;

 protected:
  ~CCTouchableRegistry() = default;
};

}  // namespace cocos2d
