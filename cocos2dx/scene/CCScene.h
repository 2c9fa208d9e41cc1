#pragma once

#include "cocos2dx/scene/CCNode.h"

namespace cocos2d {

class CCArray;

// The root node of what the director shows: window-sized, anchored at its
// centre, positioned by its bottom-left corner.
class CCScene : public CCNode {
public:
  CCScene();
  ~CCScene() override;

  // Autoreleased; null when init fails.
  static CCScene* create();
  // Content size = the director's window size.
  bool init() override;

  // Restarts the draw-order stamps for the frame, then visits the tree.
  void visit() override;
  CCScene* getScene() override { return this; }

  // Transition scenes answer true: the director then leaves the scenes' enter
  // and exit calls to them.
  virtual bool isTransitionScene() const { return false; }

  // Touch-enabled running nodes under the scene register here; the scene's
  // touch dispatch picks the targets of touches among them. A node is held once.
  void addTouchableNode(CCNode* node);
  void removeTouchableNode(CCNode* node);
  bool isTouchDispatchingEnabled() const { return m_bTouchDispatchingEnabled; }

protected:
  void enableTouchDispatching();

  CCArray* m_pTouchableNodes = nullptr;
  bool m_bTouchDispatchingEnabled = false;
};

}  // namespace cocos2d
