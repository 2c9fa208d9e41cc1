#pragma once

// What the generated binding units need beyond the tolua++ runtime: number
// conversions without undefined behaviour, the push of engine objects, the
// handler pseudo-type and the guard against C++ exceptions. Included first by
// every generated unit.

#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <tolua++.h>

#include "cocos2dx/base/CCObject.h"
#include "scripting/lua/tolua/tolua_additions.h"
#include "scripting/lua/tolua/tolua_casts.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "scripting/lua/tolua/tolua_views.h"

// A Lua function parameter; the binding hands the engine its handler id.
typedef int LUA_FUNCTION;

// The generator spells free functions computed in the binding this way.
#define tolua_outside
// A parameter that refuses nil (tolua_rules.lua adds the check).
#define tolua_notnil

namespace cocos2d {

class CCString;

// A Lua number as a native parameter, as a cast would convert it but defined
// for every input: floats round to nearest (beyond the float range: infinity);
// 32- and 64-bit integers and enumerations truncate toward zero and clamp to
// their range, NaN and (for unsigned types) negative numbers giving 0; 8- and
// 16-bit integers keep the low bits of the truncated 32-bit value.
template <typename T>
std::remove_cv_t<T> luaNumberTo(lua_Number number) {
  using Target = std::remove_cv_t<T>;
  if constexpr (std::is_floating_point_v<Target>) {
    if (std::isnan(number) || std::fabs(number) <= std::numeric_limits<Target>::max())
      return static_cast<Target>(number);
    return std::copysign(std::numeric_limits<Target>::infinity(), static_cast<Target>(number > 0 ? 1 : -1));
  } else if constexpr (std::is_enum_v<Target>) {
    return static_cast<Target>(luaNumberTo<int>(number));
  } else if constexpr (std::is_same_v<Target, bool>) {
    return !std::isnan(number) && number != 0;
  } else if constexpr (sizeof(Target) < sizeof(int)) {
    const auto truncated = static_cast<unsigned int>(luaNumberTo<int>(number));
    return static_cast<Target>(static_cast<std::make_unsigned_t<Target>>(truncated));
  } else {
    if (std::isnan(number)) return 0;
    // 2^digits is the first value past the maximum; every double below it truncates into range.
    const lua_Number bound = std::ldexp(1.0, std::numeric_limits<Target>::digits);
    if (number >= bound) return std::numeric_limits<Target>::max();
    if (std::is_signed_v<Target> ? number <= -bound : number <= 0) return std::numeric_limits<Target>::min();
    return static_cast<Target>(number);
  }
}

// A Lua number as an enumeration argument or field: converted as for an int
// (truncated, NaN as 0) and passed on. A bound enumeration is fixed to int, so
// every int is one of its values: the engine stores a number it does not know
// and acts on it as on its documented default.
template <typename E>
E luaEnumArgument(lua_Number number) {
  static_assert(std::is_same_v<std::underlying_type_t<E>, int>, "a bound enumeration is fixed to int");
  return static_cast<E>(luaNumberTo<int>(number));
}

// Pushes an engine object (a CCObject or a class derived from it) through the
// registry: its one userdata, typed by its dynamic class when that is
// registered, else as type; nil for null.
void luaPushEngineObject(lua_State* L, CCObject* object, const char* type);

// A pointer result or field of a generated binding: engine objects by
// luaPushEngineObject (the registry keys them by the address of their CCObject
// part), everything else plainly under the type name, neither tracked nor collected.
template <typename T>
void luaPushPointer(lua_State* L, T* pointer, const char* type) {
  using Plain = std::remove_cv_t<T>;
  if constexpr (std::is_base_of_v<CCObject, Plain>)
    luaPushEngineObject(L, const_cast<Plain*>(pointer), type);
  else
    tolua_pushusertype(L, const_cast<void*>(static_cast<const void*>(pointer)), type);
}

// A value inside another one (a field, or a reference a method returns): a
// userdata of its own, never the owner's (a first field starts at the owner's
// address), that reads and writes through to the owner as the owner is at
// each read and holds the owner's userdata (tolua_views.h). An engine
// object's userdata is the bound call's self at index 1, or else pushed;
// object is the owner as the path starts from it.
void luaPushEngineView(lua_State* L, CCObject* owner, const void* object, const ToluaViewPath& path, const char* type);

// A view whose owner is `owner`, the value at index 1 of the bound call for
// anything but an engine object.
template <typename Owner>
void luaPushOwnedView(lua_State* L, Owner* owner, const ToluaViewPath& path, const char* type) {
  using PlainOwner = std::remove_cv_t<Owner>;
  if constexpr (std::is_base_of_v<CCObject, PlainOwner>)
    luaPushEngineView(L, const_cast<PlainOwner*>(owner), owner, path, type);
  else
    tolua_pushview(L, type, 1, path);
}

template <typename T>
void luaPushCollected(lua_State* L, T* pointer, const char* type);

// How the push of an engine object that lies inside another one's memory (a
// field by value, or what a getter returns a reference to) copies it: make
// returns a new object, owned by the caller. The object itself would be kept
// by a container or as a user object past the memory its owner frees, so
// scripts get a copy of their own. A type without a specialisation does not
// compile where it is pushed that way.
template <typename T>
struct LuaInnerObjectCopy;

template <typename T>
void luaPushInnerObjectCopy(lua_State* L, const T* value, const char* type) {
  luaPushCollected(L, LuaInnerObjectCopy<std::remove_cv_t<T>>::make(*value), type);
}

// The push of a field of `owner`; an engine object is copied.
template <typename Owner, typename T>
void luaPushFieldView(lua_State* L, Owner* owner, T* value, const char* type) {
  if constexpr (std::is_base_of_v<CCObject, std::remove_cv_t<T>>) {
    luaPushInnerObjectCopy(L, value, type);
  } else {
    ToluaViewPath path;
    path.offset = reinterpret_cast<const char*>(value) - reinterpret_cast<const char*>(owner);
    path.size = sizeof(T);
    luaPushOwnedView(L, owner, path, type);
  }
}

// What a cast getter answers, self seen as a further base class: an engine
// object as itself, anything else as a view of self at the base's offset.
template <typename Owner, typename Base>
void luaPushBaseView(lua_State* L, Owner* owner, Base* base, const char* type) {
  if constexpr (std::is_base_of_v<CCObject, std::remove_cv_t<Base>>)
    luaPushPointer(L, base, type);
  else
    luaPushFieldView(L, owner, base, type);
}

template <typename Owner>
const void* luaReadThrough(void* owner, void (*getter)()) {
  return reinterpret_cast<const void* (*)(Owner*)>(getter)(static_cast<Owner*>(owner));
}

// The push of a reference that a getter of `owner` returns: each read asks the
// getter again, since its answer may lie outside the owner (in a child the
// owner replaces, a sprite it swaps). An engine object is copied.
template <typename Owner, typename T>
void luaPushResultView(lua_State* L, Owner* owner, T* value, const void* (*getter)(Owner*), const char* type) {
  if constexpr (std::is_base_of_v<CCObject, std::remove_cv_t<T>>) {
    luaPushInnerObjectCopy(L, value, type);
  } else {
    ToluaViewPath path;
    path.read = &luaReadThrough<Owner>;
    path.getter = reinterpret_cast<void (*)()>(getter);
    path.size = sizeof(T);
    luaPushOwnedView(L, owner, path, type);
  }
}

// A value that Lua may hold inside its userdata (tolua_pushvaluebox): no
// engine object, nothing to destroy, copied as bytes.
template <typename T>
constexpr bool luaValueInUserdata = !std::is_base_of_v<CCObject, T> && std::is_trivially_copyable_v<T> &&
                                    std::is_trivially_destructible_v<T> && alignof(T) <= alignof(void*);

// Records what tolua.cast needs to know of the class T, registered as type
// (tolua_casts.h); the generated open functions call it for every class.
template <typename T>
void luaRecordClassLayout(const char* type) {
  ToluaClassLayout layout{sizeof(T), ToluaClassKind::kOtherClass, nullptr, nullptr};
  if constexpr (std::is_polymorphic_v<T>) {
    layout.kind = ToluaClassKind::kObject;
    layout.type = &typeid(T);
    layout.realType = [](const void* object) -> const std::type_info& {
      return typeid(*static_cast<const T*>(object));
    };
  } else if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>) {
    layout.kind = ToluaClassKind::kPlainValue;
  }
  tolua_record_layout(type, layout);
}

