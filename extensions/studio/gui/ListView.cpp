/*
 * Keeps an ordered array of items beside the scroll view's children and turns that order into a
 * column or a row. Inserts, removals and changes of gravity, margin or size only set a dirty flag;
 * sorting the children, or a jump or scroll that needs positions, then runs refreshView once for
 * the lot. That pass writes z orders, linear layout parameters and the container size from the
 * array. Touches on items come in through interceptChildTouch, which records the index and calls
 * the listener.
 */
#include "extensions/studio/gui/ListView.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::ui {

namespace {

CCObject* createListViewObject() { return ListView::create(); }

cocostudio::ObjectFactory::TypeEntry s_listViewEntry("ListView", &createListViewObject);

}  // namespace

// The item list exists from construction: a view made with new and never
// initialised is still safe to use.
ListView::ListView() { m_pItems.adopt(new CCArray()); }

ListView::~ListView() {
  m_pListViewEventListener = nullptr;
  m_pfnListViewEventSelector = nullptr;
  m_pItems->removeAllObjects();
}

ListView* ListView::create() {
  ListView* view = new ListView();
  // Nobody else holds the view yet, so a failed init can be answered with a plain delete; on
  // success the autorelease pool takes over the reference from new.
  if (view->init()) {
    view->autorelease();
    return view;
  }
  delete view;
  return nullptr;
}

bool ListView::init() {
  if (!ScrollView::init()) return false;
  setLayoutType(LAYOUT_LINEAR_VERTICAL);
  return true;
}

std::string ListView::getDescription() const { return "ListView"; }

void ListView::setItemModel(Widget* model) {
  if (model == nullptr) return;
  // The list would hold itself through the model and never be freed.
  if (isSelfOrAncestor(model)) {
    ccSayOnceOf(this, "ListView: a list view cannot be its own item model or that of its content");
    return;
  }
  m_pModel.hold(model);
}

bool ListView::insertItem(Widget* item, unsigned int index) {
  if (item == nullptr) return false;
  if (m_pItems->containsObject(item) || item->getParent() != nullptr) {
    ccSayOnceOf(this, "ListView: the item is already in a list or has a parent");
    return false;
  }
  if (isSelfOrAncestor(item)) {
    ccSayOnceOf(this, "ListView: a list view cannot be an item of itself or of its own items");
    return false;
  }
  // An index equal to the count is allowed and appends: with 3 items, 3 is accepted and 4 is
  // refused.
  if (index > m_pItems->count()) {
    ccSayOnceOf(this, "ListView: item index %u is past the end of %u items", index, m_pItems->count());
    return false;
  }
  // The array comes first because fitItemLayoutParameter asks getIndex for the item's place, and a
  // widget not yet listed would get -1 and so a margin even as the first item.
  m_pItems->insertObject(item, index);
  fitItemLayoutParameter(item);
  addChild(item);
  // Inserting at 0 makes the old first item the second, so it now needs a margin; the refresh
  // gives it one.
  requestRefreshView();
  return true;
}

void ListView::pushBackDefaultItem() {
  if (m_pModel == nullptr) return;
  insertItem(m_pModel->clone(), m_pItems->count());
}

void ListView::insertDefaultItem(int index) {
  if (m_pModel == nullptr) return;
  if (index < 0) {
    ccSayOnceOf(this, "ListView: item index %d is negative", index);
    return;
  }
  insertItem(m_pModel->clone(), static_cast<unsigned int>(index));
}

void ListView::pushBackCustomItem(Widget* item) {
  if (item == nullptr) return;
  insertItem(item, m_pItems->count());
}

void ListView::insertCustomItem(Widget* item, int index) {
  if (item == nullptr) return;
  if (index < 0) {
    ccSayOnceOf(this, "ListView: item index %d is negative", index);
    return;
  }
  insertItem(item, static_cast<unsigned int>(index));
}

void ListView::removeItem(int index) {
  Widget* item = getItem(index);
  if (item == nullptr) return;
  // The array and the parent may hold the last references, so an extra one keeps the item valid
  // until both removals are done.
  item->retain();
  m_pItems->removeObject(item);
  removeChild(item, true);
  item->release();
  requestRefreshView();
}

