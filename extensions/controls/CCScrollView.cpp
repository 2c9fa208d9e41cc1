/*
 * Shows a movable, zoomable container through a fixed window and clips what lies outside. Children
 * added to the view are passed on to the container, and scrolling means changing the container's
 * position. Touches drive it: one finger drags, two fingers zoom, and letting go after a drag
 * schedules deaccelerateScrolling, which slows the content down and lets settleContainer bring it
 * back within its limits. Animated scrolls run as actions on the container while a scheduled
 * method reports progress to the delegate. The view's own size is m_tViewSize, since
 * getContentSize and setContentSize speak of the container.
 */
#include "extensions/controls/CCScrollView.h"

#include <cmath>
#include <utility>

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/platform/CCDevice.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d::extension {

namespace {

// The last drag step shrinks to 95 percent at each tick and the slide ends once both parts are 1
// or less: a step of 20 lasts 59 ticks.
constexpr float kScrollDeaccelerationRate = 0.95f;
constexpr float kScrollDeaccelerationDistance = 1.0f;
constexpr float kBounceDuration = 0.15f;
constexpr float kInsetRatio = 0.2f;

CCTouch* touchAt(CCArray* touches, unsigned int i) { return static_cast<CCTouch*>(touches->objectAtIndex(i)); }

}  // namespace

CCScrollView::CCScrollView() = default;

CCScrollView::~CCScrollView() = default;

// Stores the object under a key so that it lives as long as the entry does. A second object under
// the same key replaces the first, a null object removes the entry, and a null key is ignored.
void CCScrollView::keepObject(const char* key, CCObject* object) {
  if (key == nullptr) return;
  if (m_pKeptObjects == nullptr) m_pKeptObjects.adopt(new CCDictionary());
  if (object != nullptr)
    m_pKeptObjects->setObject(object, key);
  else
    m_pKeptObjects->removeObjectForKey(key);
}

CCScrollView* CCScrollView::create() {
  auto* view = new CCScrollView();
  if (!view->init()) {
    delete view;
    return nullptr;
  }
  view->autorelease();
  return view;
}

CCScrollView* CCScrollView::create(CCSize size, CCNode* container) {
  auto* view = new CCScrollView();
  if (!view->initWithViewSize(size, container)) {
    delete view;
    return nullptr;
  }
  view->autorelease();
  return view;
}

bool CCScrollView::init() { return initWithViewSize(CCSize(200, 200), nullptr); }

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container) {
  if (!CCLayer::init()) return false;
  // A second init must first take out the container of the first one.
  if (m_pContainer && m_pContainer->getParent() == this) removeChild(m_pContainer, true);
  // A container that holds the view would close a loop in the node tree, so it is replaced by a
  // fresh layer.
  if (container && !canHoldContainer(container)) container = nullptr;
  if (!container) {
    container = CCLayer::create();
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(CCPoint(0, 0));
  }
  // Has to happen before addChild below, which recognises the container by comparing it with
  // m_pContainer.
  keepContainer(container);
  setViewSize(size);
  setTouchEnabled(true);
  // Controls inside the content still receive the touches the view tracks.
  setTouchSwallowEnabled(false);
  if (!m_pTouches) m_pTouches.adopt(new CCArray());
  m_pDelegate = nullptr;
  m_bBounceable = true;
  m_bClippingToBounds = true;
  m_eDirection = kCCScrollViewDirectionBoth;
  m_pContainer->setPosition(CCPoint(0, 0));
  m_fTouchLength = 0;
  addChild(m_pContainer);
  // Equal limits lock the zoom at 1, because setZoomScale clamps to them, until they are set
  // further apart.
  m_fMinScale = m_fMaxScale = 1.0f;
  m_mapScriptHandler.clear();
  return true;
}

// Compares in the container's coordinates, so the node should be a direct child of the container.
// With offset (-100, 0), scale 2 and a 200 × 200 view, the visible part is (50, 0, 100, 100).
bool CCScrollView::isNodeVisible(CCNode* node) {
  if (!node || !m_pContainer) return false;
  const CCPoint offset = getContentOffset();
  const float scale = getZoomScale();
  CCRect viewRect(-offset.x / scale, -offset.y / scale, m_tViewSize.width / scale, m_tViewSize.height / scale);
  return viewRect.intersectsRect(node->boundingBox());
}

