#include "scripting/lua/delegates/LuaScrollViewDelegates.h"

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "scripting/lua/delegates/LuaScrollListenerRun.h"
#include "scripting/lua/delegates/LuaViewDelegateCalls.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

using extension::CCScrollView;
using extension::CCTableView;
using extension::CCTableViewCell;

namespace {

// The view's class, and its tag when it has one.
std::string nameOfView(const char* className, const CCNode* view) {
  std::string name = className;
  if (view != nullptr && view->getTag() != -1) name += " (tag " + std::to_string(view->getTag()) + ")";
  return name;
}

}  // namespace

void LuaScrollViewDelegate::scrollViewDidScroll(CCScrollView* view) {
  LuaScrollListenerRun run(view, this, [view] { return nameOfView("CCScrollView", view); });
  if (run.delivers()) luaScrollViewEvent(view, CCScrollView::kScrollViewScroll);
}

void LuaScrollViewDelegate::scrollViewDidZoom(CCScrollView* view) {
  luaScrollViewEvent(view, CCScrollView::kScrollViewZoom);
}

CCSize LUA_TableViewDataSource::tableCellSizeForIndex(CCTableView* table, unsigned int idx) {
  return luaTableCellSizeForIndex(table, idx);
}

CCSize LUA_TableViewDataSource::defaultCellSize(CCTableView*) { return CCSize(0, 0); }

CCTableViewCell* LUA_TableViewDataSource::tableCellForIndex(CCTableView* table, unsigned int idx) {
  if (auto* cell = dynamic_cast<CCTableViewCell*>(luaTableCellAtIndex(table, idx))) return cell;
  CCLog("LUA_TableViewDataSource: the cell function gave no cell for index %u; an empty cell stands in", idx);
  auto* empty = new CCTableViewCell();
  empty->autorelease();
  return empty;
}

unsigned int LUA_TableViewDataSource::numberOfCellsInTableView(CCTableView* table) {
  return luaNumberOfCellsInTableView(table);
}

void LUA_TableViewDelegate::scrollViewDidScroll(CCScrollView* view) {
  LuaScrollListenerRun run(view, this, [view] { return nameOfView("CCTableView", view); });
  if (run.delivers()) luaTableViewEvent(view, kTableViewScroll, nullptr);
}

void LUA_TableViewDelegate::scrollViewDidZoom(CCScrollView* view) { luaTableViewEvent(view, kTableViewZoom, nullptr); }

void LUA_TableViewDelegate::tableCellTouched(CCTableView* table, CCTableViewCell* cell) {
  luaTableViewEvent(table, kTableCellTouched, cell);
}

void LUA_TableViewDelegate::tableCellHighLight(CCTableView* table, CCTableViewCell* cell) {
  luaTableViewEvent(table, kTableCellHighLight, cell);
}

void LUA_TableViewDelegate::tableCellUnhighLight(CCTableView* table, CCTableViewCell* cell) {
  luaTableViewEvent(table, kTableCellUnhighLight, cell);
}

void LUA_TableViewDelegate::tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell) {
  luaTableViewEvent(table, kTableCellWillRecycle, cell);
}

}  // namespace cocos2d
