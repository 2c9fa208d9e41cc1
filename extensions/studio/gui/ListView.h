#pragma once

#include "extensions/studio/gui/ScrollView.h"

namespace cocos2d::ui {

enum ListViewGravity : int {
  LISTVIEW_GRAVITY_LEFT = 0,
  LISTVIEW_GRAVITY_RIGHT = 1,
  LISTVIEW_GRAVITY_CENTER_HORIZONTAL = 2,
  LISTVIEW_GRAVITY_TOP = 3,
  LISTVIEW_GRAVITY_BOTTOM = 4,
  LISTVIEW_GRAVITY_CENTER_VERTICAL = 5
};

enum ListViewEventType : int { LISTVIEW_ONSELECTEDITEM_START = 0, LISTVIEW_ONSELECTEDITEM_END = 1 };

typedef void (CCObject::*SEL_ListViewEvent)(CCObject*, ListViewEventType);
#define listvieweventselector(_SELECTOR) (cocos2d::ui::SEL_ListViewEvent)(&_SELECTOR)

// A scroll view whose content is an ordered list of items in one column or
// one row. The items' layout parameters and the container size are
// recomputed when drawing sorts the children, or sooner when a jump or a
// scroll needs them, and only after a change asked for it.
class ListView : public ScrollView {
 public:
  ListView();
  ~ListView() override;

  static ListView* create();

  bool init() override;
  void sortAllChildren() override;
  std::string getDescription() const override;
  // Only vertical and horizontal; any other direction is ignored.
  void setDirection(SCROLLVIEW_DIR direction) override;
  void interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) override;

  // Retained; null, the list itself and its ancestors are ignored.
  void setItemModel(Widget* model);
  Widget* getItemModel() const { return m_pModel; }
  void pushBackDefaultItem();
  void insertDefaultItem(int index);
  void pushBackCustomItem(Widget* item);
  void insertCustomItem(Widget* item, int index);
  void removeLastItem();
  void removeItem(int index);
  // Every widget child goes, items or not.
  void removeAllItems();
  Widget* getItem(int index);
  CCArray* getItems() { return m_pItems; }
  // -1 for null or a widget that is not an item.
  int getIndex(Widget* item) const;
  void setGravity(ListViewGravity gravity);
  ListViewGravity getGravity() const { return m_eGravity; }
  void setItemsMargin(float margin);
  float getItemsMargin() const { return m_fItemsMargin; }
  void requestRefreshView() { m_bRefreshViewDirty = true; }
  void refreshView();
  // The target is not retained; a later call replaces both.
  void addEventListenerListView(CCObject* target, SEL_ListViewEvent selector);
  int getCurSelectedIndex() const { return m_nCurSelectedIndex; }

 protected:
  void refreshAfterResize() override;
  // The items a jump or a scroll moves to are where the next draw puts them.
  void layOutBeforeMoving() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;
  void cloneChildrenFrom(Widget* model) override;

  void fitItemLayoutParameter(Widget* item);
  // The flag is cleared first, so a listener the refresh calls may ask again.
  void refreshViewIfRequested();
  // The item at the index; null for an entry that is no widget (scripts may
  // add anything to the array getItems returns).
  Widget* itemAt(unsigned int index) const;
  // Items must be widgets not yet in the list; the index lies in 0..count.
  bool insertItem(Widget* item, unsigned int index);
  void sendSelectedItemEvent(int handleState);

  CCHeldPart<Widget> m_pModel{this, "item model"};
  ListViewGravity m_eGravity = LISTVIEW_GRAVITY_CENTER_HORIZONTAL;
  float m_fItemsMargin = 0;
  CCObject* m_pListViewEventListener = nullptr;
  SEL_ListViewEvent m_pfnListViewEventSelector = nullptr;
  int m_nCurSelectedIndex = 0;
  bool m_bRefreshViewDirty = true;
  CCHeldPart<CCArray> m_pItems{this, "items"};
};

}  // namespace cocos2d::ui
