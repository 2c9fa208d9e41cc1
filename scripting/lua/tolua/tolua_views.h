#pragma once

// Views: userdata that stand for a value inside another one (a field, or what
// a getter returns a reference to). A view never keeps the address it was made
// with: every read finds the value again through its owner as the owner is
// now, so a getter whose answer moved (into a new child, a new sprite) is
// followed, and an owner value that was deleted reads as null.

#include <cstddef>

#include <tolua++.h>

// How a view finds its value in its owner: at offset, or what read answers
// for the owner and getter (a function the caller casts back to its own type).
struct ToluaViewPath {
  std::ptrdiff_t offset = 0;
  const void* (*read)(void* owner, void (*getter)()) = nullptr;
  void (*getter)() = nullptr;
};

// Pushes a view of the class metatable of type, or nil when no class has that
// name. Its owner is object, which the caller keeps alive as long as the view;
// or, when object is null, the value the userdata at ownerIndex holds at each
// read (a view itself, or null once deleted). The caller keeps that userdata
// alive as long as the view.
void tolua_pushview(lua_State* L, const char* type, void* object, int ownerIndex, const ToluaViewPath& path);

// Whether the value at index is a view; delete refuses views.
bool tolua_isview(lua_State* L, int index);

// What the full userdata at index stands for now: a view's value found again
// (it is also left as the view's first word, where the runtime reads it), any
// other userdata's pointer. Null for anything else.
void* tolua_uservalue(lua_State* L, int index);
