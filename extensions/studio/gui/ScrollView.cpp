/*
 * Moves an oversized inner container behind a clipped view in response to touches, flings, bounces
 * and scroll or jump calls. Touch handlers turn finger points into deltas for scrollInnerBy, which
 * cuts a step at the current limits, reports events and moves the container through moveInnerBy.
 * Scroll calls and flings only record a direction and a speed; update then advances them frame by
 * frame, and a scroll that ends outside the resting edges hands over to a bounce. Positions are
 * those of the container's bottom-left corner in the view, so content taller than the view rests
 * between view height minus content height (top shown) and zero (bottom shown). The limits come
 * from refreshAfterResize, and init must have run before a container exists to move.
 */
#include "extensions/studio/gui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

// Returns CCObject* because a pointer to a function returning ScrollView* does not convert to one
// returning CCObject*.
CCObject* createScrollViewObject() { return ScrollView::create(); }

// Constructed during static initialisation, so the name and its creator are paired without a call
// from elsewhere in this code.
cocostudio::ObjectFactory::TypeEntry s_scrollViewEntry("ScrollView", &createScrollViewObject);

// Directions in which the content moves, with y pointing up: moving it up brings lower content
// into view.
const CCPoint kScrollUp(0.0f, 1.0f);
const CCPoint kScrollDown(0.0f, -1.0f);
const CCPoint kScrollLeft(-1.0f, 0.0f);
const CCPoint kScrollRight(1.0f, 0.0f);

// Seconds a bounce is given for its whole distance, long or short, so the speed follows from the
// distance.
constexpr float kBounceTime = 0.2f;
// Fling limits in units per second and per second squared: at the cap a fling runs for 1000 / 1000
// = 1 second and covers about 500 units.
constexpr float kInertiaMaxSpeed = 1000.0f;
constexpr float kInertiaAcceleration = -1000.0f;
// A press held no longer than this many seconds starts no fling, which also keeps the division by
// the slide time away from zero.
constexpr float kShortestFling = 0.016f;

float lengthOf(const CCPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// A zero vector has no direction of its own; it reads as rightward.
CCPoint unitOf(const CCPoint& v) {
  const float length = lengthOf(v);
  // Guards the division below; for other input, (3, 4) has length 5 and gives (0.6, 0.8).
  if (length <= 0.0f) return CCPoint(1.0f, 0.0f);
  return CCPoint(v.x / length, v.y / length);
}

}  // namespace

// Follows the cocos2d two-step creation: the result is autoreleased, so a caller that keeps it
// must retain it or add it to a parent. A failed init deletes the object and yields null.
ScrollInnerContainer* ScrollInnerContainer::create() {
  ScrollInnerContainer* container = new ScrollInnerContainer();
  if (container->init()) {
    container->autorelease();
    return container;
  }
  delete container;
  return nullptr;
}

// Reports the view's size rather than the container's own, which may be much larger; the own size
// serves only while there is no parent widget.
const CCSize& ScrollInnerContainer::getLayoutSize() {
  if (Widget* parent = getParentWidget()) return parent->getSize();
  return m_size;
}

ScrollView::ScrollView() = default;

// The listener is a borrowed pointer, so it is cleared and not released.
ScrollView::~ScrollView() {
  m_pScrollViewEventListener = nullptr;
  m_pfnScrollViewEventSelector = nullptr;
}

