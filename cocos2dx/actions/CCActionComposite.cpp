/*
 * Builds actions out of other actions: one after another, side by side, repeated, run backwards in
 * time or run on a different node. Each wrapper derives its duration from its members where it has
 * one, starts them on a target and translates its own progress from 0 to 1 into theirs. Sequences
 * and spawns have exactly two members, so longer lists become nested pairs, and both leave much of
 * their running to ActionChain. Creators refuse a missing member with null, and wrappers copy
 * their inner action too, because it carries the state of a run.
 */
#include "cocos2dx/actions/CCActionComposite.h"

#include <cmath>
#include <cstdarg>

#include "cocos2dx/actions/ActionChain.h"
#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Finishes a creator: the caller passes a newly allocated action with the result of its
// initialiser. After a failure nobody else holds the object, so it is deleted directly; otherwise
// the autorelease pool takes over the creation reference.
template <typename Action>
Action* autoreleasedOrNull(Action* action, bool initialised) {
  if (!initialised) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

// A progress that is not a number means finished.
float finiteProgress(float t) { return std::isnan(t) ? 1.0f : t; }

// Builds the left-nested chain ((a1 op a2) op a3) … out of a list of actions;
// a lone action is paired with an ExtraAction.
template <typename Composite, typename Next>
Composite* chainActions(CCFiniteTimeAction* first, Next next) {
  // A null first action ends the work before next is called, so a variadic creator reads no
  // further argument.
  if (first == nullptr) return nullptr;
  CCFiniteTimeAction* chain = first;
  CCFiniteTimeAction* action = next();
  // A pair needs two members, so a lone action gets a partner that does nothing.
  if (action == nullptr) return Composite::createWithTwoActions(first, ExtraAction::create());
  while (action != nullptr) {
    // Each round makes the chain so far the first member of a new pair: a, b, c becomes (a, b) and
    // then ((a, b), c).
    chain = Composite::createWithTwoActions(chain, action);
    if (chain == nullptr) return nullptr;
    action = next();
  }
  // The cast holds because the loop ran at least once: a list of one has already returned, so
  // chain is a Composite here.
  return static_cast<Composite*>(chain);
}

// All elements are checked before the first pair is made, so a bad element, null included, rejects
// the whole array and the later static_cast needs no test.
template <typename Composite>
Composite* chainArray(CCArray* actions, const char* creator) {
  if (actions == nullptr || actions->count() == 0) return nullptr;
  const unsigned int count = actions->count();
  for (unsigned int i = 0; i < count; ++i) {
    if (dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i)) == nullptr) {
      ccSayOnceHere("%s: element %u of the array is not a finite-time action", creator, i);
      return nullptr;
    }
  }
  // Element 0 is handed over as the first action, so the supplier starts at 1.
  unsigned int index = 1;
  auto actionAt = [actions](unsigned int i) { return static_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i)); };
  return chainActions<Composite>(actionAt(0),
                                 [&]() -> CCFiniteTimeAction* { return index < count ? actionAt(index++) : nullptr; });
}

}  // namespace

ExtraAction* ExtraAction::create() {
  ExtraAction* action = new ExtraAction();
  action->autorelease();
  return action;
}

CCObject* ExtraAction::copyWithZone(CCCopyZone* pZone) {
  (void)pZone;
  // There is no state to carry over, so the zone is ignored and a new object is returned, which
  // the caller owns.
  return new ExtraAction();
}

ExtraAction* ExtraAction::reverse() { return ExtraAction::create(); }

void ExtraAction::update(float time) { (void)time; }

void ExtraAction::step(float dt) { (void)dt; }

CCSequence::~CCSequence() = default;

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo) {
  CCSequence* sequence = new CCSequence();
  return autoreleasedOrNull(sequence, sequence->initWithTwoActions(pActionOne, pActionTwo));
}

