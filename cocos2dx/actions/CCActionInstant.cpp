/*
 * Implements actions that finish within a single step. Whoever runs them calls step, which passes
 * 1 to update, and the update overrides change the target's visibility, parent, flip or position,
 * or call native and script functions. Each copyWithZone first lets its base class fill the same
 * object through the helper's zone, then sets whatever parameters its own class adds. The
 * factories return autoreleased actions, so a caller that keeps one beyond the current pool must
 * retain it.
 */
#include "cocos2dx/actions/CCActionInstant.h"

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d {

namespace {

// Keeps the concrete type, so a factory can create, autorelease and return in one expression. The
// pointer is used at once and must not be null.
template <typename Action>
Action* autoreleased(Action* action) {
  action->autorelease();
  return action;
}

// A script may update an action that has never run: it has no target then,
// and the update does nothing.
CCNode* nodeTarget(CCNode* target, const char* action) {
  if (target == nullptr) ccSayOnceHere("%s: the action has no target; nothing is done", action);
  return target;
}

// Checks for a missing target first, so that a null target is reported as such; the cast alone
// would also give null and blame the node's type.
CCSprite* spriteTarget(CCNode* target, const char* action) {
  if (nodeTarget(target, action) == nullptr) return nullptr;
  CCSprite* sprite = dynamic_cast<CCSprite*>(target);
  if (sprite == nullptr) ccSayOnceHere("%s: the target is not a sprite; nothing is flipped", action);
  return sprite;
}

}  // namespace

CCObject* CCActionInstant::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCActionInstant> copy(pZone);
  CCFiniteTimeAction::copyWithZone(copy.zone());
  return copy.object();
}

// True even before the first step, so a runner has to step the action before it asks, or the work
// is never done.
bool CCActionInstant::isDone() { return true; }

// Nothing remembers an earlier step, so every call does the work again: stepping a
// CCToggleVisibility twice leaves the node as it was.
void CCActionInstant::step(float dt) {
  (void)dt;
  update(1.0f);
}

void CCActionInstant::update(float time) { (void)time; }

// The default for actions that define no opposite. A reversed CCPlace therefore sets the same
// position again instead of going back, while a reversed CCToggleVisibility does undo the first,
// because toggling twice cancels out. The copy carries a reference of its own, which is handed to
// the autorelease pool.
CCFiniteTimeAction* CCActionInstant::reverse() { return autoreleased(static_cast<CCFiniteTimeAction*>(copy())); }

CCShow* CCShow::create() { return autoreleased(new CCShow()); }

void CCShow::update(float time) {
  (void)time;
  if (CCNode* target = nodeTarget(m_pTarget, "CCShow")) target->setVisible(true);
}

// The opposite action, not a restored state: a node that was already visible before the show ends
// up hidden after the reverse.
CCFiniteTimeAction* CCShow::reverse() { return CCHide::create(); }

CCObject* CCShow::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCShow> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  return copy.object();
}

CCHide* CCHide::create() { return autoreleased(new CCHide()); }

void CCHide::update(float time) {
  (void)time;
  if (CCNode* target = nodeTarget(m_pTarget, "CCHide")) target->setVisible(false);
}

CCFiniteTimeAction* CCHide::reverse() { return CCShow::create(); }

CCObject* CCHide::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCHide> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  return copy.object();
}

CCToggleVisibility* CCToggleVisibility::create() { return autoreleased(new CCToggleVisibility()); }

void CCToggleVisibility::update(float time) {
  (void)time;
  if (CCNode* target = nodeTarget(m_pTarget, "CCToggleVisibility")) target->setVisible(!target->isVisible());
}

CCObject* CCToggleVisibility::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCToggleVisibility> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  return copy.object();
}

CCRemoveSelf* CCRemoveSelf::create(bool isNeedCleanUp) {
  CCRemoveSelf* action = new CCRemoveSelf();
  action->init(isNeedCleanUp);
  return autoreleased(action);
}

