/*
 * Runs a 3D page-turn grid action on one of the two scenes and hands over when it ends. The
 * direction flag picks which scene carries the grid, which is drawn on top and whether the turn
 * plays in reverse.
 */
#include "cocos2dx/transitions/CCTransitionPageTurn.h"

#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/effects/CCActionGrid.h"
#include "cocos2dx/effects/CCActionPageTurn3D.h"
#include "cocos2dx/transitions/TransitionSupport.h"

namespace cocos2d {

CCTransitionPageTurn* CCTransitionPageTurn::create(float t, CCScene* scene, bool backwards) {
  return createWithDuration<CCTransitionPageTurn>(t, scene, backwards);
}

bool CCTransitionPageTurn::initWithDuration(float t, CCScene* scene, bool backwards) {
  // Stored first: the base initialiser's scene order reads it.
  m_bBack = backwards;
  return CCTransitionScene::initWithDuration(t, scene);
}

void CCTransitionPageTurn::sceneOrder() { m_bIsInSceneOnTop = m_bBack; }

void CCTransitionPageTurn::onEnter() {
  CCTransitionScene::onEnter();
  const CCSize size = transitionWinSize();
  // The longer side gets 16 cells: 960 by 640 gives 16 by 12, and a square window 12 by 16.
  const CCSize grid = size.width > size.height ? CCSize(16, 12) : CCSize(12, 16);
  CCActionInterval* turn = actionWithSize(grid);
  if (m_bBack) {
    // Hidden until the CCShow that opens its sequence, so it is not drawn flat before the turn
    // starts.
    m_pInScene->setVisible(false);
    m_pInScene->runAction(CCSequence::create(CCShow::create(), turn, finishAction(), CCStopGrid::create(), nullptr));
  } else {
    m_pOutScene->runAction(CCSequence::create(turn, finishAction(), CCStopGrid::create(), nullptr));
  }
}

CCActionInterval* CCTransitionPageTurn::actionWithSize(const CCSize& gridSize) {
  CCActionInterval* turn = CCPageTurn3D::create(m_fDuration, gridSize);
  if (m_bBack) return CCReverseTime::create(turn);
  return turn;
}

}  // namespace cocos2d
