#pragma once

#include <set>
#include <unordered_set>

#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/node/CCTouchableRegistry.h"

namespace cocos2d {

class CCArray;
class CCSet;
class CCTouch;

// One target of the touches in progress: the node, the touch mode it had when
// chosen and, for one-by-one targets, the id of the touch it follows.
class CCTouchTargetNode : public CCObject {
 public:
  ~CCTouchTargetNode() override;

  // Autoreleased.
  static CCTouchTargetNode* create(CCNode* node);

  CCNode* getNode() const { return m_pNode; }
  int getTouchMode() const { return m_nTouchMode; }
  int getTouchId() const { return m_nTouchId; }
  void setTouchId(int touchId) { m_nTouchId = touchId; }
  // The first touch of the set, in the set's order, with the recorded id.
  CCTouch* findTouch(CCSet* touches) const;

 private:
  explicit CCTouchTargetNode(CCNode* node);

  CCNode* m_pNode = nullptr;
  int m_nTouchMode = 0;
  int m_nTouchId = 0;
};

// The root node of what the director shows: window-sized, anchored at its
// centre, positioned by its bottom-left corner. It is the touch dispatcher's
// standard delegate while it has touch-enabled nodes: a began touch with no
// touch in progress picks its targets among them, top-most drawn first, with
// a capture phase over each target's ancestors before its target phase; the
// later phases of every touch go to the targets picked then.
class CCScene : public CCLayer, public CCTouchableRegistry {
 public:
  CCScene();
  ~CCScene() override;

  // Autoreleased; null when init fails.
  static CCScene* create();
  // Content size = the director's window size; unlike a layer's, the cascade
  // bounding box and the flags stay as constructed.
  bool init() override;

  // Restarts the draw-order stamps for the frame, then visits the tree.
  void visit() override;
  // Leaves the touch dispatcher and forgets the touchable nodes and targets.
  void cleanup() override;
  CCScene* getScene() override { return this; }

  // Transition scenes answer true: the director then leaves the scenes' enter
  // and exit calls to them.
  virtual bool isTransitionScene() const { return false; }

  // Touch-enabled running nodes under the scene register here; a node is held once.
  void addTouchableNode(CCNode* node) override;
  void removeTouchableNode(CCNode* node) override;
  // For tests: how many times began touches have compared touchable nodes,
  // over the process's life: each comparison of their sort by draw order and
  // each look-up of whether a node is still one counts one.
  static unsigned long long touchableEntriesCompared();
  bool isTouchDispatchingEnabled() const { return m_bTouchDispatchingEnabled; }
  CCArray* getTouchableNodes() const { return m_pTouchableNodes; }
  CCArray* getTouchTargets() const { return m_pTouchTargets; }

  // The scene's own touch flags are fixed.
  void registerWithScene() override {}
  void unregisterFromScene() override {}
  bool isTouchCaptureEnabled() const override { return true; }
  void setTouchCaptureEnabled(bool enabled) override { (void)enabled; }
  bool isTouchSwallowEnabled() const override { return false; }
  void setTouchSwallowEnabled(bool enabled) override { (void)enabled; }
  bool isTouchEnabled() const override { return true; }
  void setTouchEnabled(bool enabled) override { (void)enabled; }
  int getTouchMode() const override { return kCCTouchesAllAtOnce; }
  void setTouchMode(int mode) override { (void)mode; }

  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

  // The dispatch entry points, called by the touch dispatcher.
  void ccTouchesBegan(CCSet* touches, CCEvent* event) override;
  void ccTouchesMoved(CCSet* touches, CCEvent* event) override;
  void ccTouchesEnded(CCSet* touches, CCEvent* event) override;
  void ccTouchesCancelled(CCSet* touches, CCEvent* event) override;

 protected:
  void enableTouchDispatching();
  // By draw order, highest first; equal orders keep their registration order.
  void sortTouchableNodes();
  void dispatchTouchEvent(CCSet* touches, CCEvent* event, int eventCode);

  std::set<int> m_touchingIds;
  CCHeldPart<CCArray> m_pTouchableNodes{this, "touchable nodes"};
  // The nodes of m_pTouchableNodes, so that whether a node is one costs a look-up.
  std::unordered_set<CCNode*> m_touchableNodeSet;
  CCHeldPart<CCArray> m_pTouchTargets{this, "touch targets"};
  bool m_bTouchDispatchingEnabled = false;
  bool m_bTouchRegistered = false;
};

}  // namespace cocos2d