// On an empty list this passes -1, for which getItem returns null and nothing happens.
void ListView::removeLastItem() { removeItem(static_cast<int>(m_pItems->count()) - 1); }

void ListView::removeAllItems() {
  m_pItems->removeAllObjects();
  removeAllChildren();
  requestRefreshView();
}

Widget* ListView::getItem(int index) {
  if (index < 0 || static_cast<unsigned int>(index) >= m_pItems->count()) return nullptr;
  return itemAt(static_cast<unsigned int>(index));
}

Widget* ListView::itemAt(unsigned int index) const { return dynamic_cast<Widget*>(m_pItems->objectAtIndex(index)); }

int ListView::getIndex(Widget* item) const {
  if (item == nullptr) return -1;
  const unsigned int index = m_pItems->indexOfObject(item);
  return index == CC_INVALID_INDEX ? -1 : static_cast<int>(index);
}

void ListView::setGravity(ListViewGravity gravity) {
  if (gravity == m_eGravity) return;
  m_eGravity = gravity;
  requestRefreshView();
}

void ListView::setItemsMargin(float margin) {
  if (margin == m_fItemsMargin) return;
  m_fItemsMargin = margin;
  requestRefreshView();
}

void ListView::setDirection(SCROLLVIEW_DIR direction) {
  switch (direction) {
    case SCROLLVIEW_DIR_VERTICAL:
      setLayoutType(LAYOUT_LINEAR_VERTICAL);
      break;
    case SCROLLVIEW_DIR_HORIZONTAL:
      setLayoutType(LAYOUT_LINEAR_HORIZONTAL);
      break;
    default:
      return;
  }
  ScrollView::setDirection(direction);
}

// Gives the item the margin and gravity for its place. The gap sits before an item, above it in a
// column and to its left in a row, so the first one has none. A direction that is neither of the
// two leaves the item as it is.
void ListView::fitItemLayoutParameter(Widget* item) {
  if (item == nullptr) return;
  const bool vertical = m_eDirection == SCROLLVIEW_DIR_VERTICAL;
  if (!vertical && m_eDirection != SCROLLVIEW_DIR_HORIZONTAL) return;
  Margin margin;
  if (getIndex(item) != 0) margin = vertical ? Margin(0, m_fItemsMargin, 0, 0) : Margin(m_fItemsMargin, 0, 0, 0);
  bool mapped = true;
  LinearGravity gravity = LINEAR_GRAVITY_NONE;
  // A gravity only counts across the list's direction: left, right and centre horizontal in a
  // column, top, bottom and centre vertical in a row. LISTVIEW_GRAVITY_TOP in a column, for
  // instance, ends with mapped false.
  switch (m_eGravity) {
    case LISTVIEW_GRAVITY_LEFT:
      gravity = LINEAR_GRAVITY_LEFT;
      mapped = vertical;
      break;
    case LISTVIEW_GRAVITY_RIGHT:
      gravity = LINEAR_GRAVITY_RIGHT;
      mapped = vertical;
      break;
    case LISTVIEW_GRAVITY_CENTER_HORIZONTAL:
      gravity = LINEAR_GRAVITY_CENTER_HORIZONTAL;
      mapped = vertical;
      break;
    case LISTVIEW_GRAVITY_TOP:
      gravity = LINEAR_GRAVITY_TOP;
      mapped = !vertical;
      break;
    case LISTVIEW_GRAVITY_BOTTOM:
      gravity = LINEAR_GRAVITY_BOTTOM;
      mapped = !vertical;
      break;
    case LISTVIEW_GRAVITY_CENTER_VERTICAL:
      gravity = LINEAR_GRAVITY_CENTER_VERTICAL;
      mapped = !vertical;
      break;
    default:
      mapped = false;
      break;
  }
  if (!mapped) gravity = LINEAR_GRAVITY_NONE;
  auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
  if (parameter != nullptr) {
    parameter->setMargin(margin);
    // An unmapped gravity leaves the one already set on the parameter, while a newly created
    // parameter starts with LINEAR_GRAVITY_NONE.
    if (mapped) parameter->setGravity(gravity);
  } else {
    parameter = LinearLayoutParameter::create();
    parameter->setGravity(gravity);
    parameter->setMargin(margin);
    item->setLayoutParameter(parameter);
  }
}

