/*
 * Shows one page at a time from a row of pages sized to the view. Page i belongs at width * (i -
 * m_nCurPageIndex), and adding, removing and resizing keep to that rule. A drag shifts the pages
 * directly through scrollPagesBy; the release picks the page to show, and scrollToPage only sets
 * up distance, speed and direction, which update uses up frame by frame before the listener is
 * told. The page list is separate from the children, so a page has to be in both.
 */
#include "extensions/studio/gui/PageView.h"

#include <cmath>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createPageViewObject() { return PageView::create(); }

cocostudio::ObjectFactory::TypeEntry s_pageViewEntry("PageView", &createPageViewObject);

constexpr float kTurnTime = 0.2f;

bool sameSize(const CCSize& a, const CCSize& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

// The page list exists from construction: a view made with new and never
// initialised is still safe to use.
PageView::PageView() { m_pPages.adopt(new CCArray()); }

PageView::~PageView() {
  m_pPageViewEventListener = nullptr;
  m_pfnPageViewEventSelector = nullptr;
  m_pPages->removeAllObjects();
}

PageView* PageView::create() {
  PageView* view = new PageView();
  if (view->init()) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool PageView::init() {
  if (!Layout::init()) return false;
  setClippingEnabled(true);
  setTouchEnabled(true);
  return true;
}

void PageView::onEnter() {
  Layout::onEnter();
  // update moves the pages, so without this a turn would be set up but not run.
  scheduleUpdate();
}

std::string PageView::getDescription() const { return "PageView"; }

// A child added this way is drawn but not listed as a page; addPage and insertPage do the listing.
void PageView::addChild(CCNode* child) { Layout::addChild(child); }
void PageView::addChild(CCNode* child, int zOrder) { Layout::addChild(child, zOrder); }
void PageView::addChild(CCNode* child, int zOrder, int tag) { Layout::addChild(child, zOrder, tag); }
CCNode* PageView::getChildByTag(int tag) { return Widget::getChildByTag(tag); }
CCArray* PageView::getChildren() { return Widget::getChildren(); }
unsigned int PageView::getChildrenCount() const { return Widget::getChildrenCount(); }
Widget* PageView::getChildByName(const char* name) { return Widget::getChildByName(name); }

void PageView::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (child == nullptr) return;
  // The list and the parent may hold the last references, and the child is used until the end. The
  // pages behind it are not moved here; removePage does that.
  child->retain();
  const bool wasPage = m_pPages->containsObject(child);
  if (wasPage) m_pPages->removeObject(child);
  Widget::removeChildWhileHeld(child, cleanup);
  m_bDoLayoutDirty = true;
  child->release();
}

void PageView::removeAllChildrenWhileHeld(bool cleanup) {
  m_pPages->removeAllObjects();
  m_nCurPageIndex = 0;
  Layout::removeAllChildrenWhileHeld(cleanup);
}

void PageView::setClippingEnabled(bool enabled) { Layout::setClippingEnabled(enabled); }
// Ignored, since a layout other than absolute would fight with the positions set here.
void PageView::setLayoutType(LayoutType type) { (void)type; }
LayoutType PageView::getLayoutType() const { return LAYOUT_ABSOLUTE; }
void PageView::doLayout() { m_bDoLayoutDirty = false; }

bool PageView::isPage(Widget* widget) const { return m_pPages->containsObject(widget); }

Layout* PageView::acceptablePage(Widget* widget) const {
  if (widget == nullptr || widget->getWidgetType() != WidgetTypeContainer || isPage(widget)) return nullptr;
  // A page another node holds would be listed here without being drawn here.
  if (widget->getParent() != nullptr) return nullptr;
  if (isSelfOrAncestor(widget)) {
    ccSayOnceOf(this, "PageView: a page view cannot be a page of itself or of its own pages");
    return nullptr;
  }
  return dynamic_cast<Layout*>(widget);
}

// Gives null for an entry that is no Layout or that this view does not hold as a child, so callers
// skip it and its place in the row stays empty.
Layout* PageView::pageAt(unsigned int index) const {
  auto* page = dynamic_cast<Layout*>(m_pPages->objectAtIndex(index));
  return page != nullptr && page->getParent() == this ? page : nullptr;
}

void PageView::addPage(Widget* widget) {
  Layout* page = acceptablePage(widget);
  if (page == nullptr) return;
  if (!sameSize(page->getSize(), m_size)) page->setSize(m_size);
  const float count = static_cast<float>(m_pPages->count());
  // The count before adding is the new page's index: with a width of 300, two pages and page 1
  // current, it lands at 300 * (2 - 1) = 300, just right of the view.
  page->setPosition(CCPoint(m_size.width * (count - static_cast<float>(m_nCurPageIndex)), 0.0f));
  m_pPages->addObject(page);
  addChild(page);
}

void PageView::insertPage(Widget* widget, int index) {
  Layout* page = acceptablePage(widget);
  if (page == nullptr || index < 0) return;
  const unsigned int count = m_pPages->count();
  if (static_cast<unsigned int>(index) >= count) {
    addPage(page);
    return;
  }
  m_pPages->insertObject(page, static_cast<unsigned int>(index));
  page->setPosition(CCPoint(m_size.width * static_cast<float>(index - m_nCurPageIndex), 0.0f));
  addChild(page);
  if (!sameSize(page->getSize(), m_size)) page->setSize(m_size);
  // The pages behind the new one move one width right. The current index stays as it is: inserting
  // at 0 with page 1 current puts the former page 0 in view under index 1.
  for (unsigned int i = static_cast<unsigned int>(index) + 1; i < m_pPages->count(); ++i) {
    if (Layout* behind = pageAt(i)) behind->setPosition(CCPoint(behind->getPosition().x + m_size.width, 0.0f));
  }
}

void PageView::addWidgetToPage(Widget* widget, int index, bool forceCreate) {
  if (widget == nullptr || index < 0) return;
  if (Layout* page = getPage(index)) {
    page->addChild(widget);
    return;
  }
  if (!forceCreate) return;
  // The new page goes to the end whatever the index: index 7 with two pages creates page 2.
  Layout* page = Layout::create();
  page->setSize(m_size);
  page->addChild(widget);
  addPage(page);
}

void PageView::removePage(Layout* page) {
  if (page == nullptr) return;
  removeChild(page, true);
  updatePagePositions();
}

void PageView::removePageAtIndex(int index) {
  if (Layout* page = getPage(index)) removePage(page);
}

void PageView::removeAllPages() { removeAllChildren(); }

Layout* PageView::getPage(int index) {
  if (m_pPages == nullptr || index < 0 || static_cast<unsigned int>(index) >= m_pPages->count()) return nullptr;
  return pageAt(static_cast<unsigned int>(index));
}

void PageView::updatePagePositions() {
  if (m_pPages == nullptr) return;
  const unsigned int count = m_pPages->count();
  if (count == 0) {
    m_nCurPageIndex = 0;
    return;
  }
  // Removing the last of three pages while it is current leaves index 2 with a count of 2, so it
  // drops to 1 and the pages sit at -width and 0.
  if (m_nCurPageIndex > static_cast<int>(count) - 1) m_nCurPageIndex = static_cast<int>(count) - 1;
  if (m_nCurPageIndex < 0) m_nCurPageIndex = 0;
  for (unsigned int i = 0; i < count; ++i) {
    if (Layout* page = pageAt(i))
      page->setPosition(CCPoint(m_size.width * (static_cast<float>(i) - static_cast<float>(m_nCurPageIndex)), 0.0f));
  }
}

void PageView::refreshAfterResize() {
  Layout::refreshAfterResize();
  m_fRightBoundary = m_size.width;
  if (m_pPages == nullptr) return;
  for (unsigned int i = 0; i < m_pPages->count(); ++i) {
    if (Layout* page = pageAt(i)) page->setSize(m_size);
  }
  updatePagePositions();
}

// Takes the new index at once and leaves the movement to update. A page at x = 300 gives a
// distance of -300, a speed of 1500 and direction 0, leftward. A page already at 0 gives distance
// 0, and the next update ends the turn and sends the event.
void PageView::scrollToPage(int index) {
  Layout* page = getPage(index);
  if (page == nullptr) return;
  m_nCurPageIndex = index;
  const float x = page->getPosition().x;
  m_fAutoScrollDistance = -x;
  m_fAutoScrollSpeed = std::fabs(x) / kTurnTime;
  m_nAutoScrollDir = x < 0.0f ? 1 : 0;
  m_bIsAutoScrolling = true;
}

void PageView::update(float dt) {
  if (!m_bIsAutoScrolling) return;
  bool ended = false;
  switch (m_nAutoScrollDir) {
    case 1: {
      float step = m_fAutoScrollSpeed * dt;
      // The last step is cut to what is left, so the page stops on its place instead of past it.
      if (m_fAutoScrollDistance - step <= 0.0f) {
        step = m_fAutoScrollDistance;
        m_fAutoScrollDistance = 0.0f;
        m_bIsAutoScrolling = false;
        ended = true;
      } else {
        m_fAutoScrollDistance -= step;
      }
      scrollPagesBy(step);
      break;
    }
    case 0: {
      const float step = m_fAutoScrollSpeed * dt;
      float move = -step;
      if (m_fAutoScrollDistance + step >= 0.0f) {
        move = m_fAutoScrollDistance;
        m_fAutoScrollDistance = 0.0f;
        m_bIsAutoScrolling = false;
        ended = true;
      } else {
        m_fAutoScrollDistance += step;
      }
      scrollPagesBy(move);
      break;
    }
    default:
      break;
  }
  if (ended) sendPageEvent();
}

// Moves the pages, but stops the end page at the boundary and then returns false. Dragging left
// with a right boundary of 300, a last page ending at 320 and an offset of -50 would reach 270, so
// the pages move by -20 only. The side checked follows the last drag direction, not the sign of
// offset.
bool PageView::scrollPagesBy(float offset) {
  // The end pages are looked up each time: the page array is the script's to change.
  Layout* first = nullptr;
  Layout* last = nullptr;
  for (unsigned int i = 0; m_pPages != nullptr && i < m_pPages->count(); ++i) {
    if (Layout* page = pageAt(i)) {
      if (first == nullptr) first = page;
      last = page;
    }
  }
  if (first == nullptr) return false;
  if (m_eTouchMoveDir == PAGEVIEW_TOUCHRIGHT) {
    const float left = first->getLeftInParent();
    if (left + offset >= m_fLeftBoundary) {
      movePagesBy(m_fLeftBoundary - left);
      return false;
    }
  } else {
    const float right = last->getRightInParent();
    if (right + offset <= m_fRightBoundary) {
      movePagesBy(m_fRightBoundary - right);
      return false;
    }
  }
  movePagesBy(offset);
  return true;
}

void PageView::movePagesBy(float offset) {
  for (unsigned int i = 0; i < m_pPages->count(); ++i) {
    if (Layout* page = pageAt(i)) page->setPosition(CCPoint(page->getPosition().x + offset, page->getPosition().y));
  }
}

void PageView::handlePress(const CCPoint& touchPoint) { m_fTouchStartLocation = convertToNodeSpace(touchPoint).x; }

void PageView::handleMove(const CCPoint& touchPoint) {
  const float x = convertToNodeSpace(touchPoint).x;
  const float offset = x - m_fTouchStartLocation;
  // Each move is measured from the one before, so the offsets add up to the drag instead of
  // growing with it. An offset of 0 keeps the last direction.
  m_fTouchStartLocation = x;
  if (offset < 0.0f) {
    m_eTouchMoveDir = PAGEVIEW_TOUCHLEFT;
  } else if (offset > 0.0f) {
    m_eTouchMoveDir = PAGEVIEW_TOUCHRIGHT;
  }
  scrollPagesBy(offset);
}

void PageView::handleRelease(const CCPoint& touchPoint) {
  (void)touchPoint;
  const int count = static_cast<int>(m_pPages->count());
  Layout* current = getPage(m_nCurPageIndex);
  if (count == 0 || current == nullptr) return;
  const float position = current->getPosition().x;
  const float half = m_size.width * 0.5f;
  // Half a width decides: at 300 wide, a page dragged to -160 turns to the next one and one at
  // -140 slides back. At either end there is no neighbour, so the pages jump back without an
  // animation or an event.
  if (position <= -half) {
    if (m_nCurPageIndex >= count - 1) {
      scrollPagesBy(-position);
    } else {
      scrollToPage(m_nCurPageIndex + 1);
    }
  } else if (position >= half) {
    if (m_nCurPageIndex <= 0) {
      scrollPagesBy(-position);
    } else {
      scrollToPage(m_nCurPageIndex - 1);
    }
  } else {
    scrollToPage(m_nCurPageIndex);
  }
}

void PageView::interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) {
  switch (handleState) {
    case 0:
      handlePress(touchPoint);
      break;
    case 1:
      // Small moves stay with the child and leave m_fTouchStartLocation alone, so the first move
      // past the limit brings the whole distance: with a limit of 5, moves from 100 to 104 and
      // then 108 shift nothing at first and then 8.
      if (sender == nullptr || std::fabs(sender->getTouchStartPos().x - touchPoint.x) <= m_fChildFocusCancelOffset) {
        break;
      }
      sender->setFocused(false);
      handleMove(touchPoint);
      break;
    case 2:
      handleRelease(touchPoint);
      break;
    default:
      break;
  }
}

