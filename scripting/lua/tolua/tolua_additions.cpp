#include "scripting/lua/tolua/tolua_additions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "scripting/lua/tolua/tolua_views.h"

extern "C" {
void tolua_open_published(lua_State* L);
int tolua_isusertype_published(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
// From tolua_class_tables.cpp: lets the objects of the class metatable at
// mtIndex find their methods without a call into the index event where the
// class allows it; gives the object at index the metatable that fits whether
// it has a peer table.
void tolua_prefer_fast_lookup(lua_State* L, int mtIndex);
void tolua_match_peer(lua_State* L, int index);
void tolua_push_value_metatable(lua_State* L, int mtIndex);
}

namespace {

const char kValueRoot[] = "tolua_value_root";

// What a class metatable is known to pass as (its own type name, its bases'
// and their const forms), kept in the metatable itself, so it lives and dies
// with the Lua state, under the address of kAcceptedKey. A name or id is only
// added after the published check said yes, and a class's bases never change
// once registered, so a hit is always right; anything else asks the published
// check. Generated code asks by interned id (one bit test); other callers by
// name, whose copies are kept because a caller's string may not outlive the call.
char kAcceptedKey;
constexpr int kAcceptedCapacity = 16;
constexpr size_t kAcceptedNameSize = 48;
constexpr int kAcceptedIdCapacity = 1024;

}  // namespace

struct tolua_Accepted {
  int count;
  char names[kAcceptedCapacity][kAcceptedNameSize];
  uint64_t ids[kAcceptedIdCapacity / 64];

  bool has(const char* type) const {
    for (int i = 0; i < count; ++i)
      if (names[i][0] == type[0] && std::strcmp(names[i], type) == 0) return true;
    return false;
  }
  void add(const char* type) {
    const size_t length = std::strlen(type);
    if (count == kAcceptedCapacity || length >= kAcceptedNameSize || has(type)) return;
    std::memcpy(names[count++], type, length + 1);
  }
  bool hasId(int id) const {
    return static_cast<unsigned>(id) < kAcceptedIdCapacity && ((ids[id >> 6] >> (id & 63)) & 1u) != 0;
  }
  void addId(int id) {
    if (static_cast<unsigned>(id) < kAcceptedIdCapacity) ids[id >> 6] |= uint64_t{1} << (id & 63);
  }
};

const char tolua_plain_box_tag = 0;
const char tolua_engine_box_tag = 0;
const char tolua_value_box_tags[2] = {0, 0};

namespace {
// The tag of an alias that tolua.cast made of a value box.
const char kValueAliasTag = 0;
}  // namespace

namespace {

using Accepted = tolua_Accepted;
using ObjectBox = tolua_ObjectBox;

Accepted* accepted(lua_State* L, int mtIndex, bool create) {
  lua_pushlightuserdata(L, &kAcceptedKey);
  lua_rawget(L, mtIndex);
  auto* known = static_cast<Accepted*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (known != nullptr || !create) return known;
  // Only class metatables (the registry names them) get a cache.
  lua_pushvalue(L, mtIndex);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool named = lua_type(L, -1) == LUA_TSTRING;
  lua_pop(L, 1);
  if (!named) return nullptr;
  lua_pushlightuserdata(L, &kAcceptedKey);
  known = static_cast<Accepted*>(lua_newuserdata(L, sizeof(Accepted)));
  std::memset(known, 0, sizeof(Accepted));
  lua_rawset(L, mtIndex);
  return known;
}

// Class metatables are named in the registry and never collected, so a
// box's pointer to what its class passes as stays valid as long as the box.
bool isValueBoxTag(const void* tag) { return tag == &tolua_value_box_tags[0] || tag == &tolua_value_box_tags[1]; }
bool isBoxTag(const void* tag) {
  return tag == &tolua_plain_box_tag || tag == &tolua_engine_box_tag || tag == &kValueAliasTag || isValueBoxTag(tag);
}

// A value box is an object box with its value behind it.
const ObjectBox* objectBox(lua_State* L, int index) {
  if (lua_objlen(L, index) < sizeof(ObjectBox)) return nullptr;
  const auto* box = static_cast<const ObjectBox*>(lua_touserdata(L, index));
  return isBoxTag(box->tag) ? box : nullptr;
}

ObjectBox* valueBox(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) <= sizeof(ObjectBox)) return nullptr;
  auto* box = static_cast<ObjectBox*>(lua_touserdata(L, index));
  return isValueBoxTag(box->tag) ? box : nullptr;
}

