/*
 * Converts between frame pixels and design points in both directions. setDesignResolutionSize
 * derives the scales and the centred view port from the frame size, so setFrameSize has to come
 * first. Viewport and scissor rectangles then go from points to pixels, while touches go from
 * pixels to points. Touch state lives in process-wide slots: a begin event creates a CCTouch in a
 * free slot, moves update it, and an end or cancel hands it to the delegate after freeing the
 * slot.
 */
#include "cocos2dx/platform/CCEGLViewProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/ccPixelBox.h"

namespace cocos2d {

namespace {

// Process-wide, as the platform delivers touches to one view. Slot i is in use
// exactly when its touch is non-null; platformIds[i] is then the platform id
// it tracks, so an id maps to at most one slot.
struct TouchSlots {
  CCTouch* touches[CCEGLViewProtocol::kMaxTouches] = {};
  int platformIds[CCEGLViewProtocol::kMaxTouches] = {};

  // The pointer is tested first because a freed slot keeps its old platform id, and unused slots
  // hold id 0, which could be a real one.
  int slotOf(int platformId) const {
    for (int i = 0; i < CCEGLViewProtocol::kMaxTouches; ++i)
      if (touches[i] && platformIds[i] == platformId) return i;
    return -1;
  }

  // Takes the lowest free slot, so touch ids are reused: if slots 0 and 1 are held and 0 ends, the
  // next touch gets 0.
  int freeSlot() const {
    for (int i = 0; i < CCEGLViewProtocol::kMaxTouches; ++i)
      if (!touches[i]) return i;
    return -1;
  }
};

TouchSlots& touchSlots() {
  // Never deleted, so the reference stays valid even while static objects are destroyed at exit.
  static auto* slots = new TouchSlots();
  return *slots;
}

bool touchListIsUsable(int num, const int ids[], const float xs[], const float ys[]) {
  return num > 0 && ids && xs && ys;
}

// From the platform's pixels in the view port to design coordinates.
struct DesignMapping {
  // A reference to the view's rectangle, so a mapping must not outlive the view.
  const CCRect& viewPort;
  float scaleX;
  float scaleY;

