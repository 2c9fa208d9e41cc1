/*
 * Actions that change a node's look over time: its visibility, opacity, colour or, for a sprite,
 * the frame shown. Most updates compute the value afresh from the progress and what was saved at
 * the start, so rounding does not build up from step to step. CCAnimate instead remembers the next
 * frame to show and the loops it has passed. Starting an action sets up that state, so it must
 * come before the updates, and the updates do nothing without a target. Copies fill in the object
 * that ActionCopy supplies, so a subclass can have its own object filled.
 */
#include "cocos2dx/actions/CCActionAppearance.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCheckedElements.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"

namespace cocos2d {

namespace {

// Truncated toward zero to 32 bits, low eight bits kept. Values with no
// 32-bit integer (out of range, not a number) give 0, as the hardware
// conversion's INT_MIN would.
GLubyte byteOf(float value) {
  // The test is negated so that a NaN, which fails both comparisons, also ends here. Within range
  // the value wraps and is not clamped: 300 gives 44 and -1 gives 255.
  if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
  return static_cast<GLubyte>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)) & 0xFFu);
}

// Truncated; negative and not-a-number values give 0, values past the range the largest count.
unsigned int wholeLoops(float value) {
  // Both limits are tested before the cast, because converting a float that does not fit is
  // undefined in C++. A value of 2.9 gives 2.
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967296.0f) return UINT_MAX;
  return static_cast<unsigned int>(value);
}

}  // namespace

CCBlink* CCBlink::create(float duration, unsigned int uBlinks) {
  return createWithDuration<CCBlink>(duration, uBlinks);
}

bool CCBlink::initWithDuration(float duration, unsigned int uBlinks) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_nTimes = uBlinks;
  return true;
}

CCObject* CCBlink::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCBlink> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_nTimes);
  return copy.object();
}

// Saves the visibility that stop puts back, so a node that was hidden before the blink ends
// hidden.
void CCBlink::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget != nullptr) m_bOriginalState = pTarget->isVisible();
}

void CCBlink::stop() {
  // Restored before the base class's stop, while m_pTarget still points to the node.
  if (m_pTarget != nullptr) m_pTarget->setVisible(m_bOriginalState);
  CCActionInterval::stop();
}

void CCBlink::update(float time) {
  if (m_pTarget == nullptr || isDone()) return;
  const float slice = 1.0f / static_cast<float>(m_nTimes);
  const float m = fmodf(time, slice);
  m_pTarget->setVisible(m > slice / 2.0f);
}

// A blink played backwards is taken to be the same blink, so count and duration carry over
// unchanged.
CCActionInterval* CCBlink::reverse() { return CCBlink::create(m_fDuration, m_nTimes); }

CCFadeIn* CCFadeIn::create(float d) { return createWithDuration<CCFadeIn>(d); }

CCObject* CCFadeIn::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeIn> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  return copy.object();
}

// Runs from 0 to 255 whatever opacity the node had before. Halfway, 127.5 is truncated to 127.
void CCFadeIn::update(float time) {
  if (m_pTarget == nullptr) return;
  m_pTarget->setOpacity(byteOf(255.0f * time));
}

CCActionInterval* CCFadeIn::reverse() { return CCFadeOut::create(m_fDuration); }

CCFadeOut* CCFadeOut::create(float d) { return createWithDuration<CCFadeOut>(d); }

CCObject* CCFadeOut::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeOut> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  return copy.object();
}

void CCFadeOut::update(float time) {
  if (m_pTarget == nullptr) return;
  m_pTarget->setOpacity(byteOf(255.0f * (1.0f - time)));
}

CCActionInterval* CCFadeOut::reverse() { return CCFadeIn::create(m_fDuration); }

CCFadeTo* CCFadeTo::create(float duration, GLubyte opacity) { return createWithDuration<CCFadeTo>(duration, opacity); }

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_toOpacity = opacity;
  return true;
}

CCObject* CCFadeTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_toOpacity);
  return copy.object();
}

void CCFadeTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  // Read at the start and not at creation, so the fade begins from whatever opacity the node has
  // by then.
  if (pTarget != nullptr) m_fromOpacity = pTarget->getOpacity();
}

void CCFadeTo::update(float time) {
  if (m_pTarget == nullptr) return;
  // The difference is signed, so a fade can go down: from 200 to 50 the change is -150, and
  // halfway the opacity is 125.
  const int change = int(m_toOpacity) - int(m_fromOpacity);
  m_pTarget->setOpacity(byteOf(float(m_fromOpacity) + float(change) * time));
}

