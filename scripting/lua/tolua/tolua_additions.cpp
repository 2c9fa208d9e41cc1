#include "scripting/lua/tolua/tolua_additions.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "scripting/lua/tolua/tolua_casts.h"
#include "scripting/lua/tolua/tolua_class_records.h"
#include "scripting/lua/tolua/tolua_views.h"

extern "C" {
void tolua_open_published(lua_State* L);
int push_table_instance(lua_State* L, int lo);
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
// and their const forms), kept in its class record (below), so it lives and
// dies with the Lua state. A name or id is only added after the published
// check said yes, and a class's bases never change once registered, so a hit
// is always right; anything else asks the published check. Generated code
// asks by interned id (one bit test); other callers by name, whose copies are
// kept because a caller's string may not outlive the call.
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
const char tolua_owning_box_tag = 0;
const char tolua_value_box_tags[2] = {0, 0};

namespace {

using Accepted = tolua_Accepted;
using ObjectBox = tolua_ObjectBox;

// The record of a class: a userdata in the registry's table under the
// address of kRecordsKey, keyed by each metatable of the class (its class
// metatable, and the peer and value metatables made from it), whose
// environment table holds the Lua values of the record by tolua_RecordField.
// Records are made as classes are registered and never removed, so a box's
// pointer to what its class passes as stays valid as long as the box.
char kRecordsKey;

struct ClassRecord {
  // Made on first use, kept in the record's tolua_AcceptedField.
  Accepted* accepted;
  lua_CFunction collector;
  bool uboxTaken;
};

// The registry holds tolua_setownedcollector's collector under its address.
char kOwnedCollectorKey;

// The registry holds the text of the last overload error under its address.
char kOverloadExpectedKey;

// The collector set by tolua_setownedcollector, or null.
lua_CFunction ownedCollector(lua_State* L) {
  lua_pushlightuserdata(L, &kOwnedCollectorKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const lua_CFunction collector = lua_tocfunction(L, -1);
  lua_pop(L, 1);
  return collector;
}

// Leaves the records table on the top; made on first use.
void pushRecords(lua_State* L) {
  lua_pushlightuserdata(L, &kRecordsKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushlightuserdata(L, &kRecordsKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

// Leaves the record userdata of the metatable at mtIndex (or nil) on the top.
void pushRecord(lua_State* L, int mtIndex) {
  mtIndex = tolua_absindex(L, mtIndex);
  pushRecords(L);
  lua_pushvalue(L, mtIndex);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

ClassRecord* recordOf(lua_State* L, int mtIndex) {
  pushRecord(L, mtIndex);
  auto* record = static_cast<ClassRecord*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return record;
}

// Leaves the field of the record of the metatable at mtIndex (or nil) on the top.
void pushRecordField(lua_State* L, int mtIndex, tolua_RecordField field) {
  pushRecord(L, mtIndex);
  if (lua_isuserdata(L, -1)) {
    lua_getfenv(L, -1);
    lua_rawgeti(L, -1, field);
    lua_replace(L, -3);
    lua_pop(L, 1);
  }
}

// The record of the metatable at mtIndex, made (as its class's) when it has none.
ClassRecord* ensureRecord(lua_State* L, int mtIndex) {
  mtIndex = tolua_absindex(L, mtIndex);
  if (ClassRecord* record = recordOf(L, mtIndex)) return record;
  pushRecords(L);
  lua_pushvalue(L, mtIndex);
  auto* record = static_cast<ClassRecord*>(lua_newuserdata(L, sizeof(ClassRecord)));
  std::memset(record, 0, sizeof(ClassRecord));
  lua_newtable(L);
  lua_pushvalue(L, mtIndex);
  lua_rawseti(L, -2, tolua_ClassField);
  lua_setfenv(L, -2);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return record;
}

Accepted* accepted(lua_State* L, int mtIndex) {
  ClassRecord* record = recordOf(L, mtIndex);
  if (record == nullptr || record->accepted != nullptr) return record != nullptr ? record->accepted : nullptr;
  pushRecord(L, mtIndex);
  lua_getfenv(L, -1);
  record->accepted = static_cast<Accepted*>(lua_newuserdata(L, sizeof(Accepted)));
  std::memset(record->accepted, 0, sizeof(Accepted));
  lua_rawseti(L, -2, tolua_AcceptedField);
  lua_pop(L, 2);
  return record->accepted;
}

bool isValueBoxTag(const void* tag) { return tag == &tolua_value_box_tags[0] || tag == &tolua_value_box_tags[1]; }
bool isBoxTag(const void* tag) { return tag == &tolua_plain_box_tag || tolua_isengine_tag(tag) || isValueBoxTag(tag); }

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
  if (isBoxTag(box->tag)) box->accepted = accepted(L, mtIndex);
}

// Leaves the ubox of the class metatable at mtIndex on the top: the one its
// class was registered with, else the registry's.
void pushUbox(lua_State* L, int mtIndex) {
  pushRecordField(L, mtIndex, tolua_UboxField);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    // A read that cannot step the collector: removing a dying object reads it.
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
  }
}

// Leaves a one-userdata-per-address table for a class on the top: the one of
// the class named sharedWith where it has one, else a new one. The runtime's
// own, which no script is handed: an entry a script removed or replaced would
// give an address a second userdata, which the registry never empties.
void pushNewUbox(lua_State* L, const char* sharedWith) {
  if (sharedWith != nullptr && sharedWith[0] != '\0') {
    luaL_getmetatable(L, sharedWith);
    if (lua_istable(L, -1)) {
      pushRecordField(L, -1, tolua_UboxField);
      lua_remove(L, -2);
      if (lua_istable(L, -1)) return;
    }
    lua_pop(L, 1);
  }
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "__mode");
  lua_pushstring(L, "v");
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
}

// What scripts find as ".collector" in the class metatable at mtIndex is the
// collection event, which frees only a value Lua owns; the collector itself
// would free whatever it is handed.
void exposeCollector(lua_State* L, int mtIndex) {
  lua_pushstring(L, ".collector");
  lua_pushcfunction(L, tolua_class_gc_event);
  lua_rawset(L, mtIndex);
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
    Accepted* classAccepts = accepted(L, mt);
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
    if (rooted && objectBox(L, -1) != nullptr && !tolua_isowning(L, -1))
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
  if (rooted && !tolua_isowning(L, -1)) {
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

// The published setpeer (the upvalue), then the metatable that fits. A
// view's environment table holds its owner (tolua_views.h): a view keeps it,
// and scripts never get it.
int setpeer(lua_State* L) {
  if (tolua_isinner(L, 1))
    return luaL_error(L, "tolua.setpeer: a %s inside another value takes no peer table", tolua_typename(L, 1));
  const int args = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  for (int i = 1; i <= args; ++i) lua_pushvalue(L, i);
  lua_call(L, args, 0);
  tolua_match_peer(L, 1);
  return 0;
}

// Calls the published function (the upvalue) with the arguments.
int callPublished(lua_State* L) {
  const int args = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, args, LUA_MULTRET);
  return lua_gettop(L);
}

int getpeer(lua_State* L) {
  if (tolua_isinner(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  return callPublished(L);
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

// Whether the userdata at index may be freed as a value of its own: not a
// view or an alias, and of a class the runtime has a collector for.
bool ownsHeapValue(lua_State* L, int index) {
  if (tolua_isinner(L, index) || !lua_getmetatable(L, index)) return false;
  const ClassRecord* record = recordOf(L, -1);
  lua_pop(L, 1);
  return record != nullptr && record->collector != nullptr;
}

// A cast answers only where the memory holds the class (tolua_casts.h): a
// value box cast to a class it passes as answers the box itself, as a
// one-userdata-per-address table would; an engine object cast to a class it
// is, its one userdata under that class (the published cast); anything else
// an alias that keeps what it points into alive, or a Lua error.
int cast(lua_State* L) {
  if (lua_isnoneornil(L, 1) || lua_type(L, 2) != LUA_TSTRING) return callPublished(L);
  const char* type = lua_tostring(L, 2);
  luaL_getmetatable(L, type);
  const bool known = lua_istable(L, -1);
  lua_pop(L, 1);
  if (!known) return callPublished(L);
  if (lua_istable(L, 1)) push_table_instance(L, 1);
  const bool passes = lua_type(L, 1) == LUA_TUSERDATA && passesAs(L, 1, type);
  std::size_t extent = 0;
  const ToluaCast answer = tolua_castrule(L, 1, type, passes, &extent);
  switch (answer) {
    case ToluaCast::kNil:
      lua_pushnil(L);
      return 1;
    case ToluaCast::kItself:
      lua_settop(L, 1);
      return 1;
    case ToluaCast::kPublished:
      return callPublished(L);
    case ToluaCast::kAlias:
    case ToluaCast::kLooseAlias:
      tolua_pushalias(L, type, 1, extent, answer == ToluaCast::kLooseAlias);
      return 1;
  }
  return 0;
}

// A value box is Lua's from the start and freed with its userdata whoever
// owns it; giving ownership up and taking it back answers as the published
// functions do for a value they collect, after the full collection they make.
// What cannot be freed as a value of its own is never registered: false.
int takeownership(lua_State* L) {
  ObjectBox* box = valueBox(L, 1);
  if (box == nullptr && (lua_type(L, 1) != LUA_TUSERDATA || ownsHeapValue(L, 1))) return callPublished(L);
  lua_gc(L, LUA_GCCOLLECT, 0);
  const bool released = box != nullptr && box->value != nullptr && box->tag == &tolua_value_box_tags[1];
  if (box != nullptr) box->tag = &tolua_value_box_tags[0];
  lua_pushboolean(L, released);
  return 1;
}

int releaseownership(lua_State* L) {
  ObjectBox* box = valueBox(L, 1);
  if (box == nullptr && !tolua_isinner(L, 1)) return callPublished(L);
  lua_gc(L, LUA_GCCOLLECT, 0);
  const bool owned = box != nullptr && box->value != nullptr && box->tag == &tolua_value_box_tags[0];
  if (box != nullptr) box->tag = &tolua_value_box_tags[1];
  lua_pushboolean(L, owned);
  return 1;
}

// Whether the metatable at mtIndex passes as the one at otherIndex: the same
// table, the same type name, or that name among its bases.
bool passesAsMetatable(lua_State* L, int mtIndex, int otherIndex) {
  if (lua_rawequal(L, mtIndex, otherIndex)) return true;
  const int top = lua_gettop(L);
  lua_pushvalue(L, otherIndex);
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, mtIndex);
  lua_rawget(L, LUA_REGISTRYINDEX);
  bool passes = lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, -2);
  lua_pop(L, 1);
  if (!passes && lua_type(L, -1) == LUA_TSTRING) {
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, mtIndex);
      lua_rawget(L, -2);
      if (lua_istable(L, -1)) {
        lua_pushvalue(L, top + 1);
        lua_rawget(L, -2);
        passes = lua_toboolean(L, -1) != 0;
      }
    }
  }
  lua_settop(L, top);
  return passes;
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
  static auto* ids = new std::unordered_map<std::string, int>();
  const std::lock_guard<std::mutex> lock(guard);
  return ids->emplace(type, static_cast<int>(ids->size())).first->second;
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
  // Generated code reads an argument that passed its check without asking the
  // runtime again (tolua_tousertype_checked): a view finds its value here.
  tolua_findview(L, lo, type);
  const ObjectBox* box = objectBox(L, lo);
  if (box != nullptr && box->accepted != nullptr && box->accepted->hasId(id)) return 1;
  if (box == nullptr && lua_getmetatable(L, lo)) {
    const Accepted* known = accepted(L, lua_gettop(L));
    const bool hit = known != nullptr && known->hasId(id);
    lua_pop(L, 1);
    if (hit) return 1;
  }
  const int passes = tolua_isusertype_published(L, lo, type, def, err);
  if (passes && lua_getmetatable(L, lo)) {
    if (Accepted* known = accepted(L, lua_gettop(L))) known->addId(id);
    lua_pop(L, 1);
  }
  return passes;
}

int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
  const int valueType = lua_type(L, lo);
  if (valueType != LUA_TUSERDATA || type == nullptr) return askPublished(L, lo, type, def, err, valueType);
  tolua_findview(L, lo, type);
  if (lua_getmetatable(L, lo)) {
    const Accepted* known = accepted(L, lua_gettop(L));
    const bool hit = known != nullptr && known->has(type);
    lua_pop(L, 1);
    if (hit) return 1;
  }
  const int passes = tolua_isusertype_published(L, lo, type, def, err);
  if (passes && lua_getmetatable(L, lo)) {
    if (Accepted* known = accepted(L, lua_gettop(L))) known->add(type);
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
    } wrapped[] = {{"setpeer", setpeer},
                   {"getpeer", getpeer},
                   {"cast", cast},
                   {"takeownership", takeownership},
                   {"releaseownership", releaseownership}};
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

bool tolua_isowning(lua_State* L, int index) {
  const ObjectBox* box = lua_type(L, index) == LUA_TUSERDATA ? objectBox(L, index) : nullptr;
  return box != nullptr && box->tag == &tolua_owning_box_tag;
}

void tolua_setowning(lua_State* L, int index, bool owning) {
  if (tolua_toengineobject(L, index) == nullptr) return;
  static_cast<ObjectBox*>(lua_touserdata(L, index))->tag = owning ? &tolua_owning_box_tag : &tolua_engine_box_tag;
}

bool tolua_islisted(lua_State* L, int index) {
  index = tolua_absindex(L, index);
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  const int top = lua_gettop(L);
  pushUbox(L, top);
  bool listed = false;
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, *static_cast<void**>(lua_touserdata(L, index)));
    lua_rawget(L, -2);
    listed = lua_rawequal(L, -1, index) != 0;
  }
  lua_settop(L, top - 1);
  return listed;
}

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
  // The value metatable at id + 1, what it passes as at -(id + 1).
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
    lua_pushlightuserdata(L, accepted(L, -1));
    lua_rawseti(L, metatables, -(id + 1));
  }
  const int mt = lua_gettop(L);
  lua_rawgeti(L, metatables, -(id + 1));
  auto* classAccepts = static_cast<Accepted*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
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
  return tolua_emptyalias(L, index);
}

