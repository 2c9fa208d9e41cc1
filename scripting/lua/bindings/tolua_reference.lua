-- Run by tolua++5.1 (-L) with -E packages=FILE -E by_hand=FILE
-- -E listeners=FILE -E modules=FILE -E rules=FILE -E root=DIR -E output=FILE.
-- Reads every binding package the packages file names (a path a line), and the
-- declarations of what is written by hand, with tolua++'s own parser and the
-- rules' additions, the listener kinds (listeners.lua) and the preloaded
-- modules (preloaded_modules.lua), and drafts the Lua API reference: the
-- listeners, the preloaded modules, then per class its Lua base, its functions
-- with every argument form, its fields and constants; per package its global
-- functions and constants. A function written by hand over a class of a
-- package takes the place of the package's forms of that name, as it does in
-- the Lua state. Paths are written relative to root, so the reference does not
-- depend on where the tree is checked out.
--
-- Values are left as "@{expression}" for lua_api_values, which writes what the
-- expression is worth in a running Lua state: a constant declared without a
-- value is the engine's, which only the compiler knows.

local parameters = _extra_parameters

dofile(parameters.rules)
local fail = start_package_reader("tolua_reference.lua")

local root = (parameters.root or ""):gsub("/*$", "/")

local function relative(path)
  if path:sub(1, #root) == root then return path:sub(#root + 1) end
  return path
end

local function children(node)
  local list = {}
  for i = 1, node.n or 0 do list[#list + 1] = node[i] end
  return list
end

local function kind(node)
  local mt = getmetatable(node)
  if mt == classClass then return "class" end
  if mt == classFunction then return "function" end
  if mt == classOperator then return "operator" end
  if mt == classVariable then return "variable" end
  if mt == classArray then return "array" end
  if mt == classEnumerate then return "enum" end
  if mt == classNamespace or mt == classModule then return "namespace" end
  if mt == classCode then return "code" end
  return nil
end

-- Calls fn with every class of a parsed package, namespaces included.
local function each_class(node, fn)
  for _, child in ipairs(children(node)) do
    local k = kind(child)
    if k == "class" then fn(child) end
    if k == "namespace" then each_class(child, fn) end
  end
end

-- Every package, parsed before anything is written: a type named in one
-- package may be declared in a later one. The declarations of what is written
-- by hand come last.
local packages = {}
local function parse(path, by_hand)
  binding_declarations = {}
  flags.f = path
  -- tolua++ reopens a class declared before: what the by-hand file declares
  -- for it lands in that class, after the items it had.
  local sizes = {}
  if by_hand then
    for _, package in ipairs(packages) do each_class(package.tree, function(class) sizes[class] = class.n end) end
  end
  local ok, parsed = pcall(Package, "reference", path)
  if not ok then
    -- The rules' messages ("#...") name the file themselves.
    local message = tostring(parsed)
    fail(message:sub(1, 1) == "#" and message:sub(2) or (path .. ": " .. message))
  end
  local dangling = take_pending_note()
  if dangling then
    fail(path .. ": the note \"" .. dangling .. "\" ends the file; a note stands right before a class or a function")
  end
  packages[#packages + 1] = {path = relative(path), tree = parsed, declarations = binding_declarations,
                             by_hand = by_hand}
  for class, size in pairs(sizes) do
    for i = size + 1, class.n do class[i].by_hand = true end
  end
end
local list = io.open(parameters.packages or "", "r") or fail("cannot read " .. tostring(parameters.packages))
for path in list:lines() do
  if path ~= "" then parse(path, false) end
end
list:close()
parse(parameters.by_hand or fail("no by_hand file given"), true)

local listener_kinds = dofile(parameters.listeners or fail("no listeners file given"))
-- tolua++'s own dofile rewrites "...)" for Lua 5.0, which the functions'
-- argument texts hold: the file is read by the dofile it replaced.
local preloaded_modules = (old_dofile or dofile)(parameters.modules or fail("no modules file given"))

-- Named enumerations, by their C++ name: an argument of one takes its constants.
local enum_names = {}
local function find_enums(node)
  for _, child in ipairs(children(node)) do
    local k = kind(child)
    if k == "enum" and child.name ~= "" and #child.lnames > 0 then enum_names[child.name] = true end
    if k == "class" or k == "namespace" then find_enums(child) end
  end
end
for _, package in ipairs(packages) do find_enums(package.tree) end

-- The Lua name of each class, by its C++ name, and the anchors of the headings.
local class_lua_names = {}
-- The base of each class, by its C++ name.
local class_bases = {}
local function find_classes(node, prefix)
  for _, child in ipairs(children(node)) do
    local k = kind(child)
    if k == "class" then
      local lua_name = prefix .. child.lname
      if child.base and child.base ~= "" then class_bases[child.name] = child.base:gsub("^.*::", "") end
      class_lua_names[child.name] = lua_name
      class_lua_names[(prefix:gsub("%.", "::")) .. child.name] = lua_name
    elseif k == "namespace" then
      find_classes(child, prefix .. child.name .. ".")
    end
  end
end
for _, package in ipairs(packages) do find_classes(package.tree, "") end

-- Headings get the anchors a Markdown renderer gives them: lower case, only
-- letters, digits, "_", "-" and spaces (as "-"); a repeated one gets "-1", "-2".
local anchor_counts = {}
local function take_anchor(heading)
  local anchor = heading:lower():gsub("[^%w_%- ]", ""):gsub(" ", "-")
  local count = anchor_counts[anchor]
  anchor_counts[anchor] = (count or -1) + 1
  if count then anchor = anchor .. "-" .. (count + 1) end
  return anchor
end

local class_anchors = {}

local function trim(s)
  return (s:gsub("^%s+", ""):gsub("%s+$", ""))
end

local kNumberTypes = {char = true, int = true, short = true, long = true, float = true, double = true, unsigned = true,
                      size_t = true, GLfloat = true, GLint = true, GLuint = true, GLenum = true, GLshort = true,
                      GLushort = true, GLsizei = true, GLclampf = true}

-- How a C++ type reads in Lua: number, boolean, string, function, any, a
-- class name (linked) or an enumeration's name.
local function lua_type(type_name, mod, ptr)
  type_name = trim((type_name or ""):gsub("^const%s+", ""))
  ptr = ptr or ""
  if type_name == "char" and ptr:find("*", 1, true) then return "string" end
  if type_name == "LUA_FUNCTION" then return "function" end
  if type_name == "LUA_TABLE" then return "table" end
  local basic = _basic[type_name]
  if basic == "number" or kNumberTypes[type_name] then return "number" end
  if basic == "boolean" then return "boolean" end
  if basic == "string" or basic == "cppstring" then return "string" end
  if basic == "value" then return "any" end
  if basic == "userdata" then return "userdata" end
  if enum_names[type_name] then return type_name end
  local lua_name = class_lua_names[type_name]
  if lua_name then return "[" .. lua_name .. "](#" .. class_anchors[lua_name] .. ")" end
  return (type_name:gsub("::", "."))
end

local function is_state(declaration)
  return declaration.type == "lua_State" or declaration.type == "lua_State*" or declaration.type == "_lstate"
end

local function default_text(value)
  value = trim(value)
  if value == "NULL" or value == "nullptr" or value == "0L" then return "nil" end
  return value
end

local function arguments_of(func)
  local list = {}
  for _, declaration in ipairs(func.args or {}) do
    if declaration.type ~= "void" or (declaration.ptr or "") ~= "" then
      if not is_state(declaration) then
        local text = lua_type(declaration.type, declaration.mod, declaration.ptr)
        if declaration.name and declaration.name ~= "" then text = text .. " " .. declaration.name end
        if declaration.def and declaration.def ~= "" then text = text .. " = " .. default_text(declaration.def) end
        list[#list + 1] = text
      end
    end
  end
  return "(" .. table.concat(list, ", ") .. ")"
end

-- The results: the return value, then each argument the call hands back
-- (a pointer or reference to a plain value).
local function results_of(func, class_name)
  local list = {}
  if func.lname == "new" or func.lname == "new_local" then
    list[#list + 1] = lua_type(class_name)
  elseif func.type ~= "" and not (func.type == "void" and (func.ptr or "") == "") then
    list[#list + 1] = lua_type(func.type, func.mod, func.ptr)
  end
  for _, declaration in ipairs(func.args or {}) do
    if declaration.ret and declaration.ret ~= "" and not is_state(declaration) then
      local text = lua_type(declaration.type, declaration.mod, declaration.ptr)
      if declaration.name and declaration.name ~= "" then text = text .. " " .. declaration.name end
      list[#list + 1] = text
    end
  end
  return table.concat(list, ", ")
end

local out = {}
local function line(...)
  out[#out + 1] = table.concat({...})
end

local function code(text)
  return "`" .. text .. "`"
end

-- The cell lua_api_values fills with what the expression is worth.
local function value_of(expression)
  return code("@{" .. expression .. "}")
end

-- "Class.function" (or a global's name) -> links to the listener kinds it attaches.
local listener_links = {}

-- The rows of a list of functions, overloads of a name together in the order
-- they are declared (the last declared is tried first).
-- Whether the class (a C++ name) is an engine object: CCObject or below it.
local function is_engine_class(name)
  for _ = 1, 64 do
    if name == nil then return false end
    if name == "CCObject" then return true end
    name = class_bases[name]
  end
  return false
end

local function has_delete(functions)
  for _, func in ipairs(functions) do
    if func.lname == "delete" then return true end
  end
  return false
end

-- What frees what new makes, by what the class has: an engine object is the
-- script's one reference, which its release (or delete) ends; anything else
-- goes with delete, or for a class without it, the collector (new_is_collected).
local function new_note(functions, class)
  class = class or {}
  local delete = has_delete(functions)
  if is_engine_class(class.name) then
    return delete and "the script's reference, which its `release` or `delete` ends"
                  or "the script's reference, which its `release` ends (no `delete`)"
  end
  if delete then return "owned by the script until `delete`" end
  if new_is_collected(class.name) then return "freed by the Lua collector, as `new_local` (no `delete`)" end
  return "never freed by Lua (no `delete`)"
end

-- What new_local makes: an engine object's reference is ended once, by the
-- script or else by the collector.
local function new_local_note(functions, class)
  class = class or {}
  if not is_engine_class(class.name) then return "freed by the Lua collector" end
  return "the script's reference, which its `release`" .. (has_delete(functions) and " or `delete`" or "") ..
         " ends, or else the Lua collector once the script drops it"
end

-- What a function marked tolua_owned answers: made for the caller, as what
-- new_local makes.
local owned_result_note = "answers an object the script owns (its `release` ends it, or else the Lua collector " ..
                          "once the script drops it)"

-- What nil does to the function's text arguments where the rule for nil
-- texts does not read it as "" (the rules' nil_text_kind), and to its object
-- arguments (nil_object_kind): a row's own words. A marked text or an object
-- with a default takes it for nil, as its row's default says.
local function nil_notes(func)
  local nil_or_empty, nil_only, empty_only, none, refused, raises, meansnone = {}, {}, {}, {}, {}, {}, {}
  local notes = {}
  local misplaced = misplaced_failure(func, func.lname)
  if misplaced then fail(misplaced) end
  for position, declaration in ipairs(script_arguments(func)) do
    local kind = nil_text_kind(declaration)
    local name = code(declaration.name)
    local unmarked = unmarked_resource(declaration, func.lname) or misplaced_nil_none(declaration, func.lname)
    if unmarked then fail(unmarked) end
    local object_form = kind and object_form_taking_nil(func, position)
    local nil_reaches = not nil_takes_default(declaration) and not object_form
    if kind == "said" and empty_text_said(declaration) then
      table.insert(nil_reaches and nil_or_empty or empty_only, name)
    elseif kind == "said" and nil_reaches then
      nil_only[#nil_only + 1] = name
    elseif kind == "none" and nil_reaches then
      none[#none + 1] = name
    elseif kind == "refused" then
      refused[#refused + 1] = name
    end
    if object_form then
      notes[#notes + 1] = "nil for " .. name .. " goes to the form with " ..
                          code(script_arguments(object_form)[position].name)
    end
    local shared = shared_text_place(func, position)
    if shared then
      notes[#notes + 1] = "nil for " .. name .. " " .. shared_nil_outcome(func) .. ", with the log line of " ..
                          code(shared.name)
    end
    local object = nil_object_kind(declaration)
    if object and not shared then
      -- A form declared twice (reading the same in Lua) is one row.
      local other = form_taking_nil(func, position)
      if other ~= func and arguments_of(other) ~= arguments_of(func) then
        notes[#notes + 1] = "nil for " .. name .. " goes to the form with " ..
                            code(script_arguments(other)[position].name)
      elseif object == "said" then
        nil_only[#nil_only + 1] = name
      elseif object == "none" then
        none[#none + 1] = name
      elseif object == "refused" then
        refused[#refused + 1] = name
      elseif object == "raises" then
        raises[#raises + 1] = name
      elseif object == "meansnone" then
        meansnone[#meansnone + 1] = name
      elseif object == "nullable" and not func.note then
        fail(func.lname .. " marks " .. declaration.name .. " tolua_nullable without a note saying what nil does")
      end
    end
  end
  local given = {}
  if #nil_or_empty > 0 then given[#given + 1] = "nil or `\"\"` for " .. table.concat(nil_or_empty, " or ") end
  if #nil_only > 0 then given[#given + 1] = "nil for " .. table.concat(nil_only, " or ") end
  if #empty_only > 0 then given[#given + 1] = "`\"\"` for " .. table.concat(empty_only, " or ") end
  if #given > 0 then
    table.insert(notes, 1, table.concat(given, ", ") .. " " .. nil_said_outcome(func) .. ", said once in the log")
  end
  if #none > 0 then
    notes[#notes + 1] = "nil for " .. table.concat(none, " or ") .. " " .. nil_none_outcome(func) .. ", said once in the log"
  end
  if #refused > 0 then notes[#notes + 1] = "nil for " .. table.concat(refused, " or ") .. " raises the argument error" end
  if #raises > 0 then notes[#notes + 1] = "nil for " .. table.concat(raises, " or ") .. " raises an error" end
  if #meansnone > 0 then notes[#notes + 1] = "nil for " .. table.concat(meansnone, " or ") .. " means none" end
  return notes
end

local function function_rows(functions, class_name, class)
  local order, forms = {}, {}
  local function add(name, func, note)
    if not forms[name] then
      order[#order + 1] = name
      forms[name] = {}
    end
    table.insert(forms[name], {func = func, note = note})
  end
  for _, func in ipairs(functions) do
    local note = func.by_hand and "written by hand" or nil
    if func.lname == "new" and func.original_name ~= "new" then
      local nils = table.concat(nil_notes(func), ", ")
      local function with_nils(note) return nils ~= "" and (note .. ", " .. nils) or note end
      add("new", func, with_nils(new_note(functions, class)))
      add("new_local", func, with_nils(new_local_note(functions, class)))
      add(".call", func, with_nils(code(class_name .. "(arguments)") .. " calls `new_local`"))
    elseif func.lname == "delete" then
      add("delete", func, is_engine_class(class and class.name) and "ends the script's reference from `new` or `new_local`"
                          or "frees an object made with `new`")
    else
      local static = func.mod and func.mod:find("static", 1, true)
      local notes = {}
      if static then notes[#notes + 1] = "on the class" end
      if func.mod and func.mod:find("tolua_owned", 1, true) then notes[#notes + 1] = owned_result_note end
      if note then notes[#notes + 1] = note end
      local links = listener_links[class_name ~= "" and (class_name .. "." .. func.lname) or func.lname]
      if links then notes[#notes + 1] = "listeners: " .. table.concat(links, ", ") end
      -- A "|" would end the table's cell.
      if func.note then notes[#notes + 1] = (func.note:gsub("|", "\\|")) end
      for _, words in ipairs(nil_notes(func)) do notes[#notes + 1] = words end
      add(func.lname, func, #notes > 0 and table.concat(notes, ", ") or nil)
    end
  end
  -- Forms that read the same in Lua (a const and a plain overload) are one row.
  local rows, seen = {}, {}
  for _, name in ipairs(order) do
    for _, form in ipairs(forms[name]) do
      local row = "| " .. code(name) .. " | " .. arguments_of(form.func) .. " | " .. results_of(form.func, class_name) ..
                  " | " .. (form.note or "") .. " |"
      if not seen[row] then rows[#rows + 1] = row end
      seen[row] = true
    end
  end
  return rows
end

-- Every bound form of a function, for the tests that call each one with
-- what its arguments take (-E calls=FILE): the class's Lua name, the
-- function's Lua and engine names, and per argument what a call passes; and
-- the Lua base of each class.
local calls = {forms = {}, bases = {}}

local function call_argument(declaration)
  local type_name = trim((declaration.type or ""):gsub("^const%s+", ""))
  local ptr = declaration.ptr or ""
  local mod = declaration.mod or ""
  local argument = {name = declaration.name or "", optional = (declaration.def or "") ~= "",
                    nil_kind = nil_text_kind(declaration), empty_said = empty_text_said(declaration)}
  local lua_name = class_lua_names[type_name]
  if lua_name then
    argument.type = "class"
    argument.class = lua_name
    -- A value, by value or by reference, and an object refusing nil need one.
    argument.required = not ptr:find("*", 1, true) or mod:find("tolua_notnil", 1, true) ~= nil
  else
    argument.type = enum_names[type_name] and "number" or lua_type(type_name, mod, ptr)
  end
  argument.nil_object = nil_object_kind(declaration)
  return argument
end

local function record_calls(functions, class_name, by_hand)
  for _, func in ipairs(functions) do
    if kind(func) == "function" and func.lname ~= "delete" then
      local arguments = {}
      for position, declaration in ipairs(script_arguments(func)) do
        local argument = call_argument(declaration)
        argument.takes_default = nil_takes_default(declaration) or nil
        local object_form = argument.nil_kind and object_form_taking_nil(func, position)
        if object_form then argument.object_form_outcome = shared_nil_outcome(object_form) end
        argument.object_nil_reaches = object_nil_reaches(func, position) or nil
        arguments[#arguments + 1] = argument
      end
      local mod = func.mod or ""
      calls.forms[#calls.forms + 1] = {
        class = class_name, name = func.lname, engine_name = func.name, by_hand = func.by_hand or by_hand,
        on_class = mod:find("static", 1, true) ~= nil or func.lname == "new",
        engine_named = mod:find("tolua_enginenamed", 1, true) ~= nil,
        outcome = nil_said_outcome(func), none_outcome = nil_none_outcome(func), arguments = arguments,
      }
    end
  end
end

-- A Lua value written as Lua source, its keys in order.
local function lua_source(value, indent)
  if type(value) ~= "table" then return type(value) == "string" and string.format("%q", value) or tostring(value) end
  local inner = indent .. "  "
  local items = {}
  for _, item in ipairs(value) do items[#items + 1] = inner .. lua_source(item, inner) end
  local keys = {}
  for key in pairs(value) do
    if type(key) == "string" then keys[#keys + 1] = key end
  end
  table.sort(keys)
  for _, key in ipairs(keys) do
    local written = key:find("^[%a_][%w_]*$") and key or ("[" .. string.format("%q", key) .. "]")
    items[#items + 1] = inner .. written .. " = " .. lua_source(value[key], inner)
  end
  if #items == 0 then return "{}" end
  return "{\n" .. table.concat(items, ",\n") .. ",\n" .. indent .. "}"
end

local function constant_rows(enums, prefix)
  local rows = {}
  for _, enum in ipairs(enums) do
    for i = 1, #enum.lnames do
      rows[#rows + 1] = "| " .. code(prefix .. enum.lnames[i]) .. " | " .. (enum.name ~= "" and enum.name or "") ..
                        " | " .. value_of(prefix .. enum.lnames[i]) .. " |"
    end
  end
  return rows
end

local function table_block(header, rows)
  if #rows == 0 then return end
  line("")
  line(header)
  line((header:gsub("[^|]+", "---")))
  for _, row in ipairs(rows) do line(row) end
end

-- What one class, or the package's own scope, holds.
local function members(node)
  local held = {functions = {}, fields = {}, enums = {}, constants = {}, bases = {}}
  for _, child in ipairs(children(node)) do
    local k = kind(child)
    if k == "function" or k == "operator" then
      held.functions[#held.functions + 1] = child
    elseif k == "variable" or k == "array" then
      if child.mod and child.mod:find("tolua_inherits", 1, true) then
        held.bases[#held.bases + 1] = child.type
      elseif child.mod and child.mod:find("static", 1, true) and child.mod:find("const", 1, true) then
        held.constants[#held.constants + 1] = child
      else
        held.fields[#held.fields + 1] = child
      end
    elseif k == "enum" and #child.lnames > 0 then
      held.enums[#held.enums + 1] = child
    end
  end
  return held
end

local function write_class(entry, package)
  local class, lua_name = entry.class, entry.lua_name
  line("")
  line("### ", lua_name)
  line("")
  local base = class.base ~= "" and lua_type(class.base) or "none"
  local held = members(class)
  local extra = {}
  for _, other in ipairs(held.bases) do extra[#extra + 1] = lua_type(other) end
  line("Lua base: ", base, #extra > 0 and (" (also " .. table.concat(extra, ", ") .. ")") or "", " · ",
       code(package.path), package.by_hand and " (written by hand in C++)" or "")
  if class.note then
    line("")
    line(class.note)
  end
  -- A function written by hand takes the place of the package's of its name.
  local replaced = {}
  for _, func in ipairs(held.functions) do
    if func.by_hand then replaced[func.lname] = true end
  end
  local functions = {}
  for _, func in ipairs(held.functions) do
    if func.by_hand or not replaced[func.lname] then functions[#functions + 1] = func end
  end
  record_calls(functions, lua_name, package.by_hand)
  if class.base ~= "" then calls.bases[lua_name] = class_lua_names[class.base] end
  table_block("| function | arguments | results | |", function_rows(functions, lua_name, class))
  local fields = {}
  for _, field in ipairs(held.fields) do
    local read_only = (field.mod or ""):find("const", 1, true) or (field.mod or ""):find("tolua_readonly", 1, true)
    fields[#fields + 1] = "| " .. code(field.lname) .. " | " .. lua_type(field.type, field.mod, field.ptr) .. " | " ..
                          (read_only and "read-only" or "") .. " |"
  end
  table_block("| field | type | |", fields)
  local constants = constant_rows(held.enums, lua_name .. ".")
  for _, constant in ipairs(held.constants) do
    constants[#constants + 1] = "| " .. code(lua_name .. "." .. constant.lname) .. " | " ..
                                lua_type(constant.type, constant.mod, constant.ptr) .. " | " ..
                                value_of(lua_name .. "." .. constant.lname) .. " |"
  end
  table_block("| constant | type | value |", constants)
end

-- Lua functions a package defines in its embedded code.
local function code_functions(node)
  local names = {}
  for _, child in ipairs(children(node)) do
    if kind(child) == "code" and child.text then
      for name, arguments in child.text:gmatch("\nfunction%s+([%w_.:]+)%s*(%b())") do
        names[#names + 1] = "| " .. code(name) .. " | " .. arguments .. " | | written in Lua |"
      end
    end
  end
  return names
end

-- The classes of a package with their Lua names, namespaces included.
local function package_classes(node, prefix, list)
  for _, child in ipairs(children(node)) do
    local k = kind(child)
    if k == "class" then
      list[#list + 1] = {class = child, lua_name = prefix .. child.lname}
    elseif k == "namespace" then
      package_classes(child, prefix .. child.name .. ".", list)
    end
  end
  return list
end

for _, package in ipairs(packages) do package.classes = package_classes(package.tree, "", {}) end

-- Anchors first, in heading order: types link to classes of any package.
take_anchor("Lua API reference")
local errors_anchor = take_anchor("Argument errors")
local nil_texts_anchor = take_anchor("nil for a text or a file name")
local nil_objects_anchor = take_anchor("nil for an object")
local casts_anchor = take_anchor("Casts and look-ups")
take_anchor("Contents")
local listeners_anchor = take_anchor("Listeners")
for _, kind in ipairs(listener_kinds) do
  kind.anchor = take_anchor(kind.title)
  local link = "[" .. kind.title:lower() .. "](#" .. kind.anchor .. ")"
  for _, name in ipairs(kind.functions) do
    listener_links[name] = listener_links[name] or {}
    table.insert(listener_links[name], link)
  end
end
local modules_anchor = take_anchor("Preloaded modules")
for _, module in ipairs(preloaded_modules) do module.anchor = take_anchor(module.name) end
for _, package in ipairs(packages) do
  package.anchor = take_anchor(package.path)
  for _, entry in ipairs(package.classes) do
    entry.anchor = take_anchor(entry.lua_name)
    class_anchors[entry.lua_name] = class_anchors[entry.lua_name] or entry.anchor
  end
  package.scope = members(package.tree)
  package.code_rows = code_functions(package.tree)
  if #package.scope.functions + #package.scope.enums + #package.code_rows > 0 then
    package.scope_anchor = take_anchor("Functions and constants of " .. package.path:match("[^/]+$"))
  end
end

line("# Lua API reference")
line("")
line("Every class, function and constant scripts are given: those the binding packages declare")
line("(`scripting/lua/bindings/**/*.pkg`) and those written by hand in C++, which")
line("`scripting/lua/bindings/hand_written.api` declares; every kind of listener the engine calls back")
line("(`scripting/lua/bindings/listeners.lua`); and the modules the engine preloads for `require`")
line("(`scripting/lua/bindings/preloaded_modules.lua`). `scripting/lua/bindings/tolua_reference.lua` drafts the")
line("build's `docs/lua-api.md` and `lua_api_values` writes it with the values a running Lua state gives; this file")
line("is a copy of it. Do not edit it: change the package, the listeners or the modules and build the target")
line("`update_lua_api_reference`, which copies the build's file here (the tests `LuaApiReference.*` fail")
line("until the two match).")
line("")
line("How to read it:")
line("")
line("- A class's functions are called with a colon: `node:setPosition(10, 20)` on an object, and those")
line("  marked \"on the class\" on the class table, `CCSprite:create(\"ship.png\")`. A class has the functions")
line("  of its Lua base and of the bases above it. A package's own functions are globals: `ccp(10, 20)`.")
line("- A class's own rows of a name hide every row of that name in its bases: a call takes only the forms")
line("  listed under the class. `CCParallaxNode` has its own `addChild`, of four arguments, so where any node")
line("  takes `addChild(child, z)`, a parallax node refuses it with an argument error:")
line("")
line("  ```lua")
line("  local parallax = CCParallaxNode:create()")
line("  parallax:addChild(CCNode:create(), 1, ccp(0.5, 0), ccp(0, 0)) -- taken")
line("  parallax:addChild(CCNode:create(), 1) -- error in function 'addChild'")
line("  ```")
line("- A function with several rows takes any one of those argument forms. The last form that matches the")
line("  arguments' types runs; a call that matches none raises an error naming the function and the first form.")
line("- `number`, `boolean`, `string` and `function` are Lua values; `any` is any Lua value; a class name is an")
line("  object of that class or of one below it. What `nil` does for an object is in")
line("  [nil for an object](#" .. nil_objects_anchor .. "), for a `string` in")
line("  [nil for a text or a file name](#" .. nil_texts_anchor .. "); a value (a `CCPoint`, `CCSize`, `CCRect`")
line("  or colour) refuses `nil` with the argument error. An argument")
line("  with `= value` may be left out. A type named after an enumeration takes one of its constants; any other")
line("  number is truncated to a whole number and kept, and acts as the default where a choice needs one.")
line("- Several results are returned as several Lua values, `local x, y = node:getPosition()`.")
line("- Fields are read and written as `point.x`; constants are globals, or fields of their class table. A")
line("  constant's value is the one a running Lua state gives it.")
line("- A function that attaches a listener links to its kind in [Listeners](#" .. listeners_anchor .. ").")
line("- A call with arguments the function does not take raises an error that counts them from the object:")
line("  see [Argument errors](#" .. errors_anchor .. ").")
line("- A function answers an object as the class it is, not only the class its row lists: see")
line("  [Casts and look-ups](#" .. casts_anchor .. ").")
line("")
line("## Argument errors")
line("")
line("A function given arguments it does not take raises a Lua error of two lines: the function's name, then")
line("the first argument it refused, what was given and what it wanted. The arguments are counted as the")
line("function receives them, and a function called with a colon receives its object first, as argument #1:")
line("the first argument between the parentheses is #2. In a `main.lua` that begins")
line("")
line("```lua")
line("local node = CCNode:create()")
line("node:setTag(\"seven\")")
line("```")
line("")
line("the second line stops with")
line("")
line("```text")
line("[string \"/home/me/game/main.lua\"]:2: error in function 'setTag'.")
line("     argument #2 is 'string'; 'number' expected.")
line("```")
line("")
line("The error begins with the name the player gave the chunk and the line in it. The player run with")
line("`--root /home/me/game` names a `main.lua` it finds in that resource root by its path, as above; one found")
line("in the current folder instead is `./main.lua:2:`, and one loaded from the game's archive `[string \"main\"]:2:`.")
line("The player prints the error after `[LUA ERROR] ` when the scripts define no `__G__TRACKBACK__`.")
line("")
line("A function on the class counts the class table the same way: `CCSprite:create(name)` receives")
line("`CCSprite` as #1 and the name as #2. A package's own functions count from their first argument:")
line("`ccp(\"a\", 1)` refuses argument #1. `'[no object]'` given is an argument left out, `'[no object]'`")
line("expected one too many. A function of several rows names the argument where the rows that went furthest")
line("refused and what each of them takes there, once each: `ccp(0, 1):getAngle(5)` refuses #2 with")
line("`'CCPoint' expected`, though one row takes nothing there; `'[no object]'` expected only where none of them")
line("takes one.")
line("")
line("The class an argument wants is in its function's row below, whatever the error names. The errors a")
line("script can meet, each with a call that raises it:")
line("")
line("| error | what it means | a call that raises it |")
line("|---|---|---|")
line("| `argument #2 is 'string'; 'number' expected.` | the argument is of another type than the one its row names | `CCNode:create():setTag(\"seven\")` |")
line("| `argument #3 is 'nil'; 'value' expected.` | the argument refuses nil: a value such as a `CCPoint` or a `ccColor3B`, an object or a function, the one its row names (here the scene) | `CCTransitionFade:create(0.3, nil)` |")
line("| `argument #2 is 'boolean'; 'string' or 'number' expected.` | a function of several rows that take different types there, each named (here a text key or a number key) | `CCDictionary:create():objectForKey(true)` |")
line("| `argument #2 is 'number'; '[not function]' expected.` | the argument is no Lua function, where its row names `function` | `CCCallFunc:create(5)` |")
line("| `argument #2 is 'number'; 'const ccColor3B' expected.` | the row's `ccColor3B` as some bindings check it, in its const form: any colour passes, one `ccc3` makes or a getter returns (likewise `const CCSize`, `const CCRect` and `const CCPoint`) | `CCNode:create():setColor(5)` |")
line("| `deleted value in argument #2` | the value or object given was emptied with `delete`, or its engine object is gone; the error is this one line | `local c = ccc3(1, 2, 3) c:delete() CCNode:create():setColor(c)` |")
line("")
line("### nil for a text or a file name")
line("")
line("A `string` argument given `nil` (a variable never set, a key a table lacks) does one of four things,")
line("by one rule for every function, those written by hand included:")
line("")
line("- It is read as the empty text `\"\"`, and the function does what it does with `\"\"`: a look-up by that name")
line("  finds nothing, a removal removes nothing, a text shown is empty. This is what `nil` does wherever the row")
line("  says nothing of it.")
line("- An argument that names a file, a folder or a resource (an image, a data file, a font, a sprite frame, an")
line("  animation, an armature or a skeleton), and a key to store under, is not used at all: the call does not")
line("  run and answers nil, false where it answers a boolean, nothing where it answers nothing, and where it")
line("  answers a number the number it answers when it fails (0, or 0xFEEDBAB for `playEffect`: a sound not")
line("  played); the log says so, once per function and argument in a run, naming both. Its row says so:")
line("  `nil for fileName answers nil, said once in the log`. Where `\"\"` names nothing the function could use")
line("  either (a file to read or to write, a folder to read from), `\"\"` is not used in the same way, said")
line("  in a line of its own (after a line for `nil` too), and its row says `nil or \"\" for fileName`; where")
line("  `\"\"` means something to the function (the folder of the resources, the name a skeleton's file")
line("  gives), `\"\"` is passed on. No call makes a path out of `nil`. In a `main.lua` that begins")
line("")
line("  ```lua")
line("  local images = {ship = \"ship.png\"}")
line("  local ship = CCSprite:create(images.shp)")
line("  ```")
line("")
line("  `ship` is nil, and the log says (each line about a script's call ends with the script's place, left out")
line("  here)")
line("")
line("  ```text")
line("  CCSprite:create was given nil for its fileName; it answers nil")
line("  ```")
line("")
line("- An image or a file the function does without (the images of a menu item, a widget's textures and")
line("  background, a text widget's bitmap font) is given to it as none, and the call goes on with the rest of its")
line("  arguments: a function that makes something makes it without that image, one that changes its object")
line("  keeps the image or the file it has. The log says so, once per function and argument in a run, naming")
line("  both, and its row says `nil for selected keeps the current one, said once in the log`. `\"\"` is passed on,")
line("  and the function does what it does with it (a widget keeps its image, a menu item tries to load one of")
line("  that name). In a `main.lua` that begins")
line("")
line("  ```lua")
line("  local button = Button:create()")
line("  button:loadTextures(\"on.png\", nil, nil)")
line("  local item = CCMenuItemImage:create(\"on.png\", nil)")
line("  ```")
line("")
line("  the button shows `on.png` and keeps its pressed and disabled images, `item` is an item without a")
line("  selected image, and the log says")
line("")
line("  ```text")
line("  Button:loadTextures was given nil for its selected; it keeps the current one")
line("  Button:loadTextures was given nil for its disabled; it keeps the current one")
line("  CCMenuItemImage:create was given nil for its selected; it goes on without it")
line("  ```")
line("")
line("- A text the function cannot do without (the text of a label it makes, a widget's name) refuses `nil` with")
line("  the argument error `argument #2 is 'nil'; 'value' expected.`. Its row says `nil for text raises the")
line("  argument error`.")
line("")
line("Three more rules hold for the arguments of files, folders, resources and keys, and the images a function")
line("does without:")
line("")
line("- One with a default (`= value` in its row) takes the default for `nil`, as when it is left out, and the")
line("  log says nothing: `AssetsManager:new(nil, nil, nil)` makes a manager with no URLs and no storage path,")
line("  and `CCArmatureDataManager:addSpriteFrameFromFile(plist, image, nil)` loads the sheet as without its")
line("  third argument. A NUL byte is refused there too, and `\"\"` where the row says so.")
line("- A name holding a NUL byte (`\"star.png\\0.txt\"`), which the engine would read cut short at the byte, is")
line("  refused as the argument refuses `nil`, and the log says so once per function and argument in a run:")
line("  `CZHelperFunc:getFileData was given a name holding a NUL byte for its path; it answers nil`.")
line("- Where another form of the function takes an object in the same place, that form is tried first and")
line("  takes `nil` as no object: `CCMotionStreak:create(0.5, 2, 16, color, nil)` makes a streak without a")
line("  texture, and `CCSpriteFrameCache:addSpriteFramesWithFile(plist, nil)` loads nothing, having no texture")
line("  to load the sheet with. The log says so with the line of the text argument, `CCMotionStreak:create was")
line("  given nil for its path; it goes on without it`, and the rows of both forms say what `nil` does.")
line("")
line("A few functions take `nil` as something of its own, and their rows' notes say what: `CCLabelBMFont:setString`")
line("empties the label, as `\"\"` does, `CCConfiguration:getCString(key, nil)` answers nil for a key it does not")
line("have, and `CCNative:addAlertButton(nil)` names the button \"Button\".")
line("")
line("### nil for an object")
line("")
line("An argument of a class (a node, an action, a texture, an array) given `nil` does one of these, by one")
line("rule for every function, those written by hand included, and the function's row says which:")
line("")
line("- Where the function needs the object (a child to add, an action to run or to wrap, a sprite to show),")
line("  the call does not run: it answers nil, false where it answers a boolean, nothing where it answers")
line("  nothing, and where it answers a number the number it answers when it fails; the log says so, once per")
line("  function and argument in a run, naming both. Its row says `nil for child does nothing, said once in the")
line("  log`. In a `main.lua` that begins")
line("")
line("  ```lua")
line("  local sprites = {}")
line("  local scene = CCScene:create()")
line("  scene:addChild(sprites.hero) -- never set")
line("  ```")
line("")
line("  nothing is added, and the log says")
line("")
line("  ```text")
line("  CCNode:addChild was given nil for its child; it does nothing")
line("  ```")
line("")
line("- Where `nil` means none, the function takes it so and says nothing; its row says `nil for stencil means")
line("  none`. A setter takes its object away (`node:setUserObject(nil)`, `clipper:setStencil(nil)`), and a")
line("  maker makes one without it (`CCClippingNode:create(nil)` a clipping node without a stencil,")
line("  `CCMenu:createWithArray(nil)` an empty menu).")
line("- Where the function can do without the object but was most likely meant to have one, it goes on without")
line("  it, or keeps the one it has, and the log says so as above; its row says `nil for texture goes on without")
line("  it, said once in the log`.")
line("- A function that nothing could come of without the object refuses `nil` with the argument error")
line("  `argument #2 is 'nil'; 'value' expected.`; its row says `nil for sp raises the argument error`")
line("  (`CCProgressTimer:create(nil)`). The skeletons' armatures and bones raise an error of their own")
line("  (`armature:removeSlot(nil)` raises `slot is null`); their rows say `nil for slot raises an error`.")
line("- An argument with a default (`= nil` in its row) takes `nil` as when it is left out. A few functions take")
line("  `nil` as something of its own, and their rows' notes say what: `CCSprite:setTexture(nil)` gives the sprite")
line("  a plain white texture.")
line("")
line("## Casts and look-ups")
line("")
line("A function answers an object as the class it really is, whatever class its row lists. A look-up such as")
line("`UIHelper:seekWidgetByName(root, name)` (listed as answering a `Widget`), `node:getChildByTag(tag)` (a")
line("`CCNode`) or `array:objectAtIndex(index)` (a `CCObject`) answers a `Button`, a `CCSprite` or whatever the")
line("array holds, and the functions of that class work on it at once; `tolua.type` names the class. In a")
line("`main.lua` that begins")
line("")
line("```lua")
line("local node = CCNode:create()")
line("node:addChild(CCSprite:create(), 0, 7)")
line("local list = CCArray:create()")
line("list:addObject(CCLayer:create())")
line("print(tolua.type(node:getChildByTag(7)) .. \" \" .. tolua.type(list:objectAtIndex(0)))")
line("```")
line("")
line("the last line prints")
line("")
line("```text")
line("CCSprite CCLayer")
line("```")
line("")
line("So `tolua.cast(object, \"Class\")` is rarely needed. Code that casts a look-up's result to the class it is")
line("goes on working: such a cast answers the object's own userdata. Otherwise it acts as follows:")
line("")
line("- an engine object cast to a class it is not answers a stand-in of that class: the functions of the")
line("  classes the object really is work through it, and those of any other class raise `argument #1 is a")
line("  CCNode cast to CCSprite, and no CCSprite` before they run. It has fields of its own, apart from the object's;")
line("- a value (a point, size, rectangle or colour) cast to a class of plain numbers no larger than it reads the")
line("  same memory: `tolua.cast(CCSize(4, 5), \"CCPoint\").x` is 4, and writing it changes the size;")
line("- `nil` answers `nil`.")
line("")
line("It refuses, with a Lua error naming both classes, every cast that would reach memory that is not of the")
line("class: an object cast to a value class, a value to an object class or to a larger class, a cast to or")
line("from a class that holds more than numbers (`ccFontDefinition`), and anything the engine did not make (a")
line("string, `io.stdout`). A `main.lua` whose first line is")
line("")
line("```lua")
line("local colour = tolua.cast(ccc3(255, 0, 0), \"ccColor4B\")")
line("```")
line("")
line("stops with")
line("")
line("```text")
line("[string \"/home/me/game/main.lua\"]:1: tolua.cast: cannot cast a ccColor3B to ccColor4B: it takes 4 bytes, and the value holds 3")
line("```")
line("")
line("## Contents")
line("")
local kind_links = {}
for _, kind in ipairs(listener_kinds) do kind_links[#kind_links + 1] = "[" .. kind.title .. "](#" .. kind.anchor .. ")" end
line("- [Listeners](#", listeners_anchor, "): ", table.concat(kind_links, ", "))
local module_links = {}
for _, module in ipairs(preloaded_modules) do
  module_links[#module_links + 1] = "[" .. module.name .. "](#" .. module.anchor .. ")"
end
line("- [Preloaded modules](#", modules_anchor, "): ", table.concat(module_links, ", "))
for _, package in ipairs(packages) do
  local names = {}
  for _, entry in ipairs(package.classes) do names[#names + 1] = "[" .. entry.lua_name .. "](#" .. entry.anchor .. ")" end
  if package.scope_anchor then names[#names + 1] = "[functions and constants](#" .. package.scope_anchor .. ")" end
  line("- [", package.path, "](#", package.anchor, ")", #names > 0 and ": " or "", table.concat(names, ", "))
end

-- A value a listener receives, as the reference writes it.
local function listed_value(value)
  if type(value) == "string" then return code(string.format("%q", value)) end
  return code(tostring(value))
end

local function type_text(type_name)
  local anchor = class_anchors[type_name]
  if anchor then return "[" .. type_name .. "](#" .. anchor .. ")" end
  return type_name
end

-- One row per argument, then one per field of a table, under its path.
local function argument_rows(rows, list, prefix)
  for _, item in ipairs(list) do
    local path = prefix .. item.name
    local notes = {}
    if item.values then
      local values = {}
      for _, value in ipairs(item.values) do values[#values + 1] = listed_value(value) end
      notes[#notes + 1] = (#values == 1 and "always " or "one of ") .. table.concat(values, ", ")
    end
    if item.text then notes[#notes + 1] = item.text end
    if item.optional then notes[#notes + 1] = "may be missing" end
    rows[#rows + 1] = "| " .. code(path) .. " | " .. type_text(item.type) .. " | " .. table.concat(notes, "; ") .. " |"
    if item.fields then argument_rows(rows, item.fields, path .. ".") end
    if item.entries then argument_rows(rows, item.entries, path .. "[key].") end
  end
  return rows
end

line("")
line("## Listeners")
line("")
line("The Lua functions the engine calls back, by kind: how a script attaches one, what it receives and what")
line("its answer does. Arguments are listed in order; a table's fields follow it, under its name. An error in")
line("a listener is reported (through `__G__TRACKBACK__` when the scripts define it) and counts as no answer;")
line("the game goes on.")
for _, kind in ipairs(listener_kinds) do
  line("")
  line("### ", kind.title)
  line("")
  line("```lua")
  for _, text in ipairs(kind.register) do line(text) end
  line("```")
  if kind.constants and #kind.constants > 0 then
    local constants = {}
    for _, name in ipairs(kind.constants) do constants[#constants + 1] = code(name) .. " = " .. value_of(name) end
    line("")
    line("Constants: ", table.concat(constants, ", "), ".")
  end
  line("")
  line(kind.text)
  table_block("| argument | type | |", argument_rows({}, kind.arguments, ""))
  line("")
  line("Answer: ", kind.returns)
end

-- The rows of a module's functions, or an object's.
local function module_rows(functions, prefix)
  local rows = {}
  for _, func in ipairs(functions) do
    local name, arguments, results, text = func[1], func[2], func[3], func[4]
    rows[#rows + 1] = "| " .. code(prefix .. name) .. " | " .. arguments .. " | " .. results .. " | " ..
                      (text:gsub("|", "\\|")) .. " |"
  end
  return rows
end

line("")
line("## Preloaded modules")
line("")
line("Modules the engine puts in `package.preload` as it starts. A script loads one with `require`, as")
line("`local sqlite3 = require(\"lsqlite3\")`; nothing of a module runs before. A module's functions are called")
line("with a dot on the table `require` gives, `sqlite3.open(path)`; the functions of the objects it makes with")
line("a colon, `db:exec(sql)`. An argument with `= value` may be left out.")
line("")
line("Lua 5.1's own libraries are there without `require`, as in any Lua: the base functions (`print` writes to")
line("the log), `package`, `table`, `string`, `math`, `debug`, `io` for files (`io.open(path, mode)` answers a")
line("file, or nil and a message, and `file:read`, `file:write` and `file:close` work on it) and `os` for the time")
line("(`os.time`, `os.date`, `os.clock`) and for files as a whole (`os.remove`, `os.rename`). A game writes its own")
line("files in its writable folder, `CCFileUtils:sharedFileUtils():getWritablePath()`: the guide saves a game")
line("there as JSON ([Saving the game in a file](writing-a-game.md#saving-the-game-in-a-file)).")
for _, module in ipairs(preloaded_modules) do
  line("")
  line("### ", module.name)
  line("")
  line(code("require(\"" .. module.name .. "\")"), " · ", module.from)
  line("")
  line(module.text)
  table_block("| function | arguments | results | |", module_rows(module.functions, module.into and (module.into .. ".") or ""))
  for _, object in ipairs(module.objects or {}) do
    line("")
    line(object.title, ", its functions called with a colon:")
    table_block("| function | arguments | results | |", module_rows(object.functions, ""))
  end
  if module.fields then
    line("")
    line("Fields: ", module.fields)
  end
end

for _, package in ipairs(packages) do
  line("")
  line("## ", package.path)
  local type_names = {}
  for _, declaration in ipairs(package.declarations) do
    if declaration.kind == "type" then type_names[#type_names + 1] = code(declaration.name) end
  end
  if #type_names > 0 then
    line("")
    line("Types scripts pass and receive but that have no functions of their own: ", table.concat(type_names, ", "), ".")
  end
  for _, entry in ipairs(package.classes) do write_class(entry, package) end
  if package.scope_anchor then
    line("")
    line("### Functions and constants of ", package.path:match("[^/]+$"))
    record_calls(package.scope.functions, nil, package.by_hand)
    local rows = function_rows(package.scope.functions, "")
    for _, row in ipairs(package.code_rows) do rows[#rows + 1] = row end
    table_block("| function | arguments | results | |", rows)
    table_block("| constant | enumeration | value |", constant_rows(package.scope.enums, ""))
  end
end

local file = io.open(parameters.output, "w") or fail("cannot write " .. tostring(parameters.output))
file:write(table.concat(out, "\n"), "\n")
file:close()
if parameters.calls then
  local calls_file = io.open(parameters.calls, "w") or fail("cannot write " .. parameters.calls)
  calls_file:write("-- Written by tolua_reference.lua from the binding packages; do not edit.\nreturn ",
                   lua_source(calls, ""), "\n")
  calls_file:close()
end
os.exit(0)
