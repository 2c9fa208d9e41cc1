/*
 * Wraps SQLite for Lua scripts as two userdata types, databases and prepared statements, plus a
 * module table with open functions and result codes. A statement holds a counted reference to its
 * database's shared record, and the record lists the live statements, so that closing the database
 * can finalize them and either object can be collected first. Rows reach a script by stepping a
 * statement and calling getters, through closures used as for-loop iterators, or through a
 * callback given to exec.
 */
#include "scripting/lua/modules/lsqlite3.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <unordered_set>

extern "C" {
#include <lauxlib.h>
}

namespace {

// The two names are the registry keys of the metatables. luaL_checkudata compares by them, so a
// statement passed where a database is expected raises an argument error.
const char kDatabaseType[] = "sqlite3 db";
const char kStatementType[] = "sqlite3 stmt";

struct Statement;

// Shared by the database userdata and each of its statements, so that either
// may be collected first (lua_close runs finalizers in no promised order).
struct Database {
  // Null once closed; the record itself lives on until its last reference goes.
  sqlite3* handle = nullptr;
  // The 1 stands for the database userdata; each statement object adds one more.
  int references = 1;
  // Holds just the statements whose vm is live: they enter when prepared and leave when finalized.
  std::unordered_set<Statement*> statements;
};

// Lua frees the box with its userdata, so it holds only a pointer to the record, which statements
// may need for longer.
struct DatabaseBox {
  Database* db;
};

// Lives in its userdata; Lua never moves userdata, so the database may keep
// its address.
struct Statement {
  // Null after finalizing, and also when the SQL text held no statement.
  sqlite3_stmt* vm;
  Database* db;
};

// Frees the record, not the SQLite handle. The handle is closed by then, because databaseCollect
// closes it before giving up the userdata's own reference.
void releaseDatabase(Database* db) {
  if (--db->references == 0) delete db;
}

// A second call does nothing. The erase matters because the set must not keep a pointer to
// userdata that Lua is about to free.
void finalizeStatement(Statement* statement) {
  if (statement->vm == nullptr) return;
  sqlite3_finalize(statement->vm);
  statement->vm = nullptr;
  statement->db->statements.erase(statement);
}

// Statements die with their database: SQLite refuses to close under live ones.
int closeDatabase(Database* db) {
  if (db->handle == nullptr) return SQLITE_OK;
  // The set is cleared after the loop: calling finalizeStatement here would erase the entry the
  // loop stands on and invalidate its iterator.
  for (Statement* statement : db->statements) {
    sqlite3_finalize(statement->vm);
    statement->vm = nullptr;
  }
  db->statements.clear();
  const int result = sqlite3_close(db->handle);
  db->handle = nullptr;
  return result;
}

// Raises for any other type and for a closed database, so callers can use the returned handle
// without testing it.
Database* checkDatabase(lua_State* L, int index) {
  auto* box = static_cast<DatabaseBox*>(luaL_checkudata(L, index, kDatabaseType));
  if (box->db->handle == nullptr) luaL_argerror(L, index, "attempt to use closed sqlite database");
  return box->db;
}

// A live vm also means an open database, since closing a database clears the vm of its statements.
// statementLastInsertRowid relies on this when it uses db->handle.
Statement* checkStatement(lua_State* L, int index) {
  auto* statement = static_cast<Statement*>(luaL_checkudata(L, index, kStatementType));
  if (statement->vm == nullptr) luaL_argerror(L, index, "attempt to use closed vm");
  return statement;
}

void pushDatabase(lua_State* L, Database* db) {
  auto* box = static_cast<DatabaseBox*>(lua_newuserdata(L, sizeof(DatabaseBox)));
  // Set before the metatable is attached, so that the finalizer does not meet an unset pointer.
  box->db = db;
  luaL_getmetatable(L, kDatabaseType);
  lua_setmetatable(L, -2);
}

// Prepares the first statement of sql. Pushes the statement object (answering
// true), or nothing (answering false: SQLite's code and message are on db).
// The statement holds the database object (at dbIndex) in its environment, so
// the database stays open while a statement of it is alive.
bool prepareStatement(lua_State* L, int dbIndex, Database* db, const char* sql, size_t length, const char** tail) {
  sqlite3_stmt* vm = nullptr;
  // SQLite takes the length as an int, and a larger one could turn negative, which SQLite reads as
  // "up to the first zero byte".
  if (length > static_cast<size_t>(INT_MAX)) luaL_error(L, "SQL text too long");
  if (sqlite3_prepare_v2(db->handle, sql, static_cast<int>(length), &vm, tail) != SQLITE_OK) {
    sqlite3_finalize(vm);
    return false;
  }
  auto* statement = static_cast<Statement*>(lua_newuserdata(L, sizeof(Statement)));
  // Both fields and the reference count are set before the metatable goes on, because from then on
  // __gc may run for this object, and it gives that reference back.
  statement->vm = nullptr;
  statement->db = db;
  ++db->references;
  luaL_getmetatable(L, kStatementType);
  lua_setmetatable(L, -2);
  lua_createtable(L, 1, 0);
  lua_pushvalue(L, dbIndex);
  lua_rawseti(L, -2, 1);
  lua_setfenv(L, -2);
  // Text without a statement (empty, only a comment) gives a closed one.
  if (vm != nullptr) {
    statement->vm = vm;
    db->statements.insert(statement);
  }
  return true;
}

// Goes by the storage class of the value itself, not by the column's declared type; NULL falls to
// the default and becomes nil. Integers pass through lua_Number, so with doubles those beyond 2^53
// may be rounded.
void pushColumn(lua_State* L, sqlite3_stmt* vm, int column) {
  switch (sqlite3_column_type(vm, column)) {
    case SQLITE_INTEGER:
      lua_pushnumber(L, static_cast<lua_Number>(sqlite3_column_int64(vm, column)));
      break;
    case SQLITE_FLOAT:
      lua_pushnumber(L, sqlite3_column_double(vm, column));
      break;
    case SQLITE_TEXT:
      // Passing the length keeps zero bytes that lie inside the text.
      lua_pushlstring(L, reinterpret_cast<const char*>(sqlite3_column_text(vm, column)),
                      static_cast<size_t>(sqlite3_column_bytes(vm, column)));
      break;
    case SQLITE_BLOB:
      lua_pushlstring(L, static_cast<const char*>(sqlite3_column_blob(vm, column)),
                      static_cast<size_t>(sqlite3_column_bytes(vm, column)));
      break;
    default:
      lua_pushnil(L);
      break;
  }
}

// Numbers that are whole and fit 64 bits bind as integers, so integer
// columns compare and sort as the script expects.
int bindValue(lua_State* L, sqlite3_stmt* vm, int parameter, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
      return sqlite3_bind_null(vm, parameter);
    case LUA_TBOOLEAN:
      return sqlite3_bind_int(vm, parameter, lua_toboolean(L, index));
    case LUA_TNUMBER: {
      const lua_Number n = lua_tonumber(L, index);
      // So 3.0 binds as the integer 3 and 2.5 as a double. The upper bound is exclusive because
      // 2^63 itself does not fit. Infinity fails the range test and NaN the floor test, so both
      // take the double path.
      if (std::floor(n) == n && n >= -9223372036854775808.0 && n < 9223372036854775808.0)
        return sqlite3_bind_int64(vm, parameter, static_cast<sqlite3_int64>(n));
      return sqlite3_bind_double(vm, parameter, n);
    }
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      // SQLITE_TRANSIENT makes SQLite copy the bytes at once, as Lua may collect the string before
      // the statement runs.
      return sqlite3_bind_text64(vm, parameter, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default:
      return luaL_argerror(L, index, "incorrect argument type (nil, boolean, number or string expected)");
  }
}

// ---- statements

int statementIsOpen(lua_State* L) {
  // Checks the type alone, because checkStatement would raise for the very statements this has to
  // report as closed.
  auto* statement = static_cast<Statement*>(luaL_checkudata(L, 1, kStatementType));
  lua_pushboolean(L, statement->vm != nullptr);
  return 1;
}

// Hands back SQLite's code unchanged: ROW when a row can be read, DONE at the end, otherwise an
// error code. A failure here raises no Lua error, so the script has to look at the result.
int statementStep(lua_State* L) {
  lua_pushinteger(L, sqlite3_step(checkStatement(L, 1)->vm));
  return 1;
}

// Rewinds the statement so that it can be stepped again; bound values stay. The code repeats the
// error of the last step if that failed, so it does not mean that the reset itself failed.
int statementReset(lua_State* L) {
  lua_pushinteger(L, sqlite3_reset(checkStatement(L, 1)->vm));
  return 1;
}

// Does the work of finalizeStatement but passes on SQLite's code. A statement already closed gives
// OK instead of an error.
int statementFinalize(lua_State* L) {
  auto* statement = static_cast<Statement*>(luaL_checkudata(L, 1, kStatementType));
  int result = SQLITE_OK;
  if (statement->vm != nullptr) {
    result = sqlite3_finalize(statement->vm);
    statement->vm = nullptr;
    statement->db->statements.erase(statement);
  }
  lua_pushinteger(L, result);
  return 1;
}

// Runs as __gc. The vm has to go first, since finalizing erases from a set inside the record that
// releaseDatabase may delete. Clearing db keeps a second call, which a script can make through the
// method table, from dropping the reference twice.
int statementCollect(lua_State* L) {
  auto* statement = static_cast<Statement*>(luaL_checkudata(L, 1, kStatementType));
  finalizeStatement(statement);
  if (statement->db != nullptr) releaseDatabase(statement->db);
  statement->db = nullptr;
  return 0;
}

int statementToString(lua_State* L) {
  auto* statement = static_cast<Statement*>(luaL_checkudata(L, 1, kStatementType));
  if (statement->vm == nullptr)
    lua_pushfstring(L, "sqlite virtual machine (closed)");
  else
    lua_pushfstring(L, "sqlite virtual machine (%p)", static_cast<void*>(statement->vm));
  return 1;
}

int statementColumns(lua_State* L) {
  lua_pushinteger(L, sqlite3_column_count(checkStatement(L, 1)->vm));
  return 1;
}

// Columns count from 0, as in SQLite. With 3 columns 0 to 2 are accepted, and 3 raises "index out
// of range [0..2]".
int checkColumn(lua_State* L, sqlite3_stmt* vm, int argument) {
  const int column = luaL_checkint(L, argument);
  const int count = sqlite3_column_count(vm);
  if (column < 0 || column >= count)
    luaL_argerror(L, argument, lua_pushfstring(L, "index out of range [0..%d]", count - 1));
  return column;
}

int statementGetValue(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  pushColumn(L, vm, checkColumn(L, vm, 2));
  return 1;
}

int statementGetName(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  lua_pushstring(L, sqlite3_column_name(vm, checkColumn(L, vm, 2)));
  return 1;
}

// SQLite knows a declared type just for results that come straight from a table column; an
// expression such as count(*) gives nil.
int statementGetType(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  const char* declared = sqlite3_column_decltype(vm, checkColumn(L, vm, 2));
  if (declared != nullptr)
    lua_pushstring(L, declared);
  else
    lua_pushnil(L);
  return 1;
}

// What one row read pushes: the values, names or declared types of every
// column, as an array (from 1), as a table by name, or as separate values.
enum class ColumnPart { Value, Name, Type };
enum class RowShape { Array, Named, Unpacked };

// Meant for names and types; pushRow deals with values before it gets here. The result can be
// null, which the caller turns into nil.
const char* columnText(sqlite3_stmt* vm, int column, ColumnPart part) {
  return part == ColumnPart::Name ? sqlite3_column_name(vm, column) : sqlite3_column_decltype(vm, column);
}

// Answers how many Lua results it left: one per column when unpacked, otherwise the single table.
// Callers return this number straight to Lua.
int pushRow(lua_State* L, sqlite3_stmt* vm, ColumnPart part, RowShape shape) {
  const int count = sqlite3_column_count(vm);
  if (shape == RowShape::Unpacked) {
    luaL_checkstack(L, count, "too many columns");
  } else {
    lua_createtable(L, shape == RowShape::Array ? count : 0, shape == RowShape::Named ? count : 0);
  }
  for (int column = 0; column < count; ++column) {
    // Columns of the same name share one key, so the later one wins; a script that needs both has
    // to rename one in its SQL.
    if (shape == RowShape::Named) lua_pushstring(L, sqlite3_column_name(vm, column));
    if (part == ColumnPart::Value) {
      pushColumn(L, vm, column);
    } else {
      const char* text = columnText(vm, column, part);
      if (text != nullptr)
        lua_pushstring(L, text);
      else
        lua_pushnil(L);
    }
    // Column 0 lands at index 1. A NULL stores nil and leaves a hole, so # on the array is no
    // dependable column count.
    if (shape == RowShape::Array)
      lua_rawseti(L, -2, column + 1);
    else if (shape == RowShape::Named)
      lua_rawset(L, -3);
  }
  return shape == RowShape::Unpacked ? count : 1;
}

// The choice is made by template arguments because a luaL_Reg entry is a plain function pointer
// and has no room for extra parameters.
template <ColumnPart part, RowShape shape>
int statementGetRow(lua_State* L) {
  return pushRow(L, checkStatement(L, 1)->vm, part, shape);
}

int statementBindParameterCount(lua_State* L) {
  lua_pushinteger(L, sqlite3_bind_parameter_count(checkStatement(L, 1)->vm));
  return 1;
}

// Parameters count from 1, unlike columns: with 2 of them, 0 and 3 are refused.
int checkParameter(lua_State* L, sqlite3_stmt* vm, int argument) {
  const int parameter = luaL_checkint(L, argument);
  const int count = sqlite3_bind_parameter_count(vm);
  if (parameter < 1 || parameter > count)
    luaL_argerror(L, argument, lua_pushfstring(L, "index out of range [1..%d]", count));
  return parameter;
}

// The name comes with its prefix, such as ":x"; a plain ? has none and gives nil.
int statementBindParameterName(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  const char* name = sqlite3_bind_parameter_name(vm, checkParameter(L, vm, 2));
  if (name != nullptr)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
  return 1;
}

int statementBind(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  const int parameter = checkParameter(L, vm, 2);
  // Fills a missing value with nil, so bind(1) binds NULL, and drops extra arguments.
  lua_settop(L, 3);
  lua_pushinteger(L, bindValue(L, vm, parameter, 3));
  return 1;
}

// Stores the bytes of a Lua string as a BLOB, where bind would store them as text. SQLite compares
// the two as different types, so the choice shows in queries.
int statementBindBlob(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  const int parameter = checkParameter(L, vm, 2);
  size_t length = 0;
  const char* bytes = luaL_checklstring(L, 3, &length);
  lua_pushinteger(L, sqlite3_bind_blob64(vm, parameter, bytes, length, SQLITE_TRANSIENT));
  return 1;
}

// Wants exactly one value per parameter, and nil counts as one. Parameter n is at stack index n +
// 1, because the statement itself is at 1. The first failure ends the call with SQLite's code, and
// parameters bound before it stay bound.
int statementBindValues(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  const int given = lua_gettop(L) - 1;
  const int expected = sqlite3_bind_parameter_count(vm);
  if (given != expected)
    return luaL_error(L, "incorrect number of parameters to bind (%d given, %d to bind)", given, expected);
  for (int parameter = 1; parameter <= expected; ++parameter) {
    const int result = bindValue(L, vm, parameter, parameter + 1);
    if (result != SQLITE_OK) {
      lua_pushinteger(L, result);
      return 1;
    }
  }
  lua_pushinteger(L, SQLITE_OK);
  return 1;
}

// Named parameters (":x", "$x", "@x") take table.x; nameless ones table[i].
int statementBindNames(lua_State* L) {
  sqlite3_stmt* vm = checkStatement(L, 1)->vm;
  luaL_checktype(L, 2, LUA_TTABLE);
  const int count = sqlite3_bind_parameter_count(vm);
  for (int parameter = 1; parameter <= count; ++parameter) {
    const char* name = sqlite3_bind_parameter_name(vm, parameter);
    // The + 1 skips the prefix, so ":id" looks up "id". A numbered parameter such as "?5" has a
    // name too but matches none of the three marks, so it is looked up by its number.
    if (name != nullptr && (name[0] == ':' || name[0] == '$' || name[0] == '@'))
      lua_pushstring(L, name + 1);
    else
      lua_pushinteger(L, parameter);
    // This lookup honours __index, so defaults can come from a metatable. A key that is absent
    // gives nil and binds NULL without an error.
    lua_gettable(L, 2);
    const int result = bindValue(L, vm, parameter, -1);
    lua_pop(L, 1);
    if (result != SQLITE_OK) {
      lua_pushinteger(L, result);
      return 1;
    }
  }
  lua_pushinteger(L, SQLITE_OK);
  return 1;
}

// The rowid belongs to the connection, so it may come from an insert made through another
// statement of the same database.
int statementLastInsertRowid(lua_State* L) {
  Statement* statement = checkStatement(L, 1);
  lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(statement->db->handle)));
  return 1;
}