void tolua_setcollector(lua_State* L, const char* type, lua_CFunction collector) {
  const int top = lua_gettop(L);
  for (const std::string& name : {std::string(type), "const " + std::string(type)}) {
    luaL_getmetatable(L, name.c_str());
    if (lua_istable(L, -1)) {
      ensureRecord(L, -1)->collector = collector;
      exposeCollector(L, lua_gettop(L));
    }
    lua_settop(L, top);
  }
}

void tolua_overload_error(lua_State* L, tolua_Error* error, const tolua_Error* forms, int count) {
  static const char kEnd[] = "[no object]";
  int furthest = 0;
  bool takesOne = false;
  for (int i = 0; i < count; ++i) {
    if (forms[i].type == nullptr || forms[i].index < furthest) continue;
    if (forms[i].index > furthest) takesOne = false;
    furthest = forms[i].index;
    takesOne = takesOne || std::strcmp(forms[i].type, kEnd) != 0;
  }
  if (furthest == 0) return;
  std::string expected;
  const tolua_Error* first = nullptr;
  for (int i = 0; i < count; ++i) {
    const tolua_Error& form = forms[i];
    if (form.type == nullptr || form.index != furthest || (takesOne && std::strcmp(form.type, kEnd) == 0)) continue;
    bool named = false;
    for (int j = 0; j < i && !named; ++j)
      named = forms[j].type != nullptr && forms[j].index == furthest && std::strcmp(forms[j].type, form.type) == 0;
    if (named) continue;
    if (first == nullptr)
      first = &form;
    else
      expected += "' or '";
    expected += form.type;
  }
  // Kept in the registry, off the stack: the error names what the argument's
  // place holds, which may be past the last argument.
  lua_pushlstring(L, expected.data(), expected.size());
  error->index = furthest;
  error->array = first->array;
  error->type = lua_tostring(L, -1);
  lua_pushlightuserdata(L, &kOverloadExpectedKey);
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void tolua_setownedcollector(lua_State* L, lua_CFunction collector) {
  lua_pushlightuserdata(L, &kOwnedCollectorKey);
  lua_pushcfunction(L, collector);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

void tolua_pushubox(lua_State* L, int mtIndex) { pushUbox(L, tolua_absindex(L, mtIndex)); }

extern "C" {

void tolua_record_class(lua_State* L, const char* type, const char* base, lua_CFunction collector, int registered) {
  const int top = lua_gettop(L);
  const std::string names[] = {type, "const " + std::string(type)};
  // The const form shares the table of its class, as the published registration has it.
  const char* sharesWith[] = {base, type};
  for (int i = 0; i < 2; ++i) {
    luaL_getmetatable(L, names[i].c_str());
    const int mt = lua_gettop(L);
    if (lua_istable(L, mt)) {
      ClassRecord* record = ensureRecord(L, mt);
      if (registered && collector != nullptr) {
        record->collector = collector;
        exposeCollector(L, mt);
      }
      if (registered && !record->uboxTaken) {
        record->uboxTaken = true;
        pushRecord(L, mt);
        lua_getfenv(L, -1);
        pushNewUbox(L, sharesWith[i]);
        lua_rawseti(L, -2, tolua_UboxField);
      }
    }
    lua_settop(L, top);
  }
}

void tolua_record_derived(lua_State* L, int mtIndex, int derivedIndex, tolua_RecordField field) {
  mtIndex = tolua_absindex(L, mtIndex);
  derivedIndex = tolua_absindex(L, derivedIndex);
  ensureRecord(L, mtIndex);
  pushRecords(L);
  lua_pushvalue(L, derivedIndex);
  pushRecord(L, mtIndex);
  lua_getfenv(L, -1);
  lua_pushvalue(L, derivedIndex);
  lua_rawseti(L, -2, field);
  lua_pop(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void tolua_push_record_field(lua_State* L, int mtIndex, tolua_RecordField field) { pushRecordField(L, mtIndex, field); }

// The collection event of every class metatable: runs the collector of the
// userdata's class for a value registered for collection (tolua_gc) under a
// class it passes as. A view or an alias owns nothing; a class without a
// collector has nothing that frees its values right.
//
// Scripts reach it too (getmetatable(v).__gc, ".collector"), on a live value,
// and a finalizer of their own may keep a collected userdata: so a userdata
// holds null once its value is freed, and the address's entry leaves the
// class's table. Only the userdata of an engine object that lives on and is
// still its address's entry is left as it is: the registry empties it when
// the object dies.
int tolua_class_gc_event(lua_State* L) {
  if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(void*) || tolua_isinner(L, 1)) return 0;
  void* value = *static_cast<void**>(lua_touserdata(L, 1));
  if (value == nullptr || !lua_getmetatable(L, 1)) return 0;
  const int mt = lua_gettop(L);
  const ClassRecord* record = recordOf(L, mt);
  lua_CFunction collector = record != nullptr ? record->collector : nullptr;
  if (collector == nullptr && tolua_isowning(L, 1)) collector = ownedCollector(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  const int gc = mt + 1;
  if (collector == nullptr || !lua_istable(L, gc)) return 0;
  lua_pushlightuserdata(L, value);
  lua_rawget(L, gc);
  if (!lua_istable(L, -1) || !passesAsMetatable(L, mt, gc + 1)) return 0;
  lua_pushcfunction(L, collector);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  lua_pushlightuserdata(L, value);
  lua_pushnil(L);
  lua_rawset(L, gc);

  auto* held = static_cast<void**>(lua_touserdata(L, 1));
  if (*held != value) return 0;
  pushUbox(L, mt);
  const int ubox = lua_gettop(L);
  bool listed = false;
  if (lua_istable(L, ubox)) {
    lua_pushlightuserdata(L, value);
    lua_rawget(L, ubox);
    listed = lua_rawequal(L, -1, 1) != 0;
  }
  if (listed && tolua_toengineobject(L, 1) != nullptr) {
    // Called by a script on a live userdata, which holds no reference now:
    // rooted as any pushed object's, it stays until the object goes.
    if (tolua_isowning(L, 1)) {
      tolua_setowning(L, 1, false);
      lua_pushvalue(L, 1);
      tolua_value_root_add(L, value);
    }
    return 0;
  }
  *held = nullptr;
  if (listed) {
    lua_pushlightuserdata(L, value);
    lua_pushnil(L);
    lua_rawset(L, ubox);
  }
  return 0;
}

}  // extern "C"
