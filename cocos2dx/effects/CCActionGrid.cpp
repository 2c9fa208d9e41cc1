/*
 * Runs effects that bend or break up a node's picture through a grid attached to the node.
 * Starting a grid action reuses the node's grid or attaches a new one, and the vertex and tile
 * accessors then work on whatever matching grid the node holds. The amplitude modifiers wrap
 * another interval action and set its strength before each update. Two instant actions act on the
 * grid between effects: one switches it off, the other raises its reuse count so that the next
 * grid action can keep it.
 */
#include "cocos2dx/effects/CCActionGrid.h"

#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

bool CCGridAction::initWithDuration(float duration, const CCSize& gridSize) {
  if (!CCActionInterval::initWithDuration(duration)) return false;
  m_sGridSize = gridSize;
  return true;
}

// A subclass overrides this together with isGridOfMyKind: one builds the grid, the other
// recognises it for reuse. With this null the base action attaches nothing.
CCGridBase* CCGridAction::getGrid() { return nullptr; }

bool CCGridAction::isGridOfMyKind(CCGridBase* grid) const {
  (void)grid;
  return false;
}

CCObject* CCGridAction::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCGridAction> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize);
  return copy.object();
}

void CCGridAction::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (pTarget == nullptr) return;

  CCGridBase* targetGrid = pTarget->getGrid();
  // Reuse needs a positive count, which CCReuseGrid raises, as well as an active grid of the same
  // size and kind. The mesh then stays in place, so this effect continues from the shape the last
  // one left.
  if (targetGrid != nullptr && targetGrid->getReuseGrid() > 0) {
    const CCSize& size = targetGrid->getGridSize();
    if (targetGrid->isActive() && size.width == m_sGridSize.width && size.height == m_sGridSize.height &&
        isGridOfMyKind(targetGrid)) {
      targetGrid->reuse();
      return;
    }
    // A grid marked for reuse that does not fit is replaced below, so the
    // effect never addresses a mesh of another size or layout.
  }

  // Built before the old grid is touched, so that a failure leaves the node's present grid
  // attached and active.
  CCGridBase* newGrid = getGrid();
  // The grid said why it could not be built; the node is drawn as it was.
  if (newGrid == nullptr) return;
  if (targetGrid != nullptr && targetGrid->isActive()) targetGrid->setActive(false);
  pTarget->setGrid(newGrid);
  newGrid->setActive(true);
}

CCActionInterval* CCGridAction::reverse() { return CCReverseTime::create(this); }

CCGridBase* CCGrid3DAction::getGrid() { return CCGrid3D::create(m_sGridSize); }

bool CCGrid3DAction::isGridOfMyKind(CCGridBase* grid) const { return dynamic_cast<CCGrid3D*>(grid) != nullptr; }

CCObject* CCGrid3DAction::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCGrid3DAction> copy(pZone);
  // Handing on the zone lets the base class fill in the duration and grid size of the same new
  // object.
  CCGridAction::copyWithZone(copy.zone());
  return copy.object();
}

// Looked up anew on each call, because another action may have replaced the node's grid since this
// one started. Null means no target, no grid, or one of another kind or size; the accessors below
// then read zeros and write nothing.
CCGrid3D* CCGrid3DAction::targetGrid() const {
  if (m_pTarget == nullptr) return nullptr;
  CCGrid3D* grid = dynamic_cast<CCGrid3D*>(m_pTarget->getGrid());
  if (grid == nullptr || grid->getGridSize().width != m_sGridSize.width ||
      grid->getGridSize().height != m_sGridSize.height)
    return nullptr;
  return grid;
}

ccVertex3F CCGrid3DAction::originalVertex(const CCPoint& position) {
  CCGrid3D* grid = targetGrid();
  return grid != nullptr ? grid->originalVertex(position) : vertex3(0, 0, 0);
}

void CCGrid3DAction::setVertex(const CCPoint& position, const ccVertex3F& vertex) {
  if (CCGrid3D* grid = targetGrid()) grid->setVertex(position, vertex);
}

