#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

class CCObject;

// What the scroll-view delegate and the table-view delegate and data source
// do when their callbacks fire: the Lua engine calls the handler that the view
// holds for the event's kind (kTableViewScroll ... kNumberOfCellsInTableView).
// A null view, an object that is no scroll view or a kind without a handler
// calls nothing and answers zero or null. Answers are read where the handler
// left them on the Lua stack: a table asks for every row's size in a reload,
// and nothing made of an answer outlives it.

// Scroll (kind 0) and zoom (kind 1) of a scroll view: the Lua handler gets "".
void luaScrollViewEvent(CCObject* view, int kind);

// Scroll, zoom (cell null) and the cell events of a table view: the handler
// gets the table view and, for cell events, the cell.
void luaTableViewEvent(CCObject* table, int kind, CCObject* cell);

// The handler returns height, then width; both must be numbers. leftOut, where
// given, tells whether it answered a value the engine leaves out with a line
// of its own (a CCSize, a table): the 0 x 0 read then needs no other line.
CCSize luaTableCellSizeForIndex(CCObject* table, unsigned int index, bool* leftOut = nullptr);
// The engine object the handler returns, or null; held until the frame ends,
// as the collector may end the script's own reference before the table
// holds the cell.
CCObject* luaTableCellAtIndex(CCObject* table, unsigned int index);
// The handler's number, truncated; 0 for anything else or a negative number.
unsigned int luaNumberOfCellsInTableView(CCObject* table);

// A count function's answer as the script gave it.
struct LuaCountAnswer {
  // Nothing: nil, or an object.
  enum Kind { kNothing, kNumber, kText, kFlag } kind = kNothing;
  double number = 0;
  bool flag = false;
  // Enough of a text to quote it: its first 41 bytes.
  std::string text;
};
// False without a handler or when its call failed, which the engine has
// logged; answer is then nothing.
bool luaNumberOfCellsAnswer(CCObject* table, LuaCountAnswer* answer);

}  // namespace cocos2d
