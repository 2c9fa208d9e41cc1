/*
 * Wraps one action in another and keeps a node on screen. The speed wrapper passes start, step,
 * stop and isDone on to an inner interval action and scales just the time. The follow action sets
 * its target's position from the followed node's position, clamped to limits worked out once from
 * the window size when it is made. For both, startWithTarget must come before the steps, since it
 * sets the target they move. Both create methods delete an object whose init refused its arguments
 * and return null.
 */
#include "cocos2dx/node/CCAction.h"

#include <string>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCSpeed::~CCSpeed() = default;

CCSpeed* CCSpeed::create(CCActionInterval* pAction, float fSpeed) {
  CCSpeed* speed = new CCSpeed();
  if (!speed->initWithAction(pAction, fSpeed)) {
    delete speed;
    return nullptr;
  }
  speed->autorelease();
  return speed;
}

bool CCSpeed::initWithAction(CCActionInterval* pAction, float fSpeed) {
  if (pAction == nullptr) {
    ccSayOnceHere("CCSpeed needs an inner action; the action is not made");
    return false;
  }
  m_pInnerAction.holdInNew(pAction);
  m_fSpeed = fSpeed;
  return true;
}

void CCSpeed::setInnerAction(CCActionInterval* pAction) { m_pInnerAction.hold(pAction); }

CCObject* CCSpeed::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSpeed> copy(pZone);
  CCAction::copyWithZone(copy.zone());
  // The copy gets its own inner action, because the inner action holds the progress of a run and
  // two wrappers sharing one would advance it twice per frame.
  CCActionInterval* inner = autoreleasedCopyOf(m_pInnerAction.get());
  copy.object()->initWithAction(inner, m_fSpeed);
  return copy.object();
}

void CCSpeed::startWithTarget(CCNode* pTarget) {
  CCAction::startWithTarget(pTarget);
  m_pInnerAction->startWithTarget(pTarget);
}

void CCSpeed::stop() {
  // The inner action stops while this action still has its target, the reverse of the order in
  // startWithTarget.
  m_pInnerAction->stop();
  CCAction::stop();
}

// Only the time step is scaled: with a factor of 2, a dt of 0.1 reaches the inner action as 0.2,
// so it ends in half the time. A factor of 0 passes no time on.
void CCSpeed::step(float dt) { m_pInnerAction->step(dt * m_fSpeed); }

bool CCSpeed::isDone() { return m_pInnerAction->isDone(); }

// Keeps the factor and turns round just the inner action; an inner action without a reverse gives
// null.
CCSpeed* CCSpeed::reverse() {
  CCActionInterval* innerReverse = m_pInnerAction->reverse();
  if (innerReverse == nullptr) return nullptr;
  return CCSpeed::create(innerReverse, m_fSpeed);
}

CCFollow::~CCFollow() = default;

CCFollow* CCFollow::create(CCNode* pFollowedNode, const CCRect& rect) {
  CCFollow* follow = new CCFollow();
  if (!follow->initWithTarget(pFollowedNode, rect)) {
    delete follow;
    return nullptr;
  }
  follow->autorelease();
  return follow;
}

bool CCFollow::initWithTarget(CCNode* pFollowedNode, const CCRect& rect) {
  if (pFollowedNode == nullptr) {
    ccSayOnceHere("CCFollow needs a node to follow; the action is not made");
    return false;
  }
  if (!m_pobFollowedNode.hold(pFollowedNode)) return false;
  // A rect equal to a default-made one means that no boundary is wanted, and step then sets the
  // centred position unclamped.
  m_bBoundarySet = !rect.equals(CCRect());
  m_bBoundaryFullyCovered = false;

  const CCSize winSize = directorWinSize();
  m_obFullScreenSize = CCPoint(winSize.width, winSize.height);
  m_obHalfScreenSize = ccpMult(m_obFullScreenSize, 0.5f);

  if (m_bBoundarySet) {
    // The limits bound the target's position, not the followed node's, hence the minus signs. On a
    // screen 480 wide, a rect from x 0 to 1000 gives left -520 and right 0: at -520 the screen
    // shows x from 520 to 1000.
    m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
    m_fRightBoundary = -rect.origin.x;
    m_fTopBoundary = -rect.origin.y;
    m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);
    // A boundary smaller than the screen pins that axis to the middle.
    if (m_fRightBoundary < m_fLeftBoundary) {
      // A rect from 0 to 300 on a screen 480 wide gives left 180 and right 0, which are out of
      // order; both become 90, so the area shows from 90 to 390.
      m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
    }
    if (m_fTopBoundary < m_fBottomBoundary) {
      m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;
    }
    // Also holds for a rect of exactly the screen's size. The step then returns before it sets a
    // position, so the target stays where it is.
    if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary) {
      m_bBoundaryFullyCovered = true;
    }
  }
  return true;
}

