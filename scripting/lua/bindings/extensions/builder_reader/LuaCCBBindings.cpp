// The builder-reader unit: its declared types, the registrations generated
// from builder_reader.pkg, and the reader's creations from Lua.

#include "scripting/lua/bindings/extensions/builder_reader/LuaCCBBindings.h"

#include <typeinfo>

#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCBProxy.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCNodeLoaderLibrary.h"
#include "scripting/lua/bindings/LuaBindingModules.h"
#include "scripting/lua/environment/LuaPendingBindings.h"

// Generated from the package and defined at global scope, so it must be declared outside the
// namespace.
TOLUA_API int tolua_extensions_builder_reader_builder_reader_open(lua_State* tolua_S);

namespace cocos2d {

using extension::CCBAnimationManager;
using extension::CCBProxy;
using extension::CCBReader;
using extension::CCNodeLoaderLibrary;

namespace lua_ccb {

// The returned text is the argument itself, not a value read back from the manager.
std::string setDocumentControllerName(CCBAnimationManager* manager, const std::string& name) {
  manager->setDocumentControllerName(name);
  return name;
}

// Bridges the std::string of the binding to the engine's C string; the pointer from c_str() holds
// only for this call.
void setBaseValue(CCBAnimationManager* manager, CCObject* value, CCNode* node, const std::string& propertyName) {
  manager->setBaseValue(value, node, propertyName.c_str());
}

void runAnimationsForSequenceNamedTweenDuration(CCBAnimationManager* manager, const std::string& name,
                                                float tweenDuration) {
  manager->runAnimationsForSequenceNamedTweenDuration(name.c_str(), tweenDuration);
}

void runAnimationsForSequenceNamed(CCBAnimationManager* manager, const std::string& name) {
  manager->runAnimationsForSequenceNamed(name.c_str());
}

}  // namespace lua_ccb

namespace {

void declareTypes(lua_State* L) {
  const LuaBindingType types[] = {
      {"CCBAnimationManager", typeid(CCBAnimationManager).name()},
      {"CCBReader", typeid(CCBReader).name()},
      {"CCBProxy", typeid(CCBProxy).name()},
  };
  luaRegisterBindingTypes(L, types, std::size(types));
}

// A reader made with the default constructor finds no loaders and so reads
// nothing; the one scripts make reads with the shared library, as the
// proxy's readers do.
CCBReader* newReader(lua_State* L) {
  // Argument 1 must be the class table, as in CCBReader:new(), and no further argument is
  // accepted.
  tolua_Error tolua_err;
  if (!tolua_isusertable(L, 1, "CCBReader", 0, &tolua_err) || !tolua_isnoobj(L, 2, &tolua_err)) {
    tolua_error(L, "#ferror in function 'new'.", &tolua_err);
    return nullptr;
  }
  return new CCBReader(CCNodeLoaderLibrary::sharedLibrary());
}

int readerNew(lua_State* L) {
  luaPushPointer(L, newReader(L), "CCBReader");
  return 1;
}

// By tolua++ convention new leaves the object to the script, while new_local puts it under Lua's
// collector, hence the different push.
int readerNewLocal(lua_State* L) {
  luaPushCollected(L, newReader(L), "CCBReader");
  return 1;
}

// Overwrites the three generated creation entries in the class metatable, so it must run after the
// generated registration. If the type was never registered the lookup pushes nil, nothing is
// replaced, and the same single pop balances the stack.
void replaceReaderCreations(lua_State* L) {
  luaL_getmetatable(L, "CCBReader");
  if (lua_istable(L, -1)) {
    tolua_function(L, "new", luaGuarded<readerNew>);
    tolua_function(L, "new_local", luaGuarded<readerNewLocal>);
    // CCBReader() shares the new_local form, so its result is collected too.
    tolua_function(L, ".call", luaGuarded<readerNewLocal>);
  }
  lua_pop(L, 1);
}

}  // namespace

int registerCCBLuaBindings(lua_State* L) {
  // The steps below may leave values on the stack; restoring this height drops them. Replacing the
  // creations comes last, since the generated code would otherwise overwrite them.
  const int top = lua_gettop(L);
  declareTypes(L);
  tolua_extensions_builder_reader_builder_reader_open(L);
  replaceReaderCreations(L);
  lua_settop(L, top);
  return 1;
}

}  // namespace cocos2d
