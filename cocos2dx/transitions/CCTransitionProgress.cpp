/*
 * Draws one scene into a render texture when the transition enters, then runs a progress timer
 * over that picture until the hand-over. onEnter drives it: setupTransition picks the scene and
 * the percentages, and progressTimerNodeWithRenderTexture builds the timer. If the texture or the
 * timer cannot be made, the plain hand-over is used. The subclasses pass different shapes to
 * timerOver, and the in-out one also swaps the scene and the range.
 */
#include "cocos2dx/transitions/CCTransitionProgress.h"

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/progress/CCActionProgressTimer.h"
#include "cocos2dx/progress/CCProgressTimer.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/transitions/TransitionSupport.h"

namespace cocos2d {

namespace {

// The two sets flags say whether the values beside them are applied; a radial shape leaves the
// midpoint and change rate of the timer untouched, a bar shape its direction.
struct TimerShape {
  CCProgressTimerType type;
  bool setsReverse;
  bool reverse;
  bool setsBar;
  CCPoint midpoint;
  CCPoint barChangeRate;
  float percentage;
};

// Over the snapshot, centred on the window.
CCProgressTimer* timerOver(CCRenderTexture* texture, const TimerShape& shape) {
  const CCSize size = transitionWinSize();
  CCProgressTimer* node = CCProgressTimer::create(texture->getSprite());
  // Null travels back to onEnter, which then hands over without the effect.
  if (node == nullptr) return nullptr;
  // The snapshot's rows are upside down in its texture.
  node->getSprite()->setFlipY(true);
  node->setType(shape.type);
  if (shape.setsReverse) node->setReverseDirection(shape.reverse);
  if (shape.setsBar) {
    node->setMidpoint(shape.midpoint);
    node->setBarChangeRate(shape.barChangeRate);
  }
  node->setPercentage(shape.percentage);
  node->setPosition(CCPoint(size.width / 2, size.height / 2));
  node->setAnchorPoint(CCPoint(0.5f, 0.5f));
  return node;
}

}  // namespace

void CCTransitionProgress::sceneOrder() { m_bIsInSceneOnTop = false; }

void CCTransitionProgress::setupTransition() {
  m_pSceneToBeModified = m_pOutScene;
  m_fFrom = 100;
  m_fTo = 0;
}

void CCTransitionProgress::onEnter() {
  CCTransitionScene::onEnter();
  // Must come before the snapshot: it chooses the scene to draw and the range the timer runs
  // through.
  setupTransition();

  const CCSize size = transitionWinSize();
  CCRenderTexture* texture = CCRenderTexture::create(ccTruncatedInt(size.width), ccTruncatedInt(size.height));
  if (texture == nullptr) {
    handOverWithoutEffect();
    return;
  }
  texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
  texture->setPosition(CCPoint(size.width / 2, size.height / 2));
  texture->setAnchorPoint(CCPoint(0.5f, 0.5f));
  // Cleared to opaque black, so places the scene leaves undrawn do not let the live scenes show
  // through the snapshot.
  texture->clear(0, 0, 0, 1);
  texture->begin();
  m_pSceneToBeModified->visit();
  texture->endToLua();

  // Only the snapshot of the outgoing scene stays, over the live incoming one.
  if (m_pSceneToBeModified == m_pOutScene) hideOutShowIn();

  CCProgressTimer* node = progressTimerNodeWithRenderTexture(texture);
  if (node == nullptr) {
    handOverWithoutEffect();
    return;
  }
  // The hand-over is the last step, so it waits until the timer has reached m_fTo.
  node->runAction(CCSequence::create(CCProgressFromTo::create(m_fDuration, m_fFrom, m_fTo), finishAction(), nullptr));
  // With a z order that is not negative, the timer is drawn after draw() has visited both scenes.
  addChild(node, 2, kSceneProgressTag);
}

void CCTransitionProgress::onExit() {
  // Removed with cleanup, which stops its sequence, before the base class passes the exit on.
  removeChildByTag(kSceneProgressTag, true);
  CCTransitionScene::onExit();
}

CCProgressTimer* CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  (void)texture;
  // Without an override the transition ends in the plain hand-over.
  return nullptr;
}

CCTransitionProgressRadialCCW* CCTransitionProgressRadialCCW::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionProgressRadialCCW>(t, scene);
}

CCProgressTimer* CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  return timerOver(texture, {kCCProgressTimerTypeRadial, true, false, false, CCPointZero, CCPointZero, 100});
}

CCTransitionProgressRadialCW* CCTransitionProgressRadialCW::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionProgressRadialCW>(t, scene);
}

CCProgressTimer* CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  return timerOver(texture, {kCCProgressTimerTypeRadial, true, true, false, CCPointZero, CCPointZero, 100});
}

CCTransitionProgressHorizontal* CCTransitionProgressHorizontal::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionProgressHorizontal>(t, scene);
}

CCProgressTimer* CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  // Only the width changes, anchored at x = 1: at 25 percent the right quarter is left.
  return timerOver(texture, {kCCProgressTimerTypeBar, false, false, true, CCPoint(1, 0), CCPoint(1, 0), 100});
}

CCTransitionProgressVertical* CCTransitionProgressVertical::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionProgressVertical>(t, scene);
}

CCProgressTimer* CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  return timerOver(texture, {kCCProgressTimerTypeBar, false, false, true, CCPoint(0, 0), CCPoint(0, 1), 100});
}

CCTransitionProgressInOut* CCTransitionProgressInOut::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionProgressInOut>(t, scene);
}

// The live outgoing scene is drawn over the live incoming one, while the incoming scene's snapshot
// grows above both.
void CCTransitionProgressInOut::sceneOrder() { m_bIsInSceneOnTop = false; }

void CCTransitionProgressInOut::setupTransition() {
  m_pSceneToBeModified = m_pInScene;
  m_fFrom = 0;
  m_fTo = 100;
}

CCProgressTimer* CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  // Starts at 0 to match m_fFrom; at 100 the whole snapshot would show before the first step.
  return timerOver(texture, {kCCProgressTimerTypeBar, false, false, true, CCPoint(0.5f, 0.5f), CCPoint(1, 1), 0});
}

CCTransitionProgressOutIn* CCTransitionProgressOutIn::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionProgressOutIn>(t, scene);
}

CCProgressTimer* CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
  return timerOver(texture, {kCCProgressTimerTypeBar, false, false, true, CCPoint(0.5f, 0.5f), CCPoint(1, 1), 100});
}

}  // namespace cocos2d