// Iterators: upvalue 1 the statement, upvalue 2 whether the iterator owns it
// (a db:rows statement is finalized at the end; a stmt:rows one is reset).
template <RowShape shape>
int rowIterator(lua_State* L) {
  // No type check is needed: the closures are made in statementRows and databaseRows, and both put
  // a statement in this upvalue.
  auto* statement = static_cast<Statement*>(lua_touserdata(L, lua_upvalueindex(1)));
  const bool owned = lua_toboolean(L, lua_upvalueindex(2)) != 0;
  if (statement->vm == nullptr) {
    // An owned statement is finalized when its rows run out, so one more call just ends the loop
    // again. A statement from stmt:rows belongs to the script, and finding it closed is an error.
    if (owned) return 0;
    return luaL_error(L, "attempt to use closed vm");
  }
  const int result = sqlite3_step(statement->vm);
  if (result == SQLITE_ROW) return pushRow(L, statement->vm, ColumnPart::Value, shape);
  if (result == SQLITE_DONE) {
    if (owned)
      finalizeStatement(statement);
    else
      sqlite3_reset(statement->vm);
    return 0;
  }
  // The message is copied into Lua before the finalize or reset below, which may change what
  // SQLite reports.
  lua_pushstring(L, sqlite3_errmsg(statement->db->handle));
  if (owned)
    finalizeStatement(statement);
  else
    sqlite3_reset(statement->vm);
  return lua_error(L);
}

