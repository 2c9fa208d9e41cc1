#include "scripting/lua/tolua/tolua_views.h"

#include <cstdlib>
#include <new>

#include "cocos2dx/base/CCObject.h"
#include "scripting/lua/tolua/tolua_additions.h"

extern "C" {
#include <lauxlib.h>
// The published runtime's: a table that stands for an object (".c_instance")
// is replaced on the stack by that object's userdata.
int push_table_instance(lua_State* L, int lo);
}

namespace {

// The tag tells a view from any other userdata of the same size.
const char kViewTag = 0;

// The first word is where the runtime reads a userdata's pointer: for a view,
// the value its last read found.
struct ViewBox {
  void* value;
  const void* tag;
  void* object;
  void* ownerBlock;
  bool ownerIsView;
  // Made by tolua.cast: delete empties it.
  bool alias;
  bool emptied;
  ToluaViewPath path;
};

// The view in the block of a full userdata of that length, if it is one.
ViewBox* viewIn(void* block, std::size_t length) {
  auto* view = static_cast<ViewBox*>(block);
  return length == sizeof(ViewBox) && view->tag == &kViewTag ? view : nullptr;
}

ViewBox* viewAt(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
  return viewIn(lua_touserdata(L, index), lua_objlen(L, index));
}

// An owner view is older than the views it owns and a value cannot hold a
// value of its own type, so a chain of owners is as short as the nesting of
// the types along it (an alias copies its source's owner rather than
// standing on it, so casts add nothing to the chain).
void* find(ViewBox& view) {
  void* owner = view.emptied ? nullptr : view.object;
  if (!view.emptied && view.ownerBlock != nullptr)
    owner = view.ownerIsView ? find(*static_cast<ViewBox*>(view.ownerBlock)) : *static_cast<void**>(view.ownerBlock);
  void* value = nullptr;
  if (owner != nullptr)
    value = view.path.read != nullptr ? const_cast<void*>(view.path.read(owner, view.path.getter))
                                      : static_cast<char*>(owner) + view.path.offset;
  view.value = value;
  return value;
}

// Registry keys: the table of views (weak keys) to what keeps their owner
// alive, and the metatable of the holder of a retained engine owner.
const char kViewOwners[] = "varnowe.view_owners";
const char kEngineOwnerHolder[] = "varnowe.view_engine_owner";

int releaseEngineOwner(lua_State* L) {
  auto** box = static_cast<cocos2d::CCObject**>(lua_touserdata(L, 1));
  if (box != nullptr && *box != nullptr) {
    cocos2d::CCObject* owner = *box;
    *box = nullptr;
    owner->release();
  }
  return 0;
}

void pushViewOwners(lua_State* L) {
  lua_pushstring(L, kViewOwners);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushstring(L, kViewOwners);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void pushEngineOwnerHolder(lua_State* L, cocos2d::CCObject* owner) {
  *static_cast<cocos2d::CCObject**>(lua_newuserdata(L, sizeof(cocos2d::CCObject*))) = owner;
  owner->retain();
  if (luaL_newmetatable(L, kEngineOwnerHolder)) {
    lua_pushcfunction(L, releaseEngineOwner);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
}

// Pushes the new view as a userdata of the class metatable of type, the view
// owners table below it; false (and nothing pushed) when no class has the name.
bool pushViewBox(lua_State* L, const char* type, ViewBox& view) {
  luaL_getmetatable(L, type);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  pushViewOwners(L);
  lua_insert(L, -2);
  // Not entered in the class's one-userdata-per-address table: the view must
  // never be taken for the owner, nor the owner for the view.
  new (lua_newuserdata(L, sizeof(ViewBox))) ViewBox(view);
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  lua_setfenv(L, -2);
  return true;
}

// With the view owners table and the view on the top and what keeps the
// owner alive above them: records it and leaves only the view.
void holdOwner(lua_State* L) {
  lua_pushvalue(L, -2);
  lua_insert(L, -2);
  lua_rawset(L, -4);
  lua_remove(L, -2);
}

}  // namespace

void tolua_pushview(lua_State* L, const char* type, cocos2d::CCObject* engineOwner, void* object, int ownerIndex,
                    const ToluaViewPath& path) {
  ownerIndex = tolua_absindex(L, ownerIndex);
  ViewBox view{nullptr, &kViewTag, nullptr, nullptr, false, false, false, path};
  if (engineOwner != nullptr) {
    view.object = object;
  } else if (lua_type(L, ownerIndex) == LUA_TUSERDATA) {
    view.ownerBlock = lua_touserdata(L, ownerIndex);
    view.ownerIsView = viewAt(L, ownerIndex) != nullptr;
  }
  if (find(view) == nullptr || !pushViewBox(L, type, view)) {
    lua_pushnil(L);
    return;
  }
  if (engineOwner != nullptr)
    pushEngineOwnerHolder(L, engineOwner);
  else
    lua_pushvalue(L, ownerIndex);
  holdOwner(L);
}

void tolua_pushalias(lua_State* L, const char* type, int index) {
  index = tolua_absindex(L, index);
  ViewBox alias{nullptr, &kViewTag, nullptr, nullptr, false, true, false, ToluaViewPath{}};
  auto* engineOwner = static_cast<cocos2d::CCObject*>(tolua_toengineobject(L, index));
  const ViewBox* source = viewAt(L, index);
  if (source != nullptr) {
    alias.object = source->object;
    alias.ownerBlock = source->ownerBlock;
    alias.ownerIsView = source->ownerIsView;
    alias.emptied = source->emptied;
    alias.path = source->path;
  } else if (engineOwner != nullptr) {
    // An object being destroyed is null to scripts: nothing may hold it again.
    if (engineOwner->retainCount() == 0) engineOwner = nullptr;
    alias.object = engineOwner;
  } else {
    alias.ownerBlock = lua_touserdata(L, index);
  }
  if (find(alias) == nullptr || !pushViewBox(L, type, alias)) {
    lua_pushnil(L);
    return;
  }
  if (source != nullptr) {
    // The source's own holder: an engine owner is retained once for both.
    lua_pushvalue(L, index);
    lua_rawget(L, -3);
  } else if (engineOwner != nullptr) {
    pushEngineOwnerHolder(L, engineOwner);
  } else {
    lua_pushvalue(L, index);
  }
  holdOwner(L);
}

bool tolua_isview(lua_State* L, int index) {
  const ViewBox* view = viewAt(L, index);
  return view != nullptr && !view->alias;
}

bool tolua_isinner(lua_State* L, int index) { return viewAt(L, index) != nullptr; }

bool tolua_emptyalias(lua_State* L, int index) {
  ViewBox* view = viewAt(L, index);
  if (view == nullptr || !view->alias) return false;
  view->emptied = true;
  view->value = nullptr;
  return true;
}

void* tolua_uservalue(lua_State* L, int index) {
  // A userdata too short to hold a pointer (newproxy's) holds none.
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return nullptr;
  if (ViewBox* view = viewAt(L, index)) return find(*view);
  return *static_cast<void**>(lua_touserdata(L, index));
}

// The published function with views found again (the runtime's own copy is
// weak, so its callers, tolua.cast among them, come here too), in as many
// interpreter calls.
extern "C" void* tolua_tousertype(lua_State* L, int narg, void* def) {
  if (lua_gettop(L) < std::abs(narg)) return def;
  void* block = lua_touserdata(L, narg);
  if (block == nullptr) {
    if (lua_isuserdata(L, narg) || !push_table_instance(L, narg)) return nullptr;
    block = lua_touserdata(L, narg);
    if (block == nullptr) return nullptr;
  }
  // A light userdata has no length; a full one too short to hold a pointer
  // (newproxy's) holds none.
  const std::size_t length = lua_objlen(L, narg);
  if (ViewBox* view = viewIn(block, length)) return find(*view);
  if (length < sizeof(void*) && !lua_islightuserdata(L, narg)) return nullptr;
  return *static_cast<void**>(block);
}
