#include "scripting/lua/tolua/tolua_casts.h"

#include <cxxabi.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "scripting/lua/tolua/tolua_additions.h"
#include "scripting/lua/tolua/tolua_views.h"

extern "C" {
#include <lauxlib.h>
int tolua_isusertype_published(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
}

namespace {

std::mutex layoutsGuard;

// Never erased, so a layout's address stays valid once recorded.
std::unordered_map<std::string, ToluaClassLayout>& layouts() {
  static auto* records = new std::unordered_map<std::string, ToluaClassLayout>();
  return *records;
}

const char* withoutConst(const char* type) { return std::strncmp(type, "const ", 6) == 0 ? type + 6 : type; }

// Whether base is type or a base of it that starts at its address, through
// the class descriptions of the C++ ABI.
bool startsWith(const std::type_info& type, const std::type_info& base) {
  if (type == base) return true;
  if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type))
    return startsWith(*single->__base_type, base);
  const auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type);
  if (multiple == nullptr) return false;
  for (unsigned int i = 0; i < multiple->__base_count; ++i) {
    const abi::__base_class_type_info& info = multiple->__base_info[i];
    if (!info.__is_virtual_p() && info.__is_public_p() && info.__offset() == 0 && startsWith(*info.__base_type, base))
      return true;
  }
  return false;
}

// The class name the userdata at index is registered under, or null. The
// registry keeps the string.
const char* classOf(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return nullptr;
  lua_rawget(L, LUA_REGISTRYINDEX);
  const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
  lua_pop(L, 1);
  return name;
}

const ToluaClassLayout* layoutOf(lua_State* L, int index) {
  const char* name = classOf(L, index);
  return name != nullptr ? tolua_layout(name) : nullptr;
}

// What a cast's source is: a userdata the runtime made (an object box, a
// value box, a view) or not, an object or a value, and how many bytes of
// memory its value has where it lies.
struct Source {
  bool engineMade = false;
  bool object = false;
  bool valueBox = false;
  bool view = false;
  std::size_t extent = 0;
};

Source sourceOf(lua_State* L, int index, const ToluaClassLayout* own) {
  Source source;
  if (lua_type(L, index) != LUA_TUSERDATA) return source;
  if (tolua_viewextent(L, index, &source.extent, &source.object)) {
    source.engineMade = source.view = true;
    return source;
  }
  const std::size_t length = lua_objlen(L, index);
  if (length < sizeof(tolua_ObjectBox)) return source;
  const auto* box = static_cast<const tolua_ObjectBox*>(lua_touserdata(L, index));
  if (box->tag == &tolua_value_box_tags[0] || box->tag == &tolua_value_box_tags[1]) {
    source.engineMade = source.valueBox = length > sizeof(tolua_ObjectBox);
    source.extent = length - sizeof(tolua_ObjectBox);
  } else if (length == sizeof(tolua_ObjectBox) && (tolua_isengine_tag(box->tag) || box->tag == &tolua_plain_box_tag)) {
    source.engineMade = true;
    source.object = own != nullptr && own->kind == ToluaClassKind::kObject;
    source.extent = own != nullptr ? own->size : 0;
  }
  return source;
}

// Whether object, of the object class own, really is of the object class
// target at the same address, as a method of target takes it.
bool objectIs(const ToluaClassLayout* own, const void* object, const ToluaClassLayout* target) {
  return own != nullptr && own->realType != nullptr && target != nullptr && target->type != nullptr &&
         startsWith(own->realType(object), *target->type);
}

[[noreturn]] void refuse(lua_State* L, const char* from, const char* to, const char* reason) {
  luaL_error(L, "tolua.cast: cannot cast a %s to %s: %s", from, to, reason);
  for (;;) {
  }  // luaL_error does not return
}

}  // namespace

void tolua_record_layout(const char* type, const ToluaClassLayout& layout) {
  const std::lock_guard<std::mutex> lock(layoutsGuard);
  layouts().emplace(type, layout);
}

const ToluaClassLayout* tolua_layout(const char* type) {
  const std::lock_guard<std::mutex> lock(layoutsGuard);
  const auto found = layouts().find(withoutConst(type));
  return found != layouts().end() ? &found->second : nullptr;
}

void tolua_checkloosealias(lua_State* L, int index, const void* object, const char* type) {
  index = tolua_absindex(L, index);
  tolua_pushviewowner(L, index);
  const int owner = lua_gettop(L);
  tolua_Error err;
  if (objectIs(layoutOf(L, owner), object, tolua_layout(type)) ||
      !tolua_isusertype_published(L, index, type, 0, &err)) {
    lua_settop(L, owner - 1);
    return;
  }
  const char* real = classOf(L, owner);
  const char* shown = classOf(L, index);
  luaL_error(L, "argument #%d is a %s cast to %s, and no %s", index, real != nullptr ? real : "userdata",
             shown != nullptr ? shown : "userdata", withoutConst(type));
}

ToluaCast tolua_castrule(lua_State* L, int index, const char* type, bool passes, std::size_t* extent) {
  const char* from = classOf(L, index);
  const ToluaClassLayout* own = from != nullptr ? tolua_layout(from) : nullptr;
  const Source source = sourceOf(L, index, own);
  *extent = source.extent;
  if (!source.engineMade) refuse(L, luaL_typename(L, index), type, "it is no engine object or value");
  const void* value = tolua_uservalue(L, index);
  if (value == nullptr) return ToluaCast::kNil;
  if (source.view && source.object) {
    // A loose alias: its object's own userdata knows the class it is.
    tolua_pushviewowner(L, index);
    from = classOf(L, -1);
    own = layoutOf(L, -1);
    lua_pop(L, 1);
  }
  from = from != nullptr ? withoutConst(from) : "userdata";
  const ToluaClassLayout* target = tolua_layout(type);
  if (target == nullptr) refuse(L, from, type, "the layout of the class is unknown");
  const bool toObjectClass = target->kind == ToluaClassKind::kObject;
  if (source.object) {
    if (!toObjectClass) refuse(L, from, type, "an object is never cast to a value class");
    // A downcast to a class the object is answers its own userdata.
    return objectIs(own, value, target) ? ToluaCast::kPublished : ToluaCast::kLooseAlias;
  }
  if (toObjectClass) refuse(L, from, type, "a value is never cast to an object class");
  if (passes) return source.valueBox ? ToluaCast::kItself : source.view ? ToluaCast::kAlias : ToluaCast::kPublished;
  if (own == nullptr || own->kind != ToluaClassKind::kPlainValue)
    refuse(L, from, type, "only plain values are cast to another class, and the value holds more than numbers");
  if (target->kind != ToluaClassKind::kPlainValue)
    refuse(L, from, type, "the class holds more than numbers, and only its own values are cast to it");
  if (target->size > source.extent)
    luaL_error(L, "tolua.cast: cannot cast a %s to %s: it takes %d bytes, and the value holds %d", from, type,
               static_cast<int>(target->size), static_cast<int>(source.extent));
  return ToluaCast::kAlias;
}