ScrollView* ScrollView::create() {
  ScrollView* view = new ScrollView();
  if (view->init()) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool ScrollView::init() {
  // The base init has to come first: m_pInnerContainer is used below without a check and is set by
  // createRenderers.
  if (!Layout::init()) return false;
  setTouchEnabled(true);
  setClippingEnabled(true);
  // Touches belong to the view, which moves the container; the container must not take them for
  // itself.
  m_pInnerContainer->setTouchEnabled(false);
  return true;
}

// A view made with new has no inner container until init runs: what needs
// one logs a line and does nothing.
bool ScrollView::hasInnerContainer(const char* operation) const {
  if (m_pInnerContainer != nullptr) return true;
  ccSayOnceOf(this, "%s: not initialised (no inner container)", operation);
  return false;
}

// Checks for the container before calling layOutBeforeMoving, so an override of that hook can rely
// on it. Callers read the container's size and position only after this returns true, because the
// layout may change them.
bool ScrollView::readyToMove(const char* operation) {
  if (!hasInnerContainer(operation)) return false;
  layOutBeforeMoving();
  return true;
}

void ScrollView::createRenderers() {
  m_pInnerContainer = ScrollInnerContainer::create();
  // Must be the base class's addChild: this class's own version forwards to m_pInnerContainer and
  // would add the container to itself.
  Layout::addChild(m_pInnerContainer, 1, 1);
  keepRenderer(m_pInnerContainer);
}

void ScrollView::onEnter() {
  Layout::onEnter();
  // Without this, update is not called each frame: scrolls and bounces would be started but not
  // advance, and the slide time would stay zero, so no fling would begin.
  scheduleUpdate();
}

// The scroll step runs before the bounce step, so a scroll that ends out of bounds starts its
// bounce in the same frame. Time is gathered only while a finger is down, as the divisor for the
// fling speed.
void ScrollView::update(float dt) {
  if (m_bAutoScroll) autoScrollStep(dt);
  if (m_bBouncing) bounceStep(dt);
  if (m_bBePressed) m_fSlidTime += dt;
}

void ScrollView::addChild(CCNode* child) {
  if (!hasInnerContainer("addChild")) return;
  m_pInnerContainer->addChild(child);
}
void ScrollView::addChild(CCNode* child, int zOrder) {
  if (!hasInnerContainer("addChild")) return;
  m_pInnerContainer->addChild(child, zOrder);
}
void ScrollView::addChild(CCNode* child, int zOrder, int tag) {
  if (!hasInnerContainer("addChild")) return;
  m_pInnerContainer->addChild(child, zOrder, tag);
}
CCNode* ScrollView::getChildByTag(int tag) {
  if (!hasInnerContainer("getChildByTag")) return nullptr;
  return m_pInnerContainer->getChildByTag(tag);
}
CCArray* ScrollView::getChildren() {
  // Before init the view's own list is returned instead of null, so a caller still gets what the
  // base class offers.
  if (!hasInnerContainer("getChildren")) return Layout::getChildren();
  return m_pInnerContainer->getChildren();
}
unsigned int ScrollView::getChildrenCount() const {
  if (!hasInnerContainer("getChildrenCount")) return 0;
  return m_pInnerContainer->getChildrenCount();
}
// Forwards to the container's public removal; the log line likewise carries the public name that
// callers use.
void ScrollView::removeChildWhileHeld(CCNode* child, bool cleanup) {
  if (!hasInnerContainer("removeChild")) return;
  m_pInnerContainer->removeChild(child, cleanup);
}
void ScrollView::removeAllChildrenWhileHeld(bool cleanup) {
  if (!hasInnerContainer("removeAllChildrenWithCleanup")) return;
  m_pInnerContainer->removeAllChildrenWithCleanup(cleanup);
}
Widget* ScrollView::getChildByName(const char* name) {
  if (!hasInnerContainer("getChildByName")) return nullptr;
  return m_pInnerContainer->getChildByName(name);
}
void ScrollView::addNode(CCNode* node) {
  if (!hasInnerContainer("addNode")) return;
  m_pInnerContainer->addNode(node);
}
void ScrollView::addNode(CCNode* node, int zOrder) {
  if (!hasInnerContainer("addNode")) return;
  m_pInnerContainer->addNode(node, zOrder);
}
void ScrollView::addNode(CCNode* node, int zOrder, int tag) {
  if (!hasInnerContainer("addNode")) return;
  m_pInnerContainer->addNode(node, zOrder, tag);
}
CCNode* ScrollView::getNodeByTag(int tag) {
  if (!hasInnerContainer("getNodeByTag")) return nullptr;
  return m_pInnerContainer->getNodeByTag(tag);
}
CCArray* ScrollView::getNodes() {
  if (!hasInnerContainer("getNodes")) return Layout::getNodes();
  return m_pInnerContainer->getNodes();
}
void ScrollView::removeNode(CCNode* node) {
  if (!hasInnerContainer("removeNode")) return;
  m_pInnerContainer->removeNode(node);
}
void ScrollView::removeNodeByTag(int tag) {
  if (!hasInnerContainer("removeNodeByTag")) return;
  m_pInnerContainer->removeNodeByTag(tag);
}
void ScrollView::removeAllNodes() {
  if (!hasInnerContainer("removeAllNodes")) return;
  m_pInnerContainer->removeAllNodes();
}

void ScrollView::setClippingEnabled(bool enabled) { Layout::setClippingEnabled(enabled); }
// The type is set on the container because that is where the children live; the view does not
// arrange them itself.
void ScrollView::setLayoutType(LayoutType type) {
  if (!hasInnerContainer("setLayoutType")) return;
  m_pInnerContainer->setLayoutType(type);
}
LayoutType ScrollView::getLayoutType() const {
  // Absolute is the answer while no container exists to ask.
  if (!hasInnerContainer("getLayoutType")) return LAYOUT_ABSOLUTE;
  return m_pInnerContainer->getLayoutType();
}

// Clears the flag without arranging anything: the view's content is laid out inside the container,
// and the container's position is governed by scrolling.
void ScrollView::doLayout() { m_bDoLayoutDirty = false; }

std::string ScrollView::getDescription() const { return "ScrollView"; }

// Recomputes the limits after a size change and shows the content's top-left corner again, so an
// earlier scroll offset is lost. The bottom and left resting limits stay at zero.
void ScrollView::refreshAfterResize() {
  if (!hasInnerContainer("refreshAfterResize")) return;
  Layout::refreshAfterResize();
  const float width = m_size.width;
  const float height = m_size.height;
  m_fTopBoundary = height;
  m_fRightBoundary = width;
  // The bounce limits let an edge be dragged a third of the view inwards. For a height of 300, the
  // content's top may sink to 200 and its bottom may rise to 100 before scrollInnerBy cuts the
  // step.
  m_fBounceTopBoundary = height - height / 3.0f;
  m_fBounceBottomBoundary = height / 3.0f;
  m_fBounceLeftBoundary = width / 3.0f;
  m_fBounceRightBoundary = width - width / 3.0f;
  const CCSize inner = m_pInnerContainer->getSize();
  // Content is grown to at least the view's size, so it can cover the view on both axes.
  m_pInnerContainer->setSize(CCSize(std::max(width, inner.width), std::max(height, inner.height)));
  // Aligns the top edges: a view of 300 with content of 900 gives y = -600.
  m_pInnerContainer->setPosition(CCPoint(0.0f, height - m_pInnerContainer->getSize().height));
}

// Resizes the content in three stages: clamp to the view's size, shift by the change in size along
// the scroll direction, then pull in edges that left a gap. The shift goes through scrollInnerBy,
// so listeners can receive scroll events from a mere resize.
void ScrollView::setInnerContainerSize(const CCSize& size) {
  if (!hasInnerContainer("setInnerContainerSize")) return;
  const float width = m_size.width;
  const float height = m_size.height;
  const CCSize old = m_pInnerContainer->getSize();
  m_pInnerContainer->setSize(CCSize(std::max(width, size.width), std::max(height, size.height)));
  const CCSize now = m_pInnerContainer->getSize();
  // Measured after the resize, since it asks whether the new right edge leaves the view uncovered.
  const bool rightEdgeInside = m_pInnerContainer->getRightInParent() <= width;
  switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
      // Growth extends upwards from the bottom-left corner, so the content is lowered by the same
      // amount to keep its top in place. Going from 900 to 1200 at y = -600 moves it by -300 to
      // -900, and the top stays at 300 in a view of that height.
      scrollInnerBy(0.0f, old.height - now.height);
      break;
    case SCROLLVIEW_DIR_HORIZONTAL:
      // Width changes at the right end, so a shift is needed only if the right edge came inside.
      // Shrinking from 800 to 600 at x = -500 in a view of 300 leaves the right edge at 100;
      // moving by 200 brings it to 300.
      if (rightEdgeInside) scrollInnerBy(old.width - now.width, 0.0f);
      break;
    case SCROLLVIEW_DIR_BOTH:
      scrollInnerBy(rightEdgeInside ? old.width - now.width : 0.0f, old.height - now.height);
      break;
    default:
      break;
  }
  // The shift above may stop at a bounce limit, or not happen at all for a direction of none, so
  // the edges are corrected directly here. Each position is computed through the anchor: with
  // anchor x 0, content 400 wide and a view of 300, the right edge is aligned at x = -100.
  const CCPoint anchor = m_pInnerContainer->getAnchorPoint();
  if (m_pInnerContainer->getLeftInParent() > 0.0f) {
    m_pInnerContainer->setPosition(CCPoint(anchor.x * now.width, m_pInnerContainer->getPosition().y));
  }
  if (m_pInnerContainer->getRightInParent() < width) {
    m_pInnerContainer->setPosition(CCPoint(width - (1.0f - anchor.x) * now.width, m_pInnerContainer->getPosition().y));
  }
  if (m_pInnerContainer->getPosition().y > 0.0f) {
    m_pInnerContainer->setPosition(CCPoint(m_pInnerContainer->getPosition().x, anchor.y * now.height));
  }
  if (m_pInnerContainer->getTopInParent() < height) {
    m_pInnerContainer->setPosition(
        CCPoint(m_pInnerContainer->getPosition().x, height - (1.0f - anchor.y) * now.height));
  }
}

