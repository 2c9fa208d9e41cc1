#pragma once

// Views: userdata that stand for a value inside another one (a field, what a
// getter returns a reference to, or what tolua.cast makes of a value under
// another class: an alias). A view never keeps the address it was made with:
// every read finds the value again through its owner as the owner is now, so
// a getter whose answer moved (into a new child, a new sprite) is followed,
// and an owner value that was deleted reads as null. Every view keeps its
// owner alive as long as it lives, and none is ever freed as a value of its own.

#include <cstddef>

#include <tolua++.h>

namespace cocos2d {
class CCObject;
}

// How a view finds its value in its owner: at offset, or what read answers
// for the owner and getter (a function the caller casts back to its own type).
struct ToluaViewPath {
  std::ptrdiff_t offset = 0;
  const void* (*read)(void* owner, void (*getter)()) = nullptr;
  void (*getter)() = nullptr;
};

// Pushes a view of the class metatable of type, or nil when no class has that
// name. Its owner is object, an engine object whose CCObject part is
// engineOwner, which the view retains; or, when engineOwner is null, the
// value the userdata at ownerIndex holds at each read (a view itself, or null
// once deleted), which the view holds.
void tolua_pushview(lua_State* L, const char* type, cocos2d::CCObject* engineOwner, void* object, int ownerIndex,
                    const ToluaViewPath& path);

// tolua.cast's answer for the userdata at index under the class type, when
// that is not the userdata itself: an alias, a view with the owner of that
// userdata (the userdata itself, its engine object, or a view's own owner)
// that delete empties rather than frees. Nil when no class has that name.
void tolua_pushalias(lua_State* L, const char* type, int index);

// Whether the value at index is a field or result view: delete refuses those.
bool tolua_isview(lua_State* L, int index);

// Whether the value at index is a view of any kind, an alias included: a
// userdata that points into another and owns nothing.
bool tolua_isinner(lua_State* L, int index);

// When the value at index is an alias: it reads as null from now on, its
// owner unchanged. False for anything else.
bool tolua_emptyalias(lua_State* L, int index);

// What the full userdata at index stands for now: a view's value found again
// (it is also left as the view's first word, where the runtime reads it), any
// other userdata's pointer. Null for anything else.
void* tolua_uservalue(lua_State* L, int index);
