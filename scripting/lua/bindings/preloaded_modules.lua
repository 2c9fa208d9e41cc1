-- The modules the engine puts in package.preload (LuaPreloadedModules.cpp),
-- for scripts to load with require: what each is for and the functions it
-- offers. Read by tolua_reference.lua for the reference's "Preloaded modules"
-- section and by the reference test, which requires each module in a running
-- Lua state and looks up every function listed here; for the modules written
-- here (complete = true) it also checks that this file lists every function the
-- module's table and its objects hold. Nothing loads it in a game.
--
-- A module: name (what require takes), from (where it comes from), text (what
-- it is for), into (the table the module adds its functions to, when require
-- gives no table of its own), complete, functions, objects (the functions of
-- objects the module makes: title, make (a Lua expression that makes one, the
-- module in `module`), functions), fields (a text on its other fields).
-- A function: {name, arguments, results, text}; a name with a dot is a function
-- of a table of the module (ltn12's "source.string").

local function socketModule(name, text, functions, fields, from)
  return {name = name, from = from or "Debian's LuaSocket (its modules written in Lua are built into the player)",
          text = text, functions = functions, fields = fields}
end

return {
  {
    name = "lsqlite3",
    from = "written here (`scripting/lua/modules/lsqlite3.cpp`) over Debian's SQLite 3",
    text = "SQLite databases: a file of tables that SQL reads and writes, such as a game's high scores in its " ..
           "writable folder (`CCFileUtils:sharedFileUtils():getWritablePath()`). Columns of SQLite's `INTEGER` " ..
           "and `FLOAT` types read as numbers, `TEXT` and `BLOB` as strings, `NULL` as nil; a whole Lua number " ..
           "binds as an integer, any other as a float, a boolean as 0 or 1, nil as `NULL`. Functions that answer " ..
           "a code answer one of the module's result codes: `OK` (0) when all went well.",
    complete = true,
    functions = {
      {"open", "(string filename, number flags = OPEN_READWRITE + OPEN_CREATE)", "database; or nil, code, message",
       "opens the database file, creating it when missing unless the flags leave `OPEN_CREATE` out"},
      {"open_memory", "()", "database; or nil, code, message", "a new database in memory, gone when closed"},
      {"complete", "(string sql)", "boolean", "whether the text ends a complete SQL statement"},
      {"version", "()", "string", "the version of SQLite"},
    },
    objects = {
      {title = "A database", make = "module.open_memory()", functions = {
        {"exec", "(string sql, function callback = nil, any value = nil)", "code",
         "runs every statement of the text; `callback(value, columns, values, names)` is called for each row, " ..
         "`values` and `names` arrays of texts from 1 (a `NULL` is nil), and a callback that answers a " ..
         "number other than 0 stops the statement (`exec` then answers `ABORT`)"},
        {"prepare", "(string sql)", "statement, string rest; or nil, code",
         "the first statement of the text, ready to bind and step, and the text after it"},
        {"rows", "(string sql)", "iterator",
         "for a loop: `for row in db:rows(sql)`, each row an array of its values from 1; an SQL text that " ..
         "does not prepare raises an error with SQLite's message"},
        {"nrows", "(string sql)", "iterator", "as `rows`, each row a table of its values by column name"},
        {"urows", "(string sql)", "iterator", "as `rows`, each row's values as separate loop variables"},
        {"close", "()", "code", "closes the database and finalizes its statements"},
        {"isopen", "()", "boolean", "whether the database is open"},
        {"errcode", "()", "code", "the code of the last call that failed"},
        {"error_code", "()", "code", "the same as `errcode`"},
        {"errmsg", "()", "string", "SQLite's message for the last call that failed"},
        {"error_message", "()", "string", "the same as `errmsg`"},
        {"last_insert_rowid", "()", "number", "the row id of the last row inserted"},
        {"changes", "()", "number", "the rows the last statement inserted, changed or deleted"},
        {"total_changes", "()", "number", "the rows changed since the database was opened"},
        {"interrupt", "()", "", "stops the statement running, which then fails with `INTERRUPT`"},
        {"busy_timeout", "(number milliseconds = 0)", "code",
         "how long to wait for a lock that another connection holds"},
      }},
      {title = "A statement", make = "module.open_memory():prepare('SELECT 1')", functions = {
        {"bind", "(number n, any value)", "code", "binds a value to parameter n, counted from 1"},
        {"bind_blob", "(number n, string bytes)", "code", "binds bytes as a `BLOB`"},
        {"bind_values", "(any ...)", "code",
         "binds one value to each parameter, in order; another count of values raises an error"},
        {"bind_names", "(table values)", "code",
         "binds each parameter named `:name`, `$name` or `@name` to `values.name` and each other one to " ..
         "`values[n]`"},
        {"bind_parameter_count", "()", "number", "how many parameters the statement has"},
        {"bind_parameter_name", "(number n)", "string or nil", "parameter n's name, with its `:`, `$` or `@`"},
        {"step", "()", "code", "runs the statement to its next row: `ROW` with a row to read, `DONE` at the end"},
        {"reset", "()", "code", "takes the statement back to its start, keeping what is bound"},
        {"finalize", "()", "code", "frees the statement; calls on it then raise an error"},
        {"isopen", "()", "boolean", "whether the statement is not finalized"},
        {"columns", "()", "number", "how many columns a row has"},
        {"get_value", "(number column)", "any", "the value of a column of the row, counted from 0"},
        {"get_name", "(number column)", "string", "the name of a column"},
        {"get_type", "(number column)", "string or nil", "the type a column was declared with"},
        {"get_values", "()", "table", "the row's values, an array from 1"},
        {"get_names", "()", "table", "the columns' names, an array from 1"},
        {"get_types", "()", "table", "the columns' declared types, an array from 1"},
        {"get_named_values", "()", "table", "the row's values by column name"},
        {"get_named_types", "()", "table", "the declared types by column name"},
        {"get_uvalues", "()", "any ...", "the row's values as separate results"},
        {"get_unames", "()", "string ...", "the columns' names as separate results"},
        {"get_utypes", "()", "string ...", "the declared types as separate results"},
        {"rows", "()", "iterator", "as a database's `rows`, over this statement; it is reset at the end"},
        {"nrows", "()", "iterator", "as a database's `nrows`, over this statement"},
        {"urows", "()", "iterator", "as a database's `urows`, over this statement"},
        {"last_insert_rowid", "()", "number", "the row id of the last row its database inserted"},
      }},
    },
    fields = "Result codes, numbers: `OK`, `ERROR`, `INTERNAL`, `PERM`, `ABORT`, `BUSY`, `LOCKED`, `NOMEM`, " ..
             "`READONLY`, `INTERRUPT`, `IOERR`, `CORRUPT`, `NOTFOUND`, `FULL`, `CANTOPEN`, `PROTOCOL`, `EMPTY`, " ..
             "`SCHEMA`, `TOOBIG`, `CONSTRAINT`, `MISMATCH`, `MISUSE`, `NOLFS`, `FORMAT`, `RANGE`, `NOTADB`, " ..
             "`ROW` and `DONE`; column types: `INTEGER`, `FLOAT`, `TEXT`, `BLOB` and `NULL`; flags of `open`: " ..
             "`OPEN_READONLY`, `OPEN_READWRITE` and `OPEN_CREATE`.",
  },
  {
    name = "pack",
    from = "written here (`scripting/lua/modules/lpack.cpp`)",
    text = "Binary data: numbers and strings packed into bytes and read back, for files and network messages of " ..
           "a fixed layout. `require(\"pack\")` answers `true` and adds its two functions to the string table. " ..
           "A format is a list of letters, each optionally followed by a count that repeats it: `<` little-endian, " ..
           "`>` big-endian, `=` the machine's order (the default) for what follows; `c` and `b` a signed and an " ..
           "unsigned char, `h` and `H` shorts, `i` and `I` ints, `l` and `L` longs (8 bytes), `f` a float, `d` " ..
           "and `n` doubles; `z` a string ended by a zero byte, `p`, `P` and `a` a string after its length in " ..
           "1, 2 and 8 bytes, `A` a string as it is (in `unpack`, its count is its length); spaces and commas " ..
           "are ignored. A number too large for its integer letter wraps around as in C; one no 64-bit integer " ..
           "holds raises an error.",
    into = "string",
    complete = true,
    functions = {
      {"pack", "(string format, any ...)", "string", "the values packed as the format says"},
      {"unpack", "(string data, string format, number init = 1)", "number, any ...",
       "reads the data from byte `init` as the format says: first the position after the last byte read, " ..
       "then the values; it stops, with what it read, where the data ends"},
    },
  },
  {
    name = "cjson",
    from = "Debian's lua-cjson",
    text = "JSON: Lua values to JSON text and back.",
    functions = {
      {"encode", "(any value)", "string", "the value as JSON text; a table with keys 1 to n is an array"},
      {"decode", "(string text)", "any", "the value the JSON text holds; a JSON null is `cjson.null`"},
      {"new", "()", "table", "another module table, with settings of its own"},
      {"encode_sparse_array", "(boolean convert, number ratio, number safe)", "boolean, number, number",
       "how arrays with holes are written"},
      {"encode_max_depth", "(number depth)", "number", "the deepest nesting `encode` takes"},
      {"decode_max_depth", "(number depth)", "number", "the deepest nesting `decode` takes"},
      {"encode_number_precision", "(number digits)", "number", "significant digits of written numbers"},
      {"encode_keep_buffer", "(boolean keep)", "boolean", "whether `encode` keeps its buffer between calls"},
      {"encode_invalid_numbers", "(any setting)", "any", "whether NaN and infinities are written"},
      {"decode_invalid_numbers", "(boolean accept)", "boolean", "whether NaN and infinities are read"},
    },
    fields = "`null`, the value that stands for JSON's null; `_NAME` and `_VERSION`.",
  },
  {
    name = "zlib",
    from = "Debian's lua-zlib",
    text = "Compressed data in the zlib and gzip formats, in streams.",
    functions = {
      {"deflate", "(number level = default, number windowBits = 15)", "function",
       "a stream that compresses: `stream(data, flush)` answers compressed bytes, and `flush` " ..
       "`\"finish\"` ends the stream (`\"sync\"` and `\"full\"` flush it)"},
      {"inflate", "(number windowBits = default)", "function",
       "a stream that inflates: `stream(data)` answers the bytes, whether the stream ended, and the counts in " ..
       "and out"},
      {"adler32", "()", "function", "a running Adler-32 checksum: call it with data, it answers the sum"},
      {"crc32", "()", "function", "a running CRC-32 checksum, called the same way"},
      {"version", "()", "string", "zlib's version"},
    },
    fields = "`BEST_SPEED` and `BEST_COMPRESSION`, levels for `deflate`; `_VERSION`.",
  },
  {
    name = "lfs",
    from = "Debian's lua-filesystem",
    text = "The file system: folders, a file's attributes, locks.",
    functions = {
      {"attributes", "(string path, string name = nil)", "table or value; or nil, message",
       "the file's `mode`, `size`, `modification` time and the rest, or the one attribute named"},
      {"symlinkattributes", "(string path, string name = nil)", "table or value", "as `attributes`, of a link itself"},
      {"dir", "(string path)", "iterator", "for a loop over the names in a folder: `for name in lfs.dir(path)`"},
      {"mkdir", "(string path)", "true; or nil, message", "makes a folder"},
      {"rmdir", "(string path)", "true; or nil, message", "removes an empty folder"},
      {"chdir", "(string path)", "true; or nil, message", "changes the current folder"},
      {"currentdir", "()", "string", "the current folder"},
      {"touch", "(string path, number atime = now, number mtime = atime)", "true; or nil, message",
       "sets a file's times"},
      {"link", "(string old, string new, boolean symbolic = false)", "true; or nil, message", "makes a link"},
      {"lock", "(file handle, string mode, number start = 0, number length = whole file)", "true; or nil, message",
       "locks an open file for reading (`\"r\"`) or writing (`\"w\"`)"},
      {"unlock", "(file handle, number start = 0, number length = whole file)", "true; or nil, message",
       "unlocks it"},
      {"lock_dir", "(string path)", "lock; or nil, message", "a lock file in a folder, freed by `lock:free()`"},
      {"setmode", "(file handle, string mode)", "boolean, string", "text or binary mode (no change on Linux)"},
    },
    fields = "`_VERSION`, `_DESCRIPTION` and `_COPYRIGHT`.",
  },
  socketModule("socket", "Network connections: TCP and UDP sockets, name look-ups, time.", {
    {"tcp", "()", "socket; or nil, message", "a new TCP socket (`tcp4`, `tcp6` for one address family)"},
    {"tcp4", "()", "socket; or nil, message", "a new IPv4 TCP socket"},
    {"tcp6", "()", "socket; or nil, message", "a new IPv6 TCP socket"},
    {"udp", "()", "socket; or nil, message", "a new UDP socket (`udp4`, `udp6` for one address family)"},
    {"udp4", "()", "socket; or nil, message", "a new IPv4 UDP socket"},
    {"udp6", "()", "socket; or nil, message", "a new IPv6 UDP socket"},
    {"connect", "(string address, number port, string localAddress = nil, number localPort = nil)",
     "socket; or nil, message", "a TCP socket connected to the address (`connect4`, `connect6` likewise)"},
    {"connect4", "(string address, number port)", "socket; or nil, message", "as `connect`, over IPv4"},
    {"connect6", "(string address, number port)", "socket; or nil, message", "as `connect`, over IPv6"},
    {"bind", "(string address, number port, number backlog = 32)", "socket; or nil, message",
     "a TCP server socket listening at the address"},
    {"select", "(table receiving, table sending, number timeout = nil)", "table, table, string",
     "waits until sockets of the lists can be read or written"},
    {"sleep", "(number seconds)", "", "blocks for the time given: a game's frame waits too"},
    {"gettime", "()", "number", "the seconds since 1970, with a fraction"},
    {"dns.toip", "(string name)", "string, table; or nil, message", "the address of a host name"},
    {"dns.tohostname", "(string address)", "string, table; or nil, message", "the name of an address"},
    {"dns.gethostname", "()", "string", "this machine's name"},
    {"dns.getaddrinfo", "(string name)", "table; or nil, message", "every address of a host name"},
    {"dns.getnameinfo", "(string address)", "table; or nil, message", "the names of an address"},
    {"newtry", "(function finalizer)", "function", "a `try` that calls the finalizer before it raises"},
    {"protect", "(function f)", "function", "f, answering nil and the message where a `try` inside raised"},
    {"try", "(any ...)", "any ...", "its arguments; raises the second when the first is nil or false"},
    {"skip", "(number count, any ...)", "any ...", "its arguments after the first count"},
    {"choose", "(table functions)", "function", "a function that calls the table's entry its first argument names"},
    {"sink", "(string mode, socket socket)", "function", "an ltn12 sink that writes to the socket"},
    {"source", "(string mode, socket socket, number length = nil)", "function",
     "an ltn12 source that reads from the socket"},
    {"__unload", "()", "", "called by the library when it is unloaded"},
  }, "`dns` (the look-ups above), `sinkt` and `sourcet` (the modes of `sink` and `source`), `BLOCKSIZE`, " ..
     "`_VERSION`, `_SETSIZE`, `_DATAGRAMSIZE` and `_SOCKETINVALID`. `require(\"socket.core\")` gives the same table."),
  socketModule("socket.core", "The part of `socket` written in C; `require(\"socket\")` loads it and gives the " ..
               "same table, with the functions written in Lua added.", {
    {"tcp", "()", "socket; or nil, message", "as `socket.tcp`"},
    {"udp", "()", "socket; or nil, message", "as `socket.udp`"},
    {"select", "(table receiving, table sending, number timeout = nil)", "table, table, string",
     "as `socket.select`"},
    {"gettime", "()", "number", "as `socket.gettime`"},
  }, nil, "Debian's LuaSocket"),
  socketModule("socket.http", "HTTP requests that block the game until they are answered (the engine's " ..
               "`CCHTTPRequest` answers in a later frame without stopping it).", {
    {"request", "(string url, string body = nil)", "string body, number code, table headers, string status",
     "a GET, or a POST of the body; `request{url = ..., sink = ..., method = ...}` takes a table of options"},
    {"open", "(string host, number port = 80)", "connection", "an open connection"},
    {"genericform", "(table request)", "number, number, table, string", "`request` with the table form"},
  }, "`TIMEOUT` (seconds), `USERAGENT` and `schemes`."),
  socketModule("socket.url", "URLs taken apart and put together.", {
    {"parse", "(string url, table defaults = nil)", "table", "the parts: `scheme`, `host`, `port`, `path`, `query`..."},
    {"build", "(table parts)", "string", "a URL of the parts"},
    {"absolute", "(string base, string relative)", "string", "a relative URL made absolute against the base"},
    {"escape", "(string text)", "string", "the text with `%XX` escapes"},
    {"unescape", "(string text)", "string", "the text with its escapes undone"},
    {"parse_path", "(string path)", "table", "a path's segments"},
    {"build_path", "(table segments, boolean unsafe = false)", "string", "a path of segments"},
  }, "`_VERSION`."),
  socketModule("socket.ftp", "FTP transfers.", {
    {"get", "(string url)", "string; or nil, message", "a file's contents (or a table of options)"},
    {"put", "(string url, string content)", "number; or nil, message", "stores a file"},
    {"command", "(table options)", "number; or nil, message", "one FTP command"},
    {"open", "(string server, number port = 21)", "connection", "an open connection"},
    {"genericform", "(table options)", "any", "`get` and `put` with the table form"},
  }, "`TIMEOUT`, `USER` and `PASSWORD`."),
  socketModule("socket.smtp", "Mail sent through an SMTP server.", {
    {"send", "(table message)", "number; or nil, message", "sends `from`, `rcpt` and `source` to `server`"},
    {"message", "(table mail)", "function", "an ltn12 source of a mail of `headers` and `body`"},
    {"open", "(string server, number port = 25)", "connection", "an open connection"},
  }, "`SERVER`, `PORT`, `DOMAIN`, `TIMEOUT` and `ZONE`."),
  socketModule("socket.tp", "Text protocols of command and answer lines, under FTP and SMTP.", {
    {"connect", "(string host, number port, number timeout = 60)", "connection; or nil, message",
     "a connection that sends commands and reads answers"},
  }, "`TIMEOUT`."),
  socketModule("socket.headers", "The usual spelling of mail and HTTP header names.", {},
               "`canonic`: lower-case header names to their usual spelling."),
  socketModule("socket.mbox", "Mailboxes in the mbox format taken apart.", {
    {"split_mbox", "(string mbox)", "table", "the messages of a mailbox"},
    {"split_message", "(string message)", "string, string", "a message's headers and body"},
    {"split_headers", "(string headers)", "table", "the header lines"},
    {"parse_header", "(string header)", "string, string", "a header's name and value"},
    {"parse_headers", "(string headers)", "table", "the headers by name"},
    {"parse_from", "(string from)", "string, string", "a sender's name and address"},
    {"parse_message", "(string message)", "table", "a message's headers and body"},
    {"parse", "(string mbox)", "table", "every message of a mailbox, each parsed"},
  }),
  socketModule("mime", "Text encodings of mail and the web: base64, quoted-printable, line ends.", {
    {"b64", "(string data, string rest = nil)", "string, string", "base64 of the data, and what waits for more"},
    {"unb64", "(string text, string rest = nil)", "string, string", "the data of base64 text"},
    {"qp", "(string data, string rest = nil, string marker = nil)", "string, string", "quoted-printable"},
    {"unqp", "(string text, string rest = nil)", "string, string", "the data of quoted-printable text"},
    {"qpwrp", "(number left, string text, number length = 76)", "string, number", "quoted-printable line wrapping"},
    {"wrp", "(number left, string text, number length = 76)", "string, number", "line wrapping"},
    {"eol", "(number context, string text, string marker = \"\\r\\n\")", "string, number", "line ends made one kind"},
    {"dot", "(number state, string text)", "string, number", "SMTP's dot stuffing"},
    {"encode", "(string name)", "function", "an ltn12 filter: `\"base64\"` or `\"quoted-printable\"`"},
    {"decode", "(string name)", "function", "an ltn12 filter that decodes"},
    {"wrap", "(string name = \"text\", number length = 76)", "function", "an ltn12 filter that wraps lines"},
    {"normalize", "(string marker = \"\\r\\n\")", "function", "an ltn12 filter that makes line ends one kind"},
    {"stuff", "()", "function", "an ltn12 filter that stuffs dots"},
  }, "`encodet`, `decodet` and `wrapt` (the filters by name) and `_VERSION`. `require(\"mime.core\")` gives the " ..
     "same table."),
  socketModule("mime.core", "The part of `mime` written in C; `require(\"mime\")` loads it and gives the same " ..
               "table, with the filters added.", {
    {"b64", "(string data, string rest = nil)", "string, string", "as `mime.b64`"},
    {"unb64", "(string text, string rest = nil)", "string, string", "as `mime.unb64`"},
  }, nil, "Debian's LuaSocket"),
  socketModule("ltn12", "Sources, filters and sinks: data passed on in pieces, as the socket modules take it.", {
    {"source.string", "(string text)", "function", "a source of the text"},
    {"source.file", "(file handle)", "function", "a source of an open file, closed at its end"},
    {"source.table", "(table pieces)", "function", "a source of the strings of an array"},
    {"source.empty", "()", "function", "a source of nothing"},
    {"source.error", "(string message)", "function", "a source that fails with the message"},
    {"source.chain", "(function source, function filter)", "function", "a source passed through a filter"},
    {"source.cat", "(function ...)", "function", "the sources one after the other"},
    {"source.rewind", "(function source)", "function", "a source that can take a piece back"},
    {"source.simplify", "(function source)", "function", "a source of the simple kind"},
    {"sink.table", "(table pieces = {})", "function, table", "a sink that keeps the pieces in a table"},
    {"sink.file", "(file handle)", "function", "a sink into an open file, closed at the end"},
    {"sink.null", "()", "function", "a sink that drops everything"},
    {"sink.error", "(string message)", "function", "a sink that fails with the message"},
    {"sink.chain", "(function filter, function sink)", "function", "a sink behind a filter"},
    {"sink.simplify", "(function sink)", "function", "a sink of the simple kind"},
    {"filter.chain", "(function ...)", "function", "the filters one after the other"},
    {"filter.cycle", "(function low, any context, any extra)", "function", "a filter of a function of two values"},
    {"pump.step", "(function source, function sink)", "boolean", "moves one piece from the source to the sink"},
    {"pump.all", "(function source, function sink)", "boolean", "moves everything"},
  }, "`BLOCKSIZE` and `_VERSION`."),
}
