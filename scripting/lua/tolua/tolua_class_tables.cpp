// Class tables as scripts see them: the global entry of a class is a proxy
// table marked ".isclass" whose metatable is the class metatable, so that a
// script assigning a method on the class keeps the native one in ".backup"
// (see tolua.getcfunction). The published runtime's class events expect the
// class metatable itself in the module, so the events of every class
// metatable are replaced here.

#include <cstdlib>
#include <cstring>
#include <string>

#include "scripting/lua/tolua/tolua_additions.h"
#include "scripting/lua/tolua/tolua_class_records.h"

extern "C" {
void tolua_usertype_published(lua_State* L, const char* type);
void tolua_cclass_published(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction col);
void tolua_function_published(lua_State* L, const char* name, lua_CFunction func);
void tolua_variable_published(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set);
void tolua_array_published(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set);
}

namespace {

// Metatable chains are short; the bound only guards against a cycle.
constexpr int kMaxChainLength = 256;

bool isClassProxy(lua_State* L, int index) {
  index = tolua_absindex(L, index);
  if (!lua_istable(L, index)) return false;
  lua_pushstring(L, ".isclass");
  lua_rawget(L, index);
  const bool marked = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return marked;
}

// Pushes the class metatable that a class table (proxy or metatable) stands for.
void pushOwnMetatable(lua_State* L, int index) {
  index = tolua_absindex(L, index);
  if (isClassProxy(L, index) && lua_getmetatable(L, index)) return;
  lua_pushvalue(L, index);
}

// Calls the cfunction found in the table `field` of the metatable at mtIndex
// under the key at index 2. Pushes nothing and answers false when there is none.
bool findAccessor(lua_State* L, int mtIndex, const char* field) {
  lua_pushstring(L, field);
  lua_rawget(L, mtIndex);
  if (lua_istable(L, -1)) {
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_iscfunction(L, -1)) {
      lua_remove(L, -2);
      return true;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return false;
}

// A method found in a base's metatable is copied into the object's own class
// metatable, so the next lookup ends there. The copied keys are listed in its
// ".inherited"; a script assigning a key on any class table takes the copies
// of that key back out (forgetInherited), so the bases are walked again.
const char kInherited[] = ".inherited";

void keepInherited(lua_State* L, int ownMt, int key, int value) {
  lua_pushstring(L, kInherited);
  lua_rawget(L, ownMt);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, kInherited);
    lua_pushvalue(L, -2);
    lua_rawset(L, ownMt);
  }
  lua_pushvalue(L, key);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_pushvalue(L, key);
  lua_pushvalue(L, value);
  lua_rawset(L, ownMt);
}

// Every class metatable with bases is a key of the registry's "tolua_super".
void forgetInherited(lua_State* L, int key) {
  const int top = lua_gettop(L);
  lua_pushstring(L, "tolua_super");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    const int supers = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, supers) != 0) {
      lua_pop(L, 1);
      const int mt = lua_gettop(L);
      if (lua_istable(L, mt)) {
        lua_pushstring(L, kInherited);
        lua_rawget(L, mt);
        if (lua_istable(L, -1)) {
          lua_pushvalue(L, key);
          lua_rawget(L, -2);
          const bool copied = lua_toboolean(L, -1) != 0;
          lua_pop(L, 1);
          if (copied) {
            lua_pushvalue(L, key);
            lua_pushnil(L);
            lua_rawset(L, -3);
            lua_pushvalue(L, key);
            lua_pushnil(L);
            lua_rawset(L, mt);
          }
        }
      }
      lua_settop(L, mt);
    }
  }
  lua_settop(L, top);
}

int classIndexEvent(lua_State* L);
int classNewindexEvent(lua_State* L);
void matchPeer(lua_State* L, int index);

// Events ("__gc"...) and the runtime's own fields (".get"...) stay where they are.
bool isMethodName(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return false;
  const char* name = lua_tostring(L, index);
  return name[0] != '.' && !(name[0] == '_' && name[1] == '_');
}