// Reaches the container and its direct children, not nodes deeper down.
void CCScrollView::pause(CCObject*) {
  if (!m_pContainer) return;
  m_pContainer->pauseSchedulerAndActions();
  if (CCArray* children = m_pContainer->getChildren())
    for (unsigned int i = 0; i < children->count(); ++i)
      static_cast<CCNode*>(children->objectAtIndex(i))->pauseSchedulerAndActions();
}

void CCScrollView::resume(CCObject*) {
  if (!m_pContainer) return;
  if (CCArray* children = m_pContainer->getChildren())
    for (unsigned int i = 0; i < children->count(); ++i)
      static_cast<CCNode*>(children->objectAtIndex(i))->resumeSchedulerAndActions();
  m_pContainer->resumeSchedulerAndActions();
}

void CCScrollView::setTouchEnabled(bool enabled) {
  CCLayer::setTouchEnabled(enabled);
  // The ends of touches still in progress may no longer arrive, so they are forgotten here. Left
  // in the list, they would make the next first finger count as a second one.
  if (!enabled) {
    m_bDragging = false;
    m_bTouchMoved = false;
    if (m_pTouches) m_pTouches->removeAllObjects();
  }
}

void CCScrollView::setContentOffset(CCPoint offset, bool animated) {
  if (!m_pContainer) return;
  if (animated) {
    setContentOffsetInDuration(offset, kBounceDuration);
    return;
  }
  // Without bouncing, the offset is held between the two limits: for a view 200 wide and content
  // 500 wide, x stays from -300 to 0. The animated branch above does not clamp.
  if (!m_bBounceable) {
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
    offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
  }
  m_pContainer->setPosition(offset);
  if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

// The container moves by an action of its own, which does not pass through setContentOffset. For
// that reason performedAnimatedScroll is scheduled to tell the delegate at each tick, until the
// callback at the end of the sequence unschedules it.
void CCScrollView::setContentOffsetInDuration(CCPoint offset, float dt) {
  if (!m_pContainer) return;
  CCFiniteTimeAction* scroll = CCMoveTo::create(dt, offset);
  CCFiniteTimeAction* expire = CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
  m_pContainer->runAction(CCSequence::createWithTwoActions(scroll, expire));
  schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

CCPoint CCScrollView::getContentOffset() { return m_pContainer ? m_pContainer->getPosition() : CCPoint(0, 0); }

void CCScrollView::setZoomScale(float s) {
  if (!m_pContainer || m_pContainer->getScale() == s) return;
  CCPoint center;
  if (m_fTouchLength == 0.0f)
    center = convertToWorldSpace(CCPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f));
  else
    center = m_tTouchPoint;
  // Notes which content point lies under the centre before scaling, then moves the container by
  // the distance that point has drifted. In an unscaled view at the origin, with the container at
  // (0, 0), centre (100, 100) and a zoom from 1 to 2, the point drifts to (200, 200), so the
  // offset becomes (-100, -100).
  const CCPoint oldCenter = m_pContainer->convertToNodeSpace(center);
  m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, s)));
  const CCPoint newCenter = m_pContainer->convertToWorldSpace(oldCenter);
  const CCPoint delta = center - newCenter;
  // The delegate hears of the zoom before the offset is corrected; the correction then brings its
  // own scroll message.
  if (m_pDelegate) m_pDelegate->scrollViewDidZoom(this);
  setContentOffset(m_pContainer->getPosition() + delta);
}

float CCScrollView::getZoomScale() { return m_pContainer ? m_pContainer->getScale() : 1.0f; }

void CCScrollView::setZoomScale(float s, bool animated) {
  if (animated)
    setZoomScaleInDuration(s, kBounceDuration);
  else
    setZoomScale(s);
}

void CCScrollView::setZoomScaleInDuration(float s, float dt) {
  if (!m_pContainer) return;
  if (dt > 0) {
    // The tween runs on the view and hands its values to updateTweenValue under this key, so the
    // two strings must match. Each value is clamped by setZoomScale.
    if (m_pContainer->getScale() != s) runAction(CCActionTween::create(dt, "zoomScale", m_pContainer->getScale(), s));
  } else {
    setZoomScale(s);
  }
}