// The argument list must end with a null pointer, since reading stops only there. A null in the
// middle cuts the list short, and the actions after it are dropped.
CCSequence* CCSequence::create(CCFiniteTimeAction* pAction1, ...) {
  va_list params;
  va_start(params, pAction1);
  CCSequence* sequence = chainActions<CCSequence>(pAction1, [&]() { return va_arg(params, CCFiniteTimeAction*); });
  va_end(params);
  return sequence;
}

CCSequence* CCSequence::create(CCArray* arrayOfActions) {
  // A script's list that stayed empty would otherwise run nothing without a word.
  if (arrayOfActions != nullptr && arrayOfActions->count() == 0) {
    ccSayOnceHere("CCSequence::create: the array holds no action, so no sequence is made");
    return nullptr;
  }
  // A null array also ends as null here, but without a log line.
  return chainArray<CCSequence>(arrayOfActions, "CCSequence::create");
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo) {
  if (pActionOne == nullptr || pActionTwo == nullptr) {
    ccSayOnceHere("CCSequence needs two actions; the action is not made");
    return false;
  }
  // The members run back to back, so their durations add up: 1 s and 3 s make 4 s.
  CCActionInterval::initWithDuration(pActionOne->getDuration() + pActionTwo->getDuration());
  m_pActions[0].holdInNew(pActionOne);
  m_pActions[1].holdInNew(pActionTwo);
  return true;
}

CCObject* CCSequence::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSequence> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  ActionChain::copyMembers(this, copy.object());
  return copy.object();
}

void CCSequence::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  // The share of progress belonging to the first member: with 1 s and 3 s it is 0.25.
  m_split = m_pActions[0]->getDuration() / m_fDuration;
  // Matches neither member index, 0 or 1, so a new run does not inherit the member reached by the
  // last one.
  m_last = -1;
}

void CCSequence::stop() { ActionChain::stop(this); }

void CCSequence::update(float t) { ActionChain::update(this, t); }

CCActionInterval* CCSequence::reverse() { return ActionChain::reverse(this); }

CCRepeat::~CCRepeat() = default;

CCRepeat* CCRepeat::create(CCFiniteTimeAction* pAction, unsigned int times) {
  CCRepeat* repeat = new CCRepeat();
  return autoreleasedOrNull(repeat, repeat->initWithAction(pAction, times));
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* pAction, unsigned int times) {
  if (pAction == nullptr) {
    ccSayOnceHere("CCRepeat needs an action; the action is not made");
    return false;
  }
  // Three runs of a 2 s action make 6 s.
  CCActionInterval::initWithDuration(pAction->getDuration() * static_cast<float>(times));
  m_uTimes = times;
  m_pInnerAction.holdInNew(pAction);
  // update uses this to withhold progress within a run from instant members.
  m_bActionInstant = dynamic_cast<CCActionInstant*>(pAction) != nullptr;
  m_uTotal = 0;
  return true;
}

void CCRepeat::setInnerAction(CCFiniteTimeAction* pAction) { m_pInnerAction.hold(pAction); }

CCObject* CCRepeat::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCRepeat> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // The inner action is copied, not shared, because two repeats driving one object would disturb
  // each other's run.
  copy.object()->initWithAction(autoreleasedCopyOf(m_pInnerAction.get()), m_uTimes);
  return copy.object();
}

void CCRepeat::startWithTarget(CCNode* pTarget) {
  m_uTotal = 0;
  // The progress at which the first run ends, 1/3 for three runs; update moves it on by one share
  // per finished run.
  m_fNextDt = m_pInnerAction->getDuration() / m_fDuration;
  CCActionInterval::startWithTarget(pTarget);
  m_pInnerAction->startWithTarget(pTarget);
}

void CCRepeat::stop() {
  m_pInnerAction->stop();
  CCActionInterval::stop();
}