// The closure keeps the statement referenced for as long as the loop runs. The statement is not
// reset first, so the rows go on from wherever it stands. The false marks it as the script's own,
// to be reset and not finalized at the end.
template <RowShape shape>
int statementRows(lua_State* L) {
  checkStatement(L, 1);
  lua_pushvalue(L, 1);
  lua_pushboolean(L, 0);
  lua_pushcclosure(L, rowIterator<shape>, 2);
  return 1;
}

// ---- databases

int databaseIsOpen(lua_State* L) {
  auto* box = static_cast<DatabaseBox*>(luaL_checkudata(L, 1, kDatabaseType));
  lua_pushboolean(L, box->db->handle != nullptr);
  return 1;
}

// Finalizes the statements too, so those still held by the script turn into closed ones. The
// record stays in place for them, and closing again gives OK.
int databaseClose(lua_State* L) {
  auto* box = static_cast<DatabaseBox*>(luaL_checkudata(L, 1, kDatabaseType));
  lua_pushinteger(L, closeDatabase(box->db));
  return 1;
}

// Closes while the record still exists, then gives up the userdata's reference. If statement
// objects remain, the last of them to be collected deletes the record.
int databaseCollect(lua_State* L) {
  auto* box = static_cast<DatabaseBox*>(luaL_checkudata(L, 1, kDatabaseType));
  if (box->db == nullptr) return 0;
  closeDatabase(box->db);
  releaseDatabase(box->db);
  box->db = nullptr;
  return 0;
}

