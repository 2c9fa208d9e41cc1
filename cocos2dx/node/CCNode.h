#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/input/CCTouchDelegateProtocol.h"
#include "cocos2dx/node/CCHeldPart.h"
#include "cocos2dx/script/CCScriptSupport.h"

namespace cocos2d {

class CCAction;
class CCActionManager;
class CCArray;
class CCCamera;
class CCComponent;
class CCComponentContainer;
class CCGLProgram;
class CCGridBase;
class CCScene;
class CCScheduler;
class CCSet;
class CCTouch;
class WeakNode;

// The base of every element of the scene graph: a 2D transform, an ordered
// list of children, a parent link, colour and opacity, and the links to the
// scheduler and the action manager through which it runs updates and actions.
// Script listeners attached to it hear about its life cycle, frames and touches.
class CCNode : public CCScriptEventDispatcher, public CCTouchDelegate, public CCPartHolder {
 public:
  CCNode();
  ~CCNode() override;

  // Autoreleased; null when init fails.
  static CCNode* create();

  // Per-frame update: tells the enter-frame listeners, then the components.
  void update(float dt) override;

  virtual bool init();

  // Stores the z-order and asks the parent to re-sort this node.
  virtual void setZOrder(int zOrder);
  // Stores the z-order only.
  virtual void storeZOrder(int zOrder);
  virtual int getZOrder() const;

  virtual void setVertexZ(float vertexZ);
  virtual float getVertexZ() const;

  virtual void setScaleX(float scaleX);
  virtual float getScaleX() const;
  virtual void setScaleY(float scaleY);
  virtual float getScaleY() const;
  virtual void setScale(float scale);
  // Scale X; meaningful only when both scales are equal.
  virtual float getScale() const;
  virtual void setScale(float scaleX, float scaleY);

  // Every other position setter goes through this one.
  virtual void setPosition(const CCPoint& position);
  virtual const CCPoint& getPosition() const;
  virtual void setPosition(float x, float y);
  virtual void getPosition(float* x, float* y) const;
  virtual void setPositionX(float x);
  virtual float getPositionX() const;
  virtual void setPositionY(float y);
  virtual float getPositionY() const;

  virtual void setSkewX(float skewX);
  virtual float getSkewX() const;
  virtual void setSkewY(float skewY);
  virtual float getSkewY() const;

  // Normalised: (0, 0) is the bottom-left corner of the content, (1, 1) the top-right.
  virtual void setAnchorPoint(const CCPoint& anchorPoint);
  virtual const CCPoint& getAnchorPoint() const;
  virtual const CCPoint& getAnchorPointInPoints() const;
  virtual void setContentSize(const CCSize& contentSize);
  virtual const CCSize& getContentSize() const;

  virtual void setVisible(bool visible);
  virtual bool isVisible() const;

  // Degrees, clockwise. setRotation sets both axes; getRotation reads the X axis.
  virtual void setRotation(float rotation);
  virtual float getRotation() const;
  virtual void setRotationX(float rotationX);
  virtual float getRotationX() const;
  virtual void setRotationY(float rotationY);
  virtual float getRotationY() const;

  // The tie-break among siblings of equal z-order: lower arrives first.
  virtual void setOrderOfArrival(unsigned int orderOfArrival);
  virtual unsigned int getOrderOfArrival() const;
  virtual void setGLServerState(int state);
  virtual int getGLServerState() const;

  // When set, the position places the bottom-left corner of the content
  // rather than the anchor point.
  virtual void ignoreAnchorPointForPosition(bool ignore);
  virtual bool isIgnoreAnchorPointForPosition() const;

  // The most levels a tree may have, root included: every walk over the tree
  // recurses once per level and must fit the stack.
  static constexpr unsigned int kMaxTreeDepth = 1024;
  // What a children array tells a script that tries to change it.
  static constexpr const char* kChildrenForScripts =
      "a node's children, which change only through the node (addChild, removeChild, reorderChild)";