// The script's one reference to an engine object from new, new_local or
// .call (or a copy a binding hands out) is given back once. From new it is
// the script's to end. From the others its userdata holds it (unrooted, so
// the collector can take it); the script's release, autorelease or delete
// ends it there and then, its userdata then rooted as any pushed object's,
// and the collector gives back only one that the script dropped unended. A
// script's own retains are counted while its userdata holds the reference:
// a release or autorelease ends the reference only past them.

// The userdata on the top, of object, holds the script's reference.
void luaUserdataHoldsReference(lua_State* L, CCObject* object);
// The collection of the userdata at index 1, of object: the reference it
// holds goes back.
void luaCollectHeldReference(lua_State* L, CCObject* object);
// delete of object, through the userdata at index.
void luaDeleteEngineObject(lua_State* L, int index, CCObject* object);

// The push of new_local: the userdata owns what it holds. An engine object
// is entered in the registry but not rooted, so Lua can collect it.
template <typename T>
void luaPushCollected(lua_State* L, T* pointer, const char* type) {
  using Plain = std::remove_cv_t<T>;
  if constexpr (luaValueInUserdata<Plain>) {
    if (pointer == nullptr) {
      lua_pushnil(L);
      return;
    }
    if (void* value = tolua_pushvaluebox(L, type, tolua_class_id(type), sizeof(Plain))) ::new (value) Plain(*pointer);
    delete pointer;
    return;
  }
  luaPushPointer(L, pointer, type);
  // A maker that failed (a file not read) answers nil, which nothing owns.
  if (pointer == nullptr) return;
  if constexpr (std::is_base_of_v<CCObject, Plain>) {
    auto* object = static_cast<CCObject*>(const_cast<Plain*>(pointer));
    tolua_value_root_remove(L, object);
    luaUserdataHoldsReference(L, object);
  }
  tolua_register_gc(L, lua_gettop(L));
}

