#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

class CCObject;

// What the scroll-view delegate and the table-view delegate and data source
// do when their callbacks fire: the Lua engine calls the handler that the view
// holds for the event's kind (kTableViewScroll ... kNumberOfCellsInTableView).
// A null view, an object that is no scroll view or a kind without a handler
// calls nothing and answers zero or null.

// Scroll (kind 0) and zoom (kind 1) of a scroll view: the Lua handler gets "".
void luaScrollViewEvent(CCObject* view, int kind);

// Scroll, zoom (cell null) and the cell events of a table view: the handler
// gets the table view and, for cell events, the cell.
void luaTableViewEvent(CCObject* table, int kind, CCObject* cell);

// The handler returns height, then width.
CCSize luaTableCellSizeForIndex(CCObject* table, unsigned int index);
// The cell object the handler returns, or null.
CCObject* luaTableCellAtIndex(CCObject* table, unsigned int index);
// The handler's number, truncated; 0 for anything else or a negative number.
unsigned int luaNumberOfCellsInTableView(CCObject* table);
// The handler's answer as read (a CCDouble, CCString or CCBool), or null when
// it answered nothing; answered is false without a handler or when its call
// failed, which the engine has logged.
CCObject* luaNumberOfCellsAnswer(CCObject* table, bool* answered);

}  // namespace cocos2d