// Keeps the box of the userdata on the top in step with the class metatable at mtIndex.
void setBoxClass(lua_State* L, int mtIndex) {
  if (lua_objlen(L, -1) != sizeof(ObjectBox)) return;
  auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1));
  if (isBoxTag(box->tag)) box->accepted = accepted(L, mtIndex, true);
}

// Leaves the ubox of the class metatable at mtIndex on the top: its own
// "tolua_ubox" field, else the registry's.
void pushUbox(lua_State* L, int mtIndex) {
  lua_pushstring(L, "tolua_ubox");
  lua_rawget(L, mtIndex);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
  }
}

void pushUserType(lua_State* L, void* value, const char* type, bool rooted) {
  if (value == nullptr) {
    lua_pushnil(L);
    return;
  }
  luaL_getmetatable(L, type);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const int mt = lua_gettop(L);
  pushUbox(L, mt);
  const int ubox = lua_gettop(L);
  lua_pushlightuserdata(L, value);
  lua_rawget(L, ubox);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    Accepted* classAccepts = accepted(L, mt, true);
    const char* tag = rooted ? &tolua_engine_box_tag : &tolua_plain_box_tag;
    *static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox))) = {value, classAccepts, tag};
    lua_pushlightuserdata(L, value);
    lua_pushvalue(L, -2);
    lua_rawset(L, ubox);
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    // No peer table: the environment is the registry.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    tolua_prefer_fast_lookup(L, mt);
  } else {
    // Pushed plainly before (a cast, a hand-written push): from now on known as the engine object it is.
    if (rooted && objectBox(L, -1) != nullptr)
      static_cast<ObjectBox*>(lua_touserdata(L, -1))->tag = &tolua_engine_box_tag;
    bool alreadyThatClass = false;
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1) && lua_getmetatable(L, -2)) {
      lua_rawget(L, -2);
      if (lua_istable(L, -1)) {
        lua_pushstring(L, type);
        lua_rawget(L, -2);
        alreadyThatClass = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (alreadyThatClass) {
      lua_replace(L, mt);
      lua_settop(L, mt);
      return;
    }
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    setBoxClass(L, mt);
    tolua_match_peer(L, -1);
    tolua_prefer_fast_lookup(L, mt);
  }
  lua_replace(L, mt);
  lua_settop(L, mt);
  if (rooted) {
    lua_pushvalue(L, -1);
    tolua_value_root_add(L, value);
  }
}

int isnull(lua_State* L) {
  bool null = true;
  if (lua_isuserdata(L, 1) && !lua_islightuserdata(L, 1)) {
    null = tolua_uservalue(L, 1) == nullptr;
  } else if (lua_islightuserdata(L, 1)) {
    null = lua_touserdata(L, 1) == nullptr;
  } else {
    null = lua_isnoneornil(L, 1);
  }
  lua_pushboolean(L, null);
  return 1;
}

// The native functions that scripts assigned over are kept in each class
// metatable's ".backup" table; this finds the nearest one up the bases.
int getcfunction(lua_State* L) {
  if (!lua_isstring(L, 2)) return luaL_error(L, "Invalid argument #2 to getcfunction: string expected.");
  if (!lua_getmetatable(L, 1)) return luaL_error(L, "Invalid argument #1 to getcfunction: class or object expected.");
  // A metatable chain is finite in practice; the bound guards a cycle.
  for (int depth = 0; depth < 256; ++depth) {
    lua_pushstring(L, ".backup");
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, -2);
      if (lua_isfunction(L, -1)) return 1;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!lua_getmetatable(L, -1)) break;
    lua_remove(L, -2);
  }
  return 0;
}

// The published setpeer (the upvalue), then the metatable that fits.
int setpeer(lua_State* L) {
  const int args = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  for (int i = 1; i <= args; ++i) lua_pushvalue(L, i);
  lua_call(L, args, 0);
  tolua_match_peer(L, 1);
  return 0;
}

// Generated code reads an argument that passed its check without asking the
// runtime again (tolua_tousertype_checked): a view finds its value here.
void findView(lua_State* L, int index) {
  if (tolua_isview(L, index)) tolua_uservalue(L, index);
}

// Calls the published function (the upvalue) with the arguments.
int callPublished(lua_State* L) {
  const int args = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, args, LUA_MULTRET);
  return lua_gettop(L);
}