  // A null child, a child that already has a parent, the node itself, one of
  // its ancestors, a node that holds this one (ccHolds), or a child whose
  // subtree would take the tree past kMaxTreeDepth levels is refused with a
  // log line.
  virtual void addChild(CCNode* child);
  virtual void addChild(CCNode* child, int zOrder);
  virtual void addChild(CCNode* child, int zOrder, int tag);
  // The first child in array order with the tag, or null.
  virtual CCNode* getChildByTag(int tag);
  // Null until the first child is added.
  virtual CCArray* getChildren();
  virtual unsigned int getChildrenCount() const;
  // Detaching a touch-enabled node (parent null) also turns its touch off.
  // Only a node that already holds this one among its children is taken as
  // parent (addChild makes that link); any other is refused with a log line,
  // so the link never outlives the parent.
  virtual void setParent(CCNode* parent);
  virtual CCNode* getParent();
  // For a node that host draws without holding it as a child (an armature
  // draws its bones' particle displays inside its own draw): the parent link
  // alone, so that the node's world transform goes through host. Either node
  // going, setParent(nullptr) or removeFromParent ends it. Refused with a log
  // line for a node some parent lists, and where the link would close a loop
  // or make the tree too deep. Not for scripts, whose setParent stays strict.
  void setDrawingParent(CCNode* host);

  virtual void removeSelf();
  virtual void removeFromParent();
  virtual void removeFromParentAndCleanup(bool cleanup);
  // A removal holds this node until all of it has run, whichever class does
  // the work: a child's exit or cleanup, and what they let go of, may take
  // this node's last holder. Classes change what removal does through
  // removeChildWhileHeld and removeAllChildrenWhileHeld, never here.
  void removeChild(CCNode* child);
  void removeChild(CCNode* child, bool cleanup);
  // The same, for a script: a node that is no child is said, once per node.
  void removeChildOrSay(CCNode* child, bool cleanup = true);
  virtual void removeChildByTag(int tag);
  virtual void removeChildByTag(int tag, bool cleanup);
  void removeAllChildren();
  void removeAllChildrenWithCleanup(bool cleanup);
  // The child moves behind the siblings that share its new z-order.
  virtual void reorderChild(CCNode* child, int zOrder);
  // Stable sort by z-order then order of arrival; only when a change asked for it.
  virtual void sortAllChildren();

  virtual CCGridBase* getGrid();
  virtual void setGrid(CCGridBase* grid);
  virtual int getTag() const;
  virtual void setTag(int tag);
  virtual void* getUserData();
  virtual void setUserData(void* userData);
  virtual CCObject* getUserObject();
  // Refused with a log line for an object that holds this node (ccMayHoldPart).
  virtual void setUserObject(CCObject* userObject);
  virtual CCGLProgram* getShaderProgram();
  virtual void setShaderProgram(CCGLProgram* shaderProgram);
  // Made on first use; the node owns it.
  virtual CCCamera* getCamera();
  virtual bool isRunning() const;

  virtual void onEnter();
  virtual void onEnterTransitionDidFinish();
  virtual void onExit();
  virtual void onExitTransitionDidStart();
  // Stops the node's actions and timers, and those of its children.
  virtual void cleanup();
  // The base node draws nothing.
  virtual void draw();
  virtual void visit();

  // The content rectangle in the parent's space.
  virtual CCRect boundingBox();
  // In world space: the box set by hand, or the union of the node's content
  // rectangle and its visible children's cascade boxes.
  virtual CCRect getCascadeBoundingBox();
  // A box with positive width and height replaces the computed one.
  virtual void setCascadeBoundingBox(const CCRect& boundingBox);
  virtual void resetCascadeBoundingBox();

  virtual void setActionManager(CCActionManager* actionManager);
  virtual CCActionManager* getActionManager();
  virtual void setScheduler(CCScheduler* scheduler);
  virtual CCScheduler* getScheduler();