const CCSize& ScrollView::getInnerContainerSize() const {
  // The shared zero constant outlives the call, as a returned reference requires.
  if (!hasInnerContainer("getInnerContainerSize")) return CCSizeZero;
  return m_pInnerContainer->getSize();
}

void ScrollView::setDirection(SCROLLVIEW_DIR direction) { m_eDirection = direction; }

// Passing null for the target or the selector turns notifications off, because sendScrollEvent
// needs both.
void ScrollView::addEventListenerScrollView(CCObject* target, SEL_ScrollViewEvent selector) {
  m_pScrollViewEventListener = target;
  m_pfnScrollViewEventSelector = selector;
}

// Calls the listener synchronously, often in the middle of a step: during scrollInnerBy and
// bounceInnerBy the container has not yet moved when the listener runs.
void ScrollView::sendScrollEvent(ScrollviewEventType type) {
  if (m_pScrollViewEventListener != nullptr && m_pfnScrollViewEventSelector != nullptr) {
    (m_pScrollViewEventListener->*m_pfnScrollViewEventSelector)(this, type);
  }
}

// Applies the offset without looking at any limit; scrollInnerBy and bounceInnerBy do their
// boundary tests before calling it.
void ScrollView::moveInnerBy(float x, float y) {
  if (!hasInnerContainer("moveInnerBy")) return;
  const CCPoint position = m_pInnerContainer->getPosition();
  m_pInnerContainer->setPosition(CCPoint(position.x + x, position.y + y));
}