// Counts finished runs instead of elapsed time, so the repeat is not done until update has
// accounted for the last one. With zero times it is done at once.
bool CCRepeat::isDone() { return m_uTotal == m_uTimes; }

// A large step may end several runs. With three 1 s runs and a first dt of 0.7, the loop finishes
// two runs, moves the threshold to 1 and leaves the third at (0.7 - 0.667) / 0.333, about 0.1.
void CCRepeat::update(float dt) {
  dt = finiteProgress(dt);
  // The end always finishes the runs, even when the summed run shares came
  // out a hair above 1.
  if (dt < m_fNextDt && dt < 1.0f) {
    // Inside a run the whole progress is scaled to runs and the fraction kept: three runs at dt
    // 0.2 give 0.6.
    m_pInnerAction->update(std::fmod(static_cast<float>(m_uTimes) * dt, 1.0f));
    return;
  }

  const float runShare = m_pInnerAction->getDuration() / m_fDuration;
  // Every run gets its update(1) and stop here; the inner action is started
  // again only for a run that follows, so an instant member acts exactly
  // `times` times whether it acts in update or in startWithTarget.
  bool finishedLastRun = false;
  while (dt > m_fNextDt && m_uTotal < m_uTimes) {
    m_pInnerAction->update(1.0f);
    ++m_uTotal;
    m_pInnerAction->stop();
    // Leaves before the restart, because no run follows the last one.
    if (m_uTotal == m_uTimes) {
      finishedLastRun = true;
      break;
    }
    m_pInnerAction->startWithTarget(m_pTarget);
    m_fNextDt += runShare;
  }

  // Rounding can leave the last threshold at or just above 1, so the loop does not count the final
  // run; it is counted here and finished below.
  if (dt >= 1.0f && m_uTotal < m_uTimes) ++m_uTotal;

  // If the loop already completed the last run, going on would update and stop the inner action a
  // second time.
  if (m_bActionInstant || finishedLastRun) return;
  if (m_uTotal == m_uTimes) {
    m_pInnerAction->update(1.0f);
    m_pInnerAction->stop();
  } else {
    // Progress within the current run, on the same scale as the fmod above.
    const float runStart = m_fNextDt - runShare;
    // A dt exactly on the threshold gives 1 here, the end of the run, where fmod would wrap to 0.
    // The test on runShare avoids dividing by zero.
    m_pInnerAction->update(runShare > 0.0f ? (dt - runStart) / runShare : 1.0f);
  }
}

CCActionInterval* CCRepeat::reverse() {
  CCFiniteTimeAction* innerReverse = m_pInnerAction->reverse();
  // An inner action without a reverse makes the whole repeat irreversible.
  if (innerReverse == nullptr) return nullptr;
  return CCRepeat::create(innerReverse, m_uTimes);
}

CCRepeatForever::~CCRepeatForever() = default;

CCRepeatForever* CCRepeatForever::create(CCActionInterval* pAction) {
  CCRepeatForever* repeat = new CCRepeatForever();
  return autoreleasedOrNull(repeat, repeat->initWithAction(pAction));
}

// Sets no duration: step drives the inner action directly, so this action's own progress is not
// used.
bool CCRepeatForever::initWithAction(CCActionInterval* pAction) {
  if (pAction == nullptr) {
    ccSayOnceHere("CCRepeatForever needs an action; the action is not made");
    return false;
  }
  m_pInnerAction.holdInNew(pAction);
  return true;
}

void CCRepeatForever::setInnerAction(CCActionInterval* pAction) { m_pInnerAction.hold(pAction); }

CCObject* CCRepeatForever::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCRepeatForever> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithAction(autoreleasedCopyOf(m_pInnerAction.get()));
  return copy.object();
}

void CCRepeatForever::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  m_pInnerAction->startWithTarget(pTarget);
}