void PageView::checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint) {
  interceptChildTouch(handleState, sender, touchPoint);
}

bool PageView::onTouchBegan(CCTouch* touch, CCEvent* event) {
  const bool pass = Widget::onTouchBegan(touch, event);
  if (m_bHit) handlePress(touch->getLocation());
  return pass;
}

void PageView::onTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  m_touchMovePos = touch->getLocation();
  // The callbacks below may drop the last reference to this view, so it holds itself until they
  // are done.
  retain();
  handleMove(m_touchMovePos);
  if (Widget* parent = getParentWidget()) parent->checkChildInfo(1, this, m_touchMovePos);
  sendTouchEvent(TOUCH_EVENT_MOVED);
  release();
}

void PageView::onTouchEnded(CCTouch* touch, CCEvent* event) {
  Widget::onTouchEnded(touch, event);
  handleRelease(m_touchEndPos);
}

void PageView::onTouchCancelled(CCTouch* touch, CCEvent* event) {
  Widget::onTouchCancelled(touch, event);
  if (touch != nullptr) handleRelease(touch->getLocation());
}

void PageView::addEventListenerPageView(CCObject* target, SEL_PageViewEvent selector) {
  m_pPageViewEventListener = target;
  m_pfnPageViewEventSelector = selector;
}

void PageView::sendPageEvent() {
  if (m_pPageViewEventListener != nullptr && m_pfnPageViewEventSelector != nullptr) {
    (m_pPageViewEventListener->*m_pfnPageViewEventSelector)(this, PAGEVIEW_EVENT_TURNING);
  }
}

Widget* PageView::newCloneInstance() { return PageView::create(); }

void PageView::copyOwnProperties(Widget* model) {
  if (dynamic_cast<PageView*>(model) == nullptr) return;
  Layout::copyOwnProperties(model);
}

void PageView::cloneChildrenFrom(Widget* model) {
  PageView* view = dynamic_cast<PageView*>(model);
  if (view == nullptr) return;
  for (unsigned int i = 0; i < view->m_pPages->count(); ++i) {
    // Only listed pages are copied, in order; other children are left out.
    if (Layout* page = view->pageAt(i)) addPage(page->clone());
  }
}

}  // namespace cocos2d::ui
