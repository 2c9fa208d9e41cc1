/*
 * Turns the callbacks of scroll and table views into calls of their Lua handlers. An event or
 * question bound for Lua first makes a ScriptListenerRun, and the handler is called only when that
 * run delivers. An event held back is dropped, but a question still needs an answer: the data
 * source keeps its last size and count for that, and makes a new empty cell when asked for a cell.
 * Counts and row sizes are checked on the way back, and the bits of m_told keep a mistake from
 * being logged again for every row or reload.
 */
#include "scripting/lua/delegates/LuaScrollViewDelegates.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "cocos2dx/script/ccMistakes.h"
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

// The kind as scripts name it.
const char* nameOfKind(CCScrollView* view, int kind) {
  // The same kind number has another name on a table, so the view's class is checked first. On a
  // plain scroll view every kind but zoom is named as scroll.
  if (dynamic_cast<CCTableView*>(view) == nullptr)
    return kind == CCScrollView::kScrollViewZoom ? "kScrollViewZoom" : "kScrollViewScroll";
  // Indexed by kind, so the order must follow the values of the kinds from 0 to
  // kNumberOfCellsInTableView; a new kind needs its name at the same place.
  static const char* const kNames[] = {"kTableViewScroll",       "kTableViewZoom",        "kTableCellTouched",
                                       "kTableCellHighLight",    "kTableCellUnhighLight", "kTableCellWillRecycle",
                                       "kTableCellSizeForIndex", "kTableCellSizeAtIndex", "kNumberOfCellsInTableView"};
  return kind >= 0 && kind <= kNumberOfCellsInTableView ? kNames[kind] : "table view event";
}

ScriptListenerEvent viewEvent(CCScrollView* view, int kind) { return {view->objectId, nameOfKind(view, kind)}; }

// Calls the handler of the kind unless the event is held back; the callers
// made the event of a view that is there.
template <typename Deliver>
void deliver(CCScrollView* view, int kind, Deliver call) {
  // The run must outlive call(): it stands for the handler being busy, and events raised inside
  // the handler are judged against it.
  ScriptListenerRun run(listenerOf(view, kind), viewEvent(view, kind), [view] { return extension::nameOfView(view); });
  if (run.delivers()) call();
}

template <typename HeldBackAnswer>
ScriptListenerRun questionRun(CCTableView* table, int kind, HeldBackAnswer heldBackAnswer) {
  return ScriptListenerRun(
      listenerOf(table, kind), viewEvent(table, kind), [table] { return extension::nameOfView(table); },
      heldBackAnswer);
}

void deliverCellEvent(CCTableView* table, int kind, CCTableViewCell* cell) {
  if (table == nullptr || cell == nullptr) return;
  deliver(table, kind, [&] { luaTableViewEvent(table, kind, cell); });
}

// The mistakes of a table's answers, each said once.
enum Told : unsigned int { kToldCountNoNumber = 1, kToldCountOutOfRange = 2, kToldCountTooLarge = 4, kToldRowSize = 8 };

// A number as a script would write it.
std::string luaNumber(double value) {
  if (std::isnan(value)) return "nan (0/0)";
  if (std::isinf(value)) return value > 0 ? "math.huge" : "-math.huge";
  char text[32];
  // %.14g is the format Lua 5.1 itself prints numbers with: 3.0 shows as 3 and 2.5 as 2.5. The
  // longest result, sign and exponent included, fits well within 32 bytes.
  std::snprintf(text, sizeof text, "%.14g", value);
  return text;
}

// A count's answer that is no number, as the script gave it.
std::string answerText(const LuaCountAnswer& answer) {
  if (answer.kind == LuaCountAnswer::kText) {
    std::string shown = answer.text;
    // The text arrives cut to 41 bytes, which is enough to tell here that it was longer than 40: a
    // 40-byte text is quoted whole, a 500-byte one as its first 40 bytes and the dots.
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    return "the text \"" + shown + "\"";
  }
  if (answer.kind == LuaCountAnswer::kFlag) return answer.flag ? "true" : "false";
  return "nothing";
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
  deliver(view, CCScrollView::kScrollViewScroll, [view] { luaScrollViewEvent(view, CCScrollView::kScrollViewScroll); });
}

void LuaScrollViewDelegate::scrollViewDidZoom(CCScrollView* view) {
  if (view == nullptr) return;
  deliver(view, CCScrollView::kScrollViewZoom, [view] { luaScrollViewEvent(view, CCScrollView::kScrollViewZoom); });
}

template <typename Answer, typename Ask>
Answer LUA_TableViewDataSource::answer(CCTableView* table, int kind, Answer& last, Ask ask) {
  ScriptListenerRun run = questionRun(table, kind, [&last] { return lastAnswer(last); });
  // There is one last answer per source, not one per row: a size held back for row 5 gets the size
  // given for whichever row was answered last.
  if (!run.delivers()) return last;
  // The handler may replace this data source, which frees it.
  retain();
  const Answer given = ask();
  // Written only after the handler has returned, so a question held back inside it gets the answer
  // before this one. It must also come before release(), which may free this object and last with
  // it; for the same reason the local copy is returned.
  last = given;
  release();
  return given;
}

CCSize LUA_TableViewDataSource::tableCellSizeForIndex(CCTableView* table, unsigned int idx) {
  if (table == nullptr) return CCSize(0, 0);
  return answer(table, kTableCellSizeForIndex, m_lastSize, [this, table, idx] { return sizeFrom(table, idx); });
}

