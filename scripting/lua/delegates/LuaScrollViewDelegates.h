#pragma once

#include "extensions/controls/CCTableView.h"

namespace cocos2d {

// The Lua objects of scroll and table views: each passes the view's events to
// the Lua handler of its kind under the rule of ScriptListenerRun.

// The delegate the Lua side installs on a scroll view whose script registers
// a handler: scroll calls kind kScrollViewScroll, zoom kind kScrollViewZoom.
class LuaScrollViewDelegate : public CCObject, public extension::CCScrollViewDelegate {
 public:
  void scrollViewDidScroll(extension::CCScrollView* view) override;
  void scrollViewDidZoom(extension::CCScrollView* view) override;
};

// Asks the table's Lua handlers of kinds 6 to 8 for sizes, cells and the count,
// under the rule of ScriptListenerRun. A question held back takes the
// handler's last answer for the count and the size (0 and the zero size
// before any) and an empty cell for the cell, as the cell it last gave is in
// use. A count that is no finite number from 0 to the most rows a table
// shows counts no rows, and a row size of 0 or below stands; each mistake is
// said once, naming the table and the function. One source serves one table.
class LUA_TableViewDataSource : public CCObject, public extension::CCTableViewDataSource {
 public:
  CCSize tableCellSizeForIndex(extension::CCTableView* table, unsigned int idx) override;
  CCSize defaultCellSize(extension::CCTableView* table) override;
  // The table view needs a cell for every index below the count: when the
  // handler gives none (or something else), an empty cell and a log line.
  extension::CCTableViewCell* tableCellForIndex(extension::CCTableView* table, unsigned int idx) override;
  unsigned int numberOfCellsInTableView(extension::CCTableView* table) override;

 private:
  // The handler's answer, or the last one when the question is held back.
  template <typename Answer, typename Ask>
  Answer answer(extension::CCTableView* table, int kind, Answer& last, Ask ask);

  unsigned int countFrom(extension::CCTableView* table);
  CCSize sizeFrom(extension::CCTableView* table, unsigned int idx);

  CCSize m_lastSize;
  unsigned int m_lastCount = 0;
  // The mistakes already said, one bit each.
  unsigned int m_told = 0;
};

// Passes the table's scrolls and cell events to its Lua handlers of kinds 0 to 5.
class LUA_TableViewDelegate : public CCObject, public extension::CCTableViewDelegate {
 public:
  void scrollViewDidScroll(extension::CCScrollView* view) override;
  void scrollViewDidZoom(extension::CCScrollView* view) override;
  void tableCellTouched(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
  void tableCellHighLight(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
  void tableCellUnhighLight(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
  void tableCellWillRecycle(extension::CCTableView* table, extension::CCTableViewCell* cell) override;
};

}  // namespace cocos2d
