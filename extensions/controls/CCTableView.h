#pragma once

#include <vector>

#include "extensions/controls/CCScrollView.h"
#include "extensions/controls/CCTableViewCell.h"

namespace cocos2d::extension {

enum CCTableViewVerticalFillOrder : int { kCCTableViewFillTopDown = 0, kCCTableViewFillBottomUp };

class CCTableView;

// Hears scrolls and the touches, highlights and recycling of cells.
class CCTableViewDelegate : public CCScrollViewDelegate {
 public:
  virtual void tableCellTouched(CCTableView* table, CCTableViewCell* cell) = 0;
  virtual void tableCellHighLight(CCTableView* table, CCTableViewCell* cell) { (void)table, (void)cell; }
  virtual void tableCellUnhighLight(CCTableView* table, CCTableViewCell* cell) { (void)table, (void)cell; }
  virtual void tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell) { (void)table, (void)cell; }
};

// Tells a table how many cells it has, how large each one is, and makes them.
class CCTableViewDataSource {
 public:
  virtual ~CCTableViewDataSource() = default;
  virtual CCSize tableCellSizeForIndex(CCTableView* table, unsigned int idx) = 0;
  // Never asked by the table view.
  virtual CCSize defaultCellSize(CCTableView* table) {
    (void)table;
    return CCSize(0, 0);
  }
  virtual CCTableViewCell* tableCellForIndex(CCTableView* table, unsigned int idx) = 0;
  virtual unsigned int numberOfCellsInTableView(CCTableView* table) = 0;
};

// A scroll view of one row (or column) per index that keeps only the visible
// cells in its container; cells that leave the view wait in a free queue for
// the data source to take them again (dequeueCell).
class CCTableView : public CCScrollView, public CCScrollViewDelegate {
 public:
  enum {
    kTableViewScroll = 0,
    kTableViewZoom,
    kTableCellTouched,
    kTableCellHighLight,
    kTableCellUnhighLight,
    kTableCellWillRecycle,
    kTableCellSizeForIndex,
    kTableCellSizeAtIndex,
    kNumberOfCellsInTableView,
  };

  // The most rows a table shows: it keeps the place of every row, four bytes
  // each. A larger count is refused: the table shows no rows.
  static constexpr unsigned int kMaxCellCount = 1u << 24;
  // The longest content a table shows, in points along its scroll axis: a
  // row's place and the content's offset are floats, which hold every whole
  // point up to this, so each row sits within a point of where it belongs.
  // Longer content is refused: the table shows no rows.
  static constexpr double kMaxContentLength = 16777216.0;

  CCTableView();
  ~CCTableView() override;

  static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size);
  static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container);

  bool initWithViewSize(CCSize size, CCNode* container = nullptr) override;

  CCTableViewDataSource* getDataSource() const { return m_pDataSource; }
  void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
  CCTableViewDelegate* getDelegate() const { return m_pTableViewDelegate; }
  void setDelegate(CCTableViewDelegate* delegate) { m_pTableViewDelegate = delegate; }

  void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
  CCTableViewVerticalFillOrder getVerticalFillOrder() const { return m_eVordering; }

  void updateCellAtIndex(unsigned int idx);
  // Both are told after the data changed: insert once the data source counts
  // the new row, remove once it no longer does (or, as before, while it still
  // does). Either way the rows before idx keep their place in the view. Told
  // after the data changed, every row in the view then has its cell, as after
  // a reload; a remove told first asks for none, as the data source would
  // answer for the rows as they were.
  void insertCellAtIndex(unsigned int idx);
  void removeCellAtIndex(unsigned int idx);
  void reloadData();
  // Autoreleased; null when no cell is free.
  CCTableViewCell* dequeueCell();
  CCTableViewCell* cellAtIndex(unsigned int idx);

  // Tells the delegate, then lays the cells out: recycles the cells that left
  // the view and asks for the ones that entered it.
  void scrollViewDidScroll(CCScrollView* view) override;
  void scrollViewDidZoom(CCScrollView* view) override;

  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

  void _updateContentSize();
  void unregisterAllScriptHandler();

  // The number of cells in the container, for tests and measurements.
  unsigned int usedCellCount() const { return m_pCellsUsed ? m_pCellsUsed->count() : 0; }
  unsigned int freeCellCount() const { return m_pCellsFreed ? m_pCellsFreed->count() : 0; }

 protected:
  CCPoint _cellOffsetForIndex(unsigned int index);
  int _cellIndexForOffset(CCPoint offset);
  int _searchCellIndex(CCPoint offset);
  void _recycleCell(CCTableViewCell* cell);
  void _placeCell(unsigned int index, CCTableViewCell* cell);
  void _attachCell(CCTableViewCell* cell);
  void _updateCellPositions();
  // The data source's cell, or null with a log line when it gives none.
  CCTableViewCell* cellFromDataSource(unsigned int idx);
  // The rows the table shows: none while its content is too long.
  unsigned int cellCount();
  // The data source's count, none when it is more than the table keeps.
  unsigned int countedCells();
  // The layout step without the scroll told, for the count given: every row
  // in the view gets its cell.
  void layoutCellsInView(unsigned int count);
  void recycleCellsInUse();
  // After the places were summed: a content too long loses its cells.
  bool refusedAsTooLong();
  // The number of rows the table laid out at its last count.
  unsigned int rowsLaidOut() const;
  void placeCellsInUse();
  bool hasIndex(unsigned int idx) const;
  void addIndex(unsigned int idx);
  void removeIndex(unsigned int idx);
  void rebuildIndices();

  CCTableViewCell* m_pTouchedCell = nullptr;
  CCTableViewVerticalFillOrder m_eVordering = kCCTableViewFillBottomUp;
  // Sorted; a flat set, so that scrolling allocates nothing once it has grown.
  std::vector<unsigned int> m_pIndices;
  std::vector<float> m_vCellsPositions;
  // The cells in view, which the container lists too, and the recycled ones,
  // which only the table holds.
  CCHeldPart<CCArrayForObjectSorting> m_pCellsUsed{this, "cells in use"};
  CCHeldPart<CCArrayForObjectSorting> m_pCellsFreed{this, "recycled cells"};
  CCTableViewDataSource* m_pDataSource = nullptr;
  CCTableViewDelegate* m_pTableViewDelegate = nullptr;
  int m_eOldDirection = kCCScrollViewDirectionNone;
  // Set by the last summing of the places.
  bool m_contentTooLong = false;
};

}  // namespace cocos2d::extension
