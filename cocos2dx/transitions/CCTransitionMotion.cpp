/*
 * Builds the transitions that move, scale, spin or flip whole scenes. Every onEnter runs the base
 * class's first, puts the scenes in their starting state and then starts the actions; finishAction
 * closes the sequence of just one scene, because it ends the whole transition. The move and slide
 * families share their parent's onEnter and vary the start position, the travel or the stacking
 * through virtual methods. The six flips all go through runFlip and differ in their angles and in
 * whether they zoom.
 */
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionEase.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/effects/CCActionCamera.h"
#include "cocos2dx/transitions/CCTransition.h"
#include "cocos2dx/transitions/TransitionSupport.h"

namespace cocos2d {

namespace {

// Half a point of overlap, so no seam shows between the sliding scenes.
constexpr float kSlideAdjust = 0.5f;

}  // namespace

CCTransitionRotoZoom* CCTransitionRotoZoom::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionRotoZoom>(t, scene);
}

void CCTransitionRotoZoom::onEnter() {
  CCTransitionScene::onEnter();
  // Tiny but not zero, because the scaling is by a factor: the reversed action multiplies by 1 /
  // 0.001, and 0.001 * 1000 brings the scene back to full size. Zero would stay zero.
  m_pInScene->setScale(0.001f);
  m_pOutScene->setScale(1.0f);
  m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));

  const float half = m_fDuration / 2;
  // Shrinks during two full turns in the first half, then waits out the second. Reversed, the wait
  // comes first, so the incoming scene starts to grow just as the outgoing one is gone.
  CCActionInterval* rotoZoom = CCSequence::create(
      CCSpawn::create(CCScaleBy::create(half, 0.001f), CCRotateBy::create(half, 360 * 2.0f), nullptr),
      CCDelayTime::create(half), nullptr);
  m_pOutScene->runAction(rotoZoom);
  // reverse makes a separate action, which the incoming scene needs since the original is already
  // running on the other one.
  m_pInScene->runAction(CCSequence::create(rotoZoom->reverse(), finishAction(), nullptr));
}

CCTransitionJumpZoom* CCTransitionJumpZoom::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionJumpZoom>(t, scene);
}

void CCTransitionJumpZoom::onEnter() {
  CCTransitionScene::onEnter();
  const CCSize size = transitionWinSize();
  m_pInScene->setScale(0.5f);
  // One window width to the right; the jump travels the same width to the left, so the scene lands
  // at x 0.
  m_pInScene->setPosition(CCPoint(size.width, 0));
  m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));

  // Four equal steps: the outgoing scene shrinks, then jumps out; the incoming one waits for both,
  // jumps in, then grows. In a transition of 2 seconds each step takes 0.5.
  const float quarter = m_fDuration / 4;
  // In a window 480 wide this is two hops, each 120 points high, over 480 points.
  CCActionInterval* jump = CCJumpBy::create(quarter, CCPoint(-size.width, 0), size.width / 4, 2);
  CCActionInterval* jumpZoomOut = CCSequence::create(CCScaleTo::create(quarter, 0.5f), jump, nullptr);
  CCActionInterval* jumpZoomIn = CCSequence::create(jump, CCScaleTo::create(quarter, 1.0f), nullptr);
  m_pOutScene->runAction(jumpZoomOut);
  m_pInScene->runAction(CCSequence::create(CCDelayTime::create(m_fDuration / 2), jumpZoomIn, finishAction(), nullptr));
}

CCTransitionMoveInL* CCTransitionMoveInL::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionMoveInL>(t, scene);
}

void CCTransitionMoveInL::onEnter() {
  CCTransitionScene::onEnter();
  // The start position must be set before the action starts, as the move runs from wherever the
  // scene then is. Derived classes override this step alone.
  initScenes();
  m_pInScene->runAction(CCSequence::create(easeActionWithAction(action()), finishAction(), nullptr));
}

