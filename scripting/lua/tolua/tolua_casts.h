#pragma once

// What tolua.cast may make of a userdata under another class. A cast
// reinterprets memory, so it answers only where that memory holds the class:
// the bindings record each class's C++ layout as they register it, and the
// rules below read those records.

#include <cstddef>
#include <typeinfo>

#include <tolua++.h>

enum class ToluaClassKind {
  // A class with virtual functions (every engine object's): the class an
  // object really is can be asked at run time.
  kObject,
  // Bytes to copy and nothing to destroy (a point, a colour).
  kPlainValue,
  // Anything else (a value that holds a string).
  kOtherClass
};

struct ToluaClassLayout {
  std::size_t size;
  ToluaClassKind kind;
  // For an object class: the class, and the class that an object it points
  // to really is.
  const std::type_info* type;
  const std::type_info& (*realType)(const void* object);
};

// Process-wide, by type name; the first record of a name stays.
void tolua_record_layout(const char* type, const ToluaClassLayout& layout);

// The layout of the class named type (or its const form); null when none was recorded.
const ToluaClassLayout* tolua_layout(const char* type);

// For a loose alias at index whose object is object, about to pass a check
// for the class type: raises a Lua error naming both classes where the alias's
// own class passes as type and the object is not of it, so no method or field
// of that class runs on it. Returns for anything else.
void tolua_checkloosealias(lua_State* L, int index, const void* object, const char* type);

enum class ToluaCast {
  kNil,        // what the userdata stood for is gone
  kItself,     // the userdata is already of the class
  kPublished,  // the one userdata of its address, under the class
  kAlias,      // a view of the same memory under the class
  kLooseAlias  // an alias of an object under a class it is not
};

// What tolua.cast answers for the value at index under type, a registered
// class that the userdata's own class passes as when passes is true, and how
// many bytes the value spans where it lies (an alias's extent). Raises a Lua
// error naming both classes where the cast would reach past the memory the
// value holds.
ToluaCast tolua_castrule(lua_State* L, int index, const char* type, bool passes, std::size_t* extent);
