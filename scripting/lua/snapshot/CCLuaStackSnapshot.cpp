/*
 * Maps what holds what in a running Lua state. snapshot queues the registry, and each queued
 * object is visited in turn; a visit hands the values it finds to mark, which files the link under
 * the target's address and queues a target met for the first time. When the queue runs out, the
 * entries become one Lua table of texts. mark consumes the top of the shared Lua stack, so a visit
 * leaves that stack as it found it.
 */
#include "scripting/lua/snapshot/CCLuaStackSnapshot.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

namespace cocos2d {

namespace {

enum class Kind { Table, Userdata, Function, Thread };

struct Entry {
  Kind kind;
  bool reported = true;  // native functions without upvalues are walked but not reported
  std::string source;
  std::vector<std::pair<const void*, std::string>> referrers;
};

// The result is cut to 255 characters, so text of unbounded length, such as a string key, is
// joined outside it.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

// Walks breadth-first with a Lua table as the queue: it keeps every object
// alive until visited (a weak table may drop one meanwhile) and keeps the C
// stack flat however deep the script's tables nest.
class Walker {
 public:
  explicit Walker(lua_State* L) : m_L(L) {
    lua_newtable(L);
    m_queue = lua_gettop(L);
  }

  // Records the link to the value at the top of the stack and pops it.
  void mark(const void* referrer, std::string link) {
    lua_State* L = m_L;
    Kind kind;
    switch (lua_type(L, -1)) {
      case LUA_TTABLE:
        kind = Kind::Table;
        break;
      case LUA_TUSERDATA:
        kind = Kind::Userdata;
        break;
      case LUA_TFUNCTION:
        kind = Kind::Function;
        break;
      case LUA_TTHREAD:
        kind = Kind::Thread;
        break;
      default:
        lua_pop(L, 1);
        return;
    }
    const void* address = lua_topointer(L, -1);
    auto found = m_entries.find(address);
    if (found != m_entries.end()) {
      // A known object gains a referrer but is not queued again, which ends the walk on cycles
      // such as a table holding itself.
      found->second.referrers.emplace_back(referrer, std::move(link));
      lua_pop(L, 1);
      return;
    }
    Entry& entry = m_entries[address];
    entry.kind = kind;
    entry.referrers.emplace_back(referrer, std::move(link));
    lua_rawseti(L, m_queue, ++m_queued);
  }

  void run() {
    // Visits raise m_queued as they mark new objects, so the bound is read afresh each round.
    for (int next = 1; next <= m_queued; ++next) {
      lua_rawgeti(m_L, m_queue, next);
      visit(lua_gettop(m_L));
      lua_pop(m_L, 1);
    }
  }

  // Pushes the result table.
  void pushResult() {
    lua_State* L = m_L;
    lua_createtable(L, 0, static_cast<int>(m_entries.size()));
    for (Kind kind : {Kind::Table, Kind::Userdata, Kind::Function, Kind::Thread}) {
      for (const auto& item : m_entries) {
        const Entry& entry = item.second;
        if (entry.kind != kind || !entry.reported) continue;
        std::string text;
        switch (kind) {
          case Kind::Table:
            text = "table";
            break;
          case Kind::Userdata:
            text = "userdata";
            break;
          case Kind::Function:
            // A native function's source stays empty, since visitFunction returns before filling
            // it in.
            text = entry.source.empty() ? "cfunction" : entry.source;
            break;
          case Kind::Thread:
            text = entry.source;
            break;
        }
        text += "\n";
        for (const auto& referrer : entry.referrers) text += format("%p : ", referrer.first) + referrer.second + "\n";
        // A light userdata key identifies the object without keeping it alive, so the result does
        // not hold what it lists.
        lua_pushlightuserdata(L, const_cast<void*>(item.first));
        lua_pushlstring(L, text.data(), text.size());
        lua_rawset(L, -3);
      }
    }
  }

 private:
  void visit(int index) {
    lua_State* L = m_L;
    // A raised error would skip the walker's destructor; a part left unwalked is the lesser harm.
    if (!lua_checkstack(L, 8)) return;
    const void* self = lua_topointer(L, index);
    switch (lua_type(L, index)) {
      case LUA_TTABLE:
        visitTable(index, self);
        break;
      case LUA_TFUNCTION:
        visitFunction(index, self);
        break;
      case LUA_TUSERDATA:
        if (lua_getmetatable(L, index)) mark(self, "[metatable]");
        lua_getfenv(L, index);
        if (lua_istable(L, -1))
          mark(self, "[uservalue]");
        else
          lua_pop(L, 1);
        break;
      case LUA_TTHREAD:
        visitThread(index, self);
        break;
      default:
        break;
    }
  }

