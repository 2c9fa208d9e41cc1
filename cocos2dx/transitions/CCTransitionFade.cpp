/*
 * Builds the transitions that cover the outgoing scene with a colour, blend snapshots, or break
 * the picture into tiles, columns or rows. Every onEnter here runs the base class's first, then
 * starts a sequence that plays the effect and reaches finishAction, which ends the transition; the
 * grid effects follow it with CCStopGrid to switch the grid off. Variants inherit their parent's
 * onEnter and override one virtual method that supplies a different grid action. The two fades
 * hand over without an effect when their layer or snapshots cannot be made.
 */
#include "cocos2dx/actions/CCActionAppearance.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/effects/CCActionGrid.h"
#include "cocos2dx/effects/CCActionTiledGrid.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/transitions/CCTransition.h"
#include "cocos2dx/transitions/TransitionSupport.h"

namespace cocos2d {

namespace {

// Square tiles as near as twelve rows allow.
CCSize tileGridSize() {
  // A 480 x 320 window has aspect 1.5 and gets 18 x 12 tiles; 568 x 320 gives 21.3, cut to 21. A
  // height of zero counts as aspect 1, which avoids the division and gives 12 x 12.
  const CCSize size = transitionWinSize();
  const float aspect = size.height > 0 ? size.width / size.height : 1.0f;
  return CCSize(float(int(aspect * 12)), 12);
}

}  // namespace

CCTransitionFade* CCTransitionFade::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionFade>(t, scene);
}

CCTransitionFade* CCTransitionFade::create(float t, CCScene* scene, const ccColor3B& color) {
  return createWithDuration<CCTransitionFade>(t, scene, color);
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene) { return initWithDuration(t, scene, ccBLACK); }

bool CCTransitionFade::initWithDuration(float t, CCScene* scene, const ccColor3B& color) {
  if (!CCTransitionScene::initWithDuration(t, scene)) return false;
  // Alpha starts at 0 so that the layer is clear when it is added; CCFadeIn then raises it to full
  // cover.
  m_tColor = ccColor4B{color.r, color.g, color.b, 0};
  return true;
}

void CCTransitionFade::onEnter() {
  CCTransitionScene::onEnter();
  CCLayerColor* layer = CCLayerColor::create(m_tColor);
  // Hidden until hideOutShowInAction runs at mid-transition, so the first half shows the outgoing
  // scene alone under the layer.
  m_pInScene->setVisible(false);
  if (layer == nullptr) {
    // With no layer there is no node to run the sequence on, so finishAction would not be reached
    // and the transition would not end.
    handOverWithoutEffect();
    return;
  }
  addChild(layer, 2, kSceneFadeTag);
  CCNode* fade = getChildByTag(kSceneFadeTag);
  const float half = m_fDuration / 2;
  // A transition of 1 second covers for 0.5, swaps the scenes under the opaque layer, and uncovers
  // for 0.5.
  fade->runAction(CCSequence::create(CCFadeIn::create(half), hideOutShowInAction(), CCFadeOut::create(half),
                                     finishAction(), nullptr));
}

void CCTransitionFade::onExit() {
  CCTransitionScene::onExit();
  removeChildByTag(kSceneFadeTag, false);
}

CCTransitionCrossFade* CCTransitionCrossFade::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionCrossFade>(t, scene);
}

// The snapshots hang under a child layer, so visiting the children draws them without help from
// this method.
void CCTransitionCrossFade::draw() {}

namespace {

// A window-sized snapshot of the scene, centred; null when no render texture
// can be made.
CCRenderTexture* snapshotOf(CCScene* scene, bool clearToOpaqueBlack) {
  const CCSize size = transitionWinSize();
  CCRenderTexture* texture = CCRenderTexture::create(ccTruncatedInt(size.width), ccTruncatedInt(size.height));
  if (texture == nullptr) return nullptr;
  texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
  texture->setPosition(CCPoint(size.width / 2, size.height / 2));
  texture->setAnchorPoint(CCPoint(0.5f, 0.5f));
  if (clearToOpaqueBlack) texture->clear(0, 0, 0, 1);
  // What the scene draws between begin and endToLua goes into the texture instead of the screen.
  texture->begin();
  scene->visit();
  texture->endToLua();
  return texture;
}

}  // namespace