int indexUserdata(lua_State* L) {
  // A script's peer table first; it may have a metatable of its own.
  lua_getfenv(L, 1);
  if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX) && lua_istable(L, -1)) {
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    if (!lua_isnil(L, -1)) return 1;
  }
  // Method names are strings: lua_isnumber would try to parse each one.
  const bool numberKey = lua_type(L, 2) == LUA_TNUMBER;
  // Most lookups end in the object's own class metatable, which also holds
  // the methods copied from its bases.
  if (!numberKey && lua_getmetatable(L, 1)) {
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TNIL) return 1;
  }
  lua_settop(L, 2);
  lua_pushvalue(L, 1);
  for (int depth = 0; depth < kMaxChainLength && lua_getmetatable(L, -1); ++depth) {
    lua_remove(L, -2);
    const int mt = lua_gettop(L);
    if (numberKey) {
      lua_pushstring(L, ".geti");
      lua_rawget(L, mt);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_call(L, 2, 1);
        return 1;
      }
      lua_settop(L, mt);
      continue;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, mt);
    if (!lua_isnil(L, -1)) {
      const int value = lua_gettop(L);
      if (depth > 0 && lua_isfunction(L, value) && isMethodName(L, 2) && lua_getmetatable(L, 1)) {
        keepInherited(L, value + 1, 2, value);
        lua_settop(L, value);
      }
      return 1;
    }
    lua_pop(L, 1);
    if (findAccessor(L, mt, ".get")) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 2);
      lua_call(L, 2, 1);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int indexClassTable(lua_State* L) {
  lua_pushvalue(L, 1);
  for (int depth = 0; depth < kMaxChainLength && lua_getmetatable(L, -1); ++depth) {
    lua_remove(L, -2);
    const int mt = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, mt);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
    if (findAccessor(L, mt, ".get")) {
      lua_call(L, 0, 1);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

int classIndexEvent(lua_State* L) {
  lua_settop(L, 2);
  switch (lua_type(L, 1)) {
    case LUA_TUSERDATA:
      return indexUserdata(L);
    case LUA_TTABLE:
      return indexClassTable(L);
    default:
      lua_pushnil(L);
      return 1;
  }
}

int newindexUserdata(lua_State* L) {
  const bool numberKey = lua_type(L, 2) == LUA_TNUMBER;
  lua_pushvalue(L, 1);
  for (int depth = 0; depth < kMaxChainLength && lua_getmetatable(L, -1); ++depth) {
    lua_remove(L, -2);
    const int mt = lua_gettop(L);
    if (numberKey) {
      lua_pushstring(L, ".seti");
      lua_rawget(L, mt);
      if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
        return 0;
      }
      lua_settop(L, mt);
      continue;
    }
    if (findAccessor(L, mt, ".set")) {
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 3);
      lua_call(L, 2, 0);
      return 0;
    }
  }
  lua_settop(L, 3);
  // Anything else goes to the object's peer table, made on first use.
  lua_getfenv(L, 1);
  if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfenv(L, 1);
    matchPeer(L, 1);
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_settable(L, -3);
  return 0;
}

int newindexClassTable(lua_State* L) {
  forgetInherited(L, 2);
  pushOwnMetatable(L, 1);
  const int own = lua_gettop(L);
  if (findAccessor(L, own, ".set")) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  // The first metatable up the bases that has the key keeps its value in
  // ".backup", unless some metatable already keeps a backup under the key.
  lua_pushvalue(L, own);
  for (int depth = 0; depth < kMaxChainLength && lua_istable(L, -1); ++depth) {
    const int mt = lua_gettop(L);
    lua_pushstring(L, ".backup");
    lua_rawget(L, mt);
    const int backup = lua_gettop(L);
    if (lua_istable(L, backup)) {
      lua_pushvalue(L, 2);
      lua_rawget(L, backup);
      const bool backedUp = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (backedUp) break;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, mt);
    if (!lua_isnil(L, -1)) {
      if (!lua_istable(L, backup)) {
        lua_newtable(L);
        lua_replace(L, backup);
        lua_pushstring(L, ".backup");
        lua_pushvalue(L, backup);
        lua_rawset(L, mt);
      }
      lua_pushvalue(L, 2);
      lua_insert(L, -2);
      lua_rawset(L, backup);
      break;
    }
    lua_settop(L, mt);
    if (!lua_getmetatable(L, mt)) break;
    lua_remove(L, mt);
  }
  lua_settop(L, own);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, own);
  return 0;
}

