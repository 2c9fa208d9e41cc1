/*
 * Keeps the state and flags of a control and delivers its events. Native targets sit in a
 * dictionary that maps each single event bit to an array of invocations, while script handlers sit
 * in a map keyed by the whole mask they were added with. Adding and removing targets splits a mask
 * into bits; sending walks the bits upwards and runs the invocations before the script handler.
 * The flag setters end in needsLayout, through which a derived control redraws itself.
 */
#include "extensions/controls/CCControl.h"

#include <utility>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "extensions/controls/CCControlScriptEvent.h"

namespace cocos2d::extension {

CCControl::CCControl() = default;

CCControl::~CCControl() {
  // In key order, as removeHandleOfControlEvent releases them.
  while (!m_mapHandleOfControlEvent.empty()) m_mapHandleOfControlEvent.erase(m_mapHandleOfControlEvent.begin());
}

// Can run again on the same control: flags and state go back to their defaults, and earlier
// targets and script handlers are dropped.
bool CCControl::init() {
  if (!CCNode::init()) return false;
  m_eState = CCControlStateNormal;
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  // These setters are virtual and reach the overrides of a derived control, whose own init has not
  // gone on yet. Such overrides must cope with parts that do not exist at this point.
  setEnabled(true);
  setSelected(false);
  setHighlighted(false);
  m_pDispatchTable.adopt(new CCDictionary());
  while (!m_mapHandleOfControlEvent.empty()) removeHandleOfControlEvent(m_mapHandleOfControlEvent.begin()->first);
  return true;
}

void CCControl::onEnter() { CCNode::onEnter(); }

void CCControl::onExit() { CCNode::onExit(); }

// Overwrites the state instead of combining bits: afterwards it is exactly Normal or Disabled,
// whatever it was before.
void CCControl::setEnabled(bool enabled) {
  m_bEnabled = enabled;
  m_eState = enabled ? CCControlStateNormal : CCControlStateDisabled;
  needsLayout();
}

// Changes the flag alone; a control that wants to show a separate selected state has to set
// m_eState itself.
void CCControl::setSelected(bool selected) {
  m_bSelected = selected;
  needsLayout();
}

void CCControl::setHighlighted(bool highlighted) {
  m_bHighlighted = highlighted;
  needsLayout();
}

void CCControl::needsLayout() {}

void CCControl::sendActionsForControlEvents(CCControlEvent controlEvents) {
  // With nine events the mask is 511, so a value such as 512 has no known bit and ends here.
  if ((controlEvents & ((1u << kControlEventTotalNumber) - 1)) == 0) return;
  // A target or handler may drop the last other reference to the control.
  retain();
  for (int i = 0; i < kControlEventTotalNumber; ++i) {
    const CCControlEvent event = 1u << i;
    // Sending 33, touch down plus touch up inside, gets past this test for i = 0 and i = 5.
    if ((controlEvents & event) == 0) continue;
    CCArray* invocations = dispatchListForControlEvent(event);
    CCObject* item = nullptr;
    CCARRAY_FOREACH(invocations, item) { static_cast<CCInvocation*>(item)->invoke(this); }

    // Looked up anew for each bit but under the full value: sending 33 finds a handler added under
    // 33, on both rounds, and not one added under 1 or 32. What the script is told is the single
    // bit.
    auto found = m_mapHandleOfControlEvent.find(controlEvents);
    if (found == m_mapHandleOfControlEvent.end() || !*found->second) continue;
    CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
    // Skips only the script part of this bit; the native invocations of later bits still run
    // without an engine.
    if (engine == nullptr) continue;
    const int handler = found->second->id();
    ScriptListenerRun run(engine->listenerOf(handler), controlScriptEvent(this, event),
                          [this] { return nameOfControl(this); });
    if (run.delivers()) engine->dispatchEvent(handler, "", this, nullptr);
  }
  release();
}

void CCControl::addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                    CCControlEvent controlEvents) {
  // One invocation is stored for each set bit, and bits from 9 up are ignored.
  for (int i = 0; i < kControlEventTotalNumber; ++i)
    if ((controlEvents & (1u << i)) != 0) addTargetWithActionForControlEvent(target, action, 1u << i);
}