void CCTransitionMoveInL::initScenes() { m_pInScene->setPosition(CCPoint(-transitionWinSize().width, 0)); }

// The target is absolute, so the same action serves all four directions, whatever the start
// position.
CCActionInterval* CCTransitionMoveInL::action() { return CCMoveTo::create(m_fDuration, CCPoint(0, 0)); }

CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
  // At rate 2 progress is the square root of time: a quarter of the time covers half the way, and
  // the scene then slows to rest.
  return CCEaseOut::create(action, 2.0f);
}

CCTransitionMoveInR* CCTransitionMoveInR::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionMoveInR>(t, scene);
}

void CCTransitionMoveInR::initScenes() { m_pInScene->setPosition(CCPoint(transitionWinSize().width, 0)); }

CCTransitionMoveInT* CCTransitionMoveInT::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionMoveInT>(t, scene);
}

void CCTransitionMoveInT::initScenes() { m_pInScene->setPosition(CCPoint(0, transitionWinSize().height)); }

CCTransitionMoveInB* CCTransitionMoveInB::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionMoveInB>(t, scene);
}

void CCTransitionMoveInB::initScenes() { m_pInScene->setPosition(CCPoint(0, -transitionWinSize().height)); }

CCTransitionSlideInL* CCTransitionSlideInL::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionSlideInL>(t, scene);
}

void CCTransitionSlideInL::sceneOrder() { m_bIsInSceneOnTop = false; }

void CCTransitionSlideInL::onEnter() {
  CCTransitionScene::onEnter();
  initScenes();
  // action is called once per scene because a running action has one target. Both moves have the
  // same length and easing, so the scenes travel as one strip.
  m_pInScene->runAction(easeActionWithAction(action()));
  // finishAction sits on the outgoing scene alone; on both it would end the transition twice.
  m_pOutScene->runAction(CCSequence::create(easeActionWithAction(action()), finishAction(), nullptr));
}

void CCTransitionSlideInL::initScenes() {
  // In a window 480 wide the scene starts at -479.5 and moves 479.5, ending exactly at 0. Start
  // and travel must use the same adjustment, or the scene would come to rest off its place.
  m_pInScene->setPosition(CCPoint(-(transitionWinSize().width - kSlideAdjust), 0));
}

CCActionInterval* CCTransitionSlideInL::action() {
  return CCMoveBy::create(m_fDuration, CCPoint(transitionWinSize().width - kSlideAdjust, 0));
}

CCActionInterval* CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action) {
  return CCEaseOut::create(action, 2.0f);
}

CCTransitionSlideInR* CCTransitionSlideInR::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionSlideInR>(t, scene);
}

// The scenes overlap by half a point, and the one on top covers that strip; here it is the
// incoming one.
void CCTransitionSlideInR::sceneOrder() { m_bIsInSceneOnTop = true; }

void CCTransitionSlideInR::initScenes() {
  m_pInScene->setPosition(CCPoint(transitionWinSize().width - kSlideAdjust, 0));
}

CCActionInterval* CCTransitionSlideInR::action() {
  // A relative move, so its sign must be opposite to the start position set in initScenes.
  return CCMoveBy::create(m_fDuration, CCPoint(-(transitionWinSize().width - kSlideAdjust), 0));
}

CCTransitionSlideInT* CCTransitionSlideInT::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionSlideInT>(t, scene);
}

void CCTransitionSlideInT::sceneOrder() { m_bIsInSceneOnTop = false; }

void CCTransitionSlideInT::initScenes() {
  // Starts above the window, as y grows upwards, and action brings it down by the same distance.
  m_pInScene->setPosition(CCPoint(0, transitionWinSize().height - kSlideAdjust));
}

CCActionInterval* CCTransitionSlideInT::action() {
  return CCMoveBy::create(m_fDuration, CCPoint(0, -(transitionWinSize().height - kSlideAdjust)));
}

