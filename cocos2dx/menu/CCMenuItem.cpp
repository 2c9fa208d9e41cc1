/*
 * Implements the menu item that reports its activation and the label item that adds a zoom and a
 * disabled colour. A menu calls selected() and unselected() as the touch moves and activate() on a
 * lift; activate() calls the listener first and the script engine second. The label item builds on
 * these base methods and shares m_fOriginalScale among the three, so that each zoom starts from
 * and returns to the same resting scale.
 */
#include "cocos2dx/menu/CCMenuItem.h"

#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/label/CCLabelProtocol.h"
#include "cocos2dx/node/CCAction.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCMenuItem* CCMenuItem::create() { return create(nullptr, nullptr); }

CCMenuItem* CCMenuItem::create(CCObject* target, SEL_MenuHandler selector) {
  CCMenuItem* item = new CCMenuItem();
  item->initWithTarget(target, selector);
  item->autorelease();
  return item;
}

bool CCMenuItem::initWithTarget(CCObject* target, SEL_MenuHandler selector) {
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  m_pListener = target;
  m_pfnSelector = selector;
  m_bEnabled = true;
  m_bSelected = false;
  return true;
}

// The box in the parent's space, without scale: a position of (100, 50), a size of 80 x 40 and a
// centred anchor give an origin of (60, 30).
CCRect CCMenuItem::rect() {
  return CCRect(m_obPosition.x - m_obContentSize.width * m_obAnchorPoint.x,
                m_obPosition.y - m_obContentSize.height * m_obAnchorPoint.y, m_obContentSize.width,
                m_obContentSize.height);
}

void CCMenuItem::selected() { m_bSelected = true; }

void CCMenuItem::unselected() { m_bSelected = false; }

bool CCMenuItem::isEnabled() { return m_bEnabled; }

void CCMenuItem::setEnabled(bool enabled) { m_bEnabled = enabled; }

bool CCMenuItem::isSelected() { return m_bSelected; }

void CCMenuItem::setTarget(CCObject* target, SEL_MenuHandler selector) {
  m_pListener = target;
  m_pfnSelector = selector;
}

void CCMenuItem::activate() {
  if (!m_bEnabled) return;
  // A handler may take the item out of its menu; it lives to the end of the call.
  retain();
  if (m_pListener != nullptr && m_pfnSelector != nullptr) (m_pListener->*m_pfnSelector)(this);
  if (scriptEventListeners != nullptr) {
    if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) engine->dispatchMenuItemEvent(this);
  }
  release();
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
  CCMenuItemLabel* item = new CCMenuItemLabel();
  item->initWithLabel(label, target, selector);
  item->autorelease();
  return item;
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label) { return create(label, nullptr, nullptr); }

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
  initWithTarget(target, selector);
  m_fOriginalScale = 1.0f;
  m_tColorBackup = ccColor3B{255, 255, 255};
  setDisabledColor(ccColor3B{126, 126, 126});
  // A label that setLabel refuses does not fail the init; the item is then left without one.
  setLabel(label);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void CCMenuItemLabel::setLabel(CCNode* label) {
  // Setting the current label again must stop here, because its parent is this item and the next
  // test would refuse it.
  if (label == m_pLabel) return;
  if (label != nullptr && label->getParent() != nullptr) {
    ccSayOnceOf(this, "setLabel: the label already has a parent");
    return;
  }
  if (label != nullptr && !ccMayHoldPart(this, label, "label")) return;
  if (label != nullptr) {
    addChild(label);
    label->setAnchorPoint(CCPoint(0, 0));
    // With the label anchored at its corner and the sizes equal, the item's touch box covers
    // exactly the label.
    setContentSize(label->getContentSize());
  }
  // The old label goes only after the new one has passed every check, so a refused label leaves
  // the item as it was.
  if (m_pLabel != nullptr) removeChild(m_pLabel, true);
  m_pLabel.hold(label);
}

void CCMenuItemLabel::setString(const char* text) {
  CCLabelProtocol* label = dynamic_cast<CCLabelProtocol*>(m_pLabel.get());
  if (label == nullptr) {
    ccSayOnceOf(this, "setString: the label shows no text");
    return;
  }
  label->setString(text);
  // New text can change the label's size, and the touch box has to follow.
  setContentSize(m_pLabel->getContentSize());
}

// The zoom action may hold the last reference to the item: stopping it must
// not free the item while these run.
void CCMenuItemLabel::activate() {
  if (!m_bEnabled) return;
  retain();
  stopAllActions();
  // On a lift, unselected() has just started the zoom back; it is cut short so the handler sees
  // the item at its resting scale.
  setScale(m_fOriginalScale);
  CCMenuItem::activate();
  release();
}

void CCMenuItemLabel::selected() {
  if (!m_bEnabled) return;
  retain();
  CCMenuItem::selected();
  // A running zoom means the present scale is in between, so the stored one is kept. An item of
  // scale 2 caught at 2.2 still grows to 2.4, not 2.64.
  if (CCAction* zoom = getActionByTag(static_cast<int>(kZoomActionTag))) {
    stopAction(zoom);
  } else {
    m_fOriginalScale = getScale();
  }
  CCAction* zoomIn = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
  zoomIn->setTag(static_cast<int>(kZoomActionTag));
  runAction(zoomIn);
  release();
}

void CCMenuItemLabel::unselected() {
  if (!m_bEnabled) return;
  retain();
  CCMenuItem::unselected();
  stopActionByTag(static_cast<int>(kZoomActionTag));
  CCAction* zoomOut = CCScaleTo::create(0.1f, m_fOriginalScale);
  // The shared tag lets the next selected() find this zoom while it runs.
  zoomOut->setTag(static_cast<int>(kZoomActionTag));
  runAction(zoomOut);
  release();
}

void CCMenuItemLabel::setEnabled(bool enabled) {
  // Only a real change touches the colours: disabling twice would otherwise save the disabled
  // colour as the backup. The base call comes last because this test needs the old m_bEnabled.
  if (m_bEnabled != enabled && m_pLabel != nullptr) {
    if (!enabled) {
      m_tColorBackup = m_pLabel->getColor();
      m_pLabel->setColor(m_tDisabledColor);
    } else {
      m_pLabel->setColor(m_tColorBackup);
    }
  }
  CCMenuItem::setEnabled(enabled);
}

}  // namespace cocos2d