CCSize LUA_TableViewDataSource::sizeFrom(CCTableView* table, unsigned int idx) {
  bool leftOut = false;
  const CCSize size = luaTableCellSizeForIndex(table, idx, &leftOut);
  const bool across = table->getDirection() == extension::kCCScrollViewDirectionHorizontal;
  // Only the measure along the scroll direction places the rows: the width in a horizontal table,
  // the height otherwise. A vertical table's 320 x 0 is therefore a mistake, while 0 x 44 is not.
  const float along = across ? size.width : size.height;
  // A size that is no finite number is the table's to say: it shows no rows.
  // An answer left out (a CCSize for two numbers) was said as such.
  if (!(along > 0) && std::isfinite(along) && !leftOut && (m_told & kToldRowSize) == 0) {
    // One bit serves both messages below, so a table of 1000 rows without height logs a single
    // line, for the first such row asked.
    m_told |= kToldRowSize;
    const std::string name = extension::nameOfView(table);
    const char* measure = across ? "width" : "height";
    // Without a handler the size read is 0 x 0, which ends up here as well; the message then names
    // the absent function rather than a bad answer.
    if (table->getScriptHandler(kTableCellSizeForIndex) == 0)
      CCLog(
          "%s: it has no kTableCellSizeForIndex function, so each row has a %s of 0 and is covered by the rows "
          "after it",
          name.c_str(), measure);
    else
      CCLog(
          "%s: its kTableCellSizeForIndex function gives row %u a %s of %s; a row of 0 or less is covered by the rows "
          "after it",
          name.c_str(), idx, measure, luaNumber(along).c_str());
  }
  return size;
}

CCSize LUA_TableViewDataSource::defaultCellSize(CCTableView*) { return CCSize(0, 0); }

CCTableViewCell* LUA_TableViewDataSource::tableCellForIndex(CCTableView* table, unsigned int idx) {
  if (table == nullptr) return nullptr;
  // This does not go through answer(), since no last cell is kept. No member is touched once the
  // handler has returned, so the retain made there is not needed here.
  ScriptListenerRun run = questionRun(table, kTableCellSizeAtIndex, [] { return std::string("an empty cell"); });
  CCTableViewCell* cell = nullptr;
  if (run.delivers()) {
    // An engine object of another class becomes null by the cast and is treated like no answer at
    // all.
    cell = dynamic_cast<CCTableViewCell*>(luaTableCellAtIndex(table, idx));
    if (cell == nullptr)
      ccSayOnceOf(table, "the cell function gave no cell for index %u; an empty cell stands in", idx);
  }
  if (cell != nullptr) return cell;
  auto* empty = new CCTableViewCell();
  // The new cell's one reference goes to the autorelease pool, so a caller that keeps the cell
  // must retain it.
  empty->autorelease();
  return empty;
}

unsigned int LUA_TableViewDataSource::numberOfCellsInTableView(CCTableView* table) {
  if (table == nullptr) return 0;
  return answer(table, kNumberOfCellsInTableView, m_lastCount, [this, table] { return countFrom(table); });
}

// A count the table could not show whole counts no rows: an endless list's
// math.huge would ask the size of every row there is.
unsigned int LUA_TableViewDataSource::countFrom(CCTableView* table) {
  LuaCountAnswer given;
  // No handler or a failed call counts 0 rows without a line from here.
  if (!luaNumberOfCellsAnswer(table, &given)) return 0;
  const double count = given.number;
  unsigned int mistake = 0;
  std::string why;
  if (given.kind != LuaCountAnswer::kNumber) {
    mistake = kToldCountNoNumber;
    why = answerText(given) + ", which is no number";
  } else if (!(count >= 0) || std::isinf(count)) {
    // NaN fails count >= 0 and so lands here, as does -0.5. Infinity is caught here too, before
    // the size check, so it is told as not finite rather than as too large.
    mistake = kToldCountOutOfRange;
    why = luaNumber(count) + ", where a count is a finite number at or above 0";
  } else if (count >= CCTableView::kMaxCellCount + 1.0) {
    // The bound is one above the limit because a fraction is cut off: kMaxCellCount + 0.5 still
    // counts as kMaxCellCount rows, and only kMaxCellCount + 1 is refused.
    mistake = kToldCountTooLarge;
    why = luaNumber(count) + ", more than the " + std::to_string(CCTableView::kMaxCellCount) +
          " rows a table keeps the places of";
  } else {
    // NaN, negative and oversized numbers are gone by now, so the cast is defined; 2.9 gives 2
    // rows.
    return static_cast<unsigned int>(count);
  }
  // Each sort of mistake has its own bit: a nil answer and a later negative one are both logged, a
  // second nil is not.
  if ((m_told & mistake) == 0) {
    m_told |= mistake;
    CCLog("%s: its kNumberOfCellsInTableView function gave %s; the table shows no rows",
          extension::nameOfView(table).c_str(), why.c_str());
  }
  return 0;
}

void LUA_TableViewDelegate::scrollViewDidScroll(CCScrollView* view) {
  if (view == nullptr) return;
  // The null cell is allowed for scroll and zoom only; luaTableViewEvent drops the other kinds
  // when they come without one.
  deliver(view, kTableViewScroll, [view] { luaTableViewEvent(view, kTableViewScroll, nullptr); });
}

void LUA_TableViewDelegate::scrollViewDidZoom(CCScrollView* view) {
  if (view == nullptr) return;
  deliver(view, kTableViewZoom, [view] { luaTableViewEvent(view, kTableViewZoom, nullptr); });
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