void CCTransitionCrossFade::onEnter() {
  CCTransitionScene::onEnter();
  CCLayerColor* layer = CCLayerColor::create(ccColor4B{0, 0, 0, 0});
  CCRenderTexture* inTexture = snapshotOf(m_pInScene, false);
  // The second snapshot is tried only when the first succeeded, so the test of outTexture below
  // covers both.
  CCRenderTexture* outTexture = inTexture != nullptr ? snapshotOf(m_pOutScene, false) : nullptr;
  if (layer == nullptr || outTexture == nullptr) {
    handOverWithoutEffect();
    return;
  }
  // The incoming picture is added at full strength to what lies behind it. The outgoing one is
  // weighted by its alpha, so at opacity 128 about half of each shows.
  inTexture->getSprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
  outTexture->getSprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
  layer->addChild(inTexture);
  // Added second at the same z-order, so the outgoing snapshot draws above the incoming one.
  layer->addChild(outTexture);
  inTexture->getSprite()->setOpacity(255);
  outTexture->getSprite()->setOpacity(255);
  // Fading the upper picture is enough to reveal the lower one, which stays at 255 throughout.
  outTexture->getSprite()->runAction(
      CCSequence::create(CCFadeTo::create(m_fDuration, 0), hideOutShowInAction(), finishAction(), nullptr));
  addChild(layer, 2, kSceneFadeTag);
}

void CCTransitionCrossFade::onExit() {
  removeChildByTag(kSceneFadeTag, false);
  CCTransitionScene::onExit();
}

CCTransitionTurnOffTiles* CCTransitionTurnOffTiles::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionTurnOffTiles>(t, scene);
}

// The outgoing scene has to be on top, as its vanishing tiles uncover the incoming one.
void CCTransitionTurnOffTiles::sceneOrder() { m_bIsInSceneOnTop = false; }

void CCTransitionTurnOffTiles::onEnter() {
  CCTransitionScene::onEnter();
  CCActionInterval* turnOff = easeActionWithAction(CCTurnOffTiles::create(m_fDuration, tileGridSize()));
  // The action runs on the outgoing scene so that the grid breaks up that scene alone; CCStopGrid
  // must run on the same node.
  m_pOutScene->runAction(CCSequence::create(turnOff, finishAction(), CCStopGrid::create(), nullptr));
}

// No easing: the action comes back as it is, leaving a hook for derived classes.
CCActionInterval* CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval* action) { return action; }

CCTransitionSplitCols* CCTransitionSplitCols::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionSplitCols>(t, scene);
}

void CCTransitionSplitCols::onEnter() {
  CCTransitionScene::onEnter();
  m_pInScene->setVisible(false);
  CCActionInterval* split = action();
  CCActionInterval* splitAndClose = CCSequence::create(split, hideOutShowInAction(), split->reverse(), nullptr);
  // Run on the transition itself, so the grid takes in whichever scene is visible. Easing wraps
  // the whole sequence; it is symmetrical, so the swap still falls at half time, with the columns
  // apart.
  runAction(CCSequence::create(easeActionWithAction(splitAndClose), finishAction(), CCStopGrid::create(), nullptr));
}

// Half the duration, because onEnter plays this action forwards and then reversed.
CCActionInterval* CCTransitionSplitCols::action() { return CCSplitCols::create(m_fDuration / 2, 3); }

CCActionInterval* CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action) {
  // At rate 3 the motion starts and ends slowly: a quarter of the time gives 0.5 * 0.5^3, about 6%
  // of the way.
  return CCEaseInOut::create(action, 3.0f);
}

CCTransitionSplitRows* CCTransitionSplitRows::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionSplitRows>(t, scene);
}

CCActionInterval* CCTransitionSplitRows::action() { return CCSplitRows::create(m_fDuration / 2, 3); }

CCTransitionFadeTR* CCTransitionFadeTR::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionFadeTR>(t, scene);
}

void CCTransitionFadeTR::sceneOrder() { m_bIsInSceneOnTop = false; }

void CCTransitionFadeTR::onEnter() {
  CCTransitionScene::onEnter();
  // actionWithSize is virtual, so the direction of the fade comes from the derived class while
  // this sequence stays shared.
  CCActionInterval* fade = easeActionWithAction(actionWithSize(tileGridSize()));
  m_pOutScene->runAction(CCSequence::create(fade, finishAction(), CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionFadeTR::actionWithSize(const CCSize& size) {
  // Takes the full duration, unlike the split actions, since the tiles fade once and are not
  // played back.
  return CCFadeOutTRTiles::create(m_fDuration, size);
}

CCActionInterval* CCTransitionFadeTR::easeActionWithAction(CCActionInterval* action) { return action; }

CCTransitionFadeBL* CCTransitionFadeBL::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionFadeBL>(t, scene);
}

CCActionInterval* CCTransitionFadeBL::actionWithSize(const CCSize& size) {
  return CCFadeOutBLTiles::create(m_fDuration, size);
}

CCTransitionFadeUp* CCTransitionFadeUp::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionFadeUp>(t, scene);
}

CCActionInterval* CCTransitionFadeUp::actionWithSize(const CCSize& size) {
  return CCFadeOutUpTiles::create(m_fDuration, size);
}

CCTransitionFadeDown* CCTransitionFadeDown::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionFadeDown>(t, scene);
}

CCActionInterval* CCTransitionFadeDown::actionWithSize(const CCSize& size) {
  return CCFadeOutDownTiles::create(m_fDuration, size);
}

}  // namespace cocos2d