// Tests where the edges would be after the step and replaces the offset with the remaining
// distance when a limit is met. The scrolling event goes out first, even if nothing can move.
// Autoscroll uses the result to decide when to end.
bool ScrollView::scrollInnerBy(float x, float y) {
  if (!hasInnerContainer("scrollInnerBy")) return false;
  sendScrollEvent(SCROLLVIEW_EVENT_SCROLLING);
  // With bouncing on, the limits lie a third of the view inside the resting edges, which gives the
  // bounce something to pull back; otherwise content stops at the resting edges.
  const float topLimit = m_bBounceEnabled ? m_fBounceTopBoundary : m_fTopBoundary;
  const float bottomLimit = m_bBounceEnabled ? m_fBounceBottomBoundary : m_fBottomBoundary;
  const float leftLimit = m_bBounceEnabled ? m_fBounceLeftBoundary : m_fLeftBoundary;
  const float rightLimit = m_bBounceEnabled ? m_fBounceRightBoundary : m_fRightBoundary;
  const float left = m_pInnerContainer->getLeftInParent();
  const float bottom = m_pInnerContainer->getBottomInParent();
  const float right = m_pInnerContainer->getRightInParent();
  const float top = m_pInnerContainer->getTopInParent();
  bool free = true;
  float realX = x;
  float realY = y;
  switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
      if (bottom + y >= bottomLimit) {
        realY = bottomLimit - bottom;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
        free = false;
      }
      if (top + y <= topLimit) {
        // For a height of 300 with bouncing on, the limit is 200: a top edge at 300 asked to move
        // by -120 would reach 180, so the step becomes -100.
        realY = topLimit - top;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
        free = false;
      }
      moveInnerBy(0.0f, realY);
      break;
    case SCROLLVIEW_DIR_HORIZONTAL:
      if (right + x <= rightLimit) {
        realX = rightLimit - right;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
        free = false;
      }
      if (left + x >= leftLimit) {
        realX = leftLimit - left;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
        free = false;
      }
      moveInnerBy(realX, 0.0f);
      break;
    case SCROLLVIEW_DIR_BOTH:
      // The sign tests keep an axis that is still, or moving away from its limit, from counting as
      // blocked. Otherwise a purely vertical drag along the left edge would report a horizontal
      // end as well.
      if (x > 0.0f && left + x >= leftLimit) {
        realX = leftLimit - left;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
        free = false;
      } else if (x < 0.0f && right + x <= rightLimit) {
        realX = rightLimit - right;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
        free = false;
      }
      if (y > 0.0f && bottom + y >= bottomLimit) {
        realY = bottomLimit - bottom;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
        free = false;
      } else if (y < 0.0f && top + y <= topLimit) {
        realY = topLimit - top;
        sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
        free = false;
      }
      moveInnerBy(realX, realY);
      break;
    default:
      break;
  }
  return free;
}

// Places the container at once, with no events. On axes the view scrolls, a coordinate at or below
// zero is raised to the lowest one that still covers the view: with a view of 300 and content of
// 900, y = -1000 becomes -600.
void ScrollView::jumpInnerTo(const CCPoint& destination) {
  if (!hasInnerContainer("jumpInnerTo")) return;
  float x = destination.x;
  float y = destination.y;
  const CCSize inner = m_pInnerContainer->getSize();
  const bool vertical = m_eDirection == SCROLLVIEW_DIR_VERTICAL || m_eDirection == SCROLLVIEW_DIR_BOTH;
  const bool horizontal = m_eDirection == SCROLLVIEW_DIR_HORIZONTAL || m_eDirection == SCROLLVIEW_DIR_BOTH;
  if (vertical && y <= 0.0f) y = std::max(y, m_size.height - inner.height);
  if (horizontal && x <= 0.0f) x = std::max(x, m_size.width - inner.width);
  m_pInnerContainer->setPosition(CCPoint(x, y));
}

// Records the motion and resets its clock; the container first moves in the next update. The
// acceleration is read only for attenuated motion.
void ScrollView::startAutoScroll(const CCPoint& direction, float speed, bool attenuated, float acceleration) {
  m_fAutoScrollAddUpTime = 0.0f;
  m_autoScrollDir = direction;
  m_bIsAutoScrollSpeedAttenuated = attenuated;
  m_fAutoScrollOriginalSpeed = speed;
  m_fAutoScrollAcceleration = acceleration;
  m_bAutoScroll = true;
}

// Turns a destination and a duration into a direction and a start speed. The destination is a
// container position, so the distance is measured from the current position.
void ScrollView::startAutoScrollToDestination(const CCPoint& destination, float time, bool attenuated) {
  if (!hasInnerContainer("startAutoScrollToDestination")) return;
  m_bNeedCheckAutoScrollDestination = false;
  m_autoScrollDestination = destination;
  // The start speeds divide by the time: none left means arriving now.
  if (!(time > 0.0f)) {
    // The negated comparison above also catches a NaN time. Any running scroll is stopped first,
    // or it would carry on from the new position in the next frame.
    stopAutoScroll();
    jumpInnerTo(destination);
    return;
  }
  const CCPoint distance = destination - m_pInnerContainer->getPosition();
  const float length = lengthOf(distance);
  const CCPoint direction = unitOf(distance);
  if (attenuated) {
    // Speed falling evenly to zero averages half its start value, hence the factor 2. For 100
    // units in 2 seconds it starts at 100 and changes by -50 per second: 100 * 2 - 50 * 4 / 2 =
    // 100.
    startAutoScroll(direction, 2.0f * length / time, true, -2.0f * length / (time * time));
  } else {
    // Constant speed never runs down, so the destination check is what ends this motion, unless a
    // limit does so earlier.
    m_bNeedCheckAutoScrollDestination = true;
    startAutoScroll(direction, length / time, false, kInertiaAcceleration);
  }
}