void ListView::refreshView() {
  const unsigned int count = m_pItems->count();
  float length = 0.0f;
  for (unsigned int i = 0; i < count; ++i) {
    Widget* item = itemAt(i);
    if (item == nullptr) continue;
    // The container sorts by z order, so the array index becomes the order in which the items are
    // placed.
    item->setZOrder(static_cast<int>(i));
    fitItemLayoutParameter(item);
    length += m_eDirection == SCROLLVIEW_DIR_VERTICAL ? item->getSize().height : item->getSize().width;
  }
  // There is one gap fewer than there are items: 3 items 50 high with a margin of 10 make 150 + 20
  // = 170. The empty case is split off because count is unsigned and 0 - 1 would wrap.
  const float margins = count > 0 ? m_fItemsMargin * static_cast<float>(count - 1) : 0.0f;
  switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
      setInnerContainerSize(CCSize(m_size.width, margins + length));
      break;
    case SCROLLVIEW_DIR_HORIZONTAL:
      setInnerContainerSize(CCSize(margins + length, m_size.height));
      break;
    default:
      break;
  }
}

void ListView::refreshViewIfRequested() {
  if (!m_bRefreshViewDirty) return;
  m_bRefreshViewDirty = false;
  refreshView();
}

void ListView::sortAllChildren() {
  ScrollView::sortAllChildren();
  refreshViewIfRequested();
}

void ListView::layOutBeforeMoving() {
  refreshViewIfRequested();
  // As drawing does: the container sorts its items by their order and places them.
  m_pInnerContainer->sortAllChildren();
}

void ListView::refreshAfterResize() {
  ScrollView::refreshAfterResize();
  requestRefreshView();
}

void ListView::addEventListenerListView(CCObject* target, SEL_ListViewEvent selector) {
  m_pListViewEventListener = target;
  m_pfnListViewEventSelector = selector;
}

void ListView::sendSelectedItemEvent(int handleState) {
  if (m_pListViewEventListener == nullptr || m_pfnListViewEventSelector == nullptr) return;
  (m_pListViewEventListener->*m_pfnListViewEventSelector)(
      this, handleState == 0 ? LISTVIEW_ONSELECTEDITEM_START : LISTVIEW_ONSELECTEDITEM_END);
}

void ListView::interceptChildTouch(int handleState, Widget* sender, const CCPoint& touchPoint) {
  ScrollView::interceptChildTouch(handleState, sender, touchPoint);
  if (handleState == 1) return;
  // The sender may lie deep inside an item, so the walk climbs until the parent is the inner
  // container and looks up that ancestor, which gives -1 if it is not listed. If the container is
  // not met, the previous index stays and the event is still sent.
  for (Widget* walker = sender; walker != nullptr; walker = walker->getParentWidget()) {
    CCNode* parent = walker->getParent();
    if (parent == nullptr) break;
    if (parent == m_pInnerContainer) {
      m_nCurSelectedIndex = getIndex(walker);
      break;
    }
  }
  sendSelectedItemEvent(handleState);
}

Widget* ListView::newCloneInstance() { return ListView::create(); }

void ListView::copyOwnProperties(Widget* model) {
  ListView* list = dynamic_cast<ListView*>(model);
  if (list == nullptr) return;
  ScrollView::copyOwnProperties(model);
  // The clone shares the same model object, held by both lists, instead of copying it.
  setItemModel(list->m_pModel);
  setItemsMargin(list->m_fItemsMargin);
  setGravity(list->m_eGravity);
}

void ListView::cloneChildrenFrom(Widget* model) {
  ListView* list = dynamic_cast<ListView*>(model);
  if (list == nullptr) return;
  for (unsigned int i = 0; i < list->m_pItems->count(); ++i) {
    if (Widget* item = list->itemAt(i)) insertItem(item->clone(), m_pItems->count());
  }
}

}  // namespace cocos2d::ui
