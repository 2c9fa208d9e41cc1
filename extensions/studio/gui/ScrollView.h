#pragma once

#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/UIScrollInterface.h"

namespace cocos2d::ui {

enum SCROLLVIEW_DIR : int {
  SCROLLVIEW_DIR_NONE = 0,
  SCROLLVIEW_DIR_VERTICAL = 1,
  SCROLLVIEW_DIR_HORIZONTAL = 2,
  SCROLLVIEW_DIR_BOTH = 3
};

enum ScrollviewEventType : int {
  SCROLLVIEW_EVENT_SCROLL_TO_TOP = 0,
  SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM = 1,
  SCROLLVIEW_EVENT_SCROLL_TO_LEFT = 2,
  SCROLLVIEW_EVENT_SCROLL_TO_RIGHT = 3,
  SCROLLVIEW_EVENT_SCROLLING = 4,
  SCROLLVIEW_EVENT_BOUNCE_TOP = 5,
  SCROLLVIEW_EVENT_BOUNCE_BOTTOM = 6,
  SCROLLVIEW_EVENT_BOUNCE_LEFT = 7,
  SCROLLVIEW_EVENT_BOUNCE_RIGHT = 8
};

typedef void (CCObject::*SEL_ScrollViewEvent)(CCObject*, ScrollviewEventType);
#define scrollvieweventselector(_SELECTOR) (cocos2d::ui::SEL_ScrollViewEvent)(&_SELECTOR)

// The moving content of a scroll view. Percent sizes inside it are taken
// against the visible area, not against the content.
class ScrollInnerContainer : public Layout {
 public:
  static ScrollInnerContainer* create();
  const CCSize& getLayoutSize() override;
};

// Shows a larger inner container through its own clipped box. Every child
// operation goes to the container. Drags, flings, bounces and scroll-to
// commands move the container; all motion advances in the per-frame update.
class ScrollView : public Layout, public UIScrollInterface {
 public:
  ScrollView();
  ~ScrollView() override;

  static ScrollView* create();

  bool init() override;
  void update(float dt) override;
  void onEnter() override;

  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  CCNode* getChildByTag(int tag) override;
  CCArray* getChildren() override;
  unsigned int getChildrenCount() const override;
  Widget* getChildByName(const char* name) override;
  void addNode(CCNode* node) override;
  void addNode(CCNode* node, int zOrder) override;
  void addNode(CCNode* node, int zOrder, int tag) override;
  CCNode* getNodeByTag(int tag) override;
  CCArray* getNodes() override;
  void removeNode(CCNode* node) override;
  void removeNodeByTag(int tag) override;
  void removeAllNodes() override;

  void checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint) override;
  bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
  void onTouchMoved(CCTouch* touch, CCEvent* event) override;
  void onTouchEnded(CCTouch* touch, CCEvent* event) override;
  void onTouchCancelled(CCTouch* touch, CCEvent* event) override;
  std::string getDescription() const override;
  void setClippingEnabled(bool enabled) override;
  void setLayoutType(LayoutType type) override;
  LayoutType getLayoutType() const override;
  void doLayout() override;

