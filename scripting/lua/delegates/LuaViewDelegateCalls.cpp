#include "scripting/lua/delegates/LuaViewDelegateCalls.h"

#include <climits>
#include <cmath>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCString.h"
#include "extensions/controls/CCScrollView.h"
#include "scripting/lua/engine/CCLuaEngine.h"

namespace cocos2d {

namespace {

// The handler's results, the last returned first.
CCArray* resultsOf(CCObject* table, int kind, unsigned int index) {
  CCArray* results = CCArray::create();
  int cellIndex = index > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(index);
  CCLuaEngine::defaultEngine()->executeTableViewEvent(kind, table, &cellIndex, results);
  return results;
}

CCDouble* numberAt(CCArray* results, unsigned int i) {
  return i < results->count() ? dynamic_cast<CCDouble*>(results->objectAtIndex(i)) : nullptr;
}

int handlerOf(CCObject* view, int kind) {
  auto* scrollView = dynamic_cast<extension::CCScrollView*>(view);
  return scrollView != nullptr ? scrollView->getScriptHandler(kind) : 0;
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

CCSize luaTableCellSizeForIndex(CCObject* table, unsigned int index) {
  if (handlerOf(table, kTableCellSizeForIndex) == 0) return CCSize(0, 0);
  CCArray* results = resultsOf(table, kTableCellSizeForIndex, index);
  CCDouble* width = numberAt(results, 0);
  CCDouble* height = numberAt(results, 1);
  if (width == nullptr || height == nullptr) return CCSize(0, 0);
  return CCSize(static_cast<float>(width->getValue()), static_cast<float>(height->getValue()));
}

CCObject* luaTableCellAtIndex(CCObject* table, unsigned int index) {
  if (handlerOf(table, kTableCellSizeAtIndex) == 0) return nullptr;
  CCArray* results = resultsOf(table, kTableCellSizeAtIndex, index);
  return results->count() > 0 && dynamic_cast<CCDouble*>(results->objectAtIndex(0)) == nullptr &&
                 dynamic_cast<CCString*>(results->objectAtIndex(0)) == nullptr &&
                 dynamic_cast<CCBool*>(results->objectAtIndex(0)) == nullptr
             ? results->objectAtIndex(0)
             : nullptr;
}

CCObject* luaNumberOfCellsAnswer(CCObject* table, bool* answered) {
  *answered = false;
  if (handlerOf(table, kNumberOfCellsInTableView) == 0) return nullptr;
  CCArray* results = CCArray::create();
  *answered =
      CCLuaEngine::defaultEngine()->executeTableViewEvent(kNumberOfCellsInTableView, table, nullptr, results) != 0;
  return results->count() > 0 ? results->objectAtIndex(0) : nullptr;
}

unsigned int luaNumberOfCellsInTableView(CCObject* table) {
  bool answered = false;
  auto* number = dynamic_cast<CCDouble*>(luaNumberOfCellsAnswer(table, &answered));
  if (number == nullptr) return 0;
  const double count = number->getValue();
  // A cast of a negative, NaN or huge number would be undefined.
  if (!(count >= 1)) return 0;
  if (count >= static_cast<double>(UINT_MAX)) return UINT_MAX;
  return static_cast<unsigned int>(count);
}

}  // namespace cocos2d
