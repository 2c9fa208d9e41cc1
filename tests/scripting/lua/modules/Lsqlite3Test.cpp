/*
 * Exercises the lsqlite3 binding from Lua, with SQLite doing the real work. The fixture opens an
 * in-memory database with a scores table and keeps it in the global db, which the tests fill and
 * query through run and eval. Statements follow SQLite's own cycle: prepare, bind, step until
 * DONE, then reset for another round or finalize. The tests also separate failures that come back
 * as result codes from misuse that raises a Lua error, and cover files on disk and object
 * lifetimes.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/scripting/lua/LuaTestSupport.h"
#include "tests/support/ScratchFolder.h"

namespace cocos2d {
namespace {

// A test starts with an empty scores table, because the database lives in memory and is created
// again in SetUp.
class Lsqlite3 : public testing::LuaHostTest {
 protected:
  void SetUp() override {
    LuaHostTest::SetUp();
    run("sqlite3 = require 'lsqlite3'\n"
        "db = sqlite3.open_memory()\n"
        "db:exec('CREATE TABLE scores (id INTEGER PRIMARY KEY, name TEXT, points INTEGER, ratio REAL, "
        "photo BLOB)')");
  }

  void TearDown() override {
    // This comes before the base teardown because it still executes Lua. Clearing db and
    // collecting also gives the finalizers of abandoned statements a chance to run here. The check
    // for nil covers a setup that failed before db was assigned.
    run("if db then db:close() end db = nil collectgarbage()");
    LuaHostTest::TearDown();
  }
};

TEST_F(Lsqlite3, ExecRunsStatementsAndReportsRowsToItsCallback) {
  EXPECT_EQ(eval("db:exec(\"INSERT INTO scores (name, points) VALUES ('ada', 10); "
                 "INSERT INTO scores (name, points) VALUES ('bob', NULL)\")"),
            "0");
  // changes counts the rows of the latest INSERT, while total_changes adds up both statements of
  // the exec call.
  EXPECT_EQ(eval("db:changes()"), "1");
  EXPECT_EQ(eval("db:total_changes()"), "2");
  // id is an INTEGER PRIMARY KEY, which SQLite makes the row id itself, so the second row gets 2.
  EXPECT_EQ(eval("db:last_insert_rowid()"), "2");
  // The value given after the callback ('u') comes back as its first argument. Returning 0 asks
  // for the next row. A NULL column is nil in values, so points goes through tostring; joining nil
  // directly would raise an error for bob.
  run("rows = {}\n"
      "result = db:exec('SELECT name, points FROM scores ORDER BY id', function(udata, columns, values, names)\n"
      "  rows[#rows + 1] = udata .. ':' .. columns .. ':' .. names[1] .. '=' .. values[1] .. ',' .. names[2] .. '=' "
      ".. tostring(values[2])\n"
      "  return 0\n"
      "end, 'u')");
  EXPECT_EQ(eval("result"), "0");
  EXPECT_EQ(eval("table.concat(rows, ' ')"), "u:2:name=ada,points=10 u:2:name=bob,points=nil");

  // The table holds two rows, so a count of 1 shows that the second was not delivered.
  run("seen = 0 result = db:exec('SELECT * FROM scores', function() seen = seen + 1 return 1 end)");
  EXPECT_EQ(eval("seen"), "1") << "a non-zero answer stops the statement";
  EXPECT_EQ(eval("result == sqlite3.ABORT"), "true");
}

TEST_F(Lsqlite3, PreparedStatementsBindValuesByPositionNameAndIndex) {
  run("stmt = db:prepare('INSERT INTO scores (name, points, ratio, photo) VALUES (?, ?, ?, ?)')");
  EXPECT_EQ(eval("stmt:bind_parameter_count()"), "4");
  EXPECT_EQ(eval("stmt:bind_values('ada', 12, 0.5, nil)"), "0");
  EXPECT_EQ(eval("stmt:step() == sqlite3.DONE"), "true");
  // SQLite refuses new bindings on a statement that has been stepped until it is reset. Reset
  // keeps the old bindings, so the four parameters are bound again for the second row.
  EXPECT_EQ(eval("stmt:reset()"), "0");
  EXPECT_EQ(eval("stmt:bind(1, 'bob')"), "0");
  // 3e10 does not fit 32 bits. It must still arrive as an integer, which the type and text checks
  // on this row confirm below.
  EXPECT_EQ(eval("stmt:bind(2, 3e10)"), "0");
  // A boolean is bound as a number: true is read back from ratio as 1.
  EXPECT_EQ(eval("stmt:bind(3, true)"), "0");
  // The zero byte must not cut the blob short; its length of 3 is checked on reading.
  EXPECT_EQ(eval("stmt:bind_blob(4, 'a\\0b')"), "0");
  EXPECT_EQ(eval("stmt:step() == sqlite3.DONE"), "true");
  EXPECT_EQ(eval("stmt:finalize()"), "0");

  run("named = db:prepare('INSERT INTO scores (name, points) VALUES (:name, $points)')");
  EXPECT_EQ(eval("named:bind_parameter_name(1)"), ":name");
  // The table's keys leave out the marks ':' and '$' that the SQL puts before the names.
  EXPECT_EQ(eval("named:bind_names({name = 'cy', points = 7})"), "0");
  EXPECT_EQ(eval("named:step() == sqlite3.DONE"), "true");
  run("named:finalize()");

  // With a bound of 5 the rows come in the order cy (7), ada (12), bob (30000000000), so three
  // steps answer ROW and the fourth DONE.
  run("query = db:prepare('SELECT name, points, ratio, photo FROM scores WHERE points > ? ORDER BY points')");
  EXPECT_EQ(eval("query:columns()"), "4");
  EXPECT_EQ(eval("query:bind_values(5)"), "0");
  EXPECT_EQ(eval("query:step() == sqlite3.ROW"), "true");
  EXPECT_EQ(eval("table.concat(query:get_names(), ',')"), "name,points,ratio,photo");
  // Columns count from 0 here, whereas the bind calls above count parameters from 1.
  EXPECT_EQ(eval("query:get_value(0) .. query:get_value(1)"), "cy7");
  EXPECT_EQ(eval("query:step() == sqlite3.ROW"), "true");
  EXPECT_EQ(eval("query:get_named_values().ratio"), "0.5");
  EXPECT_EQ(eval("query:step() == sqlite3.ROW"), "true");
  run("name, points, ratio, photo = query:get_uvalues()");
  EXPECT_EQ(eval("name .. ' ' .. string.format('%.0f', points) .. ' ' .. ratio .. ' ' .. #photo"),
            "bob 30000000000 1 3");
  EXPECT_EQ(eval("query:get_type(1)"), "INTEGER");
  EXPECT_EQ(eval("query:step() == sqlite3.DONE"), "true");
  run("query:finalize()");
}

TEST_F(Lsqlite3, BoundTextIsDataNotSql) {
  // The text closes a quote and carries a second statement. Bound as a parameter, it is never
  // parsed as SQL, so it should be stored letter for letter.
  run("stmt = db:prepare('INSERT INTO scores (name) VALUES (?)')\n"
      "stmt:bind_values(\"x'); DROP TABLE scores; --\")\n"
      "stmt:step() stmt:finalize()");
  // Preparing this query would fail if the table had been dropped, so a single column name also
  // shows that scores still exists.
  EXPECT_EQ(eval("#db:prepare('SELECT name FROM scores'):get_names()"), "1");
  run("for name in db:urows('SELECT name FROM scores') do stored = name end");
  EXPECT_EQ(eval("stored"), "x'); DROP TABLE scores; --");
}

TEST_F(Lsqlite3, RowIteratorsGiveArraysNamedTablesAndValues) {
  run("db:exec(\"INSERT INTO scores (name, points) VALUES ('a', 1), ('b', 2), ('c', 3)\")");
  // rows gives an array indexed from 1, nrows a table keyed by column name, and urows the columns
  // as separate loop variables. The three loops must build the same text.
  run("out = {} for row in db:rows('SELECT name, points FROM scores ORDER BY id') do out[#out + 1] = row[1] .. "
      "row[2] end");
  EXPECT_EQ(eval("table.concat(out, ' ')"), "a1 b2 c3");
  run("out = {} for row in db:nrows('SELECT name, points FROM scores ORDER BY id') do out[#out + 1] = row.name .. "
      "row.points end");
  EXPECT_EQ(eval("table.concat(out, ' ')"), "a1 b2 c3");
  run("out = {} for name, points in db:urows('SELECT name, points FROM scores ORDER BY id') do out[#out + 1] = "
      "name .. points end");
  EXPECT_EQ(eval("table.concat(out, ' ')"), "a1 b2 c3");

  // The bound value 2 survives the reset between the loops, so the second loop finds b and c again
  // without another bind_values.
  run("stmt = db:prepare('SELECT name FROM scores WHERE points >= ? ORDER BY id') stmt:bind_values(2)\n"
      "out = {} for row in stmt:nrows() do out[#out + 1] = row.name end\n"
      "for row in stmt:nrows() do out[#out + 1] = row.name end stmt:finalize()");
  EXPECT_EQ(eval("table.concat(out, ' ')"), "b c b c") << "a statement's iterator resets it at the end";
}

TEST_F(Lsqlite3, ErrorsAreReportedAsLsqlite3ReportsThem) {
  // SQL mistakes are answered as codes and leave the script running; errcode and errmsg then
  // describe the latest failure of the connection.
  EXPECT_EQ(eval("db:exec('SELEC nonsense') == sqlite3.ERROR"), "true");
  EXPECT_EQ(eval("db:errcode() == sqlite3.ERROR"), "true");
  EXPECT_NE(eval("db:errmsg()").find("syntax error"), std::string::npos);

  run("stmt, code = db:prepare('SELECT * FROM missing')");
  EXPECT_EQ(eval("stmt"), "nil");
  EXPECT_EQ(eval("code == sqlite3.ERROR"), "true");
  EXPECT_NE(eval("db:error_message()").find("no such table: missing"), std::string::npos);

  // The duplicate is valid SQL, so prepare succeeds and the violation appears when the statement
  // is stepped.
  run("db:exec('CREATE TABLE unique_names (name TEXT UNIQUE)')\n"
      "db:exec(\"INSERT INTO unique_names VALUES ('x')\")\n"
      "stmt = db:prepare(\"INSERT INTO unique_names VALUES ('x')\")");
  EXPECT_EQ(eval("stmt:step() == sqlite3.CONSTRAINT"), "true");
  run("stmt:finalize()");

  struct Case {
    const char* code;
    const char* message;
  };
  // These calls raise instead of answering a code. The ranges in the messages show the two ways of
  // counting: one parameter is [1..1], one column is [0..0]. An error inside an exec callback
  // travels out through exec to the caller.
  for (auto [code, message] : {
           Case{"for row in db:nrows('SELECT * FROM missing') do end", "no such table: missing"},
           {"db:prepare('SELECT ?'):bind_values(1, 2)", "incorrect number of parameters to bind (2 given, 1 to bind)"},
           {"db:prepare('SELECT ?'):bind(2, 1)", "index out of range [1..1]"},
           {"db:prepare('SELECT 1'):get_value(3)", "index out of range [0..0]"},
           {"db:prepare('SELECT ?'):bind(1, {})", "incorrect argument type"},
           {"local s = db:prepare('SELECT 1') s:finalize() s:step()", "attempt to use closed vm"},
           {"db:exec('SELECT 1', function() error('callback broke') end)", "callback broke"},
       }) {
    run(std::string("ok, message = pcall(function() ") + code + " end)");
    EXPECT_EQ(eval("ok"), "false") << code;
    EXPECT_NE(eval("message").find(message), std::string::npos) << code << ": " << eval("message");
  }

  // A closed database object can still be asked isopen, but using it for SQL raises an error.
  run("closed = sqlite3.open_memory() closed:close()");
  EXPECT_EQ(eval("closed:isopen()"), "false");
  run("ok, message = pcall(function() return closed:exec('SELECT 1') end)");
  EXPECT_NE(eval("message").find("attempt to use closed sqlite database"), std::string::npos);
}

TEST_F(Lsqlite3, AFileDatabaseKeepsItsRowsAcrossOpens) {
  testing::ScratchFolder folder;
  const std::string path = folder.path("save.db");
  // The path is pasted between single quotes, so it must contain neither a quote nor a backslash.
  // The statement is left open on purpose when the file is closed, and stars is twice the level.
  run("file = sqlite3.open('" + path +
      "')\n"
      "file:exec('CREATE TABLE progress (level INTEGER, stars INTEGER)')\n"
      "insert = file:prepare('INSERT INTO progress VALUES (?, ?)')\n"
      "for level = 1, 3 do insert:bind_values(level, level * 2) insert:step() insert:reset() end\n"
      "file:close()");
  EXPECT_EQ(eval("insert:isopen()"), "false") << "closing the database finalizes its statements";
  run("file = sqlite3.open('" + path +
      "')\n"
      "total = 0 for stars in file:urows('SELECT stars FROM progress') do total = total + stars end\n"
      "file:close()");
  // The three rows hold 2, 4 and 6 stars, which add up to 12.
  EXPECT_EQ(eval("total"), "12");

  // SQLite creates a missing file but not missing folders. Open then answers nil, the code and the
  // message in place of a database.
  run("missing, code, message = sqlite3.open('" + folder.path("no/such/folder/x.db") + "')");
  EXPECT_EQ(eval("missing"), "nil");
  EXPECT_EQ(eval("code == sqlite3.CANTOPEN"), "true");
  EXPECT_NE(eval("message").find("unable to open database file"), std::string::npos);
}

TEST_F(Lsqlite3, StatementsOutlivingTheirDatabaseObjectAreSafe) {
  // Once other is nil, nothing in the script refers to the database object, and the full
  // collections let its finalizer run while orphan is still held. The statement must keep working
  // after that.
  run("local other = sqlite3.open_memory()\n"
      "orphan = other:prepare('SELECT 1')\n"
      "other = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(eval("orphan:step() == sqlite3.ROW"), "true");
  run("orphan = nil collectgarbage()");
  // complete looks for the closing semicolon and needs no open database.
  EXPECT_EQ(eval("sqlite3.complete('SELECT 1;')"), "true");
  EXPECT_EQ(eval("sqlite3.complete('SELECT 1')"), "false");
}

}  // namespace
}  // namespace cocos2d
