#include "scripting/lua/tolua/tolua_views.h"

#include <cstdlib>
#include <new>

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
// the types along it.
void* find(ViewBox& view) {
  void* owner = view.object;
  if (view.ownerBlock != nullptr)
    owner = view.ownerIsView ? find(*static_cast<ViewBox*>(view.ownerBlock)) : *static_cast<void**>(view.ownerBlock);
  void* value = nullptr;
  if (owner != nullptr)
    value = view.path.read != nullptr ? const_cast<void*>(view.path.read(owner, view.path.getter))
                                      : static_cast<char*>(owner) + view.path.offset;
  view.value = value;
  return value;
}

}  // namespace

void tolua_pushview(lua_State* L, const char* type, void* object, int ownerIndex, const ToluaViewPath& path) {
  if (ownerIndex < 0 && ownerIndex > LUA_REGISTRYINDEX) ownerIndex = lua_gettop(L) + ownerIndex + 1;
  ViewBox view{nullptr, &kViewTag, object, nullptr, false, path};
  if (object == nullptr && lua_type(L, ownerIndex) == LUA_TUSERDATA) {
    view.ownerBlock = lua_touserdata(L, ownerIndex);
    view.ownerIsView = viewAt(L, ownerIndex) != nullptr;
  }
  luaL_getmetatable(L, type);
  if (!lua_istable(L, -1) || find(view) == nullptr) {
    lua_pop(L, 1);
    lua_pushnil(L);
    return;
  }
  // Not entered in the class's one-userdata-per-address table: the view must
  // never be taken for the owner, nor the owner for the view.
  new (lua_newuserdata(L, sizeof(ViewBox))) ViewBox(view);
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  lua_setfenv(L, -2);
}

bool tolua_isview(lua_State* L, int index) { return viewAt(L, index) != nullptr; }

void* tolua_uservalue(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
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
  // A light userdata has no length.
  if (ViewBox* view = viewIn(block, lua_objlen(L, narg))) return find(*view);
  return *static_cast<void**>(block);
}