void CCScrollView::updateTweenValue(float value, const char* key) {
  if (key && std::string(key) == "zoomScale") setZoomScale(value);
}

CCPoint CCScrollView::maxContainerOffset() { return CCPoint(0, 0); }

// The offset at which the content's upper right corner meets the view's. For a view 200 wide and
// content 500 wide it is -300 at scale 1 and -800 at scale 2. Content smaller than the view gives
// a positive value, above the maximum of 0.
CCPoint CCScrollView::minContainerOffset() {
  if (!m_pContainer) return CCPoint(0, 0);
  const CCSize size = m_pContainer->getContentSize();
  return CCPoint(m_tViewSize.width - size.width * m_pContainer->getScaleX(),
                 m_tViewSize.height - size.height * m_pContainer->getScaleY());
}

// Limits for a bouncing slide, a fifth of the view beyond the normal ones: with a view 200 wide
// and offsets from -300 to 0, they are -340 and 40.
void CCScrollView::updateInset() {
  if (!m_pContainer) return;
  const CCPoint maxOffset = maxContainerOffset();
  const CCPoint minOffset = minContainerOffset();
  m_fMaxInset = CCPoint(maxOffset.x + m_tViewSize.width * kInsetRatio, maxOffset.y + m_tViewSize.height * kInsetRatio);
  m_fMinInset = CCPoint(minOffset.x - m_tViewSize.width * kInsetRatio, minOffset.y - m_tViewSize.height * kInsetRatio);
}

void CCScrollView::setViewSize(CCSize size) {
  m_tViewSize = size;
  // Calls the base class by name, because this class's own setContentSize would resize the
  // container instead.
  CCNode::setContentSize(size);
}

void CCScrollView::setContainer(CCNode* container) {
  if (!container || !canHoldContainer(container)) return;
  container->retain();  // removing the children may drop the last other reference
  removeAllChildrenWithCleanup(true);
  // The new container must be known before addChild, or it would be added to the old one as
  // ordinary content.
  keepContainer(container);
  m_pContainer->ignoreAnchorPointForPosition(false);
  m_pContainer->setAnchorPoint(CCPoint(0, 0));
  addChild(m_pContainer);
  container->release();
  setViewSize(m_tViewSize);
}

bool CCScrollView::canHoldContainer(CCNode* container) {
  if (!ccHolds(container, this)) return true;
  ccSayOnceOf(this, "a node that holds the view (the view itself, an ancestor) cannot be its container");
  return false;
}

void CCScrollView::keepContainer(CCNode* container) { m_pContainer.hold(container); }

// Resizes the content and not the window. Without a container the call is dropped, and the view's
// own size does not change either.
void CCScrollView::setContentSize(const CCSize& size) {
  if (!m_pContainer) return;
  m_pContainer->setContentSize(size);
  updateInset();
}

// Code that treats the view as a plain node gets the content's size here; use m_tViewSize for the
// visible window.
const CCSize& CCScrollView::getContentSize() const {
  return m_pContainer ? m_pContainer->getContentSize() : CCNode::getContentSize();
}

// Whatever is added gets its anchor at the lower left, even if the caller has set another. Only
// the container, or a child added while there is none, becomes a direct child of the view.
void CCScrollView::addChild(CCNode* child, int zOrder, int tag) {
  if (!child) return;
  child->ignoreAnchorPointForPosition(false);
  child->setAnchorPoint(CCPoint(0, 0));
  if (!m_pContainer || child == m_pContainer) {
    CCLayer::addChild(child, zOrder, tag);
    return;
  }
  m_pContainer->addChild(child, zOrder, tag);
  if (child->getParent() == m_pContainer && m_pContainer->getParent() != this) {
    ccSayOnce(this, "addChild container taken out", [&] {
      return "CCScrollView::addChild: the container of " + ccNameOf(this) + ", " + ccNameOf(m_pContainer) +
             ", was taken out of the view, so " + ccNameOf(child) +
             " goes where the view does not draw it; addChild(getContainer()) puts the container back";
    });
  }
}

