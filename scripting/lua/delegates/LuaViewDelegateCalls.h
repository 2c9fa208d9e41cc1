#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

class CCObject;

// What the scroll-view delegate and the table-view delegate and data source
// do when their callbacks fire, given the handler that the view holds for the
// event's kind (kTableViewScroll ... kNumberOfCellsInTableView); the delegate
// classes, which derive from the GUI controls' interfaces, answer with these.
// A null view or a handler of 0 calls nothing and answers zero or null.

// Scroll and zoom of a scroll view: the Lua handler gets "".
void luaScrollViewEvent(CCObject* view, int handler);

// Scroll, zoom (cell null) and the cell events of a table view: the handler
// gets the table view and, for cell events, the cell.
void luaTableViewEvent(CCObject* table, int handler, int kind, CCObject* cell);

// The handler returns height, then width.
CCSize luaTableCellSizeForIndex(CCObject* table, int handler, unsigned int index);
// The cell object the handler returns, or null.
CCObject* luaTableCellAtIndex(CCObject* table, int handler, unsigned int index);
// The handler's number, truncated; 0 for anything else or a negative number.
unsigned int luaNumberOfCellsInTableView(CCObject* table, int handler);

}  // namespace cocos2d