int classNewindexEvent(lua_State* L) {
  lua_settop(L, 3);
  switch (lua_type(L, 1)) {
    case LUA_TUSERDATA:
      return newindexUserdata(L);
    case LUA_TTABLE:
      return newindexClassTable(L);
    default:
      return 0;
  }
}

// Calling a class table calls its ".call" (new_local in the bindings).
int classCallEvent(lua_State* L) {
  if (lua_istable(L, 1)) {
    pushOwnMetatable(L, 1);
    lua_pushstring(L, ".call");
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) {
      lua_remove(L, -2);
      lua_insert(L, 1);
      lua_call(L, lua_gettop(L) - 1, 1);
      return 1;
    }
  }
  tolua_error(L, "Attempt to call a non-callable object.", nullptr);
  return 0;
}

// An object without a peer table finds its methods through its class
// metatable's __index when that is the metatable itself: the interpreter then
// looks up the class and its bases without calling indexUserdata. That finds
// exactly what indexUserdata would, as long as no class up the chain has
// accessors (".get", ".geti"), so a class is switched only then, on the first
// push of one of its objects, and back when a binding adds accessors later.
// An object that gets a peer table gets its class's peer metatable: the same
// events and collector with indexUserdata as __index, the class metatable
// above it and as what getmetatable answers, and the class's type name and bases.
// Which metatable is which the class record knows, not the metatables
// scripts can write.
char kFastLookupKey;
const char kFastLookupUsed[] = "tolua_fast_lookup";

bool isClassMetatable(lua_State* L, int index) {
  lua_pushvalue(L, index);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool named = lua_type(L, -1) == LUA_TSTRING;
  lua_pop(L, 1);
  return named;
}

bool chainHasAccessors(lua_State* L, int index) {
  const int top = lua_gettop(L);
  lua_pushvalue(L, index);
  bool found = false;
  for (int depth = 0; depth < kMaxChainLength && !found && lua_istable(L, -1); ++depth) {
    const int mt = lua_gettop(L);
    for (const char* field : {".get", ".geti"}) {
      lua_pushstring(L, field);
      lua_rawget(L, mt);
      found = found || !lua_isnil(L, -1);
      lua_pop(L, 1);
    }
    if (!lua_getmetatable(L, mt)) break;
  }
  lua_settop(L, top);
  return found;
}

void setLookup(lua_State* L, int mt, bool fast) {
  lua_pushstring(L, "__index");
  if (fast)
    lua_pushvalue(L, mt);
  else
    lua_pushcfunction(L, classIndexEvent);
  lua_rawset(L, mt);
  lua_pushlightuserdata(L, &kFastLookupKey);
  lua_pushboolean(L, fast);
  lua_rawset(L, mt);
}

// Copies the methods of the bases into the class metatable at index, the
// nearest base's first, so a method is found at the first lookup.
void copyInheritedMethods(lua_State* L, int index) {
  const int top = lua_gettop(L);
  if (!lua_getmetatable(L, index)) return;
  for (int depth = 0; depth < kMaxChainLength && lua_istable(L, -1); ++depth) {
    const int base = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, base) != 0) {
      const int value = lua_gettop(L);
      if (lua_isfunction(L, value) && isMethodName(L, value - 1)) {
        lua_pushvalue(L, value - 1);
        lua_rawget(L, index);
        const bool own = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!own) keepInherited(L, index, value - 1, value);
      }
      lua_settop(L, value - 1);
    }
    if (!lua_getmetatable(L, base)) break;
  }
  lua_settop(L, top);
}