  // With scale 2 and a view port starting at x 100, a touch at pixel (300, 200) becomes (100,
  // 100). Touches on the bars fall outside the design area and are not clamped.
  void place(CCTouch* touch, int slot, float x, float y) const {
    touch->setTouchInfo(slot, (x - viewPort.origin.x) / scaleX, (y - viewPort.origin.y) / scaleY);
  }
};

enum class SlotAfterwards { kKept, kFreed };

// Moves the touch of each given platform id that holds a slot and collects it
// in `set`; ids without a slot are skipped.
void collectTrackedTouches(const DesignMapping& mapping, int num, const int ids[], const float xs[], const float ys[],
                           SlotAfterwards afterwards, CCSet& set) {
  if (!touchListIsUsable(num, ids, xs, ys)) return;
  TouchSlots& slots = touchSlots();
  for (int i = 0; i < num; ++i) {
    int slot = slots.slotOf(ids[i]);
    // This covers fingers that began while all slots were taken; their later events are ignored as
    // well.
    if (slot < 0) continue;
    CCTouch* touch = slots.touches[slot];
    mapping.place(touch, slot, xs[i], ys[i]);
    set.addObject(touch);
    if (afterwards == SlotAfterwards::kFreed) {
      // The set now keeps the touch alive until the receivers are done with it.
      touch->release();
      // Emptied before the delegate is called, so a touch that begins during the callback can use
      // the slot. A repeated id in the same list is skipped the second time.
      slots.touches[slot] = nullptr;
    }
  }
}

}  // namespace

CCEGLViewProtocol::CCEGLViewProtocol()
    : m_pDelegate(nullptr), m_szViewName(), m_fScaleX(1.0f), m_fScaleY(1.0f), m_eResolutionPolicy(kResolutionUnKnown) {}

CCEGLViewProtocol::~CCEGLViewProtocol() = default;

const CCSize& CCEGLViewProtocol::getFrameSize() const { return m_obScreenSize; }

void CCEGLViewProtocol::setFrameSize(float width, float height) {
  m_obScreenSize = CCSize(width, height);
  m_obDesignResolutionSize = m_obScreenSize;
}

// Under NoBorder the frame cuts off part of the design area: a 1000 x 600 frame with a 400 x 300
// design has scale 2.5 and shows 400 x 240 points.
CCSize CCEGLViewProtocol::getVisibleSize() const {
  if (m_eResolutionPolicy == kResolutionNoBorder)
    return CCSize(m_obScreenSize.width / m_fScaleX, m_obScreenSize.height / m_fScaleY);
  return m_obDesignResolutionSize;
}

// The cut is equal on both sides, so in the same example the visible part starts at (0, 30).
CCPoint CCEGLViewProtocol::getVisibleOrigin() const {
  if (m_eResolutionPolicy == kResolutionNoBorder)
    return CCPoint((m_obDesignResolutionSize.width - m_obScreenSize.width / m_fScaleX) / 2,
                   (m_obDesignResolutionSize.height - m_obScreenSize.height / m_fScaleY) / 2);
  return CCPointZero;
}

void CCEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy) {
  // Both values are divisors below.
  if (width == 0.0f || height == 0.0f) return;

  m_obDesignResolutionSize = CCSize(width, height);
  m_fScaleX = m_obScreenSize.width / m_obDesignResolutionSize.width;
  m_fScaleY = m_obScreenSize.height / m_obDesignResolutionSize.height;

  // Take a 1000 x 600 frame and a 400 x 300 design, with scales 2.5 and 2. NoBorder uses 2.5 for
  // both and ShowAll uses 2. FixedHeight uses 2 and widens the design to 500; FixedWidth uses 2.5
  // and lowers it to 240. Any other value keeps the two separate scales.
  switch (resolutionPolicy) {
    case kResolutionNoBorder:
      m_fScaleX = m_fScaleY = std::max(m_fScaleX, m_fScaleY);
      break;
    case kResolutionShowAll:
      m_fScaleX = m_fScaleY = std::min(m_fScaleX, m_fScaleY);
      break;
    case kResolutionFixedHeight:
      m_fScaleX = m_fScaleY;
      // Rounded up, so the view port is never left narrower than the frame by a fraction of a
      // point; any excess is split between both sides.
      m_obDesignResolutionSize.width = std::ceil(m_obScreenSize.width / m_fScaleX);
      break;
    case kResolutionFixedWidth:
      m_fScaleY = m_fScaleX;
      m_obDesignResolutionSize.height = std::ceil(m_obScreenSize.height / m_fScaleY);
      break;
    default:
      break;
  }

  float viewPortWidth = m_obDesignResolutionSize.width * m_fScaleX;
  float viewPortHeight = m_obDesignResolutionSize.height * m_fScaleY;
  // Centres the view port. The origin is positive where ShowAll leaves bars, here 100 at the left
  // for an 800 pixel width, and negative where NoBorder overflows the frame.
  m_obViewPortRect = CCRect((m_obScreenSize.width - viewPortWidth) / 2, (m_obScreenSize.height - viewPortHeight) / 2,
                            viewPortWidth, viewPortHeight);
  m_eResolutionPolicy = resolutionPolicy;

  // Comes last, so that a director reading this view back finds the new scales, view port and
  // policy.
  directorDesignResolutionChanged(getDesignResolutionSize());
}

const CCSize& CCEGLViewProtocol::getDesignResolutionSize() const { return m_obDesignResolutionSize; }

// The view does not own the delegate and never deletes it. With null, touches are still tracked
// but not reported.
void CCEGLViewProtocol::setTouchDelegate(EGLTouchDelegate* delegate) { m_pDelegate = delegate; }

void CCEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
  // The view port's origin is added after scaling because it is already in pixels: x 50 at scale 2
  // with origin 100 becomes 200.
  const ccPixelBoxInts box = ccPixelBox("CCEGLViewProtocol::setViewPortInPoints",
                                        {x * m_fScaleX + m_obViewPortRect.origin.x,
                                         y * m_fScaleY + m_obViewPortRect.origin.y, w * m_fScaleX, h * m_fScaleY});
  glViewport(box[0], box[1], box[2], box[3]);
}

void CCEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
  const ccPixelBoxInts box = ccPixelBox("CCEGLViewProtocol::setScissorInPoints",
                                        {x * m_fScaleX + m_obViewPortRect.origin.x,
                                         y * m_fScaleY + m_obViewPortRect.origin.y, w * m_fScaleX, h * m_fScaleY});
  glScissor(box[0], box[1], box[2], box[3]);
}

bool CCEGLViewProtocol::isScissorEnabled() { return glIsEnabled(GL_SCISSOR_TEST) != GL_FALSE; }

// The inverse of setScissorInPoints, read from GL itself; the result can differ slightly from what
// was set, since GL stores whole pixels.
CCRect CCEGLViewProtocol::getScissorRect() {
  GLfloat box[4] = {0, 0, 0, 0};
  glGetFloatv(GL_SCISSOR_BOX, box);
  return CCRect((box[0] - m_obViewPortRect.origin.x) / m_fScaleX, (box[1] - m_obViewPortRect.origin.y) / m_fScaleY,
                box[2] / m_fScaleX, box[3] / m_fScaleY);
}

void CCEGLViewProtocol::setViewName(const char* pszViewName) {
  if (pszViewName && pszViewName[0] != '\0') {
    std::strncpy(m_szViewName, pszViewName, kMaxViewNameLength);
    // strncpy writes no terminator when the name has 50 bytes or more; longer names are cut to 50
    // bytes.
    m_szViewName[kMaxViewNameLength] = '\0';
  }
}

void CCEGLViewProtocol::handleTouchesBegin(int num, int ids[], float xs[], float ys[]) {
  if (!touchListIsUsable(num, ids, xs, ys)) return;
  const DesignMapping mapping{m_obViewPortRect, m_fScaleX, m_fScaleY};
  TouchSlots& slots = touchSlots();
  CCSet set;
  for (int i = 0; i < num; ++i) {
    // An id that is still tracked keeps its touch; a second begin creates no new one.
    if (slots.slotOf(ids[i]) >= 0) continue;
    int slot = slots.freeSlot();
    if (slot < 0) continue;
    // The slot owns this first reference until collectTrackedTouches releases it.
    CCTouch* touch = new CCTouch();
    mapping.place(touch, slot, xs[i], ys[i]);
    slots.touches[slot] = touch;
    slots.platformIds[slot] = ids[i];
    set.addObject(touch);
  }
  if (set.count() == 0) return;
  // The set lives on this stack frame, so a delegate must not keep the pointer after the call.
  if (m_pDelegate) m_pDelegate->touchesBegan(&set, nullptr);
}

void CCEGLViewProtocol::handleTouchesMove(int num, int ids[], float xs[], float ys[]) {
  CCSet set;
  collectTrackedTouches({m_obViewPortRect, m_fScaleX, m_fScaleY}, num, ids, xs, ys, SlotAfterwards::kKept, set);
  if (set.count() == 0) return;
  if (m_pDelegate) m_pDelegate->touchesMoved(&set, nullptr);
}

void CCEGLViewProtocol::getSetOfTouchesEndOrCancel(CCSet& set, int num, int ids[], float xs[], float ys[]) {
  // Slots are freed whether or not a delegate is set, so they cannot run out for lack of a
  // receiver.
  collectTrackedTouches({m_obViewPortRect, m_fScaleX, m_fScaleY}, num, ids, xs, ys, SlotAfterwards::kFreed, set);
}

void CCEGLViewProtocol::handleTouchesEnd(int num, int ids[], float xs[], float ys[]) {
  CCSet set;
  getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
  if (m_pDelegate) m_pDelegate->touchesEnded(&set, nullptr);
}

void CCEGLViewProtocol::handleTouchesCancel(int num, int ids[], float xs[], float ys[]) {
  CCSet set;
  getSetOfTouchesEndOrCancel(set, num, ids, xs, ys);
  if (m_pDelegate) m_pDelegate->touchesCancelled(&set, nullptr);
}

}  // namespace cocos2d