int databaseToString(lua_State* L) {
  auto* box = static_cast<DatabaseBox*>(luaL_checkudata(L, 1, kDatabaseType));
  if (box->db == nullptr || box->db->handle == nullptr)
    lua_pushfstring(L, "sqlite database (closed)");
  else
    lua_pushfstring(L, "sqlite database (%p)", static_cast<void*>(box->db->handle));
  return 1;
}

// Reports on the connection's most recent call, so a script should read it before making another.
int databaseErrorCode(lua_State* L) {
  lua_pushinteger(L, sqlite3_errcode(checkDatabase(L, 1)->handle));
  return 1;
}

int databaseErrorMessage(lua_State* L) {
  lua_pushstring(L, sqlite3_errmsg(checkDatabase(L, 1)->handle));
  return 1;
}

int databaseLastInsertRowid(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(checkDatabase(L, 1)->handle)));
  return 1;
}

int databaseChanges(lua_State* L) {
  lua_pushinteger(L, sqlite3_changes(checkDatabase(L, 1)->handle));
  return 1;
}

int databaseTotalChanges(lua_State* L) {
  lua_pushinteger(L, sqlite3_total_changes(checkDatabase(L, 1)->handle));
  return 1;
}

// Asks queries running on this connection to stop at their next chance; they then end with
// INTERRUPT.
int databaseInterrupt(lua_State* L) {
  sqlite3_interrupt(checkDatabase(L, 1)->handle);
  return 0;
}

