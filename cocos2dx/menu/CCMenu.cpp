/*
 * Builds menus, follows a touch across their items and lays the items out. A touch passes through
 * ccTouchBegan, ccTouchMoved and then ccTouchEnded or ccTouchCancelled, which share m_eState and
 * m_pSelectedItem; itemForTouch does the hit test for the first two, and the lift activates
 * whatever they left selected. Removal and onExit also update that shared state, so that it
 * doesn't refer to an item that has gone. The layouts only set child positions, and the two grid
 * layouts have readCounts check their counts before anything moves.
 */
#include "cocos2dx/menu/CCMenu.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr float kDefaultPadding = 5.0f;

// Sizes enter the grid layouts as whole points: truncated, clamped to the
// integer range, NaN as 0.
int wholePoints(float value) {
  if (!(value == value)) return 0;
  // 2147483520 is the largest float below 2^31. Converting a float outside the range of int is
  // undefined in C++, so both ends are clamped before the cast.
  if (value >= 2147483520.0f) return 2147483520;
  if (value <= -2147483520.0f) return -2147483520;
  return static_cast<int>(value);
}

// max(current, value) as an unsigned whole number; NaN and values not above
// the current one leave it unchanged.
unsigned int grow(unsigned int current, float value) {
  // Written as a negated comparison so that NaN, which compares false with everything, also takes
  // this return.
  if (!(value > static_cast<float>(current))) return current;
  // The largest float below 2^32, for the same reason as the clamp in wholePoints.
  if (value >= 4294967040.0f) return 4294967040u;
  // The fraction is dropped: 40.7 over a current 30 gives 40.
  return static_cast<unsigned int>(value);
}

// The counts of a grid layout, or false (logged) when one is not an integer
// of at least 1 or the children outnumber their sum.
bool readCounts(const CCMenu* menu, CCArray* counts, unsigned int children, const char* operation,
                std::vector<unsigned int>* out) {
  out->clear();
  // 64 bits wide, so that several large counts cannot wrap around and look too small.
  unsigned long long sum = 0;
  const unsigned int entries = counts != nullptr ? counts->count() : 0;
  for (unsigned int i = 0; i < entries; ++i) {
    CCInteger* count = dynamic_cast<CCInteger*>(counts->objectAtIndex(i));
    if (count == nullptr || count->getValue() < 1) {
      ccSayOnceOf(menu, "%s: count %u is not a whole number of at least 1", operation, i + 1);
      return false;
    }
    out->push_back(static_cast<unsigned int>(count->getValue()));
    sum += static_cast<unsigned int>(count->getValue());
  }
  // This check keeps the row and column indexes of the grid layouts in range: with at least as
  // many places as children, the index passes the last count only after the last child. Null
  // counts sum to 0 and so pass only for a menu without children.
  if (sum < children) {
    ccSayOnceOf(menu, "%s: the counts hold %llu items, the menu has %u", operation, sum, children);
    return false;
  }
  return true;
}

// Entries that are not nodes are left out here, so the number checked against the counts is the
// number of nodes that get placed.
std::vector<CCNode*> childNodes(CCArray* children) {
  std::vector<CCNode*> nodes;
  if (children == nullptr) return nodes;
  for (unsigned int i = 0; i < children->count(); ++i) {
    CCNode* child = dynamic_cast<CCNode*>(children->objectAtIndex(i));
    if (child != nullptr) nodes.push_back(child);
  }
  return nodes;
}

}  // namespace

CCMenu* CCMenu::create() { return createWithArray(nullptr); }

CCMenu* CCMenu::createWithItem(CCMenuItem* item) {
  CCArray* array = CCArray::create();
  if (item != nullptr) array->addObject(item);
  return createWithArray(array);
}

