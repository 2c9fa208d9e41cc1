#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/menu/CCMenuItem.h"

namespace cocos2d {

CCMenuItemToggle::~CCMenuItemToggle() { CC_SAFE_RELEASE(m_pSubItems); }

CCMenuItemToggle* CCMenuItemToggle::create() { return create(nullptr); }

CCMenuItemToggle* CCMenuItemToggle::create(CCMenuItem* item) {
  CCMenuItemToggle* toggle = new CCMenuItemToggle();
  toggle->initWithItem(item);
  toggle->autorelease();
  return toggle;
}

bool CCMenuItemToggle::initWithItem(CCMenuItem* item) {
  initWithTarget(nullptr, nullptr);
  setSubItems(CCArray::create());
  if (item != nullptr) m_pSubItems->addObject(item);
  m_uSelectedIndex = 0xFFFFFFFFu;
  setSelectedIndex(0);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem* item) {
  if (item == nullptr || m_pSubItems == nullptr) return;
  m_pSubItems->addObject(item);
}

CCMenuItem* CCMenuItemToggle::selectedItem() {
  if (m_pSubItems == nullptr || m_uSelectedIndex >= m_pSubItems->count()) return nullptr;
  return dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
  if (index == m_uSelectedIndex || m_pSubItems == nullptr || m_pSubItems->count() == 0) return;
  if (index >= m_pSubItems->count()) {
    CCLog("CCMenuItemToggle::setSelectedIndex: index %u past the %u sub-items", index, m_pSubItems->count());
    return;
  }
  CCMenuItem* item = dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(index));
  if (item == nullptr) {
    CCLog("CCMenuItemToggle::setSelectedIndex: sub-item %u is not a menu item", index);
    return;
  }
  if (item->getParent() != nullptr && item->getParent() != this) {
    CCLog("CCMenuItemToggle::setSelectedIndex: sub-item %u is shown elsewhere", index);
    return;
  }
  m_uSelectedIndex = index;
  if (CCNode* shown = getChildByTag(static_cast<int>(kCurrentItemTag))) shown->removeFromParentAndCleanup(false);
  addChild(item, 0, static_cast<int>(kCurrentItemTag));
  const CCSize& size = item->getContentSize();
  setContentSize(size);
  item->setPosition(CCPoint(size.width / 2, size.height / 2));
}

void CCMenuItemToggle::setSubItems(CCArray* items) {
  CC_SAFE_RETAIN(items);
  CC_SAFE_RELEASE(m_pSubItems);
  m_pSubItems = items;
}

void CCMenuItemToggle::activate() {
  if (m_bEnabled && m_pSubItems != nullptr && m_pSubItems->count() > 0)
    setSelectedIndex((m_uSelectedIndex + 1) % m_pSubItems->count());
  CCMenuItem::activate();
}

void CCMenuItemToggle::selected() {
  CCMenuItem::selected();
  if (CCMenuItem* item = selectedItem()) item->selected();
}

void CCMenuItemToggle::unselected() {
  CCMenuItem::unselected();
  if (CCMenuItem* item = selectedItem()) item->unselected();
}

void CCMenuItemToggle::setEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  if (m_pSubItems == nullptr) return;
  for (unsigned int i = 0; i < m_pSubItems->count(); ++i)
    if (CCMenuItem* item = dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(i))) item->setEnabled(enabled);
}

}  // namespace cocos2d