// A value result (a collected copy): held inside its userdata where it can
// be, else a heap copy that the class's collector frees. id is
// tolua_class_id(type), which generated code looks up once.
template <typename T>
void luaPushValue(lua_State* L, const T& value, const char* type, int id) {
  if constexpr (luaValueInUserdata<T>) {
    if (void* storage = tolua_pushvaluebox(L, type, id, sizeof(T))) ::new (storage) T(value);
  } else {
    luaPushCollected(L, new T(value), type);
  }
}

template <typename T>
void luaPushValue(lua_State* L, const T& value, const char* type) {
  luaPushValue(L, value, type, tolua_class_id(type));
}

// new_local and .call: the object made where it will live.
template <typename T, typename... Arguments>
void luaPushNew(lua_State* L, const char* type, int id, Arguments&&... arguments) {
  if constexpr (luaValueInUserdata<T>) {
    if (void* storage = tolua_pushvaluebox(L, type, id, sizeof(T)))
      ::new (storage) T(std::forward<Arguments>(arguments)...);
  } else {
    luaPushCollected(L, new T(std::forward<Arguments>(arguments)...), type);
  }
}

// A collector: an engine object gives back the script's reference only, so an
// object that the engine still holds outlives its userdata; a value is freed.
template <typename T>
void luaCollect(T* pointer) {
  if constexpr (std::is_base_of_v<CCObject, T>)
    pointer->release();
  else
    delete pointer;
}

// The collector of a userdata that owns its object.
template <typename T>
void luaCollect(lua_State* L, T* pointer) {
  if constexpr (std::is_base_of_v<CCObject, T>) {
    if (pointer != nullptr) luaCollectHeldReference(L, pointer);
  } else {
    luaCollect(pointer);
  }
}

// The value held by the userdata at index, for a value parameter whose check
// passed; raises "deleted value in argument #<index>" when delete emptied it.
void* luaValueArgument(lua_State* L, int index);

// Raises the error of luaValueArgument when the argument at index is a
// userdata that holds nothing any more: delete emptied it, or the engine
// object it stands for died. Nil and an absent argument pass.
void luaRequireLiveArgument(lua_State* L, int index);

// After delete freed the value held by the userdata at index: the userdata
// holds null from now on (later calls raise the self error instead of reaching
// freed memory) and the runtime forgets the address, so a new value that gets
// the same address is neither given this userdata nor collected for it.
// Nothing happens when the userdata already holds null (an engine object
// clears its own userdata when it dies).
void luaForgetDeletedValue(lua_State* L, int index);

// delete of what the userdata at index holds: a value box, or an alias of
// one, is emptied (the value goes with the box's userdata); anything else is
// given to luaCollect and forgotten (luaForgetDeletedValue).
template <typename T>
void luaDelete(lua_State* L, int index, T* pointer) {
  if (tolua_emptyvalue(L, index)) return;
  if constexpr (std::is_base_of_v<CCObject, T>) {
    luaDeleteEngineObject(L, index, pointer);
  } else {
    luaCollect(pointer);
    luaForgetDeletedValue(L, index);
  }
}

namespace lua_objects {
// CCObject's retain, release and autorelease as scripts call them.
void retain(CCObject* self, lua_State* L);
void release(CCObject* self, lua_State* L);
CCObject* autorelease(CCObject* self, lua_State* L);
// CCString's text of a file; a file that gives no bytes says why, once, as
// every reader does.
CCString* createWithContentsOfFile(const char* fileName);
}  // namespace lua_objects

// The text of a C++ exception, copied (and cut to fit) while the exception
// object is alive.
struct LuaExceptionText {
  char text[512];
  void copy(const char* what);
};