void CCControl::addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                   CCControlEvent controlEvent) {
  // There is no test for duplicates, so a pair added twice for an event is called twice.
  dispatchListForControlEvent(controlEvent)->addObject(CCInvocation::create(target, action, controlEvent));
}

void CCControl::removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                       CCControlEvent controlEvents) {
  for (int i = 0; i < kControlEventTotalNumber; ++i)
    if ((controlEvents & (1u << i)) != 0) removeTargetWithActionForControlEvent(target, action, 1u << i);
}

// Null serves as a wildcard: a null target matches every target with the action, a null action
// every action of the target, and both null empty the list.
void CCControl::removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                      CCControlEvent controlEvent) {
  CCArray* invocations = dispatchListForControlEvent(controlEvent);
  if (target == nullptr && action == nullptr) {
    invocations->removeAllObjects();
    return;
  }
  // Runs from the back because a removal shifts the later entries down. With three entries,
  // removing index 1 moves the last one to index 1, and that one has already been checked.
  for (unsigned int i = invocations->count(); i > 0; --i) {
    auto* invocation = static_cast<CCInvocation*>(invocations->objectAtIndex(i - 1));
    const bool targetMatches = target == nullptr || invocation->getTarget() == target;
    const bool actionMatches = action == nullptr || invocation->getAction() == action;
    if (targetMatches && actionMatches) invocations->removeObjectAtIndex(i - 1);
  }
}

CCArray* CCControl::dispatchListForControlEvent(CCControlEvent controlEvent) {
  // The table is made on demand, so targets can be added before init; init then starts with an
  // empty one.
  if (m_pDispatchTable == nullptr) m_pDispatchTable.adopt(new CCDictionary());
  auto* invocations = static_cast<CCArray*>(m_pDispatchTable->objectForKey(intptr_t(controlEvent)));
  if (invocations == nullptr) {
    // The array is autoreleased, and the dictionary's reference keeps it alive. The caller gets a
    // borrowed pointer.
    invocations = CCArray::createWithCapacity(1);
    m_pDispatchTable->setObject(invocations, intptr_t(controlEvent));
  }
  return invocations;
}

CCPoint CCControl::getTouchLocation(CCTouch* touch) { return convertToNodeSpace(touch->getLocation()); }

bool CCControl::isTouchInside(CCTouch* touch) {
  CCPoint location = touch->getLocation();
  // boundingBox is given in the parent's space, so the touch has to be taken there first. A
  // control without a parent compares the location as it is.
  if (getParent() != nullptr) location = getParent()->convertToNodeSpace(location);
  return boundingBox().containsPoint(location);
}

// Looks at the ancestors only, not at the control itself; without a parent the answer is true.
bool CCControl::hasVisibleParents() {
  for (CCNode* parent = getParent(); parent != nullptr; parent = parent->getParent())
    if (!parent->isVisible()) return false;
  return true;
}

// If another key already holds the id, the owner is shared instead of made again, as two owners
// would each release it. With id 7 under keys 1 and 32, removing key 1 keeps it and removing key
// 32 releases it. Ids of zero or below are not shared.
void CCControl::addHandleOfControlEvent(int handler, CCControlEvent controlEvent) {
  std::shared_ptr<ScriptHandler> owner;
  for (const auto& [key, held] : m_mapHandleOfControlEvent)
    if (handler > 0 && held->id() == handler) owner = held;
  if (owner == nullptr) owner = std::make_shared<ScriptHandler>(handler);
  auto found = m_mapHandleOfControlEvent.find(controlEvent);
  if (found == m_mapHandleOfControlEvent.end()) {
    m_mapHandleOfControlEvent.emplace(controlEvent, std::move(owner));
    return;
  }
  // Released, where no other key holds it, once the map names the new one.
  std::shared_ptr<ScriptHandler> dropped = std::move(found->second);
  found->second = std::move(owner);
}

void CCControl::removeHandleOfControlEvent(CCControlEvent controlEvent) {
  auto found = m_mapHandleOfControlEvent.find(controlEvent);
  if (found == m_mapHandleOfControlEvent.end()) return;
  // Moved out before the erase, so that the handler is released at the end of the function, when
  // the map no longer has the entry.
  std::shared_ptr<ScriptHandler> dropped = std::move(found->second);
  m_mapHandleOfControlEvent.erase(found);
}

}  // namespace cocos2d::extension