CCTiledGrid3DAction* CCTiledGrid3DAction::create(float duration, const CCSize& gridSize) {
  return createWithDuration<CCTiledGrid3DAction>(duration, gridSize);
}

CCGridBase* CCTiledGrid3DAction::getGrid() { return CCTiledGrid3D::create(m_sGridSize); }

bool CCTiledGrid3DAction::isGridOfMyKind(CCGridBase* grid) const {
  return dynamic_cast<CCTiledGrid3D*>(grid) != nullptr;
}

CCObject* CCTiledGrid3DAction::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCTiledGrid3DAction> copy(pZone);
  CCGridAction::copyWithZone(copy.zone());
  return copy.object();
}

// The same check as in CCGrid3DAction, for the grid whose tiles can move apart.
CCTiledGrid3D* CCTiledGrid3DAction::targetGrid() const {
  if (m_pTarget == nullptr) return nullptr;
  CCTiledGrid3D* grid = dynamic_cast<CCTiledGrid3D*>(m_pTarget->getGrid());
  if (grid == nullptr || grid->getGridSize().width != m_sGridSize.width ||
      grid->getGridSize().height != m_sGridSize.height)
    return nullptr;
  return grid;
}

ccQuad3 CCTiledGrid3DAction::originalTile(const CCPoint& position) {
  CCTiledGrid3D* grid = targetGrid();
  return grid != nullptr ? grid->originalTile(position) : ccQuad3{};
}

void CCTiledGrid3DAction::setTile(const CCPoint& position, const ccQuad3& coords) {
  if (CCTiledGrid3D* grid = targetGrid()) grid->setTile(position, coords);
}

namespace {

template <typename Modifier>
Modifier* createModifier(CCAction* action, float duration) {
  // The new object starts with one reference: release destroys it when init fails, autorelease
  // passes it on otherwise.
  Modifier* modifier = new Modifier();
  if (!modifier->initWithAction(action, duration)) {
    modifier->release();
    return nullptr;
  }
  modifier->autorelease();
  return modifier;
}

}  // namespace

CCAmplitudeModifier::~CCAmplitudeModifier() = default;

bool CCAmplitudeModifier::initWithAction(CCAction* pAction, float duration) {
  // The cast also yields null for a null action, so both cases end in the refusal below.
  CCActionInterval* other = dynamic_cast<CCActionInterval*>(pAction);
  if (other == nullptr) {
    ccSayOnceHere("amplitude modifier: %s is no interval action to wrap; the modifier is not made",
                  ccNameOf(pAction).c_str());
    return false;
  }
  if (!CCActionInterval::initWithDuration(duration)) return false;
  // The exponent used in update; 1 leaves the curve of amplitudeAt as it is.
  m_fRate = 1.0f;
  m_pOther.holdInNew(other);
  return true;
}

void CCAmplitudeModifier::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (m_pOther != nullptr) m_pOther->startWithTarget(pTarget);
}

// The wrapped action gets the modifier's own time fraction, so the modifier's duration sets the
// pace. The strength is set first so that this update can use it. With a curve value of 0.5, a
// rate of 2 gives 0.5² = 0.25.
void CCAmplitudeModifier::update(float time) {
  if (m_pOther == nullptr) return;
  m_pOther->setAmplitudeRate(powf(amplitudeAt(time), m_fRate));
  m_pOther->update(time);
}

void CCAmplitudeModifier::copyInto(CCAmplitudeModifier* copy, CCCopyZone* zone) {
  CCActionInterval::copyWithZone(zone);
  // The wrapped action is copied too, so that original and copy do not share one running action.
  if (m_pOther != nullptr) copy->initWithAction(autoreleasedCopyOf(m_pOther.get()), m_fDuration);
  // Must follow initWithAction, which resets the rate to 1.
  copy->m_fRate = m_fRate;
}

