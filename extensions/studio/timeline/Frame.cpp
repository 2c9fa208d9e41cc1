/*
 * Applies key-frame values to a node. On enter, a frame writes its own value to the node and, if
 * it tweens, stores the difference to the next key; apply then adds the given fraction of that
 * difference to the key value. So enter has to come before apply, and the node has to be set
 * before either has an effect. Visibility, texture, anchor point and z-order have no in-between
 * values and change only on enter, while an event frame reports to the action instead of touching
 * the node.
 */
#include "extensions/studio/timeline/Frame.h"

#include <typeinfo>

#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Timeline.h"

namespace cocostudio::timeline {

using namespace cocos2d;

namespace {

// The caller gets no reference of its own: a frame that nobody retains goes away when the pool
// drains.
template <typename T>
T* autoreleased() {
  T* frame = new T();
  frame->autorelease();
  return frame;
}

// The channel c + between × percent, in single precision, truncated toward
// zero; only the low byte is kept.
GLubyte tweenChannel(GLubyte value, int between, float percent) {
  // From 10 with a difference of 5, percent 0.5 gives 12.5 and so 12. From 200 with a difference
  // of 100, percent 1.5 gives 350, whose low byte is 94.
  const float result = static_cast<float>(value) + static_cast<float>(between) * percent;
  // Converting a float outside the int range is undefined, so such results fall back to the start
  // value. Written as a negation, the test catches NaN too, since every comparison with NaN is
  // false.
  if (!(result > -2147483648.0f && result < 2147483648.0f)) return value;
  return static_cast<GLubyte>(static_cast<unsigned int>(static_cast<int>(result)) & 0xFFu);
}

// The next key frame when it is of the same kind, else the frame itself, so
// that a timeline mixing kinds tweens nothing instead of reading a stranger.
template <typename T>
T* sameKind(T* self, Frame* next) {
  // A null next frame also ends up as self. The typeid test is stricter than the cast, which would
  // accept a subclass. With self as the next key, the differences come out as 0 and apply leaves
  // the node alone.
  T* same = dynamic_cast<T*>(next);
  return same != nullptr && typeid(*same) == typeid(*self) ? same : self;
}

}  // namespace

// The path runs from the frame through its timeline to the action, which holds the callback. A
// frame not yet in a timeline, or a timeline without an action, raises nothing.
void Frame::raiseEvent() {
  if (m_timeline == nullptr) return;
  ActionTimeline* action = m_timeline->getActionTimeline();
  if (action != nullptr) action->raiseFrameEvent(this);
}

// Copies only what all kinds share. Node and timeline are not copied, so a clone has no effect
// until it is bound to its own.
void Frame::cloneProperty(Frame* from) {
  setFrameIndex(from->getFrameIndex());
  setTween(from->isTween());
}

VisibleFrame* VisibleFrame::create() { return autoreleased<VisibleFrame>(); }

void VisibleFrame::enter(Frame* nextFrame) {
  (void)nextFrame;
  if (m_node != nullptr) m_node->setVisible(m_visible);
}

Frame* VisibleFrame::clone() {
  VisibleFrame* frame = create();
  frame->setVisible(m_visible);
  frame->cloneProperty(this);
  return frame;
}

TextureFrame* TextureFrame::create() { return autoreleased<TextureFrame>(); }

void TextureFrame::setNode(CCNode* node) {
  Frame::setNode(node);
  // The cast is done once per binding. A node that is not a sprite, or a null one, leaves m_sprite
  // null and enter then does nothing.
  m_sprite = dynamic_cast<CCSprite*>(node);
}

void TextureFrame::enter(Frame* nextFrame) {
  (void)nextFrame;
  if (m_sprite == nullptr) return;
  // A loaded sprite frame wins over an image file of the same name; the file is tried only when
  // the cache has no such frame.
  CCSpriteFrame* spriteFrame = CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(m_textureName.c_str());
  if (spriteFrame != nullptr) {
    m_sprite->initWithSpriteFrame(spriteFrame);
  } else {
    m_sprite->initWithFile(m_textureName.c_str());
  }
}

Frame* TextureFrame::clone() {
  TextureFrame* frame = create();
  frame->setTextureName(m_textureName);
  frame->cloneProperty(this);
  return frame;
}

RotationFrame* RotationFrame::create() { return autoreleased<RotationFrame>(); }

// The key value is written even without tweening, so the node lands exactly on it. From 30 to 90
// the stored difference is 60, and apply(0.5) shows 60 degrees.
void RotationFrame::enter(Frame* nextFrame) {
  if (m_node == nullptr) return;
  m_node->setRotation(m_rotation);
  if (!m_tween) return;
  // A plain difference, with no shortest-way correction: from 350 to 10 it is -340, so the node
  // turns back almost a full circle.
  m_betweenRotation = sameKind(this, nextFrame)->m_rotation - m_rotation;
}

void RotationFrame::apply(float percent) {
  // With a zero difference the value set by enter already holds, so the node is not written again.
  // The m_tween test also keeps a difference left from an earlier enter from being used.
  if (m_node == nullptr || !m_tween || m_betweenRotation == 0) return;
  m_node->setRotation(m_rotation + m_betweenRotation * percent);
}

Frame* RotationFrame::clone() {
  RotationFrame* frame = create();
  frame->setRotation(m_rotation);
  frame->cloneProperty(this);
  return frame;
}

SkewFrame* SkewFrame::create() { return autoreleased<SkewFrame>(); }

// Where enter and apply hand their values to the node. It does not test m_node; both callers have
// done so.
void SkewFrame::show(float x, float y) {
  m_node->setSkewX(x);
  m_node->setSkewY(y);
}

void SkewFrame::enter(Frame* nextFrame) {
  if (m_node == nullptr) return;
  show(m_skewX, m_skewY);
  if (!m_tween) return;
  auto* next = sameKind(this, nextFrame);
  m_betweenSkewX = next->m_skewX - m_skewX;
  m_betweenSkewY = next->m_skewY - m_skewY;
}

void SkewFrame::apply(float percent) {
  // Skipped only when neither axis changes; if one does, both are written, the still one with its
  // key value.
  if (m_node == nullptr || !m_tween || (m_betweenSkewX == 0 && m_betweenSkewY == 0)) return;
  show(m_skewX + m_betweenSkewX * percent, m_skewY + m_betweenSkewY * percent);
}

Frame* SkewFrame::clone() {
  SkewFrame* frame = create();
  frame->setSkewX(m_skewX);
  frame->setSkewY(m_skewY);
  frame->cloneProperty(this);
  return frame;
}

RotationSkewFrame* RotationSkewFrame::create() { return autoreleased<RotationSkewFrame>(); }

// The fields keep their skew names, but here they set the node's rotation about X and Y.
void RotationSkewFrame::show(float x, float y) {
  m_node->setRotationX(x);
  m_node->setRotationY(y);
}

// Has to create its own type: a clone made as a plain SkewFrame would skew the node and would no
// longer match its neighbours in sameKind.
Frame* RotationSkewFrame::clone() {
  RotationSkewFrame* frame = create();
  frame->setSkewX(m_skewX);
  frame->setSkewY(m_skewY);
  frame->cloneProperty(this);
  return frame;
}

PositionFrame* PositionFrame::create() { return autoreleased<PositionFrame>(); }

void PositionFrame::enter(Frame* nextFrame) {
  if (m_node == nullptr) return;
  m_node->setPosition(m_position);
  if (!m_tween) return;
  auto* next = sameKind(this, nextFrame);
  m_betweenX = next->m_position.x - m_position.x;
  m_betweenY = next->m_position.y - m_position.y;
}

// Starts from the key position, not from where the node is now, so errors do not add up over
// steps. From (10, 20) to (30, 20), apply(0.25) gives (15, 20).
void PositionFrame::apply(float percent) {
  if (m_node == nullptr || !m_tween || (m_betweenX == 0 && m_betweenY == 0)) return;
  m_node->setPosition(CCPoint(m_position.x + m_betweenX * percent, m_position.y + m_betweenY * percent));
}

Frame* PositionFrame::clone() {
  PositionFrame* frame = create();
  frame->setPosition(m_position);
  frame->cloneProperty(this);
  return frame;
}

ScaleFrame* ScaleFrame::create() { return autoreleased<ScaleFrame>(); }

// Both axes are set on entry, and each gets its own difference: from scale 1 to 3 on X the
// difference is 2, and apply(0.5) shows 2.
void ScaleFrame::enter(Frame* nextFrame) {
  if (m_node == nullptr) return;
  m_node->setScaleX(m_scaleX);
  m_node->setScaleY(m_scaleY);
  if (!m_tween) return;
  auto* next = sameKind(this, nextFrame);
  m_betweenScaleX = next->m_scaleX - m_scaleX;
  m_betweenScaleY = next->m_scaleY - m_scaleY;
}

void ScaleFrame::apply(float percent) {
  if (m_node == nullptr || !m_tween || (m_betweenScaleX == 0 && m_betweenScaleY == 0)) return;
  m_node->setScaleX(m_scaleX + m_betweenScaleX * percent);
  m_node->setScaleY(m_scaleY + m_betweenScaleY * percent);
}

Frame* ScaleFrame::clone() {
  ScaleFrame* frame = create();
  frame->setScaleX(m_scaleX);
  frame->setScaleY(m_scaleY);
  frame->cloneProperty(this);
  return frame;
}

AnchorPointFrame* AnchorPointFrame::create() { return autoreleased<AnchorPointFrame>(); }

// The next frame is not used: the anchor point jumps at each key, even when the frame is marked as
// tweening.
void AnchorPointFrame::enter(Frame* nextFrame) {
  (void)nextFrame;
  if (m_node != nullptr) m_node->setAnchorPoint(m_anchorPoint);
}

Frame* AnchorPointFrame::clone() {
  AnchorPointFrame* frame = create();
  frame->setAnchorPoint(m_anchorPoint);
  frame->cloneProperty(this);
  return frame;
}

InnerActionFrame* InnerActionFrame::create() { return autoreleased<InnerActionFrame>(); }

Frame* InnerActionFrame::clone() {
  InnerActionFrame* frame = create();
  frame->setInnerActionType(m_innerActionType);
  frame->setStartFrame(m_startFrame);
  frame->cloneProperty(this);
  return frame;
}

ColorFrame* ColorFrame::create() { return autoreleased<ColorFrame>(); }

void ColorFrame::enter(Frame* nextFrame) {
  if (m_node == nullptr) return;
  m_node->setOpacity(m_alpha);
  m_node->setColor(m_color);
  if (!m_tween) return;
  auto* next = sameKind(this, nextFrame);
  // Differences are kept as int because they run from -255 to 255: going from 200 to 50 gives
  // -150, which a byte could not hold.
  m_betweenAlpha = static_cast<int>(next->m_alpha) - m_alpha;
  m_betweenRed = static_cast<int>(next->m_color.r) - m_color.r;
  m_betweenGreen = static_cast<int>(next->m_color.g) - m_color.g;
  m_betweenBlue = static_cast<int>(next->m_color.b) - m_color.b;
}

void ColorFrame::apply(float percent) {
  if (m_node == nullptr || !m_tween) return;
  // One changing channel is enough to write opacity and color together; the others then get their
  // key values again.
  if (m_betweenAlpha == 0 && m_betweenRed == 0 && m_betweenGreen == 0 && m_betweenBlue == 0) return;
  m_node->setOpacity(tweenChannel(m_alpha, m_betweenAlpha, percent));
  m_node->setColor(ccc3(tweenChannel(m_color.r, m_betweenRed, percent),
                        tweenChannel(m_color.g, m_betweenGreen, percent),
                        tweenChannel(m_color.b, m_betweenBlue, percent)));
}

Frame* ColorFrame::clone() {
  ColorFrame* frame = create();
  frame->setAlpha(m_alpha);
  frame->setColor(m_color);
  frame->cloneProperty(this);
  return frame;
}

EventFrame* EventFrame::create() { return autoreleased<EventFrame>(); }

// Entering is the whole effect, so the event is raised once per enter. The callback may remove
// timelines, and nothing in the frame is used after the call.
void EventFrame::enter(Frame* nextFrame) {
  (void)nextFrame;
  raiseEvent();
}

Frame* EventFrame::clone() {
  EventFrame* frame = create();
  frame->setEvent(m_event);
  frame->cloneProperty(this);
  return frame;
}

ZOrderFrame* ZOrderFrame::create() { return autoreleased<ZOrderFrame>(); }

// The order changes at the key itself; there is no step between two z-orders.
void ZOrderFrame::enter(Frame* nextFrame) {
  (void)nextFrame;
  if (m_node != nullptr) m_node->setZOrder(m_zOrder);
}

Frame* ZOrderFrame::clone() {
  ZOrderFrame* frame = create();
  frame->setZOrder(m_zOrder);
  frame->cloneProperty(this);
  return frame;
}

}  // namespace cocostudio::timeline