void ScrollView::stopAutoScroll() {
  m_bAutoScroll = false;
  m_fAutoScrollAddUpTime = 0.0f;
  m_fAutoScrollOriginalSpeed = 0.0f;
}

// Advances the scroll by one frame and ends it when the speed has run out, the destination is
// reached or scrollInnerBy met a limit.
void ScrollView::autoScrollStep(float dt) {
  const float startTime = m_fAutoScrollAddUpTime;
  m_fAutoScrollAddUpTime += dt;
  bool stop = false;
  if (m_bIsAutoScrollSpeedAttenuated) {
    // The speed is tested at the end of the frame; once it would be zero or reversed, the scroll
    // ends without another move, so the content does not run backwards.
    if (m_fAutoScrollOriginalSpeed + m_fAutoScrollAddUpTime * m_fAutoScrollAcceleration <= 0.0f) {
      stop = true;
    } else {
      // Exact distance for this frame: the speed at its midpoint times dt. With start speed 100,
      // acceleration -50 and dt 0.1, the first frame moves 97.5 * 0.1 = 9.75 and the second 92.5 *
      // 0.1 = 9.25.
      const float offset =
          (m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * (2.0f * startTime + dt) * 0.5f) * dt;
      stop = !scrollInnerBy(m_autoScrollDir.x * offset, m_autoScrollDir.y * offset);
    }
  } else {
    float x = m_autoScrollDir.x * dt * m_fAutoScrollOriginalSpeed;
    float y = m_autoScrollDir.y * dt * m_fAutoScrollOriginalSpeed;
    bool arrived = false;
    // Must precede scrollInnerBy, since it shortens x and y in place.
    if (m_bNeedCheckAutoScrollDestination) arrived = clipToAutoScrollDestination(x, y);
    const bool free = scrollInnerBy(x, y);
    stop = arrived || !free;
  }
  if (stop) {
    // Stopping comes first so that the scroll does not compete with the bounce that may take over
    // from here.
    stopAutoScroll();
    startBounceIfNeeded();
  }
}

bool ScrollView::clipToAutoScrollDestination(float& x, float& y) {
  if (!hasInnerContainer("clipToAutoScrollDestination")) return false;
  const float left = m_pInnerContainer->getLeftInParent();
  const float bottom = m_pInnerContainer->getBottomInParent();
  const float right = m_pInnerContainer->getRightInParent();
  const float top = m_pInnerContainer->getTopInParent();
  const CCPoint& goal = m_autoScrollDestination;
  switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL: {
      // The side from which the goal is approached decides the comparison. Moving up from -600 to
      // a goal of -450, a step of 20 at -460 would reach -440, so it is cut to 10.
      const bool reached = m_autoScrollDir.y > 0.0f ? bottom + y >= goal.y : bottom + y <= goal.y;
      if (reached) y = goal.y - bottom;
      return reached;
    }
    case SCROLLVIEW_DIR_HORIZONTAL: {
      const bool reached = m_autoScrollDir.x > 0.0f ? left + x >= goal.x : left + x <= goal.x;
      if (reached) x = goal.x - left;
      return reached;
    }
    case SCROLLVIEW_DIR_BOTH: {
      // The destination is a position (the bottom-left corner); the leading
      // edge is compared with the matching corner coordinate.
      const CCSize inner = m_pInnerContainer->getSize();
      bool reached = false;
      if (x > 0.0f && left + x >= goal.x) {
        x = goal.x - left;
        reached = true;
      } else if (x < 0.0f && right + x <= goal.x + inner.width) {
        // Moving left, the right edge leads. With a goal of x = -300 and a width of 800 it should
        // stop at 500; from 510, a step of -25 becomes -10.
        x = goal.x + inner.width - right;
        reached = true;
      }
      if (y > 0.0f && bottom + y >= goal.y) {
        y = goal.y - bottom;
        reached = true;
      } else if (y < 0.0f && top + y <= goal.y + inner.height) {
        y = goal.y + inner.height - top;
        reached = true;
      }
      return reached;
    }
    default:
      return false;
  }
}

// Compares the edges with the resting limits, not the bounce limits. The tests are strict, so
// content lying exactly on an edge needs no bounce, and each flag that is set also sends its
// event.
void ScrollView::updateBounceFlags() {
  if (!hasInnerContainer("updateBounceFlags")) return;
  m_bBottomBounceNeeded = m_pInnerContainer->getBottomInParent() > m_fBottomBoundary;
  if (m_bBottomBounceNeeded) sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
  m_bTopBounceNeeded = m_pInnerContainer->getTopInParent() < m_fTopBoundary;
  if (m_bTopBounceNeeded) sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
  m_bRightBounceNeeded = m_pInnerContainer->getRightInParent() < m_fRightBoundary;
  if (m_bRightBounceNeeded) sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
  m_bLeftBounceNeeded = m_pInnerContainer->getLeftInParent() > m_fLeftBoundary;
  if (m_bLeftBounceNeeded) sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
}

