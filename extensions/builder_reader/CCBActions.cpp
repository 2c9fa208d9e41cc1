/*
 * Supplies the timeline actions: swapping a sprite frame, playing a sound, turning a node, and an
 * ease that jumps to its end. Each factory makes an object with new, runs its init and returns it
 * autoreleased, or null when the init fails. The copy methods instead return an object whose
 * reference belongs to the caller. The rotations share one algorithm and differ only in the
 * property they read and write through two virtual methods.
 */
#include "extensions/builder_reader/CCBActions.h"

#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"

namespace cocos2d::extension {

namespace {

// The action comes in with the single reference from new, so on failure one release here destroys
// it and the factory returns null.
template <typename Action>
Action* autoreleasedOrNull(Action* action, bool made) {
  if (!made) {
    action->release();
    return nullptr;
  }
  action->autorelease();
  return action;
}

}  // namespace

CCBSetSpriteFrame::~CCBSetSpriteFrame() { CC_SAFE_RELEASE(m_pSpriteFrame); }

CCBSetSpriteFrame* CCBSetSpriteFrame::create(CCSpriteFrame* spriteFrame) {
  auto* action = new CCBSetSpriteFrame();
  return autoreleasedOrNull(action, action->initWithSpriteFrame(spriteFrame));
}

bool CCBSetSpriteFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame) {
  // Retaining before releasing keeps the frame alive when the one passed in is the one already
  // held.
  CC_SAFE_RETAIN(spriteFrame);
  CC_SAFE_RELEASE(m_pSpriteFrame);
  m_pSpriteFrame = spriteFrame;
  return true;
}

// A null frame passes the init and makes this a no-op, so the sprite keeps the frame it shows.
void CCBSetSpriteFrame::update(float time) {
  (void)time;
  if (auto* sprite = dynamic_cast<CCSprite*>(m_pTarget.get()); sprite != nullptr && m_pSpriteFrame != nullptr)
    sprite->setDisplayFrame(m_pSpriteFrame);
}

CCObject* CCBSetSpriteFrame::copyWithZone(CCCopyZone* zone) {
  (void)zone;
  auto* copy = new CCBSetSpriteFrame();
  copy->initWithSpriteFrame(m_pSpriteFrame);
  copy->setTag(m_nTag);
  return copy;
}

CCBSoundEffect* CCBSoundEffect::actionWithSoundFile(const std::string& file, float pitch, float pan, float gain) {
  auto* action = new CCBSoundEffect();
  return autoreleasedOrNull(action, action->initWithSoundFile(file, pitch, pan, gain));
}

bool CCBSoundEffect::initWithSoundFile(const std::string& file, float pitch, float pan, float gain) {
  m_sSoundFile = file;
  m_fPitch = pitch;
  m_fPan = pan;
  m_fGain = gain;
  return true;
}

void CCBSoundEffect::update(float time) {
  (void)time;
  if (m_sSoundFile.empty()) return;
  CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(m_sSoundFile.c_str(), false);
}

CCObject* CCBSoundEffect::copyWithZone(CCCopyZone* zone) {
  (void)zone;
  auto* copy = new CCBSoundEffect();
  copy->initWithSoundFile(m_sSoundFile, m_fPitch, m_fPan, m_fGain);
  copy->setTag(m_nTag);
  return copy;
}

CCBRotateTo* CCBRotateTo::create(float duration, float angle) {
  auto* action = new CCBRotateTo();
  return autoreleasedOrNull(action, action->initWithDuration(duration, angle));
}

bool CCBRotateTo::initWithDuration(float duration, float angle) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_fDstAngle = angle;
  return true;
}

// The angle is read at start, not at creation, so the turn begins wherever the node then is. From
// 350 to 10 the difference is -340, and halfway the node is at 180.
void CCBRotateTo::startWithTarget(CCNode* target) {
  CCActionInterval::startWithTarget(target);
  if (target == nullptr) return;
  m_fStartAngle = currentAngle(target);
  m_fDiffAngle = m_fDstAngle - m_fStartAngle;
}

void CCBRotateTo::update(float time) {
  if (m_pTarget != nullptr) setAngle(m_pTarget, m_fStartAngle + m_fDiffAngle * time);
}

// makeEmpty is virtual so that a copy keeps its axis. The start and difference angles are not
// copied because startWithTarget computes them anew.
CCObject* CCBRotateTo::copyWithZone(CCCopyZone* zone) {
  (void)zone;
  CCBRotateTo* copy = makeEmpty();
  copy->initWithDuration(m_fDuration, m_fDstAngle);
  copy->setTag(m_nTag);
  return copy;
}

float CCBRotateTo::currentAngle(CCNode* target) const { return target->getRotation(); }

void CCBRotateTo::setAngle(CCNode* target, float angle) const { target->setRotation(angle); }

CCBRotateXTo* CCBRotateXTo::create(float duration, float angle) {
  auto* action = new CCBRotateXTo();
  return autoreleasedOrNull(action, action->initWithDuration(duration, angle));
}

float CCBRotateXTo::currentAngle(CCNode* target) const { return target->getRotationX(); }

void CCBRotateXTo::setAngle(CCNode* target, float angle) const { target->setRotationX(angle); }

CCBRotateYTo* CCBRotateYTo::create(float duration, float angle) {
  auto* action = new CCBRotateYTo();
  return autoreleasedOrNull(action, action->initWithDuration(duration, angle));
}

float CCBRotateYTo::currentAngle(CCNode* target) const { return target->getRotationY(); }

void CCBRotateYTo::setAngle(CCNode* target, float angle) const { target->setRotationY(angle); }

CCBEaseInstant* CCBEaseInstant::create(CCActionInterval* action) {
  auto* ease = new CCBEaseInstant();
  return autoreleasedOrNull(ease, ease->initWithAction(action));
}

// A time of exactly 0 already counts as the end; only a negative time puts the inner action at its
// beginning.
void CCBEaseInstant::update(float time) { m_pInner->update(time < 0 ? 0.0f : 1.0f); }

CCObject* CCBEaseInstant::copyWithZone(CCCopyZone* zone) {
  (void)zone;
  auto* copy = new CCBEaseInstant();
  // The inner action is copied too, so that two eases never drive the same one. The reference from
  // copy is given up once the new ease has been set up with it.
  auto* inner = static_cast<CCActionInterval*>(m_pInner->copy());
  copy->initWithAction(inner);
  inner->release();
  return copy;
}

}  // namespace cocos2d::extension