// Time past the end of a run is carried into the next, so the rhythm does not drift: a 1 s action
// that has reached 1.05 s restarts and then advances 0.05 s. The remainder has to be read before
// startWithTarget begins the new run. At most one restart happens per call.
void CCRepeatForever::step(float dt) {
  m_pInnerAction->step(dt);
  if (!m_pInnerAction->isDone()) return;
  const float pastTheEnd = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
  m_pInnerAction->startWithTarget(m_pTarget);
  m_pInnerAction->step(0.0f);
  m_pInnerAction->step(pastTheEnd);
}

// It does not end on its own, so whoever runs it has to stop it.
bool CCRepeatForever::isDone() { return false; }

void CCRepeatForever::update(float time) { (void)time; }

void CCRepeatForever::stop() { CCAction::stop(); }

CCActionInterval* CCRepeatForever::reverse() {
  CCActionInterval* innerReverse = m_pInnerAction->reverse();
  if (innerReverse == nullptr) return nullptr;
  return CCRepeatForever::create(innerReverse);
}

CCSpawn::~CCSpawn() = default;

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2) {
  CCSpawn* spawn = new CCSpawn();
  return autoreleasedOrNull(spawn, spawn->initWithTwoActions(pAction1, pAction2));
}

// Needs a closing null like the sequence's list. Each nesting pads again: for 1 s, 2 s and 3 s,
// the first pair lasts 2 s and is then extended to 3 s.
CCSpawn* CCSpawn::create(CCFiniteTimeAction* pAction1, ...) {
  va_list params;
  va_start(params, pAction1);
  CCSpawn* spawn = chainActions<CCSpawn>(pAction1, [&]() { return va_arg(params, CCFiniteTimeAction*); });
  va_end(params);
  return spawn;
}

// Null and empty arrays both give null without a log line.
CCSpawn* CCSpawn::create(CCArray* arrayOfActions) { return chainArray<CCSpawn>(arrayOfActions, "CCSpawn::create"); }

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2) {
  if (pAction1 == nullptr || pAction2 == nullptr) {
    ccSayOnceHere("CCSpawn needs two actions; the action is not made");
    return false;
  }
  const float d1 = pAction1->getDuration();
  const float d2 = pAction2->getDuration();
  CCActionInterval::initWithDuration(std::fmax(d1, d2));
  // Both members get the spawn's duration, so one progress drives both.
  CCFiniteTimeAction* one = pAction1;
  CCFiniteTimeAction* two = pAction2;
  // The shorter member is followed by a delay for the difference: with 3 s and 1 s, the second
  // becomes a sequence of itself and a 2 s delay. Equal durations need no wrapping.
  if (d1 > d2) {
    two = CCSequence::createWithTwoActions(pAction2, CCDelayTime::create(d1 - d2));
  } else if (d1 < d2) {
    one = CCSequence::createWithTwoActions(pAction1, CCDelayTime::create(d2 - d1));
  }
  m_pOne.holdInNew(one);
  m_pTwo.holdInNew(two);
  return true;
}

CCObject* CCSpawn::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSpawn> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  ActionChain::copyMembers(this, copy.object());
  return copy.object();
}

void CCSpawn::startWithTarget(CCNode* pTarget) { ActionChain::start(this, pTarget); }

void CCSpawn::stop() { ActionChain::stop(this); }

void CCSpawn::update(float time) { ActionChain::update(this, time); }

CCActionInterval* CCSpawn::reverse() { return ActionChain::reverse(this); }

CCDelayTime* CCDelayTime::create(float d) { return createWithDuration<CCDelayTime>(d); }

CCObject* CCDelayTime::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCDelayTime> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  return copy.object();
}

// The duration is the whole effect; the node is left alone.
void CCDelayTime::update(float time) { (void)time; }

CCActionInterval* CCDelayTime::reverse() { return CCDelayTime::create(m_fDuration); }

CCReverseTime::~CCReverseTime() = default;

