#include "scripting/lua/tolua/tolua_views.h"

#include <cstdlib>
#include <new>

#include "scripting/lua/tolua/tolua_additions.h"
#include "scripting/lua/tolua/tolua_casts.h"

extern "C" {
#include <lauxlib.h>
// The published runtime's: a table that stands for an object (".c_instance")
// is replaced on the stack by that object's userdata.
int push_table_instance(lua_State* L, int lo);
void tolua_match_peer(lua_State* L, int index);
}

namespace {

// The tag tells a view from any other userdata of the same size.
const char kViewTag = 0;

// The key of the owner's userdata in a view's environment table. Scripts
// cannot make this light userdata, and never get the table (tolua.getpeer
// answers nil for a view), so the owner lives at least as long as the view.
const char kOwnerKey = 0;

// The first word is where the runtime reads a userdata's pointer: for a view,
// the value its last read found.
struct ViewBox {
  void* value;
  const void* tag;
  void* ownerBlock;
  std::size_t extent;
  bool ownerIsView;
  // Made by tolua.cast: delete empties it.
  bool alias;
  bool emptied;
  bool loose;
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
// standing on it, so casts add nothing to the chain). Every owner block is
// alive: each view's environment table holds the next.
void* find(ViewBox& view) {
  void* owner = nullptr;
  if (!view.emptied)
    owner = view.ownerIsView ? find(*static_cast<ViewBox*>(view.ownerBlock)) : *static_cast<void**>(view.ownerBlock);
  void* value = nullptr;
  if (owner != nullptr)
    value = view.path.read != nullptr ? const_cast<void*>(view.path.read(owner, view.path.getter))
                                      : static_cast<char*>(owner) + view.path.offset;
  view.value = value;
  return value;
}

ViewBox newView(void* ownerBlock, bool ownerIsView, std::size_t extent, const ToluaViewPath& path) {
  ViewBox view{};
  view.tag = &kViewTag;
  view.ownerBlock = ownerBlock;
  view.extent = extent;
  view.ownerIsView = ownerIsView;
  view.path = path;
  return view;
}

// Pushes the view as a userdata of the class metatable of type whose
// environment table holds the userdata at ownerIndex; false (and nothing
// pushed) when no class has the name.
bool pushViewBox(lua_State* L, const char* type, const ViewBox& view, int ownerIndex) {
  luaL_getmetatable(L, type);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  // Not entered in the class's one-userdata-per-address table: the view must
  // never be taken for the owner, nor the owner for the view.
  new (lua_newuserdata(L, sizeof(ViewBox))) ViewBox(view);
  lua_insert(L, -2);
  lua_pushstring(L, "__index");
  lua_rawget(L, -2);
  // A class that finds methods without the index event would never look in
  // the environment table for the fields a script sets on the view.
  const bool directLookup = lua_istable(L, -1);
  lua_pop(L, 1);
  lua_setmetatable(L, -2);
  lua_createtable(L, 0, 1);
  lua_pushlightuserdata(L, const_cast<char*>(&kOwnerKey));
  lua_pushvalue(L, ownerIndex);
  lua_rawset(L, -3);
  lua_setfenv(L, -2);
  if (directLookup) tolua_match_peer(L, -1);
  return true;
}

}  // namespace

void tolua_pushviewowner(lua_State* L, int index) {
  lua_getfenv(L, index);
  lua_pushlightuserdata(L, const_cast<char*>(&kOwnerKey));
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

void tolua_pushview(lua_State* L, const char* type, int ownerIndex, const ToluaViewPath& path) {
  ownerIndex = tolua_absindex(L, ownerIndex);
  if (lua_type(L, ownerIndex) != LUA_TUSERDATA || lua_objlen(L, ownerIndex) < sizeof(void*)) {
    lua_pushnil(L);
    return;
  }
  ViewBox view = newView(lua_touserdata(L, ownerIndex), viewAt(L, ownerIndex) != nullptr, path.size, path);
  if (find(view) == nullptr || !pushViewBox(L, type, view, ownerIndex)) lua_pushnil(L);
}

void tolua_pushalias(lua_State* L, const char* type, int index, std::size_t extent, bool loose) {
  index = tolua_absindex(L, index);
  ViewBox alias = newView(lua_touserdata(L, index), false, extent, ToluaViewPath{});
  alias.alias = true;
  alias.loose = loose;
  if (const ViewBox* source = viewAt(L, index)) {
    alias.ownerBlock = source->ownerBlock;
    alias.ownerIsView = source->ownerIsView;
    alias.emptied = source->emptied;
    alias.path = source->path;
    tolua_pushviewowner(L, index);
  } else {
    lua_pushvalue(L, index);
  }
  const int owner = lua_gettop(L);
  if (find(alias) == nullptr || !pushViewBox(L, type, alias, owner)) lua_pushnil(L);
  lua_remove(L, owner);
}

bool tolua_isview(lua_State* L, int index) {
  const ViewBox* view = viewAt(L, index);
  return view != nullptr && !view->alias;
}

bool tolua_isinner(lua_State* L, int index) { return viewAt(L, index) != nullptr; }

bool tolua_viewextent(lua_State* L, int index, std::size_t* extent, bool* loose) {
  const ViewBox* view = viewAt(L, index);
  if (view == nullptr) return false;
  *extent = view->extent;
  *loose = view->loose;
  return true;
}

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

void tolua_findview(lua_State* L, int index, const char* type) {
  ViewBox* view = viewAt(L, index);
  if (view == nullptr) return;
  const void* object = find(*view);
  if (view->loose && object != nullptr && type != nullptr) tolua_checkloosealias(L, index, object, type);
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
