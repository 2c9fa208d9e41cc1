#pragma once

// Views: userdata that stand for a value inside another one (a field, what a
// getter returns a reference to, or what tolua.cast makes of a value under
// another class: an alias). A view never keeps the address it was made with:
// every read finds the value again through its owner's userdata as the owner
// is now, so a getter whose answer moved (into a new child, a new sprite) is
// followed, and an owner that was deleted, or an engine object that died,
// reads as null. A view holds its owner's userdata in its own environment
// table, so a view that its owner holds back (in a field, its peer table, a
// listener's upvalue) is a plain Lua cycle that the collector takes; an engine
// object's userdata does not keep the object alive, so neither does a view of
// it. No view is ever freed as a value of its own.

#include <cstddef>

#include <tolua++.h>

// How a view finds its value in its owner: at offset, or what read answers
// for the owner and getter (a function the caller casts back to its own
// type); size is the length of the value there.
struct ToluaViewPath {
  std::ptrdiff_t offset = 0;
  const void* (*read)(void* owner, void (*getter)()) = nullptr;
  void (*getter)() = nullptr;
  std::size_t size = 0;
};

// Pushes a view of the class metatable of type whose owner is the userdata at
// ownerIndex (whose pointer the path starts from at each read), or nil when
// no class has that name or the owner holds nothing.
void tolua_pushview(lua_State* L, const char* type, int ownerIndex, const ToluaViewPath& path);

// tolua.cast's alias of the userdata at index under the class type: a view
// with that userdata's owner (the userdata itself, or a view's own owner)
// that delete empties rather than frees, spanning extent bytes (a view's
// own, for a view). A loose alias stands for an object under a class it need
// not be: tolua_findview checks the object's class at each use. Nil when no
// class has that name.
void tolua_pushalias(lua_State* L, const char* type, int index, std::size_t extent, bool loose);

// Whether the value at index is a field or result view: delete refuses those.
bool tolua_isview(lua_State* L, int index);

// Whether the value at index is a view of any kind, an alias included: a
// userdata that points into another and owns nothing.
bool tolua_isinner(lua_State* L, int index);

// For a view at index: the bytes its value spans, and whether it is a loose
// alias (its value an engine object). False for anything else.
bool tolua_viewextent(lua_State* L, int index, std::size_t* extent, bool* loose);

// Leaves the userdata that the view at index holds as its owner on the top.
void tolua_pushviewowner(lua_State* L, int index);

// When the value at index is an alias: it reads as null from now on, its
// owner unchanged. False for anything else.
bool tolua_emptyalias(lua_State* L, int index);

// What the full userdata at index stands for now: a view's value found again
// (it is also left as the view's first word, where the runtime reads it), any
// other userdata's pointer. Null for anything else.
void* tolua_uservalue(lua_State* L, int index);

// A user-type check's first step for the value at index: a view finds its
// value again, and a loose alias is checked (tolua_checkloosealias).
void tolua_findview(lua_State* L, int index, const char* type);
