#pragma once

#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/UIScrollInterface.h"

namespace cocos2d::ui {

enum PageViewEventType : int { PAGEVIEW_EVENT_TURNING = 0 };

enum PVTouchDir : int { PAGEVIEW_TOUCHLEFT = 0, PAGEVIEW_TOUCHRIGHT = 1 };

typedef void (CCObject::*SEL_PageViewEvent)(CCObject*, PageViewEventType);
#define pagevieweventselector(_SELECTOR) (cocos2d::ui::SEL_PageViewEvent)(&_SELECTOR)

// A horizontal row of full-size pages, one shown at a time. A drag moves the
// row; on release it turns to the neighbouring page when the current one was
// pulled past half the width, else it slides back. A turn takes 0.2 seconds
// of per-frame updates and ends with PAGEVIEW_EVENT_TURNING.
class PageView : public Layout, public UIScrollInterface {
 public:
  PageView();
  ~PageView() override;

  static PageView* create();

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

  void checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint) override;
  bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
  void onTouchMoved(CCTouch* touch, CCEvent* event) override;
  void onTouchEnded(CCTouch* touch, CCEvent* event) override;
  void onTouchCancelled(CCTouch* touch, CCEvent* event) override;
  std::string getDescription() const override;
  void setClippingEnabled(bool enabled) override;
  // Pages are always placed in a row: the layout type stays absolute.
  void setLayoutType(LayoutType type) override;
  LayoutType getLayoutType() const override;
  void doLayout() override;

  void handlePress(const CCPoint& touchPoint) override;
  void handleMove(const CCPoint& touchPoint) override;
  void handleRelease(const CCPoint& touchPoint) override;
  void interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) override;
  // False when an end of the row stopped the move.
  virtual bool scrollPagesBy(float offset);

  // Only containers become pages, each once; anything else is ignored, the
  // view itself and its ancestors with a log line.
  void addPage(Widget* page);
  void insertPage(Widget* page, int index);
  void addWidgetToPage(Widget* widget, int index, bool forceCreate);
  void removePage(Layout* page);
  void removePageAtIndex(int index);
  void removeAllPages();
  // Out-of-range indexes are ignored.
  void scrollToPage(int index);
  int getCurPageIndex() const { return m_nCurPageIndex; }
  CCArray* getPages() { return m_pPages; }
  Layout* getPage(int index);
  // The target is not retained; a later call replaces both.
  void addEventListenerPageView(CCObject* target, SEL_PageViewEvent selector);

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;
  void refreshAfterResize() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;
  void cloneChildrenFrom(Widget* model) override;

  void updatePagePositions();
  // The page at the index; null for an entry of the page array that is no
  // page of this view (scripts may change the array getPages returns).
  Layout* pageAt(unsigned int index) const;
  void movePagesBy(float offset);
  bool isPage(Widget* widget) const;
  // The widget as a new page, or null when it cannot be one.
  Layout* acceptablePage(Widget* widget) const;
  void sendPageEvent();

  int m_nCurPageIndex = 0;
  CCHeldPart<CCArray> m_pPages{this, "pages"};
  PVTouchDir m_eTouchMoveDir = PAGEVIEW_TOUCHLEFT;
  float m_fTouchStartLocation = 0;
  float m_fLeftBoundary = 0;
  float m_fRightBoundary = 0;
  bool m_bIsAutoScrolling = false;
  float m_fAutoScrollDistance = 0;
  float m_fAutoScrollSpeed = 0;
  int m_nAutoScrollDir = 0;
  float m_fChildFocusCancelOffset = 5.0f;
  CCObject* m_pPageViewEventListener = nullptr;
  SEL_PageViewEvent m_pfnPageViewEventSelector = nullptr;
};

}  // namespace cocos2d::ui