// Returns true when a bounce was started, which tells startInertiaIfNeeded to leave the fling out.
bool ScrollView::startBounceIfNeeded() {
  if (!hasInnerContainer("startBounceIfNeeded")) return false;
  if (!m_bBounceEnabled) return false;
  updateBounceFlags();
  const float width = m_size.width;
  const float height = m_size.height;
  const float left = m_pInnerContainer->getLeftInParent();
  const float bottom = m_pInnerContainer->getBottomInParent();
  const float right = m_pInnerContainer->getRightInParent();
  const float top = m_pInnerContainer->getTopInParent();
  CCPoint move;
  // Corners are tested before single edges; otherwise content out of place on both axes would be
  // brought back on one of them only.
  if (m_bTopBounceNeeded && m_bLeftBounceNeeded) {
    move = CCPoint(0.0f - left, height - top);
  } else if (m_bTopBounceNeeded && m_bRightBounceNeeded) {
    move = CCPoint(width - right, height - top);
  } else if (m_bBottomBounceNeeded && m_bLeftBounceNeeded) {
    move = CCPoint(0.0f - left, 0.0f - bottom);
  } else if (m_bBottomBounceNeeded && m_bRightBounceNeeded) {
    move = CCPoint(width - right, 0.0f - bottom);
  } else if (m_bTopBounceNeeded) {
    move = CCPoint(0.0f, height - top);
  } else if (m_bBottomBounceNeeded) {
    move = CCPoint(0.0f, -bottom);
  } else if (m_bLeftBounceNeeded) {
    move = CCPoint(-left, 0.0f);
  } else if (m_bRightBounceNeeded) {
    move = CCPoint(width - right, 0.0f);
  } else {
    return false;
  }
  // A top edge at 240 in a view of 300 gives a move of 60 up, so the speed is 60 / 0.2 = 300 units
  // per second.
  m_fBounceOriginalSpeed = lengthOf(move) / kBounceTime;
  m_bounceDir = unitOf(move);
  m_bBouncing = true;
  return true;
}

// Clears the edge flags together with the motion, so none of them outlives the bounce it belonged
// to.
void ScrollView::stopBounce() {
  m_bBouncing = false;
  m_fBounceOriginalSpeed = 0.0f;
  m_bLeftBounceNeeded = false;
  m_bTopBounceNeeded = false;
  m_bRightBounceNeeded = false;
  m_bBottomBounceNeeded = false;
}

void ScrollView::bounceStep(float dt) {
  if (m_fBounceOriginalSpeed <= 0.0f) {
    stopBounce();
    return;
  }
  const float step = dt * m_fBounceOriginalSpeed;
  if (!bounceInnerBy(m_bounceDir.x * step, m_bounceDir.y * step)) stopBounce();
}

// Moves the content back towards its resting edges and returns false in the step that reaches one,
// which makes bounceStep end the bounce. The direction picks the edge: content lying too far left
// moves right, so its right edge is tested.
bool ScrollView::bounceInnerBy(float x, float y) {
  if (!hasInnerContainer("bounceInnerBy")) return false;
  // A frame of zero length is no arrival, so the bounce stays active.
  if (x == 0.0f && y == 0.0f) return true;
  bool arrived = false;
  if (x > 0.0f && m_pInnerContainer->getRightInParent() + x >= m_fRightBoundary) {
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_RIGHT);
    arrived = true;
  } else if (x < 0.0f && m_pInnerContainer->getLeftInParent() + x <= m_fLeftBoundary) {
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_LEFT);
    arrived = true;
  }
  if (y > 0.0f && m_pInnerContainer->getTopInParent() + y >= m_fTopBoundary) {
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_TOP);
    arrived = true;
  } else if (y < 0.0f && m_pInnerContainer->getBottomInParent() + y <= m_fBottomBoundary) {
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_BOTTOM);
    arrived = true;
  }
  moveInnerBy(x, y);
  return !arrived;
}

// Chooses what follows a release: a bounce if an edge is out of place, otherwise a fling, provided
// it is enabled and the press lasted long enough.
void ScrollView::startInertiaIfNeeded() {
  if (startBounceIfNeeded()) return;
  if (!m_bInertiaScrollEnabled || m_fSlidTime <= kShortestFling) return;
  float distance = 0.0f;
  CCPoint direction;
  switch (m_eDirection) {
    case SCROLLVIEW_DIR_BOTH: {
      // The fling is based on the whole gesture from press to release, not on the last movement
      // alone.
      const CCPoint travel = m_touchEndedPoint - m_touchBeganPoint;
      distance = lengthOf(travel);
      direction = unitOf(travel);
      break;
    }
    case SCROLLVIEW_DIR_HORIZONTAL:
      distance = m_touchEndedPoint.x - m_touchBeganPoint.x;
      direction = distance >= 0.0f ? kScrollRight : kScrollLeft;
      break;
    case SCROLLVIEW_DIR_VERTICAL:
      distance = m_touchEndedPoint.y - m_touchBeganPoint.y;
      direction = distance >= 0.0f ? kScrollUp : kScrollDown;
      break;
    default:
      break;
  }
  // 200 units in 0.25 seconds give 800 units per second; 600 in the same time would give 2400 and
  // are capped at 1000. At a deceleration of 1000, the 800 runs out after 0.8 seconds and about
  // 320 units.
  const float speed = std::min(std::fabs(distance) / m_fSlidTime, kInertiaMaxSpeed);
  startAutoScroll(direction, speed, true, kInertiaAcceleration);
  m_fSlidTime = 0.0f;
}