CCMenu* CCMenu::createWithItems(CCMenuItem* firstItem, ...) {
  CCArray* array = CCArray::create();
  va_list items;
  va_start(items, firstItem);
  // The null test comes before each further va_arg, so a null firstItem reads no arguments at all.
  // The caller must end the list with a null pointer, or the loop reads past the arguments.
  for (CCMenuItem* item = firstItem; item != nullptr; item = va_arg(items, CCMenuItem*)) array->addObject(item);
  va_end(items);
  return createWithArray(array);
}

CCMenu* CCMenu::createWithArray(CCArray* items) {
  CCMenu* menu = new CCMenu();
  if (menu->initWithArray(items)) {
    menu->autorelease();
    return menu;
  }
  delete menu;
  return nullptr;
}

bool CCMenu::init() { return initWithArray(nullptr); }

bool CCMenu::initWithArray(CCArray* items) {
  if (!CCLayer::init()) return false;
  setTouchMode(kCCTouchesOneByOne);
  setTouchEnabled(true);
  setTouchSwallowEnabled(false);
  m_bEnabled = true;

  const CCSize s = directorWinSize();
  ignoreAnchorPointForPosition(true);
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  setContentSize(s);
  // In a 480 x 320 window this is (240, 160), so a child at (0, 0) sits in the middle of the
  // window.
  setPosition(CCPoint(s.width * 0.5f, s.height * 0.5f));

  if (items != nullptr) {
    int z = 0;
    for (unsigned int i = 0; i < items->count(); ++i) {
      CCMenuItem* item = dynamic_cast<CCMenuItem*>(items->objectAtIndex(i));
      if (item == nullptr) {
        ccSayOnceHere("CCMenu: entry %u is not a menu item", i + 1);
        continue;
      }
      // z advances only for items that are added, so a skipped entry leaves no gap in the
      // z-orders.
      addChild(item, z++);
    }
  }

  m_pSelectedItem = nullptr;
  m_eState = kMenuStateWaiting;
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  return true;
}

// All three overloads are overridden together, because in C++ overriding just one would hide the
// others from callers that hold a CCMenu.
void CCMenu::addChild(CCNode* child) { CCLayer::addChild(child); }

void CCMenu::addChild(CCNode* child, int zOrder) { CCLayer::addChild(child, zOrder); }

void CCMenu::addChild(CCNode* child, int zOrder, int tag) { CCLayer::addChild(child, zOrder, tag); }

void CCMenu::removeChildWhileHeld(CCNode* child, bool cleanup) {
  // Cleared before the base class removes the child, as the pointer holds no reference. The state
  // stays as it is: a touch being tracked can still slide onto another item, and if it lifts with
  // nothing selected, nothing is activated.
  if (child != nullptr && child == m_pSelectedItem) m_pSelectedItem = nullptr;
  CCLayer::removeChildWhileHeld(child, cleanup);
}

void CCMenu::removeAllChildrenWhileHeld(bool cleanup) {
  m_pSelectedItem = nullptr;
  CCLayer::removeAllChildrenWhileHeld(cleanup);
}

