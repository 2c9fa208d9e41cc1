#pragma once

extern "C" {
#include <lua.h>
}

// The lsqlite3 API over SQLite: sqlite3.open / open_memory give database
// objects, whose prepare gives statements with bound values. Failures are
// answered the way lsqlite3 answers them: result codes, or nil with the code
// and SQLite's message.
int luaopen_lsqlite3(lua_State* L);