void CCScrollView::addChild(CCNode* child, int zOrder) {
  if (child) addChild(child, zOrder, child->getTag());
}

void CCScrollView::addChild(CCNode* child) {
  if (child) addChild(child, child->getZOrder(), child->getTag());
}

// Needs a container. The order of min and max differs by axis on purpose for content smaller than
// the view: with a 200 × 200 view and 100 × 100 content, x ends at 0 and y at 100, so it rests at
// the top left. An axis that does not scroll is left as it is.
void CCScrollView::settleContainer(bool animated) {
  const CCPoint minOffset = minContainerOffset();
  const CCPoint maxOffset = maxContainerOffset();
  const CCPoint old = m_pContainer->getPosition();
  float x = old.x, y = old.y;
  if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal)
    x = std::min(std::max(x, minOffset.x), maxOffset.x);
  if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical)
    y = std::max(std::min(y, maxOffset.y), minOffset.y);
  if (x != old.x || y != old.y) setContentOffset(CCPoint(x, y), animated);
}

void CCScrollView::deaccelerateScrolling(float) {
  // A new finger has taken hold, so the slide stops where it is without settling.
  if (m_bDragging) {
    unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
    return;
  }
  m_pContainer->setPosition(m_pContainer->getPosition() + m_tScrollDistance);
  const CCPoint maxBound = m_bBounceable ? m_fMaxInset : maxContainerOffset();
  const CCPoint minBound = m_bBounceable ? m_fMinInset : minContainerOffset();
  // Read before setContentOffset, which may clamp the position, so that the tests below see how
  // far the step really went.
  const float x = m_pContainer->getPosition().x;
  const float y = m_pContainer->getPosition().y;
  m_tScrollDistance = m_tScrollDistance * kScrollDeaccelerationRate;
  setContentOffset(CCPoint(x, y));
  // The slide ends when it has become slow or has reached or passed a limit. The animated settling
  // then returns content that overshot.
  if ((std::fabs(m_tScrollDistance.x) <= kScrollDeaccelerationDistance &&
       std::fabs(m_tScrollDistance.y) <= kScrollDeaccelerationDistance) ||
      y > maxBound.y || y < minBound.y || x > maxBound.x || x < minBound.x || x == maxBound.x || x == minBound.x ||
      y == maxBound.y || y == minBound.y) {
    unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
    settleContainer(true);
  }
}