// The time is in milliseconds. Leaving it out passes 0, which turns waiting for locks off.
int databaseBusyTimeout(lua_State* L) {
  Database* db = checkDatabase(L, 1);
  lua_pushinteger(L, sqlite3_busy_timeout(db->handle, luaL_optint(L, 2, 0)));
  return 1;
}

// The script's own SQL text, prepared as given: nothing here assembles SQL.
int databasePrepare(lua_State* L) {
  Database* db = checkDatabase(L, 1);
  size_t length = 0;
  const char* sql = luaL_checklstring(L, 2, &length);
  const char* tail = nullptr;
  if (!prepareStatement(L, 1, db, sql, length, &tail)) {
    // SQL that does not compile raises no error here: the script gets nil and the code, and can
    // read the message with errmsg.
    lua_pushnil(L);
    lua_pushinteger(L, sqlite3_errcode(db->handle));
    return 2;
  }
  // The second result is the text after the first statement, so a script can work through a batch:
  // "SELECT 1; SELECT 2" gives the first statement and " SELECT 2".
  lua_pushstring(L, tail != nullptr ? tail : "");
  return 2;
}

// Prepares the first statement in the text and ignores what follows it, since no tail is asked
// for. The true upvalue makes the iterator the owner, which finalizes at the end or on an error;
// if the loop is left early, the collector does it.
template <RowShape shape>
int databaseRows(lua_State* L) {
  Database* db = checkDatabase(L, 1);
  size_t length = 0;
  const char* sql = luaL_checklstring(L, 2, &length);
  if (!prepareStatement(L, 1, db, sql, length, nullptr)) return luaL_error(L, "%s", sqlite3_errmsg(db->handle));
  lua_pushboolean(L, 1);
  lua_pushcclosure(L, rowIterator<shape>, 2);
  return 1;
}

