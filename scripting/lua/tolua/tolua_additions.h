#pragma once

#include <tolua++.h>

// Behaviours of the tolua++ runtime that the engine and the scripts rely on and
// the published library lacks. The runtime's own tolua_open and
// tolua_pushusertype are replaced by the versions here.

#ifdef __cplusplus
extern "C" {
#endif

// Pushes the one userdata of the pointer, typed by the class metatable of the
// type name (upgraded to it when the existing userdata has a less derived
// class). Null pushes nil; an unregistered type name pushes nothing.
void tolua_pushusertype_rooted(lua_State* L, void* value, const char* type);

// "tolua_value_root" keeps a userdata alive although its ubox entry is weak.
// Expects the userdata on the top and pops it.
void tolua_value_root_add(lua_State* L, void* ptr);
void tolua_value_root_remove(lua_State* L, void* ptr);

// A process-wide number for a type name, the same in every Lua state.
int tolua_class_id(const char* type);

// tolua_isusertype for generated code, where id is tolua_class_id(type): a
// class metatable that passed once answers by one bit after that.
int tolua_isusertype_id(lua_State* L, int lo, const char* type, int id, int def, tolua_Error* err);

#ifdef __cplusplus
}

// A stack index that stays put as the stack grows.
inline int tolua_absindex(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Generated code's forms of the published checks and reads that spare an
// interpreter call on the way that passes; a failure still sets the error
// record through the published check.
inline int tolua_isnumber_present(lua_State* L, int lo, tolua_Error* err) {
  return lua_isnumber(L, lo) || tolua_isnumber(L, lo, 0, err);
}

// tolua_isnumber_present that also hands over the number, as lua_tonumber
// reads it: one interpreter call where it passes with anything but zero.
inline int tolua_number_present(lua_State* L, int lo, lua_Number* value, tolua_Error* err) {
  *value = lua_tonumber(L, lo);
  return *value != 0 || tolua_isnumber(L, lo, 0, err);
}

// The published tolua_isnoobj, without the call into the static runtime.
inline int tolua_isnoobj_inline(lua_State* L, int lo, tolua_Error* err) {
  if (lua_gettop(L) < (lo < 0 ? -lo : lo)) return 1;
  err->index = lo;
  err->array = 0;
  err->type = "[no object]";
  return 0;
}

// The argument error of a function with several forms, given the error of
// each form's checks run in the order of its arguments (index 0 where a form
// passed): it names the argument where the forms that went furthest failed
// and what each of them takes there, each type once, joined as "'A' or 'B'".
// The end of the arguments ("[no object]") is named only where none of them
// takes an argument there. The text lives in the registry until the next.
void tolua_overload_error(lua_State* L, tolua_Error* error, const tolua_Error* forms, int count);

// The block of every userdata the runtime pushes for a pointer: the pointer
// first, as tolua++ reads it, then what its class metatable is known to pass
// as, so a check needs no look-up in the metatable, then a tag that tells such
// a block from any other userdata of its size. Engine objects, the pointers
// pushed rooted (toluafix_push_ccobject_as), have a tag of their own.
struct tolua_Accepted;
struct tolua_ObjectBox {
  void* value;
  tolua_Accepted* accepted;
  const void* tag;
};
extern const char tolua_plain_box_tag;
extern const char tolua_engine_box_tag;
// The box of an engine object's userdata that holds a reference of its own,
// the script's (what new_local and .call make): pushes leave it unrooted, so
// the collector can take it and give the reference back.
extern const char tolua_owning_box_tag;
inline bool tolua_isengine_tag(const void* tag) { return tag == &tolua_engine_box_tag || tag == &tolua_owning_box_tag; }

// A value box: a value that Lua owns (a point, a colour: nothing to destroy)
// held in its own userdata, right after an object box whose pointer points
// at it, so everything that reads a userdata's pointer reads the value, and
// delete empties it by setting the pointer to null. It is in no
// one-userdata-per-address table and no collection table, and its metatable
// (the value metatable of its class) has no collector: Lua frees the value
// with its userdata and runs no finalizer for it. The tag says whether a
// script gave ownership up (tolua.releaseownership), which changes nothing
// else. id is tolua_class_id(type). Pushes the userdata and answers where its
// value goes, which the caller fills at once; pushes nil and answers null
// when no class has that name.
extern const char tolua_value_box_tags[2];
void* tolua_pushvaluebox(lua_State* L, const char* type, int id, size_t size);

// When the userdata at index is a value box, or an alias tolua.cast made
// (which shares a value it does not own): empties that userdata and answers
// true, and delete has nothing to free. False for anything else.
bool tolua_emptyvalue(lua_State* L, int index);

// What the runtime trusts about a class is kept apart from its metatable,
// which any script reaches with getmetatable and may rewrite: what the class
// passes as and its collector are taken as the class is registered and read
// from there only, and its one-userdata-per-address table is the runtime's
// own, made then. The metatable's own fields stay for scripts to read; its
// "tolua_ubox" is not that table and stays empty.

// Gives the class named type (and its const form) the collector the runtime
// runs when a userdata registered for collection goes, in its record; the
// metatables' ".collector" is the collection event, which frees only what
// Lua owns.
void tolua_setcollector(lua_State* L, const char* type, lua_CFunction collector);

// The collector of an engine object's userdata that holds the script's
// reference (tolua_isowning) where its class has none: what a function hands
// the script may be of any class below the one it names. It is not the
// class's, so tolua.takeownership of another object of that class still
// answers false.
void tolua_setownedcollector(lua_State* L, lua_CFunction collector);

// Pushes the one-userdata-per-address table of the class metatable at
// mtIndex made as it was registered, else the registry's "tolua_ubox".
void tolua_pushubox(lua_State* L, int mtIndex);

// The engine object (a CCObject) whose userdata is at lo; null for any other
// value, and for the userdata of an object that died, which holds null.
inline void* tolua_toengineobject(lua_State* L, int lo) {
  void* block = lua_touserdata(L, lo);
  // A light userdata has no length, so its pointer is never read.
  if (block == nullptr || lua_objlen(L, lo) != sizeof(tolua_ObjectBox)) return nullptr;
  const auto* box = static_cast<const tolua_ObjectBox*>(block);
  return tolua_isengine_tag(box->tag) ? box->value : nullptr;
}

// Whether the engine object's userdata at index holds a reference of its own.
bool tolua_isowning(lua_State* L, int index);
// Marks the engine object's userdata at index as holding a reference of its
// own or not; nothing for any other value.
void tolua_setowning(lua_State* L, int index, bool owning);
// Whether the userdata at index is still its address's one userdata: false
// once the collector is taking it.
bool tolua_islisted(lua_State* L, int index);

// For an argument that passed its user-type check (where a view found its
// value again): a userdata or nil.
inline void* tolua_tousertype_checked(lua_State* L, int lo) {
  void* box = lua_touserdata(L, lo);
  return box == nullptr ? nullptr : *static_cast<void**>(box);
}
#endif