CCTransitionSlideInB* CCTransitionSlideInB::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionSlideInB>(t, scene);
}

void CCTransitionSlideInB::sceneOrder() { m_bIsInSceneOnTop = true; }

void CCTransitionSlideInB::initScenes() {
  m_pInScene->setPosition(CCPoint(0, -(transitionWinSize().height - kSlideAdjust)));
}

CCActionInterval* CCTransitionSlideInB::action() {
  // Positive y lifts the incoming scene from below to 0 and pushes the outgoing one out over the
  // top edge.
  return CCMoveBy::create(m_fDuration, CCPoint(0, transitionWinSize().height - kSlideAdjust));
}

CCTransitionShrinkGrow* CCTransitionShrinkGrow::create(float t, CCScene* scene) {
  return createWithDuration<CCTransitionShrinkGrow>(t, scene);
}

void CCTransitionShrinkGrow::onEnter() {
  CCTransitionScene::onEnter();
  m_pInScene->setScale(0.001f);
  m_pOutScene->setScale(1.0f);
  // Scaling holds the anchor point still. In a window 480 wide the incoming scene grows out of x
  // 320 and the outgoing one shrinks into x 160, both at mid-height.
  m_pInScene->setAnchorPoint(CCPoint(2 / 3.0f, 0.5f));
  m_pOutScene->setAnchorPoint(CCPoint(1 / 3.0f, 0.5f));
  m_pInScene->runAction(easeActionWithAction(CCScaleTo::create(m_fDuration, 1.0f)));
  // Both scalings take the full duration, so the incoming scene has reached its full size when
  // finishAction runs here.
  m_pOutScene->runAction(
      CCSequence::create(easeActionWithAction(CCScaleTo::create(m_fDuration, 0.01f)), finishAction(), nullptr));
}

CCActionInterval* CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action) {
  return CCEaseOut::create(action, 2.0f);
}

namespace {

// Degrees for the two camera orbits. The outgoing scene starts at Z angle 0, so it needs no start
// field; the X angles stay constant and tilt the plane of the orbit.
struct FlipAngles {
  float inDeltaZ;
  float inAngleZ;
  float outDeltaZ;
  float inAngleX;
  float outAngleX;
};

// When the test holds, the outgoing scene goes from 0 to 90 and the incoming one from 270 to 360,
// which faces front again. Otherwise they go from 0 to -90 and from 90 to 0. Either way both are
// edge-on at half time, which hides the swap.
FlipAngles flipAngles(bool testHolds, float inAngleX, float outAngleX) {
  if (testHolds) return {90, 270, 90, inAngleX, outAngleX};
  return {-90, 90, -90, inAngleX, outAngleX};
}

// The outgoing scene turns away through the first half and hides; the
// incoming one shows and turns in through the second, growing from half
// size when zoom is set.
void runFlip(CCScene* inScene, CCScene* outScene, float duration, const FlipAngles& angles, bool zoom,
             CCFiniteTimeAction* finish) {
  const float half = duration / 2;
  inScene->setVisible(false);
  // The radius stays at 1 and the X angle does not change; the turn comes from the Z angle alone.
  CCActionInterval* turnIn = CCOrbitCamera::create(half, 1, 0, angles.inAngleZ, angles.inDeltaZ, angles.inAngleX, 0);
  CCActionInterval* turnOut = CCOrbitCamera::create(half, 1, 0, 0, angles.outDeltaZ, angles.outAngleX, 0);
  CCFiniteTimeAction* inAction = nullptr;
  CCFiniteTimeAction* outAction = nullptr;
  if (zoom) {
    // The outgoing scene shrinks to 0.5 by half time, so the two sizes match at the swap.
    inScene->setScale(0.5f);
    // The delay keeps the incoming scene hidden for the first half. CCShow is instant, so inside
    // the spawn it takes effect as the turn begins.
    inAction = CCSequence::create(CCDelayTime::create(half),
                                  CCSpawn::create(turnIn, CCScaleTo::create(half, 1.0f), CCShow::create(), nullptr),
                                  finish, nullptr);
    // The closing delay pads this sequence to the full duration, the same length as the incoming
    // scene's, which carries the finish action.
    outAction = CCSequence::create(CCSpawn::create(turnOut, CCScaleTo::create(half, 0.5f), nullptr), CCHide::create(),
                                   CCDelayTime::create(half), nullptr);
  } else {
    inAction = CCSequence::create(CCDelayTime::create(half), CCShow::create(), turnIn, finish, nullptr);
    outAction = CCSequence::create(turnOut, CCHide::create(), CCDelayTime::create(half), nullptr);
  }
  inScene->runAction(inAction);
  outScene->runAction(outAction);
}

}  // namespace