  // Stamps the draw order like visit, for the descendants of batch nodes.
  virtual void updateTransform();
  virtual CCAffineTransform nodeToParentTransform();
  virtual CCAffineTransform parentToNodeTransform();
  virtual CCAffineTransform nodeToWorldTransform();
  virtual CCAffineTransform worldToNodeTransform();

  virtual bool addComponent(CCComponent* component);
  virtual bool removeComponent(const char* name);
  virtual bool removeComponent(CCComponent* component);
  virtual void removeAllComponents();

  virtual void setColor(const ccColor3B& color);
  virtual const ccColor3B& getColor() const;
  virtual const ccColor3B& getDisplayedColor() const;
  virtual GLubyte getDisplayedOpacity() const;
  virtual GLubyte getOpacity() const;
  virtual void setOpacity(GLubyte opacity);
  virtual void setOpacityModifyRGB(bool value);
  virtual bool isOpacityModifyRGB() const;
  virtual bool isCascadeColorEnabled() const;
  virtual void setCascadeColorEnabled(bool enabled);
  virtual void updateDisplayedColor(const ccColor3B& parentColor);
  virtual bool isCascadeOpacityEnabled() const;
  virtual void setCascadeOpacityEnabled(bool enabled);
  virtual void updateDisplayedOpacity(GLubyte parentOpacity);

  // The running scene this node is in, or null.
  virtual CCScene* getScene();

  // Touch: a touch-enabled node is registered with its scene while it runs;
  // the scene picks targets among the registered nodes.
  virtual void registerWithScene();
  virtual void unregisterFromScene();
  virtual bool isTouchCaptureEnabled() const;
  virtual void setTouchCaptureEnabled(bool enabled);
  virtual bool isTouchSwallowEnabled() const;
  virtual void setTouchSwallowEnabled(bool enabled);

  // Capture phase, run on the target and its ancestors before the target
  // phase. Without script listeners began and moved answer true.
  virtual bool ccTouchCaptureBegan(CCTouch* touch, CCNode* target);
  virtual bool ccTouchCaptureMoved(CCTouch* touch, CCNode* target);
  virtual void ccTouchCaptureEnded(CCTouch* touch, CCNode* target);
  virtual void ccTouchCaptureCancelled(CCTouch* touch, CCNode* target);
  virtual void ccTouchesCaptureBegan(CCSet* touches, CCNode* target);
  virtual void ccTouchesCaptureMoved(CCSet* touches, CCNode* target);
  virtual void ccTouchesCaptureEnded(CCSet* touches, CCNode* target);
  virtual void ccTouchesCaptureCancelled(CCSet* touches, CCNode* target);
  virtual void ccTouchesCaptureAdded(CCSet* touches, CCNode* target);
  virtual void ccTouchesCaptureRemoved(CCSet* touches, CCNode* target);

  virtual bool isTouchEnabled() const;
  virtual void setTouchEnabled(bool enabled);
  // kCCTouchesAllAtOnce or kCCTouchesOneByOne; a change re-registers an enabled node.
  virtual void setTouchMode(int mode);
  virtual int getTouchMode() const;

  // Target phase. Without script listeners ccTouchBegan claims the touch.
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
  void ccTouchesBegan(CCSet* touches, CCEvent* event) override;
  void ccTouchesMoved(CCSet* touches, CCEvent* event) override;
  void ccTouchesEnded(CCSet* touches, CCEvent* event) override;
  void ccTouchesCancelled(CCSet* touches, CCEvent* event) override;
  virtual void ccTouchesAdded(CCSet* touches, CCEvent* event);
  virtual void ccTouchesRemoved(CCSet* touches, CCEvent* event);

  // Hands the touch event to the installed script engine; answers its result
  // (0 when a listener declined).
  virtual int executeScriptTouchHandler(int event, CCTouch* touch, int phase);
  virtual int executeScriptTouchHandler(int event, CCSet* touches, int phase);

  // Actions, through the node's action manager. A node that is not running
  // gets its new actions paused.
  CCAction* runAction(CCAction* action);
  void stopAllActions();
  void stopAction(CCAction* action);
  void stopActionByTag(int tag);
  CCAction* getActionByTag(int tag);
  unsigned int numberOfRunningActions();