// Stops the reports, then sends a last one for the final position.
void CCScrollView::stoppedAnimatedScroll(CCNode*) {
  unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
  if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

void CCScrollView::performedAnimatedScroll(float) {
  if (m_bDragging) {
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    return;
  }
  if (m_pDelegate) m_pDelegate->scrollViewDidScroll(this);
}

void CCScrollView::beginClipping() {
  // endClipping tests the same flag, so it must not change between the two calls, or the scissor
  // state would be left unbalanced.
  if (!m_bClippingToBounds) return;
  m_bScissorRestored = false;
  CCRect frame = getViewRect();
  CCEGLView* glView = CCEGLView::sharedOpenGLView();
  // An outer node already clips, for instance another scroll view. Its rectangle is saved for
  // endClipping and narrowed to the common part: x from 50 to 250 inside 100 to 200 gives x 100
  // and width 100.
  if (glView->isScissorEnabled()) {
    m_bScissorRestored = true;
    m_tParentScissorRect = glView->getScissorRect();
    if (frame.intersectsRect(m_tParentScissorRect)) {
      const float x = std::max(frame.getMinX(), m_tParentScissorRect.getMinX());
      const float y = std::max(frame.getMinY(), m_tParentScissorRect.getMinY());
      const float xx = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
      const float yy = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
      glView->setScissorInPoints(x, y, xx - x, yy - y);
    }
  } else {
    glEnable(GL_SCISSOR_TEST);
    glView->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
  }
}

void CCScrollView::endClipping() {
  if (!m_bClippingToBounds) return;
  if (m_bScissorRestored) {
    CCEGLView::sharedOpenGLView()->setScissorInPoints(m_tParentScissorRect.origin.x, m_tParentScissorRect.origin.y,
                                                      m_tParentScissorRect.size.width,
                                                      m_tParentScissorRect.size.height);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

void CCScrollView::visit() {
  stampDrawOrder();
  if (!m_bVisible) return;
  ccMatrixStackPush();
  const bool gridActive = hasActiveGrid();
  if (gridActive) {
    gridBeforeDraw();
    transformAncestors();
  }
  transform();
  beginClipping();
  // The count is read again at every step: a child's visit may change the children.
  if (m_pChildren && m_pChildren->count() > 0) {
    // The index carries on from the first loop to the second: children below z 0 are drawn before
    // the view, the rest after it. This relies on the list being in z order.
    unsigned int i = 0;
    for (; i < m_pChildren->count(); ++i) {
      CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
      if (child->getZOrder() >= 0) break;
      child->visit();
    }
    draw();
    for (; i < m_pChildren->count(); ++i) static_cast<CCNode*>(m_pChildren->objectAtIndex(i))->visit();
  } else {
    draw();
  }
  m_uOrderOfArrival = 0;
  endClipping();
  // A visit may have ended the grid, so it is asked for again before the grid is finished.
  if (gridActive && hasActiveGrid()) gridAfterDraw();
  ccMatrixStackPop();
}

// Converts points to pixels with glScale and pixels to inches with dpi: 10 points at scale 2 on
// 320 dpi are 0.0625 inches. If the density is unknown, any move passes.
bool CCScrollView::passesMoveThreshold(float distance, float glScale, int dpi) {
  if (dpi <= 0) return true;
  return std::fabs(distance * glScale / float(dpi)) >= kMoveInch;
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent*) {
  if (!isVisible() || !m_pTouches || !m_pContainer) return false;
  const CCRect frame = getViewRect();
  // Once a drag has really begun, further fingers are refused, so it cannot turn into a zoom
  // midway.
  if (m_pTouches->count() > 2 || m_bTouchMoved) return false;
  if (!frame.containsPoint(m_pContainer->convertToWorldSpace(m_pContainer->convertTouchToNodeSpace(touch))))
    return false;
  if (!m_pTouches->containsObject(touch)) m_pTouches->addObject(touch);
  if (m_pTouches->count() == 1) {
    m_tTouchPoint = convertTouchToNodeSpace(touch);
    m_bTouchMoved = false;
    // Also ends a slide still running, since deaccelerateScrolling gives up at its next tick when
    // it sees this flag.
    m_bDragging = true;
    m_tScrollDistance = CCPoint(0, 0);
    m_fTouchLength = 0;
  } else if (m_pTouches->count() == 2) {
    CCTouch* first = touchAt(m_pTouches, 0);
    CCTouch* second = touchAt(m_pTouches, 1);
    m_tTouchPoint = ccpMidpoint(convertTouchToNodeSpace(first), convertTouchToNodeSpace(second));
    // Measured in the container's coordinates, which ccTouchMoved relies on when it zooms.
    m_fTouchLength =
        ccpDistance(m_pContainer->convertTouchToNodeSpace(first), m_pContainer->convertTouchToNodeSpace(second));
    m_bDragging = false;
  }
  return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent*) {
  if (!isVisible() || !m_pTouches || !m_pContainer || !m_pTouches->containsObject(touch)) return;
  if (m_pTouches->count() == 1 && m_bDragging) {
    const CCRect frame = getViewRect();
    const CCPoint newPoint = convertTouchToNodeSpace(touchAt(m_pTouches, 0));
    CCPoint moveDistance = newPoint - m_tTouchPoint;
    float distance;
    // Only movement along the scroll axis counts, so a sideways swipe does not start a vertical
    // view. The value may be negative; passesMoveThreshold takes its absolute value.
    if (m_eDirection == kCCScrollViewDirectionVertical)
      distance = moveDistance.y;
    else if (m_eDirection == kCCScrollViewDirectionHorizontal)
      distance = moveDistance.x;
    else
      distance = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
    if (!m_bTouchMoved) {
      CCEGLView* glView = CCEGLView::sharedOpenGLView();
      const float glScale = (glView->getScaleX() + glView->getScaleY()) / 2;
      // touchPoint keeps the start, so short moves add up until one passes.
      if (!passesMoveThreshold(distance, glScale, CCDevice::getDPI())) return;
      // The stretch used up by the threshold is thrown away, so the content does not jump when the
      // drag starts.
      moveDistance = CCPoint(0, 0);
    }
    m_tTouchPoint = newPoint;
    m_bTouchMoved = true;
    // Outside the window the finger is still followed but moves nothing, so there is no jump when
    // it comes back in.
    if (frame.containsPoint(convertToWorldSpace(newPoint))) {
      if (m_eDirection == kCCScrollViewDirectionVertical)
        moveDistance.x = 0;
      else if (m_eDirection == kCCScrollViewDirectionHorizontal)
        moveDistance.y = 0;
      // Kept as the starting speed of the slide after the finger is lifted.
      m_tScrollDistance = moveDistance;
      setContentOffset(m_pContainer->getPosition() + moveDistance);
    }
  } else if (m_pTouches->count() == 2 && !m_bDragging) {
    const float length = ccpDistance(m_pContainer->convertTouchToNodeSpace(touchAt(m_pTouches, 0)),
                                     m_pContainer->convertTouchToNodeSpace(touchAt(m_pTouches, 1)));
    // The starting length is not updated, because container coordinates shrink as the scale grows.
    // From 100 at scale 1, fingers spread to 150 give scale 1.5; if they then rest, the measured
    // length is 150 / 1.5 = 100 again and the scale stays.
    if (m_fTouchLength > 0) setZoomScale(getZoomScale() * length / m_fTouchLength);
  }
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent*) {
  if (!isVisible() || !m_pTouches) return;
  if (m_pTouches->containsObject(touch)) {
    // Checked before the touch is removed, while the count still shows a single finger. The first
    // tick comes later, when m_bDragging is already false.
    if (m_pTouches->count() == 1 && m_bTouchMoved) schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
    m_pTouches->removeObject(touch);
  }
  // If one finger of two remains, m_bDragging stays false, so that finger neither drags nor zooms.
  if (m_pTouches->count() == 0) {
    m_bDragging = false;
    m_bTouchMoved = false;
  }
}

// Unlike a normal end, a cancelled touch starts no slide.
void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent*) {
  if (!isVisible() || !m_pTouches) return;
  m_pTouches->removeObject(touch);
  if (m_pTouches->count() == 0) {
    m_bDragging = false;
    m_bTouchMoved = false;
  }
}

// The window in world coordinates, used for clipping and touch tests. Scales are multiplied up
// through the ancestors; rotation is not taken into account.
CCRect CCScrollView::getViewRect() {
  CCPoint screenPos = convertToWorldSpace(CCPoint(0, 0));
  float scaleX = getScaleX();
  float scaleY = getScaleY();
  for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
    scaleX *= p->getScaleX();
    scaleY *= p->getScaleY();
  }
  // A mirrored view extends to the left of its origin, so the corner is moved and the scale made
  // positive: origin 300, width 200 and scale -1 give x 100 and width 200.
  if (scaleX < 0) {
    screenPos.x += m_tViewSize.width * scaleX;
    scaleX = -scaleX;
  }
  if (scaleY < 0) {
    screenPos.y += m_tViewSize.height * scaleY;
    scaleY = -scaleY;
  }
  return CCRect(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

// Each kind has one handler. A new one replaces the old, and a handler that tests as empty removes
// the entry.
void CCScrollView::registerScriptHandler(int handler, int kind) {
  ScriptHandler given(handler);
  if (!given) {
    unregisterScriptHandler(kind);
    return;
  }
  m_mapScriptHandler[kind] = std::move(given);
}

void CCScrollView::unregisterScriptHandler(int kind) {
  auto found = m_mapScriptHandler.find(kind);
  if (found == m_mapScriptHandler.end()) return;
  // Released once the map no longer names it.
  ScriptHandler dropped = std::move(found->second);
  m_mapScriptHandler.erase(found);
}

// Returns 0 when nothing is registered for the kind.
int CCScrollView::getScriptHandler(int kind) const {
  auto it = m_mapScriptHandler.find(kind);
  return it != m_mapScriptHandler.end() ? it->second.id() : 0;
}

}  // namespace cocos2d::extension