void CCMenu::onExit() {
  // A menu that leaves in mid-touch drops its highlight and goes back to waiting; otherwise
  // ccTouchBegan would refuse every touch after the menu returned.
  if (m_eState == kMenuStateTrackingTouch) {
    if (m_pSelectedItem != nullptr) {
      m_pSelectedItem->unselected();
      m_pSelectedItem = nullptr;
    }
    m_eState = kMenuStateWaiting;
  }
  CCLayer::onExit();
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
  const CCPoint location = touch->getLocation();
  if (m_pChildren == nullptr) return nullptr;
  for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
    CCMenuItem* item = dynamic_cast<CCMenuItem*>(m_pChildren->objectAtIndex(i));
    if (item == nullptr || !item->isVisible() || !item->isEnabled()) continue;
    const CCPoint local = item->convertToNodeSpace(location);
    CCRect box = item->rect();
    // rect() is placed in the parent's space but the touch was converted to the item's own, where
    // the box starts at (0, 0). Only the size is used: a 100 x 40 item is hit from (0, 0) to (100,
    // 40), wherever it stands.
    box.origin = CCPoint(0, 0);
    if (box.containsPoint(local)) return item;
  }
  return nullptr;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  // The state test turns away a second finger while the first is being tracked. Visibility is
  // checked on all ancestors too, since a hidden parent does not change this menu's own flag.
  bool refused = m_eState != kMenuStateWaiting || !m_bVisible || !m_bEnabled || touch == nullptr;
  for (CCNode* ancestor = m_pParent; !refused && ancestor != nullptr; ancestor = ancestor->getParent())
    refused = !ancestor->isVisible();
  if (!refused) {
    m_pSelectedItem = itemForTouch(touch);
    if (m_pSelectedItem != nullptr) {
      m_eState = kMenuStateTrackingTouch;
      m_pSelectedItem->selected();
      setTouchSwallowEnabled(true);
      return true;
    }
  }
  setTouchSwallowEnabled(false);
  return false;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (touch == nullptr) return;
  CCMenuItem* current = itemForTouch(touch);
  // Without this return every small movement within an item would unselect and select it again,
  // restarting its zoom. Sliding off all items makes current null, so the highlight goes out and
  // comes back if the touch returns.
  if (current == m_pSelectedItem) return;
  if (m_pSelectedItem != nullptr) m_pSelectedItem->unselected();
  m_pSelectedItem = current;
  if (m_pSelectedItem != nullptr) m_pSelectedItem->selected();
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  // Reset before the handlers run: if one removes the menu, onExit finds it waiting and does not
  // unselect the item a second time.
  m_eState = kMenuStateWaiting;
  if (m_pSelectedItem != nullptr) {
    // The handlers may remove the item or the menu itself.
    CCMenuItem* item = m_pSelectedItem;
    // Both are held until the handlers are done. The local item is needed as well, because
    // removing the item sets m_pSelectedItem to null.
    retain();
    item->retain();
    item->unselected();
    item->activate();
    item->release();
    release();
  }
}

// Removes the highlight like a lift, but activates nothing.
void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  (void)touch;
  (void)event;
  if (m_pSelectedItem != nullptr) m_pSelectedItem->unselected();
  m_eState = kMenuStateWaiting;
}

void CCMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void CCMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
  const std::vector<CCNode*> children = childNodes(m_pChildren);
  // Starting at -padding makes n children count n - 1 gaps. Two children 40 high with padding 5
  // give 85, so y starts at 42.5 and their centres land at 22.5 and -22.5, the first child on top.
  float height = -padding;
  for (CCNode* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
  float y = height / 2.0f;
  for (CCNode* child : children) {
    const float childHeight = child->getContentSize().height * child->getScaleY();
    child->setPosition(CCPoint(0, y - childHeight / 2.0f));
    y -= childHeight + padding;
  }
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
  const std::vector<CCNode*> children = childNodes(m_pChildren);
  float width = -padding;
  for (CCNode* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
  // Widths 60 and 100 with padding 5 total 165: x starts at -82.5 and the centres land at -52.5
  // and 32.5. This counts on items having their anchor in the middle, as initWithTarget sets it.
  float x = -width / 2.0f;
  for (CCNode* child : children) {
    const float childWidth = child->getContentSize().width * child->getScaleX();
    child->setPosition(CCPoint(x + childWidth / 2.0f, 0));
    x += childWidth + padding;
  }
}

void CCMenu::alignItemsInColumnsWithArray(CCArray* itemsPerRow) {
  const std::vector<CCNode*> children = childNodes(m_pChildren);
  std::vector<unsigned int> rows;
  if (!readCounts(this, itemsPerRow, static_cast<unsigned int>(children.size()), "alignItemsInColumnsWithArray", &rows))
    return;

  // The first pass only adds up the row heights with 5 points between rows, because the top edge
  // must be known before the first child is placed. Content sizes are used without the scale here,
  // unlike in the single-line layouts.
  int height = -5;
  size_t row = 0;
  unsigned int rowHeight = 0, columnsOccupied = 0;
  for (CCNode* child : children) {
    rowHeight = grow(rowHeight, child->getContentSize().height);
    if (++columnsOccupied >= rows[row]) {
      height += static_cast<int>(rowHeight) + 5;
      columnsOccupied = rowHeight = 0;
      ++row;
    }
  }

  const CCSize winSize = directorWinSize();
  float y = static_cast<float>(height / 2);
  float w = 0.0f, x = 0.0f;
  unsigned int rowColumns = 0;
  row = 0;
  rowHeight = columnsOccupied = 0;
  for (CCNode* child : children) {
    // 0 marks the start of a row and cannot be a real count, as readCounts refuses counts below 1.
    // In a 480 wide window a row of 2 gets w = 160, so its children stand at x = -80 and 80.
    if (rowColumns == 0) {
      rowColumns = rows[row];
      w = winSize.width / static_cast<float>(1 + rowColumns);
      x = w;
    }
    const float childHeight = child->getContentSize().height;
    rowHeight = grow(rowHeight, childHeight);
    child->setPosition(CCPoint(x - winSize.width / 2, y - childHeight / 2));
    x += w;
    if (++columnsOccupied >= rowColumns) {
      // y is the top edge of the row, so children of different heights line up along their tops
      // and the next row starts 5 below the tallest.
      y -= static_cast<float>(rowHeight + 5);
      columnsOccupied = rowColumns = rowHeight = 0;
      ++row;
    }
  }
}

void CCMenu::alignItemsInRowsWithArray(CCArray* itemsPerColumn) {
  const std::vector<CCNode*> children = childNodes(m_pChildren);
  std::vector<unsigned int> columns;
  if (!readCounts(this, itemsPerColumn, static_cast<unsigned int>(children.size()), "alignItemsInRowsWithArray",
                  &columns))
    return;

  std::vector<unsigned int> columnWidths;
  std::vector<int> columnHeights;
  int width = -10, columnHeight = -5;
  size_t column = 0;
  unsigned int columnWidth = 0, rowsOccupied = 0;
  for (CCNode* child : children) {
    columnWidth = grow(columnWidth, child->getContentSize().width);
    // Each height is cut to whole points after the 5 is added: 40.6 counts as 45.
    columnHeight += wholePoints(child->getContentSize().height + 5);
    if (++rowsOccupied >= columns[column]) {
      columnWidths.push_back(columnWidth);
      columnHeights.push_back(columnHeight);
      width += static_cast<int>(columnWidth) + 10;
      rowsOccupied = columnWidth = 0;
      columnHeight = -5;
      ++column;
    }
  }
  // A last column that is not full is placed too.
  if (rowsOccupied > 0) {
    // The second pass indexes both vectors by column, so a part-filled column needs its entry:
    // counts 2 and 3 with three children leave one child in the second column.
    columnWidths.push_back(columnWidth);
    columnHeights.push_back(columnHeight);
  }

  const CCSize winSize = directorWinSize();
  float x = static_cast<float>(-width / 2);
  float y = 0.0f;
  unsigned int columnRows = 0;
  column = 0;
  columnWidth = rowsOccupied = 0;
  for (CCNode* child : children) {
    if (columnRows == 0) {
      columnRows = columns[column];
      y = static_cast<float>(columnHeights[column]);
    }
    columnWidth = grow(columnWidth, child->getContentSize().width);
    // The widest child is taken from the first pass, since columnWidth has seen only the children
    // placed so far. All children of a column thus share one x.
    child->setPosition(CCPoint(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2));
    y -= child->getContentSize().height + 10;
    if (++rowsOccupied >= columnRows) {
      x += static_cast<float>(columnWidth + 5);
      rowsOccupied = columnRows = columnWidth = 0;
      ++column;
    }
  }
}

}  // namespace cocos2d