// The exec callback runs inside SQLite: a Lua error must not unwind through
// it, so it is caught, the statement aborted, and the error raised afterwards.
struct ExecContext {
  lua_State* L;
  // Set when the Lua function raised; its message is then on top of the stack.
  bool failed;
};

int execRow(void* context, int columns, char** values, char** names) {
  auto* exec = static_cast<ExecContext*>(context);
  lua_State* L = exec->L;
  // Raising is not possible here, so a stack that cannot grow aborts the query. As failed stays
  // false, the script sees this as exec's result code.
  if (!lua_checkstack(L, 8)) return SQLITE_ABORT;
  // Indices 3 and 4 are the function and the user value that databaseExec fixed in place. The call
  // becomes f(user value, column count, values, names).
  lua_pushvalue(L, 3);
  lua_pushvalue(L, 4);
  lua_pushinteger(L, columns);
  lua_createtable(L, columns, 0);
  for (int i = 0; i < columns; ++i) {
    // A NULL is left out and reads as nil, so the function needs the column count to know the
    // row's width.
    if (values[i] == nullptr) continue;
    lua_pushstring(L, values[i]);
    lua_rawseti(L, -2, i + 1);
  }
  lua_createtable(L, columns, 0);
  for (int i = 0; i < columns; ++i) {
    lua_pushstring(L, names[i]);
    lua_rawseti(L, -2, i + 1);
  }
  if (lua_pcall(L, 4, 1, 0) != 0) {
    exec->failed = true;
    return SQLITE_ABORT;  // the error message stays on the stack
  }
  // A whole number other than 0 makes SQLite stop, and exec then answers ABORT. A function that
  // returns nothing lets the query go on.
  const int result = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 1);
  return result;
}