// Whether the metatable of the userdata at index is the class named type
// or one registered below it, as the runtime's push tells it.
bool passesAs(lua_State* L, int index, const char* type) {
  if (!lua_getmetatable(L, index)) return false;
  const int mt = lua_gettop(L);
  lua_pushvalue(L, mt);
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool passes = lua_isstring(L, -1) && std::strcmp(lua_tostring(L, -1), type) == 0;
  lua_pushstring(L, "tolua_super");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!passes && lua_istable(L, -1)) {
    lua_pushvalue(L, mt);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushstring(L, type);
      lua_rawget(L, -2);
      passes = lua_toboolean(L, -1) != 0;
    }
  }
  lua_settop(L, mt - 1);
  return passes;
}

// A value box is in no one-userdata-per-address table, where the published
// cast finds the userdata of an address: cast to a class it passes as
// answers the box itself, as that table would; to any other class, the
// runtime's alias of the value, which does not keep the value alive.
int cast(lua_State* L) {
  const ObjectBox* box = valueBox(L, 1);
  void* value = box != nullptr ? box->value : nullptr;
  if (value != nullptr && lua_type(L, 2) == LUA_TSTRING && passesAs(L, 1, lua_tostring(L, 2))) {
    lua_settop(L, 1);
    return 1;
  }
  const int results = callPublished(L);
  // The alias must not be taken for the owner of its value by delete.
  if (value != nullptr && results >= 1 && lua_type(L, results) == LUA_TUSERDATA) {
    auto* alias = static_cast<ObjectBox*>(lua_touserdata(L, results));
    if (lua_objlen(L, results) == sizeof(ObjectBox) && alias->tag == &tolua_plain_box_tag && alias->value == value)
      alias->tag = &kValueAliasTag;
  }
  return results;
}

// A value box is Lua's from the start and freed with its userdata whoever
// owns it; giving ownership up and taking it back answers as the published
// functions do for a value they collect, after the full collection they make.
int takeownership(lua_State* L) {
  ObjectBox* box = valueBox(L, 1);
  if (box == nullptr || box->value == nullptr) return callPublished(L);
  lua_gc(L, LUA_GCCOLLECT, 0);
  const bool released = box->tag == &tolua_value_box_tags[1];
  box->tag = &tolua_value_box_tags[0];
  lua_pushboolean(L, released);
  return 1;
}

int releaseownership(lua_State* L) {
  ObjectBox* box = valueBox(L, 1);
  if (box == nullptr || box->value == nullptr) return callPublished(L);
  lua_gc(L, LUA_GCCOLLECT, 0);
  const bool owned = box->tag == &tolua_value_box_tags[0];
  box->tag = &tolua_value_box_tags[1];
  lua_pushboolean(L, owned);
  return 1;
}

// The value metatables of a state by class id (plus one), made on first use.
char kValueMetatablesKey;

// The published check's answer for a value that is no object, or asks it.
int askPublished(lua_State* L, int lo, const char* type, int def, tolua_Error* err, int valueType) {
  switch (valueType) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
    case LUA_TBOOLEAN:
    case LUA_TFUNCTION:
    case LUA_TTHREAD:
      err->index = lo;
      err->array = 0;
      err->type = type;
      return 0;
    default:
      return tolua_isusertype_published(L, lo, type, def, err);
  }
}

}  // namespace

extern "C" {

int tolua_class_id(const char* type) {
  static std::mutex guard;
  static std::unordered_map<std::string, int> ids;
  const std::lock_guard<std::mutex> lock(guard);
  return ids.emplace(type, static_cast<int>(ids.size())).first->second;
}

int tolua_isusertype_id(lua_State* L, int lo, const char* type, int id, int def, tolua_Error* err) {
  // The common case, an engine object or a value of a class known to pass,
  // in two interpreter calls: only a full userdata has a length, and a light
  // one never has the box's.
  if (const void* block = lua_touserdata(L, lo); block != nullptr && lua_objlen(L, lo) >= sizeof(ObjectBox)) {
    const auto* box = static_cast<const ObjectBox*>(block);
    if (isBoxTag(box->tag) && box->accepted != nullptr && box->accepted->hasId(id)) return 1;
  }
  const int valueType = lua_type(L, lo);
  if (valueType != LUA_TUSERDATA) return askPublished(L, lo, type, def, err, valueType);
  findView(L, lo);
  const ObjectBox* box = objectBox(L, lo);
  if (box != nullptr && box->accepted != nullptr && box->accepted->hasId(id)) return 1;
  if (box == nullptr && lua_getmetatable(L, lo)) {
    const Accepted* known = accepted(L, lua_gettop(L), false);
    const bool hit = known != nullptr && known->hasId(id);
    lua_pop(L, 1);
    if (hit) return 1;
  }
  const int passes = tolua_isusertype_published(L, lo, type, def, err);
  if (passes && lua_getmetatable(L, lo)) {
    if (Accepted* known = accepted(L, lua_gettop(L), true)) known->addId(id);
    lua_pop(L, 1);
  }
  return passes;
}

int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
  const int valueType = lua_type(L, lo);
  if (valueType != LUA_TUSERDATA || type == nullptr) return askPublished(L, lo, type, def, err, valueType);
  findView(L, lo);
  if (lua_getmetatable(L, lo)) {
    const Accepted* known = accepted(L, lua_gettop(L), false);
    const bool hit = known != nullptr && known->has(type);
    lua_pop(L, 1);
    if (hit) return 1;
  }
  const int passes = tolua_isusertype_published(L, lo, type, def, err);
  if (passes && lua_getmetatable(L, lo)) {
    if (Accepted* known = accepted(L, lua_gettop(L), true)) known->add(type);
    lua_pop(L, 1);
  }
  return passes;
}