// Defines both create overloads of a flip class; the short one passes the default orientation.
#define VARNOWE_FLIP_CREATE(Class, DefaultOrientation)                                                              \
  Class* Class::create(float t, CCScene* scene) { return createWithDuration<Class>(t, scene, DefaultOrientation); } \
  Class* Class::create(float t, CCScene* scene, CCTransitionOrientation orientation) {                              \
    return createWithDuration<Class>(t, scene, orientation);                                                        \
  }

// Each default is the orientation that the class's onEnter tests for, so the short create takes
// the first set of angles in flipAngles.
VARNOWE_FLIP_CREATE(CCTransitionFlipX, kCCTransitionOrientationRightOver)
VARNOWE_FLIP_CREATE(CCTransitionFlipY, kCCTransitionOrientationUpOver)
VARNOWE_FLIP_CREATE(CCTransitionFlipAngular, kCCTransitionOrientationRightOver)
VARNOWE_FLIP_CREATE(CCTransitionZoomFlipX, kCCTransitionOrientationRightOver)
VARNOWE_FLIP_CREATE(CCTransitionZoomFlipY, kCCTransitionOrientationUpOver)
VARNOWE_FLIP_CREATE(CCTransitionZoomFlipAngular, kCCTransitionOrientationRightOver)

#undef VARNOWE_FLIP_CREATE

void CCTransitionFlipX::onEnter() {
  CCTransitionScene::onEnter();
  // An X angle of 0 keeps the orbit horizontal, so the scene turns about its vertical axis like a
  // door.
  runFlip(m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == kCCTransitionOrientationRightOver, 0, 0),
          false, finishAction());
}

void CCTransitionFlipY::onEnter() {
  CCTransitionScene::onEnter();
  // An X angle of 90 stands the orbit upright, so the scene turns over its horizontal axis.
  runFlip(m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == kCCTransitionOrientationUpOver, 90, 90),
          false, finishAction());
}

void CCTransitionFlipAngular::onEnter() {
  CCTransitionScene::onEnter();
  // Opposite tilts of 45 degrees make the two scenes turn about diagonal axes.
  runFlip(m_pInScene, m_pOutScene, m_fDuration,
          flipAngles(m_eOrientation == kCCTransitionOrientationRightOver, -45, 45), false, finishAction());
}

void CCTransitionZoomFlipX::onEnter() {
  CCTransitionScene::onEnter();
  // The same angles as CCTransitionFlipX; the true flag adds the scaling through half size.
  runFlip(m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == kCCTransitionOrientationRightOver, 0, 0),
          true, finishAction());
}

void CCTransitionZoomFlipY::onEnter() {
  CCTransitionScene::onEnter();
  runFlip(m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == kCCTransitionOrientationUpOver, 90, 90),
          true, finishAction());
}

void CCTransitionZoomFlipAngular::onEnter() {
  CCTransitionScene::onEnter();
  runFlip(m_pInScene, m_pOutScene, m_fDuration,
          flipAngles(m_eOrientation == kCCTransitionOrientationRightOver, -45, 45), true, finishAction());
}

}  // namespace cocos2d
