#include "scripting/lua/delegates/LuaScrollViewDelegates.h"

#include <cstdio>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "extensions/controls/CCControlScriptEvent.h"
#include "scripting/lua/delegates/LuaViewDelegateCalls.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

using extension::CCScrollView;
using extension::CCTableView;
using extension::CCTableViewCell;

namespace {

const void* listenerOf(CCScrollView* view, int kind) {
  return CCLuaEngine::defaultEngine()->listenerOf(view->getScriptHandler(kind));
}

// With the cells a table has laid out: a reload tells its listener of the
// offset before it lays the cells out and again after, and a listener that
// reloads from another listener hears both.
ScriptListenerEvent viewEvent(CCScrollView* view, int kind) {
  const CCPoint offset = view->getContentOffset();
  const CCSize size = view->getViewSize();
  const CCSize content = view->getContentSize();
  auto* table = dynamic_cast<CCTableView*>(view);
  return {view->objectId,
          kind,
          {offset.x, offset.y, size.width, size.height, content.width, content.height, view->getZoomScale(),
           table != nullptr ? static_cast<double>(table->usedCellCount()) : 0.0}};
}

// By its index, not the cell object: a listener that reloads its table gets
// new cells, the empty ones of held-back questions among them, which would
// always be new.
ScriptListenerEvent cellEvent(CCTableView* table, int kind, CCTableViewCell* cell) {
  return {table->objectId, kind, {static_cast<double>(cell->getIdx())}};
}

// Calls the handler of the kind unless the event is held back; the callers
// made the event of a view that is there.
template <typename Deliver>
void deliver(CCScrollView* view, const ScriptListenerEvent& event, Deliver call) {
  ScriptListenerRun run(listenerOf(view, event.kind), event, [view] { return extension::nameOfView(view); });
  if (run.delivers()) call();
}

const char* functionOf(int kind) {
  switch (kind) {
    case kTableCellSizeForIndex:
      return "its kTableCellSizeForIndex function";
    case kTableCellSizeAtIndex:
      return "its kTableCellSizeAtIndex function";
    default:
      return "its kNumberOfCellsInTableView function";
  }
}

// A question carries its index: asked again once the asking has returned, it
// is asked again.
template <typename HeldBackAnswer>
ScriptListenerRun questionRun(CCTableView* table, int kind, unsigned int idx, HeldBackAnswer heldBackAnswer) {
  return ScriptListenerRun(
      listenerOf(table, kind), ScriptListenerEvent{table->objectId, kind, {static_cast<double>(idx)}},
      [table] { return extension::nameOfView(table); }, functionOf(kind), heldBackAnswer);
}

void deliverCellEvent(CCTableView* table, int kind, CCTableViewCell* cell) {
  if (table == nullptr || cell == nullptr) return;
  deliver(table, cellEvent(table, kind, cell), [&] { luaTableViewEvent(table, kind, cell); });
}

std::string lastAnswer(unsigned int count) { return "its last answer, " + std::to_string(count) + " cells"; }

std::string lastAnswer(const CCSize& size) {
  char text[96];
  std::snprintf(text, sizeof text, "its last answer, %g x %g", static_cast<double>(size.width),
                static_cast<double>(size.height));
  return text;
}

}  // namespace

void LuaScrollViewDelegate::scrollViewDidScroll(CCScrollView* view) {
  if (view == nullptr) return;
  deliver(view, viewEvent(view, CCScrollView::kScrollViewScroll),
          [view] { luaScrollViewEvent(view, CCScrollView::kScrollViewScroll); });
}

void LuaScrollViewDelegate::scrollViewDidZoom(CCScrollView* view) {
  if (view == nullptr) return;
  deliver(view, viewEvent(view, CCScrollView::kScrollViewZoom),
          [view] { luaScrollViewEvent(view, CCScrollView::kScrollViewZoom); });
}

template <typename Answer, typename Ask>
Answer LUA_TableViewDataSource::answer(CCTableView* table, int kind, unsigned int idx, Answer& last, Ask ask) {
  ScriptListenerRun run = questionRun(table, kind, idx, [&last] { return lastAnswer(last); });
  if (!run.delivers()) return last;
  // The handler may replace this data source, which frees it.
  retain();
  const Answer given = ask();
  last = given;
  release();
  return given;
}

CCSize LUA_TableViewDataSource::tableCellSizeForIndex(CCTableView* table, unsigned int idx) {
  if (table == nullptr) return CCSize(0, 0);
  return answer(table, kTableCellSizeForIndex, idx, m_lastSize,
                [table, idx] { return luaTableCellSizeForIndex(table, idx); });
}

CCSize LUA_TableViewDataSource::defaultCellSize(CCTableView*) { return CCSize(0, 0); }

CCTableViewCell* LUA_TableViewDataSource::tableCellForIndex(CCTableView* table, unsigned int idx) {
  if (table == nullptr) return nullptr;
  ScriptListenerRun run = questionRun(table, kTableCellSizeAtIndex, idx, [] { return std::string("an empty cell"); });
  CCTableViewCell* cell = nullptr;
  if (run.delivers()) {
    cell = dynamic_cast<CCTableViewCell*>(luaTableCellAtIndex(table, idx));
    if (cell == nullptr)
      CCLog("LUA_TableViewDataSource: the cell function gave no cell for index %u; an empty cell stands in", idx);
  }
  if (cell != nullptr) return cell;
  auto* empty = new CCTableViewCell();
  empty->autorelease();
  return empty;
}

unsigned int LUA_TableViewDataSource::numberOfCellsInTableView(CCTableView* table) {
  if (table == nullptr) return 0;
  return answer(table, kNumberOfCellsInTableView, 0, m_lastCount,
                [table] { return luaNumberOfCellsInTableView(table); });
}

void LUA_TableViewDelegate::scrollViewDidScroll(CCScrollView* view) {
  if (view == nullptr) return;
  deliver(view, viewEvent(view, kTableViewScroll), [view] { luaTableViewEvent(view, kTableViewScroll, nullptr); });
}

void LUA_TableViewDelegate::scrollViewDidZoom(CCScrollView* view) {
  if (view == nullptr) return;
  deliver(view, viewEvent(view, kTableViewZoom), [view] { luaTableViewEvent(view, kTableViewZoom, nullptr); });
}

void LUA_TableViewDelegate::tableCellTouched(CCTableView* table, CCTableViewCell* cell) {
  deliverCellEvent(table, kTableCellTouched, cell);
}

void LUA_TableViewDelegate::tableCellHighLight(CCTableView* table, CCTableViewCell* cell) {
  deliverCellEvent(table, kTableCellHighLight, cell);
}

void LUA_TableViewDelegate::tableCellUnhighLight(CCTableView* table, CCTableViewCell* cell) {
  deliverCellEvent(table, kTableCellUnhighLight, cell);
}

void LUA_TableViewDelegate::tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell) {
  deliverCellEvent(table, kTableCellWillRecycle, cell);
}

}  // namespace cocos2d