void tolua_open(lua_State* L) {
  const int top = lua_gettop(L);
  tolua_open_published(L);

  lua_pushstring(L, kValueRoot);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pushstring(L, kValueRoot);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_settop(L, top);

  lua_getglobal(L, "tolua");
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "isnull");
    lua_pushcfunction(L, isnull);
    lua_rawset(L, -3);
    lua_pushstring(L, "getcfunction");
    lua_pushcfunction(L, getcfunction);
    lua_rawset(L, -3);
    const struct {
      const char* name;
      lua_CFunction wrapper;
    } wrapped[] = {
        {"setpeer", setpeer}, {"cast", cast}, {"takeownership", takeownership}, {"releaseownership", releaseownership}};
    for (const auto& w : wrapped) {
      lua_pushstring(L, w.name);
      lua_pushstring(L, w.name);
      lua_rawget(L, -3);
      if (lua_iscfunction(L, -1)) {
        lua_pushcclosure(L, w.wrapper, 1);
        lua_rawset(L, -3);
      } else {
        lua_pop(L, 2);
      }
    }
  }
  lua_settop(L, top);
}

void tolua_pushusertype(lua_State* L, void* value, const char* type) { pushUserType(L, value, type, false); }

void tolua_pushusertype_rooted(lua_State* L, void* value, const char* type) { pushUserType(L, value, type, true); }

void tolua_value_root_add(lua_State* L, void* ptr) {
  lua_pushstring(L, kValueRoot);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 2);
    return;
  }
  lua_pushlightuserdata(L, ptr);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void tolua_value_root_remove(lua_State* L, void* ptr) {
  lua_pushstring(L, kValueRoot);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

}  // extern "C"

void* tolua_pushvaluebox(lua_State* L, const char* type, int id, size_t size) {
  lua_pushlightuserdata(L, &kValueMetatablesKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, &kValueMetatablesKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  const int metatables = lua_gettop(L);
  lua_rawgeti(L, metatables, id + 1);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
      lua_settop(L, metatables - 1);
      lua_pushnil(L);
      return nullptr;
    }
    tolua_push_value_metatable(L, -1);
    lua_pushvalue(L, -1);
    lua_rawseti(L, metatables, id + 1);
  }
  const int mt = lua_gettop(L);
  Accepted* classAccepts = accepted(L, mt, true);
  auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox) + size));
  void* value = box + 1;
  *box = {value, classAccepts, &tolua_value_box_tags[0]};
  lua_pushvalue(L, mt);
  lua_setmetatable(L, -2);
  // No peer table: the environment is the registry.
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  lua_setfenv(L, -2);
  lua_replace(L, metatables);
  lua_settop(L, metatables);
  return value;
}

bool tolua_emptyvalue(lua_State* L, int index) {
  if (ObjectBox* box = valueBox(L, index)) {
    box->value = nullptr;
    return true;
  }
  const int userdata = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
  if (lua_type(L, userdata) != LUA_TUSERDATA || lua_objlen(L, userdata) != sizeof(ObjectBox)) return false;
  auto* alias = static_cast<ObjectBox*>(lua_touserdata(L, userdata));
  if (alias->tag != &kValueAliasTag) return false;
  void* value = alias->value;
  alias->value = nullptr;
  // A later cast of the value makes a new alias.
  if (value != nullptr && lua_getmetatable(L, userdata)) {
    const int mt = lua_gettop(L);
    pushUbox(L, mt);
    if (lua_istable(L, -1)) {
      lua_pushlightuserdata(L, value);
      lua_pushnil(L);
      lua_rawset(L, -3);
    }
    lua_settop(L, mt - 1);
  }
  return true;
}