  virtual void setDirection(SCROLLVIEW_DIR direction);
  // False when the step reached a limit and was cut to it.
  virtual bool scrollInnerBy(float x, float y);
  virtual void startInertiaIfNeeded();
  void handlePress(const CCPoint& touchPoint) override;
  void handleMove(const CCPoint& touchPoint) override;
  void handleRelease(const CCPoint& touchPoint) override;
  void interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) override;

  SCROLLVIEW_DIR getDirection() const { return m_eDirection; }
  Layout* getInnerContainer() const { return m_pInnerContainer; }
  // Never smaller than the view; the visible part stays where it was.
  void setInnerContainerSize(const CCSize& size);
  const CCSize& getInnerContainerSize() const;
  void setBounceEnabled(bool enabled) { m_bBounceEnabled = enabled; }
  bool isBounceEnabled() const { return m_bBounceEnabled; }
  void setInertiaScrollEnabled(bool enabled) { m_bInertiaScrollEnabled = enabled; }
  bool isInertiaScrollEnabled() const { return m_bInertiaScrollEnabled; }
  // The target is not retained; a later call replaces both.
  void addEventListenerScrollView(CCObject* target, SEL_ScrollViewEvent selector);

  // Each takes the time in seconds and whether the speed runs down to zero at
  // the destination. The corner and both-direction forms work only in
  // SCROLLVIEW_DIR_BOTH. Percent 0 is the top or left end.
  void scrollToBottom(float time, bool attenuated);
  void scrollToTop(float time, bool attenuated);
  void scrollToLeft(float time, bool attenuated);
  void scrollToRight(float time, bool attenuated);
  void scrollToTopLeft(float time, bool attenuated);
  void scrollToTopRight(float time, bool attenuated);
  void scrollToBottomLeft(float time, bool attenuated);
  void scrollToBottomRight(float time, bool attenuated);
  void scrollToPercentVertical(float percent, float time, bool attenuated);
  void scrollToPercentHorizontal(float percent, float time, bool attenuated);
  void scrollToPercentBothDirection(const CCPoint& percent, float time, bool attenuated);
  void jumpToBottom();
  void jumpToTop();
  void jumpToLeft();
  void jumpToRight();
  void jumpToTopLeft();
  void jumpToTopRight();
  void jumpToBottomLeft();
  void jumpToBottomRight();
  void jumpToPercentVertical(float percent);
  void jumpToPercentHorizontal(float percent);
  void jumpToPercentBothDirection(const CCPoint& percent);

 protected:
  // The inner container's removal, which holds the container as it runs.
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;
  bool hasInnerContainer(const char* operation) const;
  // A jump or a scroll computes its destination from the container's size:
  // a view whose layout waits for the next draw lays itself out first.
  virtual void layOutBeforeMoving() {}
  // False, after a log line, without a container; otherwise laid out.
  bool readyToMove(const char* operation);
  void refreshAfterResize() override;
  void createRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;
  void cloneChildrenFrom(Widget* model) override;

  void moveInnerBy(float x, float y);
  void jumpInnerTo(const CCPoint& destination);
  void startAutoScrollToDestination(const CCPoint& destination, float time, bool attenuated);
  void startAutoScroll(const CCPoint& direction, float speed, bool attenuated, float acceleration);
  void stopAutoScroll();
  void autoScrollStep(float dt);
  // Shortens the step so that the destination is not passed; true on arrival.
  bool clipToAutoScrollDestination(float& x, float& y);
  void updateBounceFlags();
  bool startBounceIfNeeded();
  void stopBounce();
  void bounceStep(float dt);
  bool bounceInnerBy(float x, float y);
  void sendScrollEvent(ScrollviewEventType type);

  ScrollInnerContainer* m_pInnerContainer = nullptr;
  SCROLLVIEW_DIR m_eDirection = SCROLLVIEW_DIR_VERTICAL;
  CCPoint m_touchBeganPoint;
  CCPoint m_touchMovedPoint;
  CCPoint m_touchEndedPoint;
  CCPoint m_touchMovingPoint;
  CCPoint m_autoScrollDir;
  float m_fTopBoundary = 0;
  float m_fBottomBoundary = 0;
  float m_fLeftBoundary = 0;
  float m_fRightBoundary = 0;
  float m_fBounceTopBoundary = 0;
  float m_fBounceBottomBoundary = 0;
  float m_fBounceLeftBoundary = 0;
  float m_fBounceRightBoundary = 0;
  bool m_bAutoScroll = false;
  float m_fAutoScrollAddUpTime = 0;
  float m_fAutoScrollOriginalSpeed = 0;
  float m_fAutoScrollAcceleration = -1000.0f;
  bool m_bIsAutoScrollSpeedAttenuated = false;
  bool m_bNeedCheckAutoScrollDestination = false;
  CCPoint m_autoScrollDestination;
  bool m_bBePressed = false;
  float m_fSlidTime = 0;
  float m_fChildFocusCancelOffset = 5.0f;
  bool m_bLeftBounceNeeded = false;
  bool m_bTopBounceNeeded = false;
  bool m_bRightBounceNeeded = false;
  bool m_bBottomBounceNeeded = false;
  bool m_bBounceEnabled = false;
  bool m_bBouncing = false;
  CCPoint m_bounceDir;
  float m_fBounceOriginalSpeed = 0;
  bool m_bInertiaScrollEnabled = true;
  CCObject* m_pScrollViewEventListener = nullptr;
  SEL_ScrollViewEvent m_pfnScrollViewEventSelector = nullptr;
};

}  // namespace cocos2d::ui