  // Updates and timers, through the node's scheduler; a node that is not
  // running gets them paused.
  void scheduleUpdate();
  // Lower priorities run first in each frame.
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  // Every frame, forever.
  void schedule(SEL_SCHEDULE selector);
  void schedule(SEL_SCHEDULE selector, float interval);
  // repeat counts the firings after the first; kCCRepeatForever never stops.
  void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
  // A null selector is ignored.
  void unschedule(SEL_SCHEDULE selector);
  // All timers and the per-frame update.
  void unscheduleAllSelectors();
  void pauseSchedulerAndActions();
  void resumeSchedulerAndActions();

  CCComponent* getComponent(const char* name) const;

  // The next computation of the node-to-parent transform appends t.
  void setAdditionalTransform(const CCAffineTransform& t);

  CCPoint convertToNodeSpace(const CCPoint& worldPoint);
  CCPoint convertToWorldSpace(const CCPoint& nodePoint);
  // Relative to the anchor point rather than the bottom-left corner.
  CCPoint convertToNodeSpaceAR(const CCPoint& worldPoint);
  CCPoint convertToWorldSpaceAR(const CCPoint& nodePoint);
  CCPoint convertTouchToNodeSpace(CCTouch* touch);
  CCPoint convertTouchToNodeSpaceAR(CCTouch* touch);

  // Multiplies the current model-view matrix by the node's transform.
  void transform();
  // Applies the transforms of every ancestor, outermost first.
  void transformAncestors();

  // The stamp of the last visit; higher means drawn later (on top).
  int getDrawOrder() const { return m_nDrawOrder; }
  void setDrawOrder(int drawOrder) { m_nDrawOrder = drawOrder; }
  // The scene resets the process-wide draw-order counter before each frame.
  static void resetDrawOrderCounter();

 protected:
  // Orders nodes by z-order, then by order of arrival; stable.
  static void sortByZOrder(CCArray* nodes);
  // The line of a call (operation: "CCNode::reorderChild") given a node that
  // is not one of this node's children, once per operation and node.
  void sayNotAChild(const char* operation, CCNode* child);
  // The work of removeChild and removeAllChildrenWithCleanup, run while they
  // hold this node. A class that calls one of these from anywhere else (to
  // skip an override) holds the node itself for as long as it goes on using it.
  virtual void removeChildWhileHeld(CCNode* child, bool cleanup);
  virtual void removeAllChildrenWhileHeld(bool cleanup);
  // Removes each of leaving that is still a child here, one after another, as
  // removeChildWhileHeld does, but marks all of them as being removed first:
  // should a listener remove this node meanwhile, its own exit and cleanup
  // leave them to this removal, which gives each its calls once. Held as
  // removeChildWhileHeld is.
  void removeChildrenWhileHeld(const std::vector<CCNode*>& leaving, bool cleanup);
  // Sends a lifecycle event (kCCNodeOnEnter ...) when the node has script listeners.
  void sendNodeEvent(int kind);
  // The box set by hand, or the union of the visible children's cascade boxes
  // alone: for a node whose children draw it around its origin, which its
  // content rectangle, starting there, does not cover.
  CCRect cascadeBoundingBoxOfChildren();
  // For nodes with their own visit: the draw-order stamp and the grid hooks
  // that CCNode::visit uses.
  void stampDrawOrder();
  bool hasActiveGrid() const;
  void gridBeforeDraw();
  void gridAfterDraw();
  // The visit of a node whose draw draws its children itself: one sorted
  // draw under the node's transform; no child is visited from here.
  void visitDrawingChildren();
  // Rebuilds and caches the node-to-parent transform with the content moved
  // by offset, in the node's own scaled and rotated axes.
  CCAffineTransform rebuildTransform(const CCPoint& offset);

