/*
 * Carries view events and questions to the Lua engine and turns what the handlers return into C++
 * values. Each function first looks up the view's handler for the kind and stops when there is
 * none. Questions go through ask(), whose reader runs while the results are still on the Lua stack
 * and copies out what is needed; after that the stack is not looked at again.
 */
#include "scripting/lua/delegates/LuaViewDelegateCalls.h"

#include <climits>
#include <cmath>

extern "C" {
#include <lua.h>
}

#include "cocos2dx/base/CCObject.h"
#include "extensions/controls/CCScrollView.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_additions.h"

namespace cocos2d {

namespace {

int handlerOf(CCObject* view, int kind) {
  // The cast gives null for a null view as well as for another class, so both answer 0, which
  // callers take as no handler.
  auto* scrollView = dynamic_cast<extension::CCScrollView*>(view);
  return scrollView != nullptr ? scrollView->getScriptHandler(kind) : 0;
}

// Asks the handler of the kind; read(L, first) sees its results on the stack,
// the first returned at first. Whether it answered, as the engine says.
template <typename Read>
bool ask(CCObject* table, int kind, unsigned int index, Read read) {
  // Clamped because an index above INT_MAX would otherwise turn negative as an int.
  const int cellIndex = index > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(index);
  // A lambda without captures can be passed as a plain function pointer, so the reader travels
  // beside it as void*. It is a local of this call: the pointer must not be kept after
  // askTableView returns.
  return CCLuaEngine::defaultEngine()->askTableView(
             kind, table, cellIndex, [](lua_State* L, int first, void* data) { (*static_cast<Read*>(data))(L, first); },
             &read) != 0;
}

}  // namespace

void luaScrollViewEvent(CCObject* view, int kind) {
  const int handler = handlerOf(view, kind);
  if (handler == 0) return;
  CCLuaEngine::defaultEngine()->dispatchEvent(handler, "", nullptr, nullptr);
}

void luaTableViewEvent(CCObject* table, int kind, CCObject* cell) {
  if (handlerOf(table, kind) == 0) return;
  if (kind != kTableViewScroll && kind != kTableViewZoom && cell == nullptr) return;
  CCLuaEngine::defaultEngine()->executeTableViewEvent(kind, table, cell, nullptr);
}

CCSize luaTableCellSizeForIndex(CCObject* table, unsigned int index, bool* leftOut) {
  CCSize size(0, 0);
  if (leftOut != nullptr) *leftOut = false;
  if (handlerOf(table, kTableCellSizeForIndex) == 0) return size;
  ask(table, kTableCellSizeForIndex, index, [&size, leftOut](lua_State* L, int first) {
    // The exact type is tested, so the text "44" is no number here. Returning 44, 320 gives a size
    // of 320 x 44; a lone 44 leaves it 0 x 0, as the second place is then empty.
    if (lua_type(L, first) == LUA_TNUMBER && lua_type(L, first + 1) == LUA_TNUMBER)
      size = CCSize(static_cast<float>(lua_tonumber(L, first + 1)), static_cast<float>(lua_tonumber(L, first)));
    // Goes over all results, not just the first two, and stops at once when the caller did not ask
    // for leftOut.
    for (int i = first; leftOut != nullptr && i <= lua_gettop(L); ++i) {
      const int type = lua_type(L, i);
      if (type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TBOOLEAN && type != LUA_TNIL &&
          tolua_toengineobject(L, i) == nullptr)
        *leftOut = true;
    }
  });
  return size;
}

CCObject* luaTableCellAtIndex(CCObject* table, unsigned int index) {
  CCObject* cell = nullptr;
  if (handlerOf(table, kTableCellSizeAtIndex) == 0) return cell;
  ask(table, kTableCellSizeAtIndex, index, [&cell](lua_State* L, int first) {
    if (lua_type(L, first) != LUA_TUSERDATA) return;
    cell = static_cast<CCObject*>(tolua_toengineobject(L, first));
    // Held while its userdata is surely alive.
    if (cell != nullptr) {
      cell->retain();
      cell->autorelease();
    }
  });
  return cell;
}

bool luaNumberOfCellsAnswer(CCObject* table, LuaCountAnswer* answer) {
  *answer = LuaCountAnswer();
  if (handlerOf(table, kNumberOfCellsInTableView) == 0) return false;
  return ask(table, kNumberOfCellsInTableView, 0, [answer](lua_State* L, int first) {
    switch (lua_type(L, first)) {
      case LUA_TNUMBER:
        answer->kind = LuaCountAnswer::kNumber;
        answer->number = lua_tonumber(L, first);
        break;
      case LUA_TBOOLEAN:
        answer->kind = LuaCountAnswer::kFlag;
        answer->flag = lua_toboolean(L, first) != 0;
        break;
      // Numeric text such as "10" comes here too, since lua_type does not convert it.
      case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, first, &length);
        answer->kind = LuaCountAnswer::kText;
        // One byte more than the 40 that get quoted, so the reader of the answer can tell a longer
        // text from one of exactly 40.
        answer->text.assign(text, length < 41 ? length : 41);
        break;
      }
      default:
        // nil, an object or no result at all keeps kNothing, though the call itself still counts
        // as answered.
        break;
    }
  });
}

unsigned int luaNumberOfCellsInTableView(CCObject* table) {
  LuaCountAnswer answer;
  if (!luaNumberOfCellsAnswer(table, &answer) || answer.kind != LuaCountAnswer::kNumber) return 0;
  const double count = answer.number;
  // A cast of a negative, NaN or huge number would be undefined.
  if (!(count >= 1)) return 0;
  // Numbers too large for the type stop at UINT_MAX instead of wrapping; below that 2.9 becomes 2.
  if (count >= static_cast<double>(UINT_MAX)) return UINT_MAX;
  return static_cast<unsigned int>(count);
}

}  // namespace cocos2d
