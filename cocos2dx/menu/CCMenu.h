#pragma once

#include <cstdarg>

#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/menu/CCMenuItem.h"

namespace cocos2d {

class CCArray;

enum tCCMenuState {
  kMenuStateWaiting = 0,
  kMenuStateTrackingTouch = 1,
};

// A layer of menu items that turns one touch at a time into selection and
// activation: the item under the touch is selected as it goes down and moves,
// and the item selected when it lifts is activated. The menu claims and
// swallows only touches that go down on one of its items. Its origin is the
// window's centre, so item positions are offsets from it.
class CCMenu : public CCLayer {
 public:
  CCMenu() = default;
  ~CCMenu() override = default;

  // Autoreleased; null when init fails.
  static CCMenu* create();
  static CCMenu* createWithItem(CCMenuItem* item);
  // A null-terminated list; a null first item gives an empty menu.
  static CCMenu* createWithItems(CCMenuItem* firstItem, ...);
  static CCMenu* createWithArray(CCArray* items);

  bool init() override;
  // Children in array order with z-orders 0, 1, 2 ...; non-items are skipped (logged).
  bool initWithArray(CCArray* items);

  void alignItemsVertically();
  void alignItemsVerticallyWithPadding(float padding);
  void alignItemsHorizontally();
  void alignItemsHorizontallyWithPadding(float padding);
  // Counts of CCInteger, one a row (columns) or a column (rows). Counts below
  // 1, entries that are not integers, or too few counts for the children are
  // refused with a log line and nothing moves.
  void alignItemsInColumnsWithArray(CCArray* itemsPerRow);
  void alignItemsInRowsWithArray(CCArray* itemsPerColumn);

  virtual bool isEnabled() const { return m_bEnabled; }
  virtual void setEnabled(bool enabled) { m_bEnabled = enabled; }

  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  void onExit() override;

  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

  int getState() const { return m_eState; }
  CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

 protected:
  // An item that leaves the menu is forgotten as the selected item.
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;
  // The first visible, enabled item in children order whose box holds the touch.
  CCMenuItem* itemForTouch(CCTouch* touch);

  bool m_bEnabled = false;
  int m_eState = kMenuStateWaiting;
  CCMenuItem* m_pSelectedItem = nullptr;  // not retained: always one of the children
};

}  // namespace cocos2d