// Takes hold of the content: any scroll or bounce ends, so the finger alone moves it from now on.
// Content caught out of bounds gets its bounce when it is released.
void ScrollView::handlePress(const CCPoint& touchPoint) {
  m_touchBeganPoint = convertToNodeSpace(touchPoint);
  // Without this the first move would be measured from the previous gesture's last point and the
  // content would jump.
  m_touchMovingPoint = m_touchBeganPoint;
  stopAutoScroll();
  stopBounce();
  m_fSlidTime = 0.0f;
  m_bBePressed = true;
}

void ScrollView::handleMove(const CCPoint& touchPoint) {
  // Converted to the view's space, not the container's: the container moves with the finger, which
  // would distort the differences.
  m_touchMovedPoint = convertToNodeSpace(touchPoint);
  const CCPoint delta = m_touchMovedPoint - m_touchMovingPoint;
  m_touchMovingPoint = m_touchMovedPoint;
  switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
      scrollInnerBy(0.0f, delta.y);
      break;
    case SCROLLVIEW_DIR_HORIZONTAL:
      scrollInnerBy(delta.x, 0.0f);
      break;
    case SCROLLVIEW_DIR_BOTH:
      scrollInnerBy(delta.x, delta.y);
      break;
    default:
      break;
  }
}

// The end point has to be stored before startInertiaIfNeeded, which measures the gesture with it.
void ScrollView::handleRelease(const CCPoint& touchPoint) {
  m_touchEndedPoint = convertToNodeSpace(touchPoint);
  startInertiaIfNeeded();
  m_bBePressed = false;
}

// Lets a drag that begins on a child scroll the view. State 0 is handled as a press, 1 as a move,
// and 2 and 3 both as a release; other values are ignored.
void ScrollView::interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) {
  switch (handleState) {
    case 0:
      handlePress(touchPoint);
      break;
    case 1:
      // Small movements stay with the child: with the default offset of 5, a distance of 4 is
      // ignored and 6 scrolls. As m_touchMovingPoint still holds the press point, the first move
      // let through covers the whole distance since the press. A null sender moves nothing.
      if (sender != nullptr && lengthOf(sender->getTouchStartPos() - touchPoint) > m_fChildFocusCancelOffset) {
        sender->setFocused(false);
        handleMove(touchPoint);
      }
      break;
    case 2:
    case 3:
      handleRelease(touchPoint);
      break;
    default:
      break;
  }
}

void ScrollView::checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint) {
  interceptChildTouch(handleState, sender, touchPoint);
}

bool ScrollView::onTouchBegan(CCTouch* touch, CCEvent* event) {
  const bool pass = Widget::onTouchBegan(touch, event);
  // Looked at after the base call; a touch that does not hit the view must not stop a scroll in
  // progress.
  if (m_bHit) handlePress(m_touchStartPos);
  return pass;
}

void ScrollView::onTouchMoved(CCTouch* touch, CCEvent* event) {
  Widget::onTouchMoved(touch, event);
  handleMove(m_touchMovePos);
}

void ScrollView::onTouchEnded(CCTouch* touch, CCEvent* event) {
  Widget::onTouchEnded(touch, event);
  handleRelease(m_touchEndPos);
}

void ScrollView::onTouchCancelled(CCTouch* touch, CCEvent* event) {
  Widget::onTouchCancelled(touch, event);
  // A cancelled touch is treated like a release, so the content still bounces or flings. The
  // position comes from the touch itself, hence the null check.
  if (touch != nullptr) handleRelease(touch->getLocation());
}

// Changes y only and keeps the current x, as the single-edge forms do for the axis they do not
// name.
void ScrollView::scrollToBottom(float time, bool attenuated) {
  if (!readyToMove("scrollToBottom")) return;
  startAutoScrollToDestination(CCPoint(m_pInnerContainer->getPosition().x, 0.0f), time, attenuated);
}