bool CCRemoveSelf::init(bool isNeedCleanUp) {
  m_bIsNeedCleanUp = isNeedCleanUp;
  return true;
}

void CCRemoveSelf::update(float time) {
  (void)time;
  // Nothing touches the action or the node after this call. Removal can drop the last reference to
  // the node, and a cleanup stops the actions running on it.
  if (CCNode* target = nodeTarget(m_pTarget, "CCRemoveSelf")) target->removeFromParentAndCleanup(m_bIsNeedCleanUp);
}

// Removal has no opposite here, so the reverse removes the node too, with the same cleanup choice.
CCFiniteTimeAction* CCRemoveSelf::reverse() { return CCRemoveSelf::create(m_bIsNeedCleanUp); }

CCObject* CCRemoveSelf::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCRemoveSelf> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  // Without this the copy would keep the field's default of true and clean up even where the
  // original was created with false.
  copy.object()->init(m_bIsNeedCleanUp);
  return copy.object();
}

CCFlipX* CCFlipX::create(bool x) {
  CCFlipX* action = new CCFlipX();
  action->initWithFlipX(x);
  return autoreleased(action);
}

bool CCFlipX::initWithFlipX(bool x) {
  m_bFlipX = x;
  return true;
}

void CCFlipX::update(float time) {
  (void)time;
  if (CCSprite* sprite = spriteTarget(m_pTarget, "CCFlipX")) sprite->setFlipX(m_bFlipX);
}

// Sets the opposite value whatever the sprite showed before: on a sprite that was already flipped,
// CCFlipX(true) changes nothing, yet its reverse unflips it.
CCFiniteTimeAction* CCFlipX::reverse() { return CCFlipX::create(!m_bFlipX); }

CCObject* CCFlipX::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFlipX> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  copy.object()->initWithFlipX(m_bFlipX);
  return copy.object();
}

CCFlipY* CCFlipY::create(bool y) {
  CCFlipY* action = new CCFlipY();
  action->initWithFlipY(y);
  return autoreleased(action);
}

bool CCFlipY::initWithFlipY(bool y) {
  m_bFlipY = y;
  return true;
}

void CCFlipY::update(float time) {
  (void)time;
  if (CCSprite* sprite = spriteTarget(m_pTarget, "CCFlipY")) sprite->setFlipY(m_bFlipY);
}

CCFiniteTimeAction* CCFlipY::reverse() { return CCFlipY::create(!m_bFlipY); }

CCObject* CCFlipY::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFlipY> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  copy.object()->initWithFlipY(m_bFlipY);
  return copy.object();
}

CCPlace* CCPlace::create(const CCPoint& pos) {
  CCPlace* action = new CCPlace();
  action->initWithPosition(pos);
  return autoreleased(action);
}

bool CCPlace::initWithPosition(const CCPoint& pos) {
  m_tPosition = pos;
  return true;
}

void CCPlace::update(float time) {
  (void)time;
  // A CCMoveBy running on the same node carries on from the new place, because it counts movement
  // by others into its own start.
  if (CCNode* target = nodeTarget(m_pTarget, "CCPlace")) target->setPosition(m_tPosition);
}

CCObject* CCPlace::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCPlace> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  copy.object()->initWithPosition(m_tPosition);
  return copy.object();
}

// Gives back the reference that setTargetCallback took.
CCCallFunc::~CCCallFunc() { CC_SAFE_RELEASE(m_pSelectorTarget); }

CCCallFunc* CCCallFunc::create(CCObject* pSelectorTarget, SEL_CallFunc selector) {
  CCCallFunc* action = new CCCallFunc();
  if (!action->initWithTarget(pSelectorTarget)) {
    delete action;
    return nullptr;
  }
  action->m_pCallFunc = selector;
  return autoreleased(action);
}

// Leaves the selector target null, so execute skips the native call and only dispatches to the
// script.
CCCallFunc* CCCallFunc::create(int nHandler) {
  CCCallFunc* action = new CCCallFunc();
  action->m_nScriptHandler.reset(nHandler);
  return autoreleased(action);
}