int databaseExec(lua_State* L) {
  Database* db = checkDatabase(L, 1);
  const char* sql = luaL_checkstring(L, 2);
  if (lua_isnoneornil(L, 3)) {
    // Without a function the statements all run and any rows are dropped.
    lua_pushinteger(L, sqlite3_exec(db->handle, sql, nullptr, nullptr, nullptr));
    return 1;
  }
  luaL_checktype(L, 3, LUA_TFUNCTION);
  // Brings the stack to exactly database, SQL, function and user value, nil if not given, because
  // execRow reads the last two by index.
  lua_settop(L, 4);
  ExecContext context{L, false};
  const int result = sqlite3_exec(db->handle, sql, execRow, &context, nullptr);
  // SQLite has returned by now, so the error, still on top of the stack, can be raised without
  // jumping over its frames.
  if (context.failed) return lua_error(L);
  lua_pushinteger(L, result);
  return 1;
}

// ---- module

int openDatabase(lua_State* L, const char* filename, int flags) {
  sqlite3* handle = nullptr;
  const int result = sqlite3_open_v2(filename, &handle, flags, nullptr);
  // SQLite usually gives a handle even when opening fails. It carries the details, so the code and
  // message are copied to Lua before it is closed; with no handle, both come from the result
  // itself. The script gets nil, code and message.
  if (result != SQLITE_OK) {
    lua_pushnil(L);
    lua_pushinteger(L, handle != nullptr ? sqlite3_errcode(handle) : result);
    lua_pushstring(L, handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(result));
    sqlite3_close(handle);
    return 3;
  }
  auto* db = new Database();
  db->handle = handle;
  pushDatabase(L, db);
  return 1;
}

// Without flags the file is opened for writing and created if missing. Flags given by the script
// replace this default and are not added to it.
int moduleOpen(lua_State* L) {
  const char* filename = luaL_checkstring(L, 1);
  const int flags = luaL_optint(L, 2, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  return openDatabase(L, filename, flags);
}

// Each call makes a separate database, which is gone once closed.
int moduleOpenMemory(lua_State* L) { return openDatabase(L, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); }

// Tells whether the text ends with a finished statement, as a prompt reading several lines needs
// to know; it does not check that the SQL is valid.
int moduleComplete(lua_State* L) {
  lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
  return 1;
}

int moduleVersion(lua_State* L) {
  lua_pushstring(L, sqlite3_libversion());
  return 1;
}

// The metatable is its own __index, so methods and metamethods live in one table. With a null name
// luaL_register fills the table on top of the stack and makes no global.
void registerMethods(lua_State* L, const char* type, const luaL_Reg* methods) {
  luaL_newmetatable(L, type);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  luaL_register(L, nullptr, methods);
  lua_pop(L, 1);
}

}  // namespace

