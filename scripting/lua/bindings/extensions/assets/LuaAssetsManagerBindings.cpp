// AssetsManager, which is no engine object: scripts own what new makes.

#include "scripting/lua/bindings/extensions/assets/LuaAssetsManagerBindings.h"

#include <cstdio>
#include <string>
#include <typeinfo>

#include "cocos2dx/base/ccTypeNameHash.h"
#include "extensions/assets/AssetsManager.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaTextArguments.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

namespace cocos2d {

namespace {

using extension::AssetsManager;

// tolua_error jumps: nothing with a destructor may be alive here.
int raiseArgumentError(lua_State* L, const char* name, tolua_Error* error) {
  // tolua_error reads the leading "#f" as a request to add the argument number and the expected
  // type from error. For the name "new" the message begins "error in function 'new'." and the
  // argument details follow.
  char text[128];
  std::snprintf(text, sizeof text, "#ferror in function '%s'.", name);
  tolua_error(L, text, error);
  return 0;
}

// Fetches the object behind argument 1. The type check in METHOD_CHECK lets nil through, so a nil
// self, or a userdata whose pointer is null, is caught here. Since tolua_error does not return,
// callers may use the result without testing it.
AssetsManager* selfOf(lua_State* L, const char* name) {
  auto* manager = static_cast<AssetsManager*>(tolua_tousertype(L, 1, nullptr));
  if (manager == nullptr) {
    char text[128];
    std::snprintf(text, sizeof text, "invalid 'self' in function '%s'", name);
    // There is no mismatch record to report, so the text has no "#f" prefix and error is null.
    tolua_error(L, text, nullptr);
  }
  return manager;
}

// Nil and an absent argument both give null. A number is converted to text in its stack slot. The
// pointer belongs to Lua and holds only while that value stays on the stack.
const char* optionalText(lua_State* L, int index) { return lua_isnil(L, index) ? nullptr : lua_tostring(L, index); }

// Opens a bound method: argument 1 must be an AssetsManager and CHECKS must hold. It declares
// tolua_err in the function's own scope, so CHECKS can name it and the macro fits only once per
// function. The tests stop at the first failure, which leaves tolua_err describing that argument.
#define METHOD_CHECK(NAME, CHECKS)                                          \
  tolua_Error tolua_err;                                                    \
  if (!tolua_isusertype(L, 1, "AssetsManager", 0, &tolua_err) || !(CHECKS)) \
  return raiseArgumentError(L, NAME, &tolua_err)

// The class's collector, handed to tolua_cclass below. A userdata that holds null is accepted, as
// deleting null does nothing.
int collect(lua_State* L) {
  delete static_cast<AssetsManager*>(tolua_tousertype(L, 1, nullptr));
  return 0;
}

// Shared by the three creations; name only labels the error. Argument 1 is the class table, so the
// texts sit at 2 to 4 and each may be left out. With two texts given the stack top is 3: slot 4
// passes as absent and reaches the constructor as null, while anything in slot 5 is an error.
AssetsManager* make(lua_State* L, const char* name, bool* ok) {
  tolua_Error tolua_err;
  *ok = tolua_isusertable(L, 1, "AssetsManager", 0, &tolua_err) && tolua_isstring(L, 2, 1, &tolua_err) &&
        tolua_isstring(L, 3, 1, &tolua_err) && tolua_isstring(L, 4, 1, &tolua_err) && tolua_isnoobj(L, 5, &tolua_err);
  if (!*ok) {
    raiseArgumentError(L, name, &tolua_err);
    return nullptr;
  }
  // The storage path defaults to none, which nil takes as well.
  if (luaTextRefused(L, 4, "AssetsManager:new", "storagePath", "answers nil", kLuaRefusesNoMore)) return nullptr;
  return new AssetsManager(optionalText(L, 2), optionalText(L, 3), optionalText(L, 4));
}

int newManager(lua_State* L) {
  bool ok = false;
  AssetsManager* manager = make(L, "new", &ok);
  // No collector is registered here, so the object lives until the script calls delete. A null
  // manager is pushed as nil.
  tolua_pushusertype(L, manager, "AssetsManager");
  return 1;
}

// Unlike newManager, this puts the object under Lua's collector, so it is deleted once the script
// drops its last handle.
int newLocal(lua_State* L, const char* name) {
  bool ok = false;
  AssetsManager* manager = make(L, name, &ok);
  tolua_pushusertype(L, manager, "AssetsManager");
  // Registration needs the stack index of the userdata just pushed, so it must follow the push; a
  // null manager left only nil there, with nothing to collect.
  if (manager != nullptr) tolua_register_gc(L, lua_gettop(L));
  return 1;
}

int newLocalManager(lua_State* L) { return newLocal(L, "new_local"); }
int callManager(lua_State* L) { return newLocal(L, ".call"); }

int deleteManager(lua_State* L) {
  METHOD_CHECK("delete", tolua_isnoobj(L, 2, &tolua_err));
  delete selfOf(L, "delete");
  luaForgetDeletedValue(L, 1);
  return 0;
}

int checkUpdate(lua_State* L) {
  METHOD_CHECK("checkUpdate", tolua_isnoobj(L, 2, &tolua_err));
  lua_pushboolean(L, selfOf(L, "checkUpdate")->checkUpdate() ? 1 : 0);
  return 1;
}

int update(lua_State* L) {
  METHOD_CHECK("update", tolua_isnoobj(L, 2, &tolua_err));
  selfOf(L, "update")->update();
  return 0;
}

// The member function is a template argument, so one body serves each text property without a
// stored pointer. lua_pushstring copies the text and turns a null result into nil.
template <const char* (AssetsManager::*operation)() const>
int textGetter(lua_State* L, const char* name) {
  METHOD_CHECK(name, tolua_isnoobj(L, 2, &tolua_err));
  lua_pushstring(L, (selfOf(L, name)->*operation)());
  return 1;
}

// tolua_isstring accepts nil, which reaches the setter as a null pointer. A setter bound through
// this template must therefore accept null.
template <void (AssetsManager::*operation)(const char*)>
int textSetter(lua_State* L, const char* name) {
  METHOD_CHECK(name, tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  (selfOf(L, name)->*operation)(optionalText(L, 2));
  return 0;
}

int getPackageUrl(lua_State* L) { return textGetter<&AssetsManager::getPackageUrl>(L, "getPackageUrl"); }
int setPackageUrl(lua_State* L) { return textSetter<&AssetsManager::setPackageUrl>(L, "setPackageUrl"); }
int getVersionFileUrl(lua_State* L) { return textGetter<&AssetsManager::getVersionFileUrl>(L, "getVersionFileUrl"); }
int setVersionFileUrl(lua_State* L) { return textSetter<&AssetsManager::setVersionFileUrl>(L, "setVersionFileUrl"); }
int getStoragePath(lua_State* L) { return textGetter<&AssetsManager::getStoragePath>(L, "getStoragePath"); }
// Written out instead of going through textSetter, which would pass nil on as null: here the
// setter runs only when luaNilSaid answers false.
int setStoragePath(lua_State* L) {
  METHOD_CHECK("setStoragePath", tolua_isstring(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  AssetsManager* manager = selfOf(L, "setStoragePath");
  if (!luaNilSaid(L, 2, "AssetsManager:setStoragePath", "storagePath", "does nothing"))
    manager->setStoragePath(lua_tostring(L, 2));
  return 0;
}

int getVersion(lua_State* L) {
  METHOD_CHECK("getVersion", tolua_isnoobj(L, 2, &tolua_err));
  // selfOf can raise only before this string is constructed, so its jump skips no destructor.
  const std::string version = selfOf(L, "getVersion")->getVersion();
  lua_pushlstring(L, version.data(), version.size());
  return 1;
}

int deleteVersion(lua_State* L) {
  METHOD_CHECK("deleteVersion", tolua_isnoobj(L, 2, &tolua_err));
  selfOf(L, "deleteVersion")->deleteVersion();
  return 0;
}

int setConnectionTimeout(lua_State* L) {
  METHOD_CHECK("setConnectionTimeout", tolua_isnumber(L, 2, 0, &tolua_err) && tolua_isnoobj(L, 3, &tolua_err));
  // A numeric string such as "30" also passes the check and is converted to 30. A missing argument
  // fails it, so the default of 0 is not used.
  selfOf(L, "setConnectionTimeout")->setConnectionTimeout(luaNumberTo<unsigned int>(tolua_tonumber(L, 2, 0)));
  return 0;
}

int getConnectionTimeout(lua_State* L) {
  METHOD_CHECK("getConnectionTimeout", tolua_isnoobj(L, 2, &tolua_err));
  lua_pushnumber(L, selfOf(L, "getConnectionTimeout")->getConnectionTimeout());
  return 1;
}

int registerScriptHandler(lua_State* L) {
  // tolua_isvaluenil answers true for nil, hence the negation. Nil does not clear a handler;
  // unregisterScriptHandler is the call for that.
  METHOD_CHECK("registerScriptHandler", !tolua_isvaluenil(L, 2, &tolua_err) &&
                                            toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &tolua_err) &&
                                            tolua_isnoobj(L, 3, &tolua_err));
  // Self is resolved before the function is stored: a raise after toluafix_store_function would
  // leave a reference that no manager holds.
  AssetsManager* manager = selfOf(L, "registerScriptHandler");
  manager->registerScriptHandler(toluafix_store_function(L, 2, 0));
  return 0;
}

int unregisterScriptHandler(lua_State* L) {
  METHOD_CHECK("unregisterScriptHandler", tolua_isnoobj(L, 2, &tolua_err));
  selfOf(L, "unregisterScriptHandler")->unregisterScriptHandler();
  return 0;
}

#undef METHOD_CHECK

void function(lua_State* L, const char* name, lua_CFunction body) { tolua_function(L, name, body); }

}  // namespace

// Order matters: tolua_open sets up the registry tables, tolua_usertype creates the metatable, and
// only then can tolua_cclass and the methods fill it.
void registerAssetsManagerLuaBindings(lua_State* L) {
  tolua_open(L);
  tolua_usertype(L, "AssetsManager");
  toluafix_add_type_mapping(ccHashTypeName(typeid(AssetsManager)), "AssetsManager");
  tolua_module(L, nullptr, 0);
  // A null name selects the global table, so AssetsManager becomes a global. The later
  // tolua_beginmodule enters the class table, and the two tolua_endmodule calls leave both again.
  tolua_beginmodule(L, nullptr);
  tolua_cclass(L, "AssetsManager", "AssetsManager", "", collect);
  luaRecordClassLayout<AssetsManager>("AssetsManager");
  tolua_beginmodule(L, "AssetsManager");
  function(L, "new", luaGuarded<newManager>);
  function(L, "new_local", luaGuarded<newLocalManager>);
  // Calling the class itself, AssetsManager(...), ends up here, because the tolua++ call handler
  // looks for ".call" in the class table.
  function(L, ".call", luaGuarded<callManager>);
  function(L, "delete", luaGuarded<deleteManager>);
  function(L, "checkUpdate", luaGuarded<checkUpdate>);
  function(L, "update", luaGuarded<update>);
  function(L, "getPackageUrl", luaGuarded<getPackageUrl>);
  function(L, "setPackageUrl", luaGuarded<setPackageUrl>);
  function(L, "getVersionFileUrl", luaGuarded<getVersionFileUrl>);
  function(L, "setVersionFileUrl", luaGuarded<setVersionFileUrl>);
  function(L, "getVersion", luaGuarded<getVersion>);
  function(L, "deleteVersion", luaGuarded<deleteVersion>);
  function(L, "getStoragePath", luaGuarded<getStoragePath>);
  function(L, "setStoragePath", luaGuarded<setStoragePath>);
  function(L, "setConnectionTimeout", luaGuarded<setConnectionTimeout>);
  function(L, "getConnectionTimeout", luaGuarded<getConnectionTimeout>);
  function(L, "registerScriptHandler", luaGuarded<registerScriptHandler>);
  function(L, "unregisterScriptHandler", luaGuarded<unregisterScriptHandler>);
  tolua_endmodule(L);
  tolua_endmodule(L);
}

int openAssetsManagerLuaBindings(lua_State* L) {
  registerAssetsManagerLuaBindings(L);
  return 1;
}

}  // namespace cocos2d