void ScrollView::scrollToTop(float time, bool attenuated) {
  if (!readyToMove("scrollToTop")) return;
  startAutoScrollToDestination(
      CCPoint(m_pInnerContainer->getPosition().x, m_size.height - m_pInnerContainer->getSize().height), time,
      attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
  if (!readyToMove("scrollToLeft")) return;
  startAutoScrollToDestination(CCPoint(0.0f, m_pInnerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
  if (!readyToMove("scrollToRight")) return;
  startAutoScrollToDestination(
      CCPoint(m_size.width - m_pInnerContainer->getSize().width, m_pInnerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToTopLeft(float time, bool attenuated) {
  if (!readyToMove("scrollToTopLeft")) return;
  // The direction is tested after readyToMove, so a pending layout is carried out even when the
  // call then does nothing.
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  startAutoScrollToDestination(CCPoint(0.0f, m_size.height - m_pInnerContainer->getSize().height), time, attenuated);
}

void ScrollView::scrollToTopRight(float time, bool attenuated) {
  if (!readyToMove("scrollToTopRight")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  const CCSize inner = m_pInnerContainer->getSize();
  startAutoScrollToDestination(CCPoint(m_size.width - inner.width, m_size.height - inner.height), time, attenuated);
}

void ScrollView::scrollToBottomLeft(float time, bool attenuated) {
  if (!readyToMove("scrollToBottomLeft")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  startAutoScrollToDestination(CCPointZero, time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated) {
  if (!readyToMove("scrollToBottomRight")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  startAutoScrollToDestination(CCPoint(m_size.width - m_pInnerContainer->getSize().width, 0.0f), time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
  if (!readyToMove("scrollToPercentVertical")) return;
  // Percent runs from the top down while y runs up, hence the subtraction from 1. With a view of
  // 300 and content of 900, 0 gives -600, 25 gives -450 and 100 gives 0.
  const float y = (m_size.height - m_pInnerContainer->getSize().height) * (1.0f - percent / 100.0f);
  startAutoScrollToDestination(CCPoint(m_pInnerContainer->getPosition().x, y), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
  if (!readyToMove("scrollToPercentHorizontal")) return;
  // The content moves left as the percentage grows: with a view of 300 and content of 800, 40
  // percent gives x = -200.
  const float x = -(m_pInnerContainer->getSize().width - m_size.width) * percent / 100.0f;
  startAutoScrollToDestination(CCPoint(x, m_pInnerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const CCPoint& percent, float time, bool attenuated) {
  if (!readyToMove("scrollToPercentBothDirection")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  const CCSize inner = m_pInnerContainer->getSize();
  const float x = -(inner.width - m_size.width) * percent.x / 100.0f;
  const float y = (m_size.height - inner.height) * (1.0f - percent.y / 100.0f);
  startAutoScrollToDestination(CCPoint(x, y), time, attenuated);
}

void ScrollView::jumpToBottom() {
  if (!readyToMove("jumpToBottom")) return;
  jumpInnerTo(CCPoint(m_pInnerContainer->getPosition().x, 0.0f));
}

// Like the other jumps, computes the same destination as its scroll counterpart but sets it at
// once through jumpInnerTo.
void ScrollView::jumpToTop() {
  if (!readyToMove("jumpToTop")) return;
  jumpInnerTo(CCPoint(m_pInnerContainer->getPosition().x, m_size.height - m_pInnerContainer->getSize().height));
}

void ScrollView::jumpToLeft() {
  if (!readyToMove("jumpToLeft")) return;
  jumpInnerTo(CCPoint(0.0f, m_pInnerContainer->getPosition().y));
}

void ScrollView::jumpToRight() {
  if (!readyToMove("jumpToRight")) return;
  jumpInnerTo(CCPoint(m_size.width - m_pInnerContainer->getSize().width, m_pInnerContainer->getPosition().y));
}

void ScrollView::jumpToTopLeft() {
  if (!readyToMove("jumpToTopLeft")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  jumpInnerTo(CCPoint(0.0f, m_size.height - m_pInnerContainer->getSize().height));
}

void ScrollView::jumpToTopRight() {
  if (!readyToMove("jumpToTopRight")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  const CCSize inner = m_pInnerContainer->getSize();
  jumpInnerTo(CCPoint(m_size.width - inner.width, m_size.height - inner.height));
}

void ScrollView::jumpToBottomLeft() {
  if (!readyToMove("jumpToBottomLeft")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  jumpInnerTo(CCPointZero);
}

void ScrollView::jumpToBottomRight() {
  if (!readyToMove("jumpToBottomRight")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  jumpInnerTo(CCPoint(m_size.width - m_pInnerContainer->getSize().width, 0.0f));
}

void ScrollView::jumpToPercentVertical(float percent) {
  if (!readyToMove("jumpToPercentVertical")) return;
  // jumpInnerTo limits a negative result in a vertical view, so a percentage below 0 ends at the
  // top: -50 would give -900 for a view of 300 and content of 900, and is raised to -600.
  const float y = (m_size.height - m_pInnerContainer->getSize().height) * (1.0f - percent / 100.0f);
  jumpInnerTo(CCPoint(m_pInnerContainer->getPosition().x, y));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
  if (!readyToMove("jumpToPercentHorizontal")) return;
  const float x = -(m_pInnerContainer->getSize().width - m_size.width) * percent / 100.0f;
  jumpInnerTo(CCPoint(x, m_pInnerContainer->getPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const CCPoint& percent) {
  if (!readyToMove("jumpToPercentBothDirection")) return;
  if (m_eDirection != SCROLLVIEW_DIR_BOTH) return;
  const CCSize inner = m_pInnerContainer->getSize();
  jumpInnerTo(CCPoint(-(inner.width - m_size.width) * percent.x / 100.0f,
                      (m_size.height - inner.height) * (1.0f - percent.y / 100.0f)));
}

Widget* ScrollView::newCloneInstance() { return ScrollView::create(); }

void ScrollView::copyOwnProperties(Widget* model) {
  ScrollView* view = dynamic_cast<ScrollView*>(model);
  // A null model or one of another type copies nothing, not even the base properties. The event
  // listener is not handed on by this override either.
  if (view == nullptr) return;
  Layout::copyOwnProperties(model);
  setInnerContainerSize(view->getInnerContainerSize());
  setDirection(view->m_eDirection);
  setBounceEnabled(view->m_bBounceEnabled);
  setInertiaScrollEnabled(view->m_bInertiaScrollEnabled);
}

void ScrollView::cloneChildrenFrom(Widget* model) { Layout::cloneChildrenFrom(model); }

}  // namespace cocos2d::ui