void preferFastLookup(lua_State* L, int index) {
  index = tolua_absindex(L, index);
  lua_pushlightuserdata(L, &kFastLookupKey);
  lua_rawget(L, index);
  const bool decided = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (decided || !isClassMetatable(L, index)) return;
  if (chainHasAccessors(L, index)) {
    lua_pushlightuserdata(L, &kFastLookupKey);
    lua_pushboolean(L, 0);
    lua_rawset(L, index);
    return;
  }
  const int top = lua_gettop(L);
  lua_pushvalue(L, index);
  for (int depth = 0; depth < kMaxChainLength && lua_istable(L, -1); ++depth) {
    const int mt = lua_gettop(L);
    if (isClassMetatable(L, mt)) {
      setLookup(L, mt, true);
      copyInheritedMethods(L, mt);
    }
    if (!lua_getmetatable(L, mt)) break;
  }
  lua_pushstring(L, kFastLookupUsed);
  lua_pushboolean(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_settop(L, top);
}

// A class that gets accessors, and every class below it, look up through
// indexUserdata again.
void revokeFastLookup(lua_State* L, int index) {
  index = tolua_absindex(L, index);
  lua_pushstring(L, kFastLookupUsed);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool used = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  if (!used || !lua_istable(L, index) || !isClassMetatable(L, index)) return;
  const int top = lua_gettop(L);
  setLookup(L, index, false);
  lua_pushvalue(L, index);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const int name = lua_gettop(L);
  lua_pushstring(L, "tolua_super");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    const int supers = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, supers) != 0) {
      const int bases = lua_gettop(L);
      const int mt = bases - 1;
      if (lua_istable(L, bases) && lua_istable(L, mt)) {
        lua_pushvalue(L, name);
        lua_rawget(L, bases);
        const bool below = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (below) setLookup(L, mt, false);
      }
      lua_settop(L, mt);
    }
  }
  lua_settop(L, top);
}

// The value metatable of a class (for its value boxes) is its peer
// metatable without a collector: a value box holds its value, which Lua frees
// with the userdata, so no finalizer needs to run. Having the peer
// metatable's events, it also serves a value box that gets a peer table.

// Pushes the peer metatable (or, with collected false, the value metatable)
// of the class metatable at index, made on first use.
void pushDerivedMetatable(lua_State* L, int index, bool collected) {
  index = tolua_absindex(L, index);
  const tolua_RecordField field = collected ? tolua_PeerField : tolua_ValueField;
  tolua_push_record_field(L, index, field);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  const int peer = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    bool copied = false;
    if (lua_type(L, -2) == LUA_TSTRING) {
      const char* key = lua_tostring(L, -2);
      // Kept for scripts that read them; the runtime reads the class record.
      copied = (key[0] == '_' && key[1] == '_') || std::strcmp(key, "tolua_ubox") == 0 ||
               std::strcmp(key, ".collector") == 0;
      if (!collected) copied = copied && std::strcmp(key, "__gc") != 0 && key[0] == '_';
    }
    if (copied) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, peer);
    } else {
      lua_pop(L, 1);
    }
  }
  const struct {
    const char* name;
    lua_CFunction event;
  } events[] = {{"__index", classIndexEvent}, {"__newindex", classNewindexEvent}, {"__gc", tolua_class_gc_event}};
  for (const auto& e : events) {
    if (!collected && e.event == tolua_class_gc_event) continue;
    lua_pushstring(L, e.name);
    lua_pushcfunction(L, e.event);
    lua_rawset(L, peer);
  }
  lua_pushstring(L, "__metatable");
  lua_pushvalue(L, index);
  lua_rawset(L, peer);
  lua_pushvalue(L, index);
  lua_setmetatable(L, peer);
  // The same type name, and the class itself among the bases, so that the
  // runtime's checks (and its collector's) take the peer metatable for the class.
  lua_pushvalue(L, index);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const int name = lua_gettop(L);
  lua_pushvalue(L, peer);
  lua_pushvalue(L, name);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, "tolua_super");
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    const int supers = lua_gettop(L);
    lua_pushvalue(L, peer);
    lua_newtable(L);
    const int bases = lua_gettop(L);
    lua_pushvalue(L, index);
    lua_rawget(L, supers);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, bases);
      }
    }
    lua_pop(L, 1);
    lua_pushvalue(L, name);
    lua_pushboolean(L, 1);
    lua_rawset(L, bases);
    lua_rawset(L, supers);
  }
  lua_settop(L, peer);
  tolua_record_derived(L, index, peer, field);
}

void pushPeerMetatable(lua_State* L, int index) { pushDerivedMetatable(L, index, true); }