  // What a moved node's setter and its transform read and write every frame
  // comes first, so that it shares the object's first cache lines.
  float m_fRotationX = 0.0f;
  float m_fRotationY = 0.0f;
  float m_fScaleX = 1.0f;
  float m_fScaleY = 1.0f;
  float m_fVertexZ = 0.0f;
  CCPoint m_obPosition;
  float m_fSkewX = 0.0f;
  float m_fSkewY = 0.0f;
  CCPoint m_obAnchorPointInPoints;
  bool m_bTransformDirty = true;
  bool m_bInverseDirty = true;
  bool m_bAdditionalTransformDirty = false;
  bool m_bVisible = true;
  bool m_bIgnoreAnchorPointForPosition = false;
  int m_nDrawOrder = 0;
  CCNode* m_pParent = nullptr;  // not retained
  CCArray* m_pChildren = nullptr;
  CCAffineTransform m_sTransform = CCAffineTransformIdentity;
  CCPoint m_obAnchorPoint;
  CCSize m_obContentSize;
  CCRect m_cascadeBoundingBox;
  CCAffineTransform m_sAdditionalTransform = CCAffineTransformIdentity;
  CCAffineTransform m_sInverse = CCAffineTransformIdentity;
  CCCamera* m_pCamera = nullptr;
  CCGridBase* m_pGrid = nullptr;
  int m_nZOrder = 0;
  int m_nTag = -1;
  void* m_pUserData = nullptr;
  CCHeldPart<CCObject> m_pUserObject{this, "user object"};
  CCGLProgram* m_pShaderProgram = nullptr;
  int m_eGLServerState = 0;
  unsigned int m_uOrderOfArrival = 0;
  CCScheduler* m_pScheduler = nullptr;
  CCActionManager* m_pActionManager = nullptr;
  bool m_bRunning = false;
  bool m_bReorderChildDirty = false;
  CCComponentContainer* m_pComponentContainer = nullptr;
  GLubyte m_displayedOpacity = 255;
  GLubyte m_realOpacity = 255;
  bool m_bOpacityModifyRGB = false;
  ccColor3B m_displayedColor = {255, 255, 255};
  ccColor3B m_realColor = {255, 255, 255};
  bool m_bCascadeColorEnabled = false;
  bool m_bCascadeOpacityEnabled = false;
  bool m_bTouchCaptureEnabled = true;
  bool m_bTouchSwallowEnabled = true;
  bool m_bTouchEnabled = false;
  int m_nTouchMode = kCCTouchesOneByOne;

 private:
  void markTransformDirty() { m_bTransformDirty = m_bInverseDirty = true; }
  void detachChild(CCNode* child, bool cleanup);
  // Whether node's parent link points here without a place among the children.
  bool drawsUnlisted(const CCNode* node) const;
  void leaveDrawingParent();
  bool hasScriptListeners() const { return scriptEventListeners != nullptr; }

  // Action-manager and grid hooks (CCNodeActions.cpp, CCNodeGrid.cpp).
  void pauseActions();
  void resumeActions();
  void removeAllActions();
  void releaseActionManager();
  void releaseGrid();

  // Set on a child while its parent's removeChild runs its exit and cleanup
  // calls, so that a script removing it again from those calls changes nothing.
  bool m_bBeingRemoved = false;
  // Whether child gets this node's exit and cleanup calls: a child still
  // listed here, unless its remover is giving it those calls itself (a
  // listener of the child removed this node meanwhile), so it gets each once.
  bool leavesWithThis(const CCNode* child) const;
  // The nodes whose parent link points here without a place among the
  // children (setDrawingParent); made on first use.
  std::unique_ptr<std::vector<CCNode*>> m_pUnlistedChildren;
  // Every WeakNode that points here, made on first use; emptied as the
  // destruction begins.
  friend class WeakNode;
  friend class HeldNodesWalk;
  std::unique_ptr<std::vector<WeakNode*>> m_pWeakNodes;
  // Where a script scheduled the update, until the update's first run finds
  // something for it to call; made only then.
  std::unique_ptr<std::string> m_pUpdateScheduledAt;
  void sayUpdateCallsNothing();
};

}  // namespace cocos2d