CCAccelDeccelAmplitude* CCAccelDeccelAmplitude::create(CCAction* pAction, float duration) {
  return createModifier<CCAccelDeccelAmplitude>(pAction, duration);
}

// Rises to full strength at half time and falls back: 0.25 gives 0.5, 0.5 gives 1, and 0.75 gives
// 1 - (1.5 - 1) = 0.5.
float CCAccelDeccelAmplitude::amplitudeAt(float time) const {
  float f = time * 2;
  if (f > 1) f = 1 - (f - 1);
  return f;
}

CCObject* CCAccelDeccelAmplitude::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCAccelDeccelAmplitude> copy(pZone);
  copyInto(copy.object(), copy.zone());
  return copy.object();
}

CCActionInterval* CCAccelDeccelAmplitude::reverse() {
  return m_pOther != nullptr ? create(m_pOther->reverse(), m_fDuration) : nullptr;
}

CCAccelAmplitude* CCAccelAmplitude::create(CCAction* pAction, float duration) {
  return createModifier<CCAccelAmplitude>(pAction, duration);
}

float CCAccelAmplitude::amplitudeAt(float time) const { return time; }

CCObject* CCAccelAmplitude::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCAccelAmplitude> copy(pZone);
  copyInto(copy.object(), copy.zone());
  return copy.object();
}

// Reverses the wrapped action but not the curve: the strength still grows from 0 to 1. If the
// wrapped action has no reverse and returns null, create refuses it and the result is null.
CCActionInterval* CCAccelAmplitude::reverse() {
  return m_pOther != nullptr ? create(m_pOther->reverse(), m_fDuration) : nullptr;
}

CCDeccelAmplitude* CCDeccelAmplitude::create(CCAction* pAction, float duration) {
  return createModifier<CCDeccelAmplitude>(pAction, duration);
}

// The mirror of CCAccelAmplitude: full strength at the start, none at the end.
float CCDeccelAmplitude::amplitudeAt(float time) const { return 1 - time; }

CCObject* CCDeccelAmplitude::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCDeccelAmplitude> copy(pZone);
  copyInto(copy.object(), copy.zone());
  return copy.object();
}

CCActionInterval* CCDeccelAmplitude::reverse() {
  return m_pOther != nullptr ? create(m_pOther->reverse(), m_fDuration) : nullptr;
}

CCStopGrid* CCStopGrid::create() {
  CCStopGrid* action = new CCStopGrid();
  action->autorelease();
  return action;
}

void CCStopGrid::startWithTarget(CCNode* pTarget) {
  CCActionInstant::startWithTarget(pTarget);
  CCGridBase* grid = pTarget != nullptr ? pTarget->getGrid() : nullptr;
  // The grid stays attached to the node and is merely switched off; a later grid action will not
  // reuse it while it is inactive.
  if (grid != nullptr && grid->isActive()) grid->setActive(false);
}

CCObject* CCStopGrid::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCStopGrid> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  return copy.object();
}

CCReuseGrid* CCReuseGrid::create(int times) {
  CCReuseGrid* action = new CCReuseGrid();
  action->initWithTimes(times);
  action->autorelease();
  return action;
}

bool CCReuseGrid::initWithTimes(int times) {
  m_nTimes = times;
  return true;
}

// Has to run while the earlier effect's grid is still active and before the next grid action
// starts, since CCGridAction::startWithTarget reads the count. The times add up: two of these with
// 1 each leave 2 more than before.
void CCReuseGrid::startWithTarget(CCNode* pTarget) {
  CCActionInstant::startWithTarget(pTarget);
  CCGridBase* grid = pTarget != nullptr ? pTarget->getGrid() : nullptr;
  if (grid != nullptr && grid->isActive()) grid->setReuseGrid(grid->getReuseGrid() + m_nTimes);
}

CCObject* CCReuseGrid::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCReuseGrid> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  copy.object()->initWithTimes(m_nTimes);
  return copy.object();
}

}  // namespace cocos2d
