#pragma once

#include <map>
#include <memory>

#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ScriptHandler.h"
#include "extensions/controls/CCInvocation.h"

namespace cocos2d {
class CCArray;
class CCDictionary;
class CCTouch;
}  // namespace cocos2d

namespace cocos2d::extension {

typedef unsigned int CCControlState;

enum {
  CCControlStateNormal = 1 << 0,
  CCControlStateHighlighted = 1 << 1,
  CCControlStateDisabled = 1 << 2,
  CCControlStateSelected = 1 << 3,
};

enum {
  CCControlEventTouchDown = 1 << 0,
  CCControlEventTouchDragInside = 1 << 1,
  CCControlEventTouchDragOutside = 1 << 2,
  CCControlEventTouchDragEnter = 1 << 3,
  CCControlEventTouchDragExit = 1 << 4,
  CCControlEventTouchUpInside = 1 << 5,
  CCControlEventTouchUpOutside = 1 << 6,
  CCControlEventTouchCancel = 1 << 7,
  CCControlEventValueChanged = 1 << 8,
};

constexpr int kControlEventTotalNumber = 9;

// The base of the GUI controls: a state, the enabled, selected and
// highlighted flags, native target-action pairs per event and one script
// handler per event key. Concrete controls interpret touches and send events.
class CCControl : public CCNode {
 public:
  CCControl();
  ~CCControl() override;

  bool init() override;
  void onEnter() override;
  void onExit() override;

  virtual CCControlState getState() const { return m_eState; }
  virtual void setEnabled(bool enabled);
  virtual bool isEnabled() const { return m_bEnabled; }
  virtual void setSelected(bool selected);
  virtual bool isSelected() const { return m_bSelected; }
  virtual void setHighlighted(bool highlighted);
  virtual bool isHighlighted() const { return m_bHighlighted; }
  // Brings the children in line with the state; empty here.
  virtual void needsLayout();
  // For each set bit from 0 up: the bit's invocations in order, then the
  // script handler stored under the whole events value.
  virtual void sendActionsForControlEvents(CCControlEvent controlEvents);
  virtual void addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                   CCControlEvent controlEvents);
  virtual void removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                      CCControlEvent controlEvents);
  // In the control's own node space.
  virtual CCPoint getTouchLocation(CCTouch* touch);
  virtual bool isTouchInside(CCTouch* touch);

  bool hasVisibleParents();

  // Replaces the id stored under the key; the control owns every id it is
  // given, and a dropped id is released unless another key still holds it.
  void addHandleOfControlEvent(int handler, CCControlEvent controlEvent);
  void removeHandleOfControlEvent(CCControlEvent controlEvent);

 protected:
  void addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);
  void removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                             CCControlEvent controlEvent);
  // Made empty on first use and kept.
  CCArray* dispatchListForControlEvent(CCControlEvent controlEvent);

  CCControlState m_eState = CCControlStateNormal;
  bool m_bEnabled = false;
  bool m_bSelected = false;
  bool m_bHighlighted = false;

 private:
  CCHeldPart<CCDictionary> m_pDispatchTable{this, "dispatch table"};
  // Keys given one id share its owner, which releases it once the last goes.
  std::map<CCControlEvent, std::shared_ptr<ScriptHandler>> m_mapHandleOfControlEvent;
};

}  // namespace cocos2d::extension