// Raises the Lua error for a C++ exception that left a bound function: its
// text, after the position of the Lua caller.
int luaRaiseException(lua_State* L, const LuaExceptionText& exception);

// The engine objects that bound calls hold while they run, innermost last
// (main thread, as every bound call). Invariant: a bound call that returns,
// and a protected call of the host that ends, find above the depth the stack
// had when they began only the entries of calls made inside them, which have
// all ended (a Lua error jumps out of a call without letting go of its
// entry); they let go of those entries. Made before main and never destroyed,
// as shared state is (cocos2dx/README.md), but read without a first-use
// check, which every bound call would pay.
extern std::vector<CCObject*>& luaHeldObjects;

// Lets go of the entries above depth, innermost first; an object may be
// freed. Each is taken off before it goes: a destructor may make bound calls.
inline void luaReleaseHeldObjects(std::size_t depth) {
  std::vector<CCObject*>& held = luaHeldObjects;
  while (held.size() > depth) {
    CCObject* object = held.back();
    held.pop_back();
    object->release();
  }
}

// lua_pcall as the host makes it: the entries that bound calls inside left
// behind when an error jumped out of them are let go when it ends.
int luaProtectedCall(lua_State* L, int arguments, int results, int handler);

// The one way the engine's C++ code calls into the Lua API wherever a C++
// object with a destructor, or engine state it must reset, lies between the
// call and the script: any push may step the collector, which runs the
// scripts' finalizers (a userdata's __gc), and an error one raises would jump
// over those frames. work runs inside a protected call: it finds the
// `arguments` values from the top of the stack at 1..arguments, and the
// `results` values it leaves on top come back in their place. Its own frames
// hold nothing with a destructor. An error stops here, reaches the log
// ("[LUA ERROR] " and its message) and leaves `results` nils; what bound
// calls inside held is let go, as by luaProtectedCall. True when work ended.
typedef void (*LuaEngineWork)(lua_State* L, void* data);
bool luaEngineCall(lua_State* L, int arguments, int results, LuaEngineWork work, void* data);

template <typename Work>
bool luaEngineCall(lua_State* L, int arguments, int results, Work&& work) {
  using Callable = std::remove_reference_t<Work>;
  return luaEngineCall(
      L, arguments, results, [](lua_State* state, void* data) { (*static_cast<Callable*>(data))(state); },
      static_cast<void*>(&work));
}

// Makes the function through which luaEngineCall enters its protected call,
// kept in the registry, so that the entry itself allocates nothing (an
// allocation could step the collector outside the protection). The Lua stack
// makes it as it opens; a state without it gets it on first use.
void luaPrepareEngineCalls(lua_State* L);

// The self error of a bound call on an object whose last reference has gone
// (its destruction has begun), thrown for luaGuarded to raise. Its userdata
// reads as null by then; this keeps a call that found it another way from
// holding it again (0, 1, 0: a second destruction).
[[noreturn]] void luaRefuseDyingObject();

// Holds the object of a bound call until the call returns, so a call that
// lets go of its object's last holder never runs on in freed memory.
// Generated methods hold their self once their checks passed, so a wrong
// argument leaves nothing held; a const method, or one of a class that is no
// engine class, holds nothing. An object being destroyed is refused.
template <typename T>
void luaHold(T* object) {
  if constexpr (std::is_base_of_v<CCObject, T> && !std::is_const_v<T>) {
    if (object->retainCount() == 0) luaRefuseDyingObject();
    luaHeldObjects.push_back(object);
    object->retain();
  }
}

// Every bound function is registered through this wrapper (tolua_rules.lua):
// an exception must not unwind through the Lua interpreter, which is C, so it
// becomes a Lua error here and the state stays usable. The error is raised
// after the handler: a Lua error jumps, and must not leave a handler.
// What the call holds is let go as it returns. A hand-written binding holds
// the live engine object at index 1 from the start; generated code, which
// knows its self, passes holdsFirstArgument false and holds it with luaHold.
template <lua_CFunction function, bool holdsFirstArgument = true>
int luaGuarded(lua_State* L) {
  LuaExceptionText exception;
  const std::size_t depth = luaHeldObjects.size();
  try {
    if constexpr (holdsFirstArgument) {
      if (void* object = tolua_toengineobject(L, 1)) luaHold(static_cast<CCObject*>(object));
    }
    const int results = function(L);
    luaReleaseHeldObjects(depth);
    return results;
  } catch (const std::exception& thrown) {
    exception.copy(thrown.what());
  } catch (...) {
    exception.copy("unknown C++ exception");
  }
  luaReleaseHeldObjects(depth);
  return luaRaiseException(L, exception);
}

}  // namespace cocos2d