  void visitTable(int index, const void* self) {
    lua_State* L = m_L;
    bool weakKeys = false;
    bool weakValues = false;
    if (lua_getmetatable(L, index)) {
      lua_pushstring(L, "__mode");
      lua_rawget(L, -2);
      if (lua_type(L, -1) == LUA_TSTRING) {
        const std::string mode = lua_tostring(L, -1);
        weakKeys = mode.find('k') != std::string::npos;
        weakValues = mode.find('v') != std::string::npos;
      }
      lua_pop(L, 1);
      mark(self, "[metatable]");
    }
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
      if (weakValues) {
        // A weak reference does not keep its target alive, so it is no link; the target appears
        // only if something else leads to it.
        lua_pop(L, 1);
      } else {
        mark(self, keyLink(-2));
      }
      if (!weakKeys) {
        // mark pops what it is given, while lua_next needs the original key left on top to find
        // the next pair.
        lua_pushvalue(L, -1);
        mark(self, "[key]");
      }
    }
  }

  std::string keyLink(int index) {
    lua_State* L = m_L;
    // Switching on the type first keeps lua_tolstring away from number keys, which it would turn
    // into strings in place and so confuse lua_next.
    switch (lua_type(L, index)) {
      case LUA_TNIL:
        return "[nil]";
      case LUA_TBOOLEAN:
        return format("[%s]", lua_toboolean(L, index) ? "true" : "false");
      case LUA_TNUMBER:
        // Six significant digits are kept: 1 gives [1], but 1234567 gives [1.23457e+06], so large
        // neighbouring keys can read the same.
        return format("[%lg]", static_cast<double>(lua_tonumber(L, index)));
      case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return std::string(text, length);
      }
      default:
        return format("[%s:%p]", lua_typename(L, lua_type(L, index)), lua_topointer(L, index));
    }
  }

  void visitFunction(int index, const void* self) {
    lua_State* L = m_L;
    // This reference survives the insertions mark makes below: an unordered_map may rehash but
    // does not move its elements.
    Entry& entry = m_entries[self];
    lua_getfenv(L, index);
    if (lua_istable(L, -1))
      mark(self, "[environment]");
    else
      lua_pop(L, 1);
    int upvalues = 0;
    for (int i = 1;; ++i) {
      const char* name = lua_getupvalue(L, index, i);
      if (name == nullptr) break;
      ++upvalues;
      mark(self, name[0] != 0 ? name : "[upvalue]");
    }
    if (lua_iscfunction(L, index)) {
      if (upvalues == 0) m_entries[self].reported = false;
      return;
    }
    lua_Debug info;
    // The > option pops the function it describes, so a copy is spent and the original stays for
    // run to pop.
    lua_pushvalue(L, index);
    if (lua_getinfo(L, ">S", &info)) entry.source = format("%s:%d", info.short_src, info.linedefined);
  }

  void visitThread(int index, const void* self) {
    lua_State* L = m_L;
    lua_State* thread = lua_tothread(L, index);
    std::string source;
    lua_Debug info;
    // Level 0 of the calling thread is snapshot itself, so that thread starts at level 1; other
    // threads start at their innermost frame.
    for (int level = thread == L ? 1 : 0; lua_getstack(thread, level, &info); ++level) {
      lua_getinfo(thread, "Sl", &info);
      source += info.short_src;
      if (info.currentline >= 0) source += format(":%d ", info.currentline);
      for (int local = 1;; ++local) {
        // lua_getlocal pushes on the inspected thread's own stack, which visit's check does not
        // cover for another thread. Without room, the rest of this frame's locals are skipped.
        if (!lua_checkstack(thread, 1)) break;
        const char* name = lua_getlocal(thread, &info, local);
        if (name == nullptr) break;
        std::string link = format("%s : %s:%d", name, info.short_src, info.currentline);
        if (link.size() > 127) link.resize(127);
        // mark reads from the calling thread's stack, so the value has to move there first.
        if (thread != L) lua_xmove(thread, L, 1);
        mark(self, std::move(link));
      }
    }
    m_entries[self].source = source;
  }

  lua_State* m_L;
  int m_queue = 0;
  int m_queued = 0;
  std::unordered_map<const void*, Entry> m_entries;
};

int snapshot(lua_State* L) {
  lua_settop(L, 0);
  Walker walker(L);
  // Pushing turns the pseudo-index into an ordinary value that mark can queue; as the root, it
  // gets a null referrer.
  lua_pushvalue(L, LUA_REGISTRYINDEX);
  walker.mark(nullptr, "[registry]");
  walker.run();
  walker.pushResult();
  return 1;
}

}  // namespace

void registerLuaStackSnapshot(lua_State* L) {
  if (lua_pushthread(L) != 1) {
    lua_pop(L, 1);
    luaL_error(L, "Must require in main thread");
    return;
  }
  // Puts the main thread within reach of a walk that starts at the registry, so its locals are
  // linked even when a coroutine takes the snapshot.
  lua_setfield(L, LUA_REGISTRYINDEX, "mainthread");
  lua_register(L, "CCLuaStackSnapshot", snapshot);
}

}  // namespace cocos2d