CCTintTo* CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue) {
  return createWithDuration<CCTintTo>(duration, red, green, blue);
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_to = ccc3(red, green, blue);
  return true;
}

CCObject* CCTintTo::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCTintTo> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
  return copy.object();
}

void CCTintTo::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget != nullptr) m_from = pTarget->getColor();
}

void CCTintTo::update(float time) {
  if (m_pTarget == nullptr) return;
  // Each channel moves on its own along a straight line: from 255 to 55 at progress 0.25 it is 255
  // - 50 = 205.
  auto channel = [time](GLubyte from, GLubyte to) { return byteOf(float(from) + float(int(to) - int(from)) * time); };
  m_pTarget->setColor(ccc3(channel(m_from.r, m_to.r), channel(m_from.g, m_to.g), channel(m_from.b, m_to.b)));
}

CCTintBy* CCTintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue) {
  return createWithDuration<CCTintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_deltaR = deltaRed;
  m_deltaG = deltaGreen;
  m_deltaB = deltaBlue;
  return true;
}

CCObject* CCTintBy::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCTintBy> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
  return copy.object();
}

// The changes are relative, so the colour at the start is kept as the base that each update adds
// to.
void CCTintBy::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;
  const ccColor3B& color = pTarget->getColor();
  m_fromR = color.r;
  m_fromG = color.g;
  m_fromB = color.b;
}

void CCTintBy::update(float time) {
  if (m_pTarget == nullptr) return;
  // Sums outside 0 to 255 wrap in byteOf: 200 with a change of 100 ends at 44.
  m_pTarget->setColor(ccc3(byteOf(float(m_fromR) + float(m_deltaR) * time),
                           byteOf(float(m_fromG) + float(m_deltaG) * time),
                           byteOf(float(m_fromB) + float(m_deltaB) * time)));
}

// Negates the changes. Run from the colour the first action ended on, the reverse leads back even
// after a wrap: 44 - 100 = -56, whose low eight bits are 200.
CCActionInterval* CCTintBy::reverse() {
  // -(-32768) wraps back to -32768 in 16 bits.
  auto negated = [](GLshort delta) { return static_cast<GLshort>(-int(delta)); };
  return CCTintBy::create(m_fDuration, negated(m_deltaR), negated(m_deltaG), negated(m_deltaB));
}

CCAnimate::~CCAnimate() {
  CC_SAFE_RELEASE(m_pAnimation);
  CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate* CCAnimate::create(CCAnimation* pAnimation) {
  CCAnimate* animate = new CCAnimate();
  // The failed object was never autoreleased, so it is deleted directly.
  if (!animate->initWithAnimation(pAnimation)) {
    delete animate;
    return nullptr;
  }
  animate->autorelease();
  return animate;
}

// Sets the duration to that of all loops together and works out when each frame starts within one
// loop. Fails on a null animation.
bool CCAnimate::initWithAnimation(CCAnimation* pAnimation) {
  if (pAnimation == nullptr) {
    ccSayOnceHere("CCAnimate: no animation to play");
    return false;
  }
  const float singleDuration = pAnimation->getDuration();
  if (!CCActionInterval::initWithDuration(singleDuration * static_cast<float>(pAnimation->getLoops()))) return false;
  m_nNextFrame = 0;
  setAnimation(pAnimation);
  CC_SAFE_RELEASE_NULL(m_pOrigFrame);
  m_uExecutedLoops = 0;

  CCArray* frames = pAnimation->getFrames();
  // Each entry is the fraction of one loop at which the frame with the same index starts. Frames
  // of 1, 2 and 1 delay units, 4 in all, over 2 seconds make a unit of 0.5 seconds and the times
  // 0, 0.25 and 0.75. Elements that are not frames get an entry too, which keeps the indexes in
  // step with the array.
  m_splitTimes.clear();
  m_splitTimes.reserve(frames != nullptr ? frames->count() : 0);
  const float unit = singleDuration / pAnimation->getTotalDelayUnits();
  float accumulated = 0.0f;
  const unsigned int count = frames != nullptr ? frames->count() : 0;
  for (unsigned int i = 0; i < count; ++i) {
    // A zero-length animation shows all its frames at once.
    m_splitTimes.push_back(singleDuration != 0.0f ? (unit * accumulated) / singleDuration : 0.0f);
    // What a script put among the frames takes no time and is never shown.
    if (auto* frame = ccElementOfKind<CCAnimationFrame>(frames, i, "CCAnimate", "an animation frame"))
      accumulated += frame->getDelayUnits();
  }
  return true;
}

CCObject* CCAnimate::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCAnimate> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // The animation is copied as well, and initialising from it rebuilds the copy's split times. The
  // copy retains it before the autorelease pool lets go.
  if (m_pAnimation != nullptr) copy.object()->initWithAnimation(autoreleasedCopyOf(m_pAnimation));
  return copy.object();
}