CCReverseTime* CCReverseTime::create(CCFiniteTimeAction* pAction) {
  CCReverseTime* action = new CCReverseTime();
  return autoreleasedOrNull(action, action->initWithAction(pAction));
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* pAction) {
  if (pAction == nullptr) {
    ccSayOnceHere("CCReverseTime needs an action; the action is not made");
    return false;
  }
  CCActionInterval::initWithDuration(pAction->getDuration());
  m_pOther.holdInNew(pAction);
  return true;
}

CCObject* CCReverseTime::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCReverseTime> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  copy.object()->initWithAction(autoreleasedCopyOf(m_pOther.get()));
  return copy.object();
}

void CCReverseTime::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  m_pOther->startWithTarget(pTarget);
}

void CCReverseTime::stop() {
  m_pOther->stop();
  CCActionInterval::stop();
}

void CCReverseTime::update(float time) {
  // Mirrors progress, so 0.25 drives the inner action at 0.75 and a run begins from the inner
  // action's end state.
  if (m_pOther != nullptr) m_pOther->update(1.0f - time);
}

// Undoing the mirroring gives back the inner action, as a copy so that both can run independently.
CCActionInterval* CCReverseTime::reverse() {
  // The inner action may be instant; a reverse-time's reverse is still an interval.
  CCFiniteTimeAction* copy = autoreleasedCopyOf(m_pOther.get());
  if (CCActionInterval* interval = dynamic_cast<CCActionInterval*>(copy)) return interval;
  // Two mirrorings cancel, 1 - (1 - t) = t, so the inner action plays forwards inside an interval.
  return CCReverseTime::create(CCReverseTime::create(copy));
}

CCTargetedAction::~CCTargetedAction() { m_pForcedTarget.hold(nullptr); }

CCTargetedAction* CCTargetedAction::create(CCNode* pTarget, CCFiniteTimeAction* pAction) {
  CCTargetedAction* action = new CCTargetedAction();
  return autoreleasedOrNull(action, action->initWithTarget(pTarget, pAction));
}

bool CCTargetedAction::initWithTarget(CCNode* pTarget, CCFiniteTimeAction* pAction) {
  if (pAction == nullptr) {
    ccSayOnceHere("CCTargetedAction needs an action; the action is not made");
    return false;
  }
  CCActionInterval::initWithDuration(pAction->getDuration());
  // The target can be refused; the inner action is then not taken, and create returns null.
  if (!m_pForcedTarget.hold(pTarget)) return false;
  m_pAction.holdInNew(pAction);
  return true;
}

void CCTargetedAction::setForcedTarget(CCNode* pTarget) { m_pForcedTarget.hold(pTarget); }

CCObject* CCTargetedAction::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCTargetedAction> copy(pZone);
  CCActionInterval::copyWithZone(copy.zone());
  // The copy acts on the same forced target but with its own inner action.
  copy.object()->initWithTarget(m_pForcedTarget, autoreleasedCopyOf(m_pAction.get()));
  return copy.object();
}

// The node this action runs on and the node the inner action changes may differ: the base keeps
// the first, the inner action gets the forced one.
void CCTargetedAction::startWithTarget(CCNode* pTarget) {
  CCActionInterval::startWithTarget(pTarget);
  if (m_pForcedTarget == nullptr) {
    ccSayOnceOf(this, "no forced target; the inner action does not run");
    return;
  }
  m_pAction->startWithTarget(m_pForcedTarget);
}

void CCTargetedAction::stop() {
  if (m_pForcedTarget != nullptr) m_pAction->stop();
}

void CCTargetedAction::update(float time) {
  // Without a forced target the inner action was not started, so it gets no progress either.
  if (m_pForcedTarget != nullptr) m_pAction->update(time);
}

// Has no reverse; callers must expect null, as CCRepeat and CCRepeatForever do by returning null
// themselves.
CCActionInterval* CCTargetedAction::reverse() { return nullptr; }

}  // namespace cocos2d