// Gives the userdata at index the metatable that fits whether it has a peer
// table: its class's peer metatable with one, its class metatable without.
// The value metatable serves a value box with or without a peer.
void matchPeer(lua_State* L, int index) {
  index = tolua_absindex(L, index);
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return;
  const int top = lua_gettop(L) - 1;
  const int mt = top + 1;
  tolua_push_record_field(L, mt, tolua_ClassField);
  const int classMt = lua_gettop(L);
  if (!lua_istable(L, classMt)) {
    lua_settop(L, top);
    return;
  }
  tolua_push_record_field(L, mt, tolua_PeerField);
  const bool hasPeerMetatable = lua_rawequal(L, -1, mt) != 0;
  tolua_push_record_field(L, mt, tolua_ValueField);
  if (lua_rawequal(L, -1, mt)) {
    lua_settop(L, top);
    return;
  }
  lua_getfenv(L, index);
  const bool hasPeer = lua_istable(L, -1) && !lua_rawequal(L, -1, LUA_REGISTRYINDEX);
  if (hasPeer && !hasPeerMetatable && lua_rawequal(L, mt, classMt)) {
    pushPeerMetatable(L, mt);
    lua_setmetatable(L, index);
  } else if (!hasPeer && hasPeerMetatable) {
    lua_pushvalue(L, classMt);
    lua_setmetatable(L, index);
  }
  lua_settop(L, top);
}

void installClassEvents(lua_State* L, const char* type) {
  luaL_getmetatable(L, type);
  if (lua_istable(L, -1)) {
    const struct {
      const char* name;
      lua_CFunction event;
    } events[] = {{"__index", classIndexEvent},
                  {"__newindex", classNewindexEvent},
                  {"__call", classCallEvent},
                  {"__gc", tolua_class_gc_event}};
    for (const auto& e : events) {
      lua_pushstring(L, e.name);
      lua_pushcfunction(L, e.event);
      lua_rawset(L, -3);
    }
  }
  lua_pop(L, 1);
}

}  // namespace

extern "C" {

void tolua_usertype(lua_State* L, const char* type) {
  tolua_usertype_published(L, type);
  installClassEvents(L, type);
  installClassEvents(L, ("const " + std::string(type)).c_str());
  tolua_record_class(L, type, nullptr, nullptr, 0);
}

void tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction col) {
  tolua_cclass_published(L, lname, name, base, col);
  tolua_record_class(L, name, base, col, 1);
  const int module = lua_gettop(L);
  lua_pushstring(L, lname);
  lua_rawget(L, module);
  if (lua_istable(L, -1) && !isClassProxy(L, -1)) {
    const int mt = lua_gettop(L);
    lua_pushstring(L, lname);
    lua_newtable(L);
    lua_pushstring(L, ".isclass");
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    lua_rawset(L, module);
  }
  lua_settop(L, module);
}

// Entering a class enters its metatable, where functions, variables and
// constants are stored.
void tolua_beginmodule(lua_State* L, const char* name) {
  if (name == nullptr) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return;
  }
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  if (isClassProxy(L, -1) && lua_getmetatable(L, -1)) lua_remove(L, -2);
}

void tolua_function(lua_State* L, const char* name, lua_CFunction func) {
  tolua_function_published(L, name, func);
  if (name[0] == '.' && std::strcmp(name, ".geti") == 0) revokeFastLookup(L, -1);
}

void tolua_variable(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
  tolua_variable_published(L, name, get, set);
  revokeFastLookup(L, -1);
}

void tolua_array(lua_State* L, const char* name, lua_CFunction get, lua_CFunction set) {
  tolua_array_published(L, name, get, set);
  revokeFastLookup(L, -1);
}

void tolua_prefer_fast_lookup(lua_State* L, int mtIndex) { preferFastLookup(L, mtIndex); }

void tolua_match_peer(lua_State* L, int index) { matchPeer(L, index); }

void tolua_push_value_metatable(lua_State* L, int mtIndex) { pushDerivedMetatable(L, mtIndex, false); }

int tolua_isusertable(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
  if (def && lua_gettop(L) < std::abs(lo)) return 1;
  if (lua_istable(L, lo)) {
    pushOwnMetatable(L, lo);
    luaL_getmetatable(L, type);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (same) return 1;
  }
  err->index = lo;
  err->array = 0;
  err->type = type;
  return 0;
}

}  // extern "C"