CCObject* CCFollow::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFollow> copy(pZone);
  CCAction::copyWithZone(copy.zone());
  // The finished limits are copied instead of being worked out again, so the copy keeps those of
  // the window size at the original's init. The state of a run, m_bStepped and m_startPlace, is
  // left out.
  copy.object()->m_pobFollowedNode.hold(m_pobFollowedNode);
  copy.object()->m_bBoundarySet = m_bBoundarySet;
  copy.object()->m_bBoundaryFullyCovered = m_bBoundaryFullyCovered;
  copy.object()->m_obHalfScreenSize = m_obHalfScreenSize;
  copy.object()->m_obFullScreenSize = m_obFullScreenSize;
  copy.object()->m_fLeftBoundary = m_fLeftBoundary;
  copy.object()->m_fRightBoundary = m_fRightBoundary;
  copy.object()->m_fTopBoundary = m_fTopBoundary;
  copy.object()->m_fBottomBoundary = m_fBottomBoundary;
  return copy.object();
}

namespace {

void sayFollowedNodeIsNotRunning(CCNode* followed, const std::string& startPlace) {
  if (!ccFirstMistakeOf(followed, "follow of a node not running")) return;
  ccSayMistake("CCFollow: the node it follows, " + ccNameOf(followed) +
                   ", is not in the running scene, so the follow ends at its first step; add the node to the scene "
                   "before the follow runs",
               startPlace);
}

}  // namespace

void CCFollow::startWithTarget(CCNode* pTarget) {
  CCAction::startWithTarget(pTarget);
  // Recorded at the start for use by the first step, so that the message can name the place that
  // started the follow. It stays empty when the node is already running.
  m_startPlace = m_pobFollowedNode != nullptr && !m_pobFollowedNode->isRunning() ? ccScriptPlace() : std::string();
}

void CCFollow::step(float dt) {
  (void)dt;
  // A script may step a follow that has never run: there is nothing to move.
  if (m_pTarget == nullptr) return;
  // Tested at the first step and not at the start, so a node added to the scene in between is not
  // reported. A node that leaves the scene later is a normal end, seen by isDone.
  if (!m_bStepped && !m_pobFollowedNode->isRunning()) sayFollowedNodeIsNotRunning(m_pobFollowedNode, m_startPlace);
  m_bStepped = true;
  // With a half screen of (240, 160) and the node at (300, 200) the target goes to (-60, -40),
  // which puts a child at (300, 200) in mid-screen. This counts on the node's position being in
  // the target's own unscaled coordinates.
  const CCPoint centred = ccpSub(m_obHalfScreenSize, m_pobFollowedNode->getPosition());
  if (m_bBoundarySet) {
    if (m_bBoundaryFullyCovered) return;
    m_pTarget->setPosition(CCPoint(clampf(centred.x, m_fLeftBoundary, m_fRightBoundary),
                                   clampf(centred.y, m_fBottomBoundary, m_fTopBoundary)));
  } else {
    m_pTarget->setPosition(centred);
  }
}

// A follow has no duration; it lasts for as long as the followed node is running.
bool CCFollow::isDone() { return !m_pobFollowedNode->isRunning(); }

void CCFollow::stop() {
  // Lets a follow that is started again make the first-step check anew.
  m_bStepped = false;
  CCAction::stop();
}

}  // namespace cocos2d