// Registers both metatables, which later calls find by name, and leaves the module table as the
// result of require. No global is set, so scripts must keep that result.
int luaopen_lsqlite3(lua_State* L) {
  const luaL_Reg databaseMethods[] = {
      {"isopen", databaseIsOpen},
      {"close", databaseClose},
      {"exec", databaseExec},
      {"prepare", databasePrepare},
      {"rows", databaseRows<RowShape::Array>},
      {"nrows", databaseRows<RowShape::Named>},
      {"urows", databaseRows<RowShape::Unpacked>},
      {"errcode", databaseErrorCode},
      {"error_code", databaseErrorCode},
      {"errmsg", databaseErrorMessage},
      {"error_message", databaseErrorMessage},
      {"last_insert_rowid", databaseLastInsertRowid},
      {"changes", databaseChanges},
      {"total_changes", databaseTotalChanges},
      {"interrupt", databaseInterrupt},
      {"busy_timeout", databaseBusyTimeout},
      {"__tostring", databaseToString},
      {"__gc", databaseCollect},
      {nullptr, nullptr},
  };
  const luaL_Reg statementMethods[] = {
      {"isopen", statementIsOpen},
      {"step", statementStep},
      {"reset", statementReset},
      {"finalize", statementFinalize},
      {"columns", statementColumns},
      {"bind", statementBind},
      {"bind_blob", statementBindBlob},
      {"bind_values", statementBindValues},
      {"bind_names", statementBindNames},
      {"bind_parameter_count", statementBindParameterCount},
      {"bind_parameter_name", statementBindParameterName},
      {"get_value", statementGetValue},
      {"get_name", statementGetName},
      {"get_type", statementGetType},
      {"get_values", statementGetRow<ColumnPart::Value, RowShape::Array>},
      {"get_names", statementGetRow<ColumnPart::Name, RowShape::Array>},
      {"get_types", statementGetRow<ColumnPart::Type, RowShape::Array>},
      {"get_named_values", statementGetRow<ColumnPart::Value, RowShape::Named>},
      {"get_named_types", statementGetRow<ColumnPart::Type, RowShape::Named>},
      {"get_uvalues", statementGetRow<ColumnPart::Value, RowShape::Unpacked>},
      {"get_unames", statementGetRow<ColumnPart::Name, RowShape::Unpacked>},
      {"get_utypes", statementGetRow<ColumnPart::Type, RowShape::Unpacked>},
      {"rows", statementRows<RowShape::Array>},
      {"nrows", statementRows<RowShape::Named>},
      {"urows", statementRows<RowShape::Unpacked>},
      {"last_insert_rowid", statementLastInsertRowid},
      {"__tostring", statementToString},
      {"__gc", statementCollect},
      {nullptr, nullptr},
  };
  registerMethods(L, kDatabaseType, databaseMethods);
  registerMethods(L, kStatementType, statementMethods);

  const luaL_Reg functions[] = {
      {"open", moduleOpen}, {"open_memory", moduleOpenMemory}, {"complete", moduleComplete}, {"version", moduleVersion},
      {nullptr, nullptr},
  };
  lua_newtable(L);
  luaL_register(L, nullptr, functions);

  const struct {
    const char* name;
    int value;
  } constants[] = {
      {"OK", SQLITE_OK},
      {"ERROR", SQLITE_ERROR},
      {"INTERNAL", SQLITE_INTERNAL},
      {"PERM", SQLITE_PERM},
      {"ABORT", SQLITE_ABORT},
      {"BUSY", SQLITE_BUSY},
      {"LOCKED", SQLITE_LOCKED},
      {"NOMEM", SQLITE_NOMEM},
      {"READONLY", SQLITE_READONLY},
      {"INTERRUPT", SQLITE_INTERRUPT},
      {"IOERR", SQLITE_IOERR},
      {"CORRUPT", SQLITE_CORRUPT},
      {"NOTFOUND", SQLITE_NOTFOUND},
      {"FULL", SQLITE_FULL},
      {"CANTOPEN", SQLITE_CANTOPEN},
      {"PROTOCOL", SQLITE_PROTOCOL},
      {"EMPTY", SQLITE_EMPTY},
      {"SCHEMA", SQLITE_SCHEMA},
      {"TOOBIG", SQLITE_TOOBIG},
      {"CONSTRAINT", SQLITE_CONSTRAINT},
      {"MISMATCH", SQLITE_MISMATCH},
      {"MISUSE", SQLITE_MISUSE},
      {"NOLFS", SQLITE_NOLFS},
      {"FORMAT", SQLITE_FORMAT},
      {"RANGE", SQLITE_RANGE},
      {"NOTADB", SQLITE_NOTADB},
      {"ROW", SQLITE_ROW},
      {"DONE", SQLITE_DONE},
      {"INTEGER", SQLITE_INTEGER},
      {"FLOAT", SQLITE_FLOAT},
      {"TEXT", SQLITE_TEXT},
      {"BLOB", SQLITE_BLOB},
      {"NULL", SQLITE_NULL},
      {"OPEN_READONLY", SQLITE_OPEN_READONLY},
      {"OPEN_READWRITE", SQLITE_OPEN_READWRITE},
      {"OPEN_CREATE", SQLITE_OPEN_CREATE},
  };
  // The codes become plain fields, so a script can compare a step result with the module's ROW or
  // DONE.
  for (const auto& constant : constants) {
    lua_pushinteger(L, constant.value);
    lua_setfield(L, -2, constant.name);
  }
  return 1;
}