void CCAnimate::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  m_pSprite = dynamic_cast<CCSprite*>(pTarget);
  if (pTarget != nullptr && m_pSprite == nullptr && !m_bReportedNotSprite) {
    ccSayOnceOf(this, "the target is not a sprite; no frame is shown");
    m_bReportedNotSprite = true;
  }
  // Drops a frame kept from an earlier run. The current one is then retained, because the sprite
  // is about to show others, and held for stop to put back.
  CC_SAFE_RELEASE_NULL(m_pOrigFrame);
  if (m_pSprite != nullptr && m_pAnimation != nullptr && m_pAnimation->getRestoreOriginalFrame()) {
    m_pOrigFrame = m_pSprite->displayFrame();
    CC_SAFE_RETAIN(m_pOrigFrame);
  }
  m_nNextFrame = 0;
  m_uExecutedLoops = 0;
}

void CCAnimate::stop() {
  if (m_pAnimation != nullptr && m_pAnimation->getRestoreOriginalFrame() && m_pTarget != nullptr &&
      m_pSprite != nullptr && m_pOrigFrame != nullptr) {
    m_pSprite->setDisplayFrame(m_pOrigFrame);
  }
  // With no sprite, a later update returns at once until the action is started again.
  m_pSprite = nullptr;
  CCActionInterval::stop();
}

// Turns the overall progress into progress within the current loop, then shows the frames that
// have come due. With 2 loops, 0.6 becomes 1.2: one whole loop has passed, so the frames begin
// again from the first, at 0.2 of the second loop.
void CCAnimate::update(float t) {
  if (m_pTarget == nullptr || m_pSprite == nullptr || m_pAnimation == nullptr) return;
  // At t = 1 the last loop ends on its last frame.
  if (t < 1.0f) {
    t *= static_cast<float>(m_pAnimation->getLoops());
    if (wholeLoops(t) > m_uExecutedLoops) {
      m_nNextFrame = 0;
      ++m_uExecutedLoops;
    }
    t = fmodf(t, 1.0f);
  }
  CCArray* frames = m_pAnimation->getFrames();
  // The split times date from initialisation and the frame array may have changed length since, so
  // the shorter of the two sets the limit.
  const unsigned int count =
      std::min(static_cast<unsigned int>(m_splitTimes.size()), frames != nullptr ? frames->count() : 0u);
  // Shows in turn each frame due since the last update, so after a long step the sprite is left on
  // the latest. With times 0, 0.25 and 0.75, a first update at 0.8 passes through all three.
  // Moving m_nNextFrame on keeps a frame from being set twice in one loop.
  for (unsigned int i = static_cast<unsigned int>(m_nNextFrame); i < count; ++i) {
    if (m_splitTimes[i] > t) break;
    CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
    if (frame != nullptr && frame->getSpriteFrame() != nullptr) m_pSprite->setDisplayFrame(frame->getSpriteFrame());
    m_nNextFrame = static_cast<int>(i) + 1;
  }
}

// Builds a new animation from copies of the frames in backward order, leaving out elements that
// are not frames. This action and its animation are not changed. Returns null when there is no
// animation.
CCActionInterval* CCAnimate::reverse() {
  if (m_pAnimation == nullptr) return nullptr;
  CCArray* frames = m_pAnimation->getFrames();
  CCArray* reversed = CCArray::createWithCapacity(frames != nullptr && frames->count() > 0 ? frames->count() : 1);
  CCObject* object = nullptr;
  CCARRAY_FOREACH_REVERSE(frames, object) {
    if (CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(object)) {
      reversed->addObject(autoreleasedCopyOf(frame));
    }
  }
  CCAnimation* animation = CCAnimation::create(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
  // The create call above does not take this flag, so it is carried over separately.
  animation->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
  return CCAnimate::create(animation);
}

CCAnimation* CCAnimate::getAnimation() { return m_pAnimation; }

// Retains the new animation before releasing the old one, in case the old one held the last
// reference to it. The duration and split times are not recomputed here; initWithAnimation does
// that.
void CCAnimate::setAnimation(CCAnimation* pAnimation) {
  if (m_pAnimation == pAnimation) return;
  CC_SAFE_RETAIN(pAnimation);
  CC_SAFE_RELEASE(m_pAnimation);
  m_pAnimation = pAnimation;
}

}  // namespace cocos2d