bool CCCallFunc::initWithTarget(CCObject* pSelectorTarget) {
  setTargetCallback(pSelectorTarget);
  return true;
}

// The new object is retained before the old one is released, since the old one may hold the last
// other reference to it. Null is accepted and clears the callback target.
void CCCallFunc::setTargetCallback(CCObject* pSel) {
  if (pSel == m_pSelectorTarget) return;
  CC_SAFE_RETAIN(pSel);
  CC_SAFE_RELEASE(m_pSelectorTarget);
  m_pSelectorTarget = pSel;
}

// The native call comes first and needs both a selector and an object; the script call follows
// independently. The script gets a null node here, where CCCallFuncN passes its target.
void CCCallFunc::execute() {
  if (m_pCallFunc != nullptr && m_pSelectorTarget != nullptr) (m_pSelectorTarget->*m_pCallFunc)();
  if (m_nScriptHandler) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
      engine->dispatchCallFuncAction(this, nullptr);
    }
  }
}

void CCCallFunc::update(float time) {
  (void)time;
  // A virtual call, which is how CCCallFuncN gets its own behaviour without overriding update.
  execute();
}

CCObject* CCCallFunc::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCCallFunc> copy(pZone);
  CCActionInstant::copyWithZone(copy.zone());
  copy.object()->initWithTarget(m_pSelectorTarget);
  copy.object()->m_pCallFunc = m_pCallFunc;
  // Not called by this class; it is carried along because CCCallFuncN copies itself through this
  // method.
  copy.object()->m_pCallFuncN = m_pCallFuncN;
  if (m_nScriptHandler) {
    CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
    // Without an engine there is nothing to call the copy's handler with.
    copy.object()->m_nScriptHandler.reset(engine != nullptr ? engine->duplicateHandler(m_nScriptHandler.id()) : 0);
  }
  return copy.object();
}

CCCallFuncN* CCCallFuncN::create(CCObject* pSelectorTarget, SEL_CallFuncN selector) {
  CCCallFuncN* action = new CCCallFuncN();
  if (!action->initWithTarget(pSelectorTarget, selector)) {
    delete action;
    return nullptr;
  }
  return autoreleased(action);
}

CCCallFuncN* CCCallFuncN::create(int nHandler) {
  CCCallFuncN* action = new CCCallFuncN();
  action->m_nScriptHandler.reset(nHandler);
  return autoreleased(action);
}

// Hashed once, on the first call. The id alone cannot tell this class from CCCallFunc.
uint32_t CCCallFuncN::getClassTypeInfo() {
  static const uint32_t id = ccHashTypeName(typeid(CCCallFunc));
  return id;
}

bool CCCallFuncN::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector) {
  if (!CCCallFunc::initWithTarget(pSelectorTarget)) return false;
  m_pCallFuncN = selector;
  return true;
}

void CCCallFuncN::execute() {
  CCObject* selectorTarget = m_pSelectorTarget;
  const SEL_CallFuncN selector = m_pCallFuncN;
  // The selector runs even when the action has no target, and then receives null. The m_pCallFunc
  // of the base class is not called from here.
  if (selector != nullptr && selectorTarget != nullptr) (selectorTarget->*selector)(m_pTarget);
  if (m_nScriptHandler) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
      // Read again: the selector may have ended the node, which then reads null.
      engine->dispatchCallFuncAction(this, m_pTarget);
    }
  }
}

CCObject* CCCallFuncN::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCCallFuncN> copy(pZone);
  // Fills the target, both selectors and the duplicated script handler into this same object. The
  // init below then finds the target already set and takes no second reference.
  CCCallFunc::copyWithZone(copy.zone());
  copy.object()->initWithTarget(m_pSelectorTarget, m_pCallFuncN);
  return copy.object();
}

}  // namespace cocos2d
