#include <unordered_set>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCMenuItemToggle::~CCMenuItemToggle() = default;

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
  if (item != nullptr) addSubItem(item);
  m_uSelectedIndex = 0xFFFFFFFFu;
  setSelectedIndex(0);
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem* item) {
  if (item == nullptr || m_pSubItems == nullptr) return;
  // Selecting, unselecting and enabling pass on to the sub-items: they would
  // come back to this toggle, which would hold itself.
  if (ccHolds(item, this)) {
    ccSayOnceOf(this, "addSubItem: the item is the toggle or holds it; not added");
    return;
  }
  m_pSubItems->addObject(item);
}

CCMenuItem* CCMenuItemToggle::selectedItem() {
  if (m_pSubItems == nullptr || m_uSelectedIndex >= m_pSubItems->count()) return nullptr;
  return dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(m_uSelectedIndex));
}

void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
  if (index == m_uSelectedIndex || m_pSubItems == nullptr || m_pSubItems->count() == 0) return;
  if (index >= m_pSubItems->count()) {
    ccSayOnceOf(this, "setSelectedIndex: index %u past the %u sub-items", index, m_pSubItems->count());
    return;
  }
  CCMenuItem* item = dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(index));
  if (item == nullptr) {
    ccSayOnceOf(this, "setSelectedIndex: sub-item %u is not a menu item", index);
    return;
  }
  if (item->getParent() != nullptr && item->getParent() != this) {
    ccSayOnceOf(this, "setSelectedIndex: sub-item %u is shown elsewhere", index);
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
  if (ccHolds(items, this)) {
    ccSayOnceOf(this, "setSubItems: the items hold the toggle; the sub-items are unchanged");
    return;
  }
  m_pSubItems.hold(items);
}

void CCMenuItemToggle::activate() {
  if (m_bEnabled && m_pSubItems != nullptr && m_pSubItems->count() > 0)
    setSelectedIndex((m_uSelectedIndex + 1) % m_pSubItems->count());
  CCMenuItem::activate();
}

// Selection passes down the chain of selected sub-items, and enabling to
// every sub-item, one toggle after the other rather than one inside the
// other: a chain a script builds through the sub-item arrays may be of any
// length, and lead back to a toggle already passed, which is then passed over.
void CCMenuItemToggle::passSelection(bool selected) {
  std::unordered_set<CCMenuItemToggle*> seen;
  CCMenuItem* item = this;
  while (item != nullptr) {
    auto* toggle = dynamic_cast<CCMenuItemToggle*>(item);
    if (toggle == nullptr) {
      if (selected)
        item->selected();
      else
        item->unselected();
      return;
    }
    if (!seen.insert(toggle).second) return;
    if (selected)
      toggle->CCMenuItem::selected();
    else
      toggle->CCMenuItem::unselected();
    item = toggle->selectedItem();
  }
}

void CCMenuItemToggle::selected() { passSelection(true); }

void CCMenuItemToggle::unselected() { passSelection(false); }

void CCMenuItemToggle::setEnabled(bool enabled) {
  std::vector<CCObject*> pending{this};
  while (!pending.empty()) {
    CCObject* object = pending.back();
    pending.pop_back();
    auto* toggle = dynamic_cast<CCMenuItemToggle*>(object);
    if (toggle == nullptr) {
      if (auto* item = dynamic_cast<CCMenuItem*>(object)) item->setEnabled(enabled);
      continue;
    }
    // A toggle passed already has the state, and so stops a cycle.
    if (toggle->m_bEnabled == enabled) continue;
    toggle->m_bEnabled = enabled;
    if (CCArray* items = toggle->m_pSubItems) {
      // In order: the first sub-item is taken first.
      for (unsigned int i = items->count(); i-- > 0;) pending.push_back(items->objectAtIndex(i));
    }
  }
}

}  // namespace cocos2d
