// The hand-written half of the scroll and table views for scripts: handler
// registration, which installs the Lua delegate and data source, the table
// view's creation around the Lua data source, and autoreleased cells.

#include "cocos2dx/base/CCDictionary.h"
#include "extensions/controls/CCTableView.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"
#include "scripting/lua/delegates/LuaScrollViewDelegates.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

namespace {

using extension::CCScrollView;
using extension::CCTableView;
using extension::CCTableViewCell;

constexpr const char* kDataSourceKey = "TableViewDataSource";
constexpr const char* kDelegateKey = "TableViewDelegate";

template <typename View>
View* self(lua_State* L) {
  return dynamic_cast<View*>(static_cast<CCObject*>(tolua_tousertype(L, 1, nullptr)));
}

constexpr const char* kScrollDelegateKey = "ScrollViewDelegate";

// Puts a Lua object of the table view under the key of the view's user
// object (a view without one gets a new dictionary; one of another kind is
// left as the script set it). The view itself keeps the object too: a script
// that gives the view another user object must not take its delegate or data
// source from under it.
void keepLuaObject(CCTableView* view, CCObject* object, const char* key) {
  CCObject* userObject = view->getUserObject();
  if (userObject == nullptr) {
    userObject = CCDictionary::create();
    view->setUserObject(userObject);
  }
  if (auto* objects = dynamic_cast<CCDictionary*>(userObject)) objects->setObject(object, key);
  view->keepObject(key, object);
}

int doNothing(lua_State*) { return 0; }

int scrollViewRegisterScriptHandler(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "CCScrollView", 0, &tolua_err) ||
      !toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &tolua_err) || !tolua_isnumber(L, 3, 0, &tolua_err) ||
      !tolua_isnoobj(L, 4, &tolua_err))
    return luaRaiseArgumentError(L, "registerScriptHandler", &tolua_err);
  auto* view = self<CCScrollView>(L);
  if (view == nullptr) return luaRaiseInvalidSelf(L, "registerScriptHandler");
  if (view->getDelegate() == nullptr) {
    auto* delegate = new LuaScrollViewDelegate();
    view->setUserObject(delegate);
    view->keepObject(kScrollDelegateKey, delegate);
    view->setDelegate(delegate);
    delegate->release();
  }
  const int handler = toluafix_store_function(L, 2, 0);
  view->registerScriptHandler(handler, luaNumberTo<int>(lua_tonumber(L, 3)));
  return 0;
}

int tableViewRegisterScriptHandler(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "CCTableView", 0, &tolua_err) ||
      !toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &tolua_err) || !tolua_isnumber(L, 3, 0, &tolua_err) ||
      !tolua_isnoobj(L, 4, &tolua_err))
    return luaRaiseArgumentError(L, "registerScriptHandler", &tolua_err);
  auto* view = self<CCTableView>(L);
  if (view == nullptr) return luaRaiseInvalidSelf(L, "registerScriptHandler");
  if (view->getDelegate() == nullptr) {
    auto* delegate = new LUA_TableViewDelegate();
    keepLuaObject(view, delegate, kDelegateKey);
    view->setDelegate(delegate);
    delegate->release();
  }
  const int handler = toluafix_store_function(L, 2, 0);
  view->registerScriptHandler(handler, luaNumberTo<int>(lua_tonumber(L, 3)));
  return 0;
}

int tableViewSetDataSource(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertype(L, 1, "CCTableView", 0, &tolua_err) || !tolua_isnoobj(L, 2, &tolua_err))
    return luaRaiseArgumentError(L, "setDataSource", &tolua_err);
  auto* view = self<CCTableView>(L);
  if (view == nullptr) return luaRaiseInvalidSelf(L, "setDataSource");
  auto* dataSource = new LUA_TableViewDataSource();
  keepLuaObject(view, dataSource, kDataSourceKey);
  view->setDataSource(dataSource);
  dataSource->release();
  return 0;
}

// A nil size fails, a nil container passes as none.
bool createArguments(lua_State* L, bool withContainer, tolua_Error* error) {
  const int last = withContainer ? 4 : 3;
  return tolua_isusertable(L, 1, "CCTableView", 0, error) && !tolua_isvaluenil(L, 2, error) &&
         tolua_isusertype(L, 2, "CCSize", 0, error) && (!withContainer || tolua_isusertype(L, 3, "CCNode", 0, error)) &&
         tolua_isnoobj(L, last, error);
}

int tableViewCreate(lua_State* L) {
  tolua_Error tolua_err;
  const bool withContainer = createArguments(L, true, &tolua_err);
  if (!withContainer && !createArguments(L, false, &tolua_err)) return luaRaiseArgumentError(L, "create", &tolua_err);
  const CCSize size = *static_cast<CCSize*>(luaValueArgument(L, 2));
  CCNode* container =
      withContainer ? dynamic_cast<CCNode*>(static_cast<CCObject*>(tolua_tousertype(L, 3, nullptr))) : nullptr;
  auto* dataSource = new LUA_TableViewDataSource();
  CCTableView* view = CCTableView::create(dataSource, size, container);
  if (view == nullptr) {
    dataSource->release();
    return 0;
  }
  view->reloadData();
  keepLuaObject(view, dataSource, kDataSourceKey);
  dataSource->release();
  luaPushEngineObject(L, view, "CCTableView");
  return 1;
}

int tableViewCellNew(lua_State* L) {
  tolua_Error tolua_err;
  if (!tolua_isusertable(L, 1, "CCTableViewCell", 0, &tolua_err) || !tolua_isnoobj(L, 2, &tolua_err))
    return luaRaiseArgumentError(L, "new", &tolua_err);
  auto* cell = new CCTableViewCell();
  cell->autorelease();
  luaPushEngineObject(L, cell, "CCTableViewCell");
  return 1;
}

// Adds the functions to the class table only when the core bindings made it.
template <typename Add>
void extendClass(lua_State* L, const char* name, Add add) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool isTable = lua_istable(L, -1);
  if (isTable) add();
  lua_pop(L, 1);
}

}  // namespace

void registerScrollViewManualLuaBindings(lua_State* L) {
  extendClass(L, "CCScrollView", [L] {
    tolua_function(L, "setDelegate", luaGuarded<doNothing>);
    tolua_function(L, "registerScriptHandler", luaGuarded<scrollViewRegisterScriptHandler>);
  });
  extendClass(L, "CCTableView", [L] {
    tolua_function(L, "setDelegate", luaGuarded<doNothing>);
    tolua_function(L, "setDataSource", luaGuarded<tableViewSetDataSource>);
    tolua_function(L, "create", luaGuarded<tableViewCreate>);
    tolua_function(L, "registerScriptHandler", luaGuarded<tableViewRegisterScriptHandler>);
  });
  extendClass(L, "CCTableViewCell", [L] { tolua_function(L, "new", luaGuarded<tableViewCellNew>); });
}

}  // namespace cocos2d
