-- Loaded by tolua++5.1 (-L) before it reads a package. Makes the generated
-- code follow the engine's binding rules:
--  * pointers are pushed through cocos2d::luaPushPointer, where the C++ type
--    decides: engine objects (CCObject and every class below it) go through
--    the registry, so that one object has one userdata typed by its dynamic
--    class, whichever package declares the class; anything else is pushed plainly;
--  * numbers reach native parameters through cocos2d::luaNumberTo, which is
--    defined for NaN, out-of-range and negative values (a plain cast is not);
--  * LUA_FUNCTION parameters are checked as functions and stored as handler
--    ids, once the call is sure to run;
--  * every registered function runs inside cocos2d::luaGuarded, which turns a
--    C++ exception into a Lua error with its text; a method of an engine
--    class holds its object (cocos2d::luaHold) until it returns;
--  * an argument error of a function with several forms names the argument
--    where the forms that went furthest failed and what each of them takes
--    there (overload_errors, tolua_overload_error);
--  * each class records its C++ layout as it is registered
--    (cocos2d::luaRecordClassLayout), which tolua.cast reads;
--  * the output carries no generation date, so identical input builds
--    identical code.
-- It also extends the package language; tolua_modules.lua reads what the
-- declarations record (binding_declarations):
--  * "class Name;" or "struct Name;" declares a type scripts can name but
--    that has no class table (yet);
--  * "typedef struct _Tag Name;" does the same for a type whose engine name
--    is the tag, and "typedef struct _Tag { ... } Name;" declares the class
--    Name whose engine name is _Tag;
--  * "typedef R (Class::*Name)(...);" declares a type that is no class;
--  * an enumerator without a value registers the engine's constant of that
--    name; one with "= value" registers the value: an engine expression where
--    the Lua name differs, a number where the engine declares none;
--  * a parameter marked "tolua_notnil" refuses nil (the check of a value
--    type: "value" expected) where its type alone would let it pass;
--  * a text parameter (const char*) given nil reads "", as a std::string
--    one does, unless it is marked: "tolua_nilsaid" (a file, a folder or a
--    resource, or a key to store under) answers what the call answers for
--    nothing (nil, false, 0 or no result) without running it, and says so
--    once per function and argument in a Lua state; "tolua_emptysaid" does
--    the same for "" too, where "" names nothing the engine could use;
--    "tolua_nilnone" (an image or a file the engine takes as null: it goes
--    without one, or keeps the one it has) hands the engine the null text,
--    so the call goes on, and says so as tolua_nilsaid does; "" is passed
--    on. A marked text given a text holding a NUL byte, which the engine
--    would read cut short, is refused as its mark refuses nil; one with a
--    default takes the default for nil, as when it is left out, and its
--    mark refuses only "" (tolua_emptysaid) and the NUL byte. A marked
--    place that a later form of the function takes as an object (tried
--    first, so nil goes there) keeps that form for nil, and the form says
--    the marked place's line (shared_text_place). "tolua_nullable" hands
--    the engine a null text, which means something else than "" there, and
--    its function needs a "///" note saying what (nil_text_kind, for the
--    reference too);
--  * an object parameter (a pointer to a class) given nil does not reach the
--    engine, unless marked: the call does not run, answers what it answers
--    for nothing (as a tolua_nilsaid text's call does) and says so once per
--    function and argument in a Lua state. "tolua_notnil" refuses nil with
--    the argument error; "tolua_nilraises" hands the engine the null, which
--    raises an error of its own; "tolua_nilnone" hands it the null and says
--    so once, the call going on without the object (or keeping the one it
--    has); "tolua_nilmeansnone" hands it the null, which means none there (a
--    setter's way to take its object away, a maker's to make one without);
--    "tolua_nullable" hands it the null, which means something else there,
--    and its function needs a "///" note saying what; one declared with a
--    default takes nil as left out (nil_object_kind);
--  * a function marked "tolua_failure_N" (N a number, 0xFEEDBAB) answers N
--    when it fails, where its number would otherwise be a success: the rule
--    for nil answers N for it rather than 0 (nil_said_outcome);
--  * a function marked "tolua_owned" (an engine function that answers an
--    object its caller must release, such as every copy) hands that
--    reference to the script, whose userdata holds it as one from new_local
--    (luaPushCollected): the script's release ends it, or else the collector
--    once the script drops it, whatever class below the declared one the
--    object is (tolua_setownedcollector);
--  * a function's self error names the script's name of the function, and
--    the engine's where the function is marked "tolua_enginenamed" (a
--    binding that the API renames over the engine function it calls);
--  * lines starting "///" are a note for the readers of the Lua API reference
--    on the class or function declared right after them (the note field of
--    its node); the bindings ignore them. A class's note may hold an example
--    between "```" lines, whose lines keep their breaks.

binding_declarations = {}

local function declare(kind, name, engine_name, base)
  binding_declarations[#binding_declarations + 1] = {
    kind = kind, name = name, engine_name = engine_name, base = base or "", file = flags.f,
  }
end

local struct_tags = {}

-- The texts of the "///" lines, each replaced by a token that the
-- preprocessor leaves alone, so that the parser meets it where it stood.
local note_lines = {}
-- The note read last, until the declaration after it takes it.
local pending_note = nil

function preprocess_hook(package)
  package.code = string.gsub(package.code, "\n[ \t]*///[ \t]?([^\n]*)", function(text)
    note_lines[#note_lines + 1] = text
    return "\n_reference_note_" .. #note_lines .. "_;"
  end)
end

local function note_error(text, where)
  error("#" .. flags.f .. ": the note \"" .. text .. "\" " .. where .. "; a note stands right before a class " ..
        "or a function", 0)
end

-- For tolua_reference.lua, after a package is parsed: nil, or the text of a
-- note that no declaration followed.
function take_pending_note()
  local text = pending_note
  pending_note = nil
  return text
end

local plain_append = classContainer.append
function classContainer:append(t)
  if pending_note then
    local mt = getmetatable(t)
    if mt ~= classFunction and mt ~= classOperator then note_error(pending_note, "stands before no function") end
    if string.find(pending_note, "\n", 1, true) then
      error("#" .. flags.f .. ": the note \"" .. pending_note .. "\" holds an example, which would end the row of " ..
            "its function; an example stands in a class's note", 0)
    end
    t.note = pending_note
    pending_note = nil
  end
  return plain_append(self, t)
end

-- The declarations of types the language adds: the rest of s after the one
-- at its start, or nil.
local function type_declaration(s)
  local b, e, name = string.find(s, "^%s*class%s+([_%w]+)%s*;")
  if not b then b, e, name = string.find(s, "^%s*struct%s+([_%w]+)%s*;") end
  if b then
    declare("type", name, name)
    return string.sub(s, e + 1)
  end
  local tag
  b, e, tag, name = string.find(s, "^%s*typedef%s+struct%s+([_%w]+)%s+([_%w]+)%s*;")
  if b then
    declare("type", name, tag)
    return string.sub(s, e + 1)
  end
  b, e, name = string.find(s, "^%s*typedef%s[^;{}]-%(%s*[_%w]+::%*%s*([_%w]+)%s*%)%s*%b()%s*;")
  if b then
    declare("type", name, false)
    return string.sub(s, e + 1)
  end
  b, e, tag, name = string.find(s, "^%s*typedef%s+struct%s+([_%w]+)%s*%b{}%s*([_%w]+)%s*;")
  if b then struct_tags[name] = tag end
  return nil
end

-- A note's lines run on as one paragraph, but those of a fenced example keep
-- their breaks, the example set apart from the words before and after it.
local note_in_example = false
local note_after_example = false
local function with_note_line(note, text)
  local fence = string.find(text, "^```") ~= nil
  local separator = " "
  if not note then
    note, separator = "", ""
    note_in_example, note_after_example = false, false
  elseif note_in_example then
    separator = "\n"
  elseif fence or note_after_example then
    separator = "\n\n"
  end
  note_after_example = fence and note_in_example
  if fence then note_in_example = not note_in_example end
  return note .. separator .. text
end

function parser_hook(s)
  local b, e, number = string.find(s, "^%s*_reference_note_(%d+)_;")
  if b then
    pending_note = with_note_line(pending_note, note_lines[tonumber(number)])
    return string.sub(s, e + 1)
  end
  local rest = type_declaration(s)
  if rest and pending_note then note_error(pending_note, "stands before a type, not a class or a function") end
  return rest
end

local plain_Class = Class
function Class(n, p, b)
  local name = string.gsub(n, "@.*$", "")
  if classContainer.curr.classtype == "package" then declare("class", name, struct_tags[name] or name, p and p[1]) end
  -- A class declared again is not appended: its note is given here.
  local note = take_pending_note()
  if note and note_in_example then
    error("#" .. flags.f .. ": the note \"" .. note .. "\" opens an example it does not close", 0)
  end
  local result = plain_Class(n, p, b)
  if pending_note then note_error(pending_note, "ends the class " .. name) end
  local class = _global_classes[getnamespace(classContainer.curr) .. name]
  if note and class then class.note = class.note and (class.note .. " " .. note) or note end
  return result
end

local function trim(s)
  return (s:gsub("^%s+", ""):gsub("%s+$", ""))
end

function Enumerate(n, b, varname)
  b = string.gsub(b, ",[%s\n]*}", "\n}")
  local items = split(strsub(b, 2, -2), ",")
  local e = {n = 0, lnames = {}, values = {}}
  local ns = getcurrnamespace()
  for i = 1, items.n do
    local item = trim(items[i])
    if item ~= "" then
      local name, value = string.match(item, "^(.-)%s*=%s*(.+)$")
      name = name or item
      local names = split(name, "@")
      e.n = e.n + 1
      e[e.n] = names[1]
      e.lnames[e.n] = names[2] or applyrenaming(names[1]) or names[1]
      e.values[e.n] = value
      _global_enums[ns .. names[1]] = ns .. names[1]
    end
  end
  e.name = n
  if n ~= "" then
    Typedef("int " .. n)
  end
  return _Enumerate(e, varname)
end

function classEnumerate:register(pre)
  if not self:check_public_access() then
    return
  end
  pre = pre or ""
  local nspace = getnamespace(classContainer.curr)
  for i = 1, self.n do
    local value = self.values[i] or (nspace .. self[i])
    output(pre .. 'tolua_constant(tolua_S,"' .. self.lnames[i] .. '",' .. value .. ");")
  end
end

-- A class that scripts can construct gets a collector, for new_local and
-- .call; with -D, delete exists only where a package declares a destructor.
local plain_requirecollection = classClass.requirecollection
function classClass:requirecollection(t)
  local required = plain_requirecollection(self, t)
  if self._new and not self.flags.protected_destructor then
    t[self.type] = "tolua_collect_" .. clean_template(self.type)
    required = true
  end
  return required
end

-- The value types that have new but, as their packages declare no
-- destructor, no delete: what their new makes is collected as what new_local
-- makes, since nothing else could ever free it. tolua_reference.lua reads
-- this too.
function new_is_collected(class_name)
  return class_name == "CCPoint" or class_name == "CCSize" or class_name == "CCRect" or
         class_name == "ccFontDefinition"
end

local plain_outchecktype = classDeclaration.outchecktype
function classDeclaration:outchecktype(narg)
  local check = plain_outchecktype(self, narg)
  if string.find(self.mod, "tolua_notnil", 1, true) then
    return "(tolua_isvaluenil(tolua_S," .. narg .. ",&tolua_err) || " .. check .. ")"
  end
  return check
end

-- "string" for a const char* (or char*), "cppstring" for a std::string, nil
-- for any other type: read from the declaration's words, as the reference,
-- which has no parse under way, reads them too.
local function text_type(declaration)
  local words = string.gsub(string.gsub(declaration.type or "", "^const%s+", ""), "%s+", "")
  if words == "char*" or (words == "char" and string.find(declaration.ptr or "", "*", 1, true)) then
    return "string"
  end
  if words == "std::string" or words == "string" then return "cppstring" end
  return nil
end

local function marked(declaration, mark)
  return string.find(declaration.mod or "", mark, 1, true) ~= nil
end

-- What a text parameter (const char* or std::string) is marked for nil:
-- "refused", "said", "none", "nullable" or "empty"; nil for any other
-- parameter. A marked one with a default takes the default for nil
-- (nil_takes_default).
function nil_text_kind(declaration)
  if not text_type(declaration) then return nil end
  if marked(declaration, "tolua_notnil") then return "refused" end
  if marked(declaration, "tolua_nilsaid") or marked(declaration, "tolua_emptysaid") then return "said" end
  if marked(declaration, "tolua_nilnone") then return "none" end
  if marked(declaration, "tolua_nullable") then return "nullable" end
  return "empty"
end

-- Whether nil given to the parameter takes its default: a marked text
-- (said or none) declared with one.
function nil_takes_default(declaration)
  local kind = nil_text_kind(declaration)
  return (kind == "said" or kind == "none") and (declaration.def or "") ~= ""
end

-- The words of a parameter's name that say it names a file, a folder or a
-- resource. Such a text parameter must say what nil does to it (a mark: the
-- build stops on one without), so that the rule for nil reaches every new one.
local kResourceWords = {"file", "path", "plist", "image", "dir", "folder", "font", "fnt", "tmx", "texture",
                        "skeleton", "atlas", "frame", "animation"}

-- An error message for a text parameter named as a file, a folder or a
-- resource that no mark covers; nil for any other parameter. A URL is none.
function unmarked_resource(declaration, function_name)
  if nil_text_kind(declaration) ~= "empty" then return nil end
  local name = string.lower(declaration.name or "")
  if string.find(name, "url$") then return nil end
  for _, word in ipairs(kResourceWords) do
    if string.find(name, word, 1, true) then
      return function_name .. " takes " .. declaration.name .. ", which names a file, a folder or a resource, " ..
             "unmarked: mark it tolua_nilsaid, tolua_emptysaid or tolua_nilnone (or tolua_nullable, tolua_notnil)"
    end
  end
  return nil
end

-- An error message for a tolua_nilnone mark on a parameter that cannot hand
-- the engine a null (neither a const char* nor an object); nil for any other.
function misplaced_nil_none(declaration, function_name)
  if not marked(declaration, "tolua_nilnone") or text_type(declaration) == "string" or
     nil_object_kind(declaration) == "none" then
    return nil
  end
  return function_name .. " marks " .. declaration.name .. " tolua_nilnone, which hands the engine a null: " ..
         "a const char* or an object parameter"
end

-- Whether "" is said as nil is for the parameter (tolua_emptysaid).
function empty_text_said(declaration)
  return string.find(declaration.mod or "", "tolua_emptysaid", 1, true) ~= nil
end

-- The number a function marked tolua_failure_N answers when it fails, as
-- written (N); nil for a function without the mark.
local function failure_answer(func)
  return string.match(func.mod or "", "tolua_failure_([%w]+)")
end

local function answers_number(func)
  local result = string.gsub(string.gsub(func.type or "", "^const%s+", ""), "%s+", " ")
  local ptr = func.ptr or ""
  return (ptr == "" or ptr == "&") and (_basic[string.gsub(result, "^unsigned ", "")] == "number" or
                                        result == "unsigned")
end

-- What a call with a parameter marked tolua_nilsaid answers for nil ("answers
-- nil", "does nothing"), and the C++ that answers it: nothing, false, the
-- function's failure (tolua_failure_N) or else 0 for a number, nil for
-- anything else. Arguments it would hand back are not.
function nil_said_outcome(func)
  local result = string.gsub(string.gsub(func.type or "", "^const%s+", ""), "%s+", " ")
  local ptr = func.ptr or ""
  if ptr == "" or ptr == "&" then
    if result == "" or result == "void" then return "does nothing", "return 0;" end
    if result == "bool" then return "answers false", "lua_pushboolean(tolua_S,0); return 1;" end
    if answers_number(func) then
      local failure = failure_answer(func) or "0"
      return "answers " .. failure, "lua_pushnumber(tolua_S,(lua_Number)" .. failure .. "); return 1;"
    end
  end
  return "answers nil", "lua_pushnil(tolua_S); return 1;"
end

-- An error message for a tolua_failure_N mark on a function answering no
-- number, or with an N that is no number; nil for any other function.
function misplaced_failure(func, function_name)
  local failure = failure_answer(func)
  if not failure or (answers_number(func) and tonumber(failure)) then return nil end
  return function_name .. " is marked tolua_failure_" .. failure .. ", which is for a function answering a " ..
         "number, with a number"
end

-- What a call with a parameter marked tolua_nilnone does for nil, the engine
-- given the null text: a function answering nothing keeps the image or the
-- file it has, one answering something (what it makes) goes on without it.
function nil_none_outcome(func)
  local result = string.gsub(string.gsub(func.type or "", "^const%s+", ""), "%s+", " ")
  if (func.ptr or "") == "" and (result == "" or result == "void") then return "keeps the current one" end
  return "goes on without it"
end

-- A text read as "" where nil is given; a marked one keeps the null text,
-- or takes its default.
local plain_builddeclaration = classDeclaration.builddeclaration
function classDeclaration:builddeclaration(narg, cplusplus)
  local line = plain_builddeclaration(self, narg, cplusplus)
  if nil_text_kind(self) == "empty" and text_type(self) == "string" then
    line = string.gsub(line, "tolua_tostring%(tolua_S,", "cocos2d::luaTextArgument(tolua_S,", 1)
  elseif nil_takes_default(self) then
    line = string.gsub(line, "tolua_to(c?p?p?)string%(tolua_S,", "cocos2d::luaTextOrDefault(tolua_S,", 1)
  end
  return line
end

-- The kind of a basic type (_basic: "number", "state" …), nil for a class:
-- isbasic needs a parse under way, which the reference has not.
local function basic_kind(type_name)
  return _basic[trim(string.gsub(type_name or "", "^const%s+", ""))]
end

-- What nil does to an object parameter (a pointer to a class): "refused"
-- (tolua_notnil), "raises" (tolua_nilraises), "meansnone" (tolua_nilmeansnone),
-- "nullable", "none" (tolua_nilnone), "default" (declared with one: nil is
-- the argument left out) or, unmarked or tolua_nilsaid, "said"; nil for any
-- other parameter.
function nil_object_kind(declaration)
  if text_type(declaration) or basic_kind(declaration.type) or not string.find(declaration.ptr or "", "*", 1, true) then
    return nil
  end
  if marked(declaration, "tolua_notnil") then return "refused" end
  if marked(declaration, "tolua_nilraises") then return "raises" end
  if marked(declaration, "tolua_nilmeansnone") then return "meansnone" end
  if marked(declaration, "tolua_nullable") then return "nullable" end
  if marked(declaration, "tolua_nilnone") then return "none" end
  if (declaration.def or "") ~= "" then return "default" end
  return "said"
end

-- The arguments a script passes to a function, in order.
function script_arguments(func)
  local list = {}
  local i = 1
  while func.args[i] do
    local declaration = func.args[i]
    if basic_kind(declaration.type) ~= "state" and (declaration.type ~= "void" or (declaration.ptr or "") ~= "") then
      list[#list + 1] = declaration
    end
    i = i + 1
  end
  return list
end

-- Whether nil passes the argument's check: a text, or an object that does
-- not refuse it.
local function takes_nil(declaration)
  if text_type(declaration) then return true end
  return string.find(declaration.ptr or "", "*", 1, true) ~= nil and not basic_kind(declaration.type) and
         not marked(declaration, "tolua_notnil")
end

-- The forms of the function's name in its class or package, as declared.
local function forms_of(func)
  local forms, parent = {}, func.parent
  for i = 1, parent and parent.n or 0 do
    local other = parent[i]
    if getmetatable(other) == classFunction and other.lname == func.lname then forms[#forms + 1] = other end
  end
  return forms
end

-- The form a call reaches with nil at the position (as a script counts,
-- after self) and the function's other arguments: the form declared last,
-- so tried first, whose checks pass.
function form_taking_nil(func, position)
  local own = script_arguments(func)
  local forms = forms_of(func)
  for i = #forms, 1, -1 do
    local theirs = script_arguments(forms[i])
    local same = #theirs == #own and takes_nil(theirs[position])
    for index, declaration in ipairs(same and theirs or {}) do
      local other = own[index]
      if index ~= position and (declaration.type ~= other.type or (declaration.ptr or "") ~= (other.ptr or "")) then
        same = false
      end
    end
    if same then return forms[i] end
  end
  return func
end

-- What a form taking an object does where nil reaches it in place of an
-- earlier form's marked text (the outcome, and the C++ that answers it, or
-- nil where the call goes on): what makes something makes it without the
-- object, as the engine takes it; any other call would have nothing to work
-- with, and answers as the mark says without running.
function shared_nil_outcome(func)
  if string.find(func.ptr or "", "*", 1, true) and not basic_kind(func.type) then return "goes on without it", nil end
  return nil_said_outcome(func)
end

-- For a form taking an object at the position: the marked text, without a
-- default, of an earlier form whose nil a call brings to this one; nil
-- otherwise.
function shared_text_place(func, position)
  local own = script_arguments(func)
  if not own[position] or text_type(own[position]) then return nil end
  for _, other in ipairs(forms_of(func)) do
    if other == func then return nil end
    local declaration = script_arguments(other)[position]
    local kind = declaration and nil_text_kind(declaration)
    if (kind == "said" or kind == "none") and not nil_takes_default(declaration) and
       form_taking_nil(other, position) == func then
      return declaration
    end
  end
  return nil
end

-- For a marked text at the position: the later form taking an object there
-- that a call given nil reaches instead (shared_text_place); nil otherwise.
function object_form_taking_nil(func, position)
  local other = form_taking_nil(func, position)
  if other ~= func and shared_text_place(other, position) then return other end
  return nil
end

-- Whether nil given to the object parameter at the position reaches this
-- form: no later form takes it there, and no marked text of an earlier form
-- says its line for it (shared_text_place).
function object_nil_reaches(func, position)
  return nil_object_kind(script_arguments(func)[position]) ~= nil and form_taking_nil(func, position) == func and
         not shared_text_place(func, position)
end

-- The name each generated function's self error gives, by the function's C
-- name (self_error_names).
local self_error_names = {}

-- Before the call: each tolua_nilsaid argument given nil ends it, said; a
-- tolua_nilnone one given nil is said and the call goes on; one with a
-- default refuses only what its mark refuses besides nil; an object that
-- a marked text's nil reaches says that text's line; any other object given
-- nil ends the call, said, or is said as the call goes on, by its mark
-- (nil_object_kind).
function pre_call_hook(func)
  local class = func:inclass()
  local name = class and (func.parent.lname .. ":" .. func.lname) or func.lname
  if func.cname then
    self_error_names[func.cname] =
        string.find(func.mod or "", "tolua_enginenamed", 1, true) and func.name or func.lname
  end
  local misplaced = misplaced_failure(func, name)
  if misplaced then error("#" .. flags.f .. ": " .. misplaced, 0) end
  local first = class and 2 or 1
  for position, declaration in ipairs(script_arguments(func)) do
    local narg = first + position - 1
    local said = '  if (cocos2d::luaNilSaid(tolua_S,' .. narg .. ',"' .. name .. '","' .. declaration.name .. '","'
    local kind = nil_text_kind(declaration)
    local unmarked = unmarked_resource(declaration, name) or misplaced_nil_none(declaration, name)
    if unmarked then error("#" .. flags.f .. ": " .. unmarked, 0) end
    local shared = shared_text_place(func, position)
    if nil_takes_default(declaration) then
      local outcome, answer = nil_said_outcome(func)
      output('  if (cocos2d::luaTextRefused(tolua_S,' .. narg .. ',"' .. name .. '","' .. declaration.name .. '","' ..
             outcome .. '",cocos2d::' .. (empty_text_said(declaration) and "kLuaRefusesEmpty" or "kLuaRefusesNoMore") ..
             ')) { ' .. answer .. " }")
    elseif kind == "said" then
      local outcome, answer = nil_said_outcome(func)
      output(said .. outcome .. '"' .. (empty_text_said(declaration) and ",true" or "") .. ')) { ' .. answer .. " }")
    elseif kind == "none" then
      output(said .. nil_none_outcome(func) .. '")) ' .. declaration.name .. " = NULL;")
    elseif kind == "nullable" and not func.note then
      error("#" .. flags.f .. ": " .. name .. " marks " .. declaration.name .. " tolua_nullable without a note " ..
            "saying what nil does", 0)
    elseif object_nil_reaches(func, position) then
      local object = nil_object_kind(declaration)
      if object == "said" then
        local outcome, answer = nil_said_outcome(func)
        output(said .. outcome .. '")) { ' .. answer .. " }")
      elseif object == "none" then
        output('  (void)cocos2d::luaNilSaid(tolua_S,' .. narg .. ',"' .. name .. '","' .. declaration.name .. '","' ..
               nil_none_outcome(func) .. '");')
      elseif object == "nullable" and not func.note then
        error("#" .. flags.f .. ": " .. name .. " marks " .. declaration.name .. " tolua_nullable without a note " ..
              "saying what nil does", 0)
      end
    elseif shared then
      local outcome, answer = shared_nil_outcome(func)
      local call = 'cocos2d::luaNilSaid(tolua_S,' .. narg .. ',"' .. name .. '","' .. shared.name .. '","' ..
                   outcome .. '")'
      output(answer and ("  if (" .. call .. ") { " .. answer .. " }") or ("  (void)" .. call .. ";"))
    end
  end
  -- A function becomes a handler id only once the call runs: one stored
  -- before a check above ended the call would stay in the registry for good.
  for position, declaration in ipairs(script_arguments(func)) do
    if declaration.type == "LUA_FUNCTION" then
      output("  " .. declaration.name .. " = toluafix_store_function(tolua_S," .. (first + position - 1) .. ",0);")
    end
  end
end

local collected = nil
local plain_write = write

-- Holds back everything written to the output file until the package is done.
-- (The generator's loader gives every vararg function the table arg, and
-- rewrites any other use of "...", so arg is used here.)
function write(...)
  if collected and rawtype(arg[1]) ~= "userdata" then
    for i = 1, arg.n do
      collected[#collected + 1] = tostring(arg[i])
    end
    return
  end
  return plain_write(unpack(arg, 1, arg.n))
end

function pre_output_hook(package)
  collected = {}
end

local function number_conversion(type_name)
  return "(cocos2d::luaNumberTo<" .. trim(type_name) .. ">)(tolua_tonumber("
end

local function customise(code)
  code = code:gsub("tolua_nilsaid%s+", ""):gsub("tolua_emptysaid%s+", ""):gsub("tolua_nullable%s+", "")
  code = code:gsub("tolua_nilnone%s+", ""):gsub("tolua_enginenamed%s+", ""):gsub("tolua_failure_[%w]+%s+", "")
  code = code:gsub("tolua_owned%s+", "")
  code = code:gsub("tolua_nilraises%s+", ""):gsub("tolua_nilmeansnone%s+", "")
  code = code:gsub("\n%*%* Generated automatically by tolua%+%+[^\n]*", "\n** Generated by tolua++ with tolua_rules.lua; do not edit.")
  -- Enumerations come as ((E) (int) tolua_tonumber(...)): converted as an int.
  code = code:gsub("%(%(([%w_:%s]-)%)%s*%(int%)%s*tolua_tonumber%(", function(type_name)
    return "cocos2d::luaEnumArgument<" .. trim(type_name) .. ">(tolua_tonumber("
  end)
  code = code:gsub("%(%(([%w_:%s]-)%)%s*tolua_tonumber%(", number_conversion)
  code = code:gsub("!tolua_isusertype%(tolua_S,(%d+),\"LUA_FUNCTION\",0,&tolua_err%)",
                   "!toluafix_check_function(tolua_S,%1,\"LUA_FUNCTION\",0,&tolua_err)")
  -- Stored where pre_call_hook says.
  code = code:gsub("%*%(%(LUA_FUNCTION%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%)", "0")
  code = code:gsub("\n%s*tolua_usertype%(tolua_S,\"LUA_FUNCTION\"%);", "")
  code = code:gsub("tolua_pushusertype%(tolua_S,%(void%*%)([^\n]*)\n%s*tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);",
                   "cocos2d::luaPushCollected(tolua_S,%1")
  -- A value result, and what new_local makes, is pushed without a heap copy
  -- where the type allows (cocos2d::luaPushValue, cocos2d::luaPushNew).
  code = code:gsub("void%* tolua_obj = Mtolua_new%(%([^\n]-%)%(tolua_ret%)%);\n%s*tolua_pushusertype%(tolua_S,tolua_obj,"
                     .. "(\"[^\"]*\")%);\n%s*tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);",
                   "cocos2d::luaPushValue(tolua_S,tolua_ret,%1,tolua_class_id(%1));")
  local function push_new(type_name, arguments, name)
    if arguments ~= "" then arguments = "," .. arguments end
    return "cocos2d::luaPushNew<" .. type_name .. ">(tolua_S," .. name .. ",tolua_class_id(" .. name .. ")" ..
           arguments .. ");"
  end
  local made = "([%w_:]+)%* tolua_ret = %(%1%*%)%s*Mtolua_new%(%(%1%)%(([^\n]-)%)%);\n%s*"
  code = code:gsub(made .. "cocos2d::luaPushCollected%(tolua_S,tolua_ret,(\"[^\"]*\")%);", push_new)
  -- The new of a class without delete, where new_is_collected says so.
  code = code:gsub(made .. "tolua_pushusertype%(tolua_S,%(void%*%)tolua_ret,(\"[^\"]*\")%);",
                   function(type_name, arguments, name)
    if new_is_collected(type_name) then return push_new(type_name, arguments, name) end
  end)
  code = code:gsub("(static int tolua_collect_[%w_]+ %(lua_State%* tolua_S%)\n{\n[^\n]*\n%s*)Mtolua_delete%(self%);",
                   "%1cocos2d::luaCollect(tolua_S,self);")
  code = code:gsub("tolua_pushusertype%(tolua_S,%(void%*%)", "cocos2d::luaPushPointer(tolua_S,")
  -- A cast getter's answer points into self: a view that keeps self alive.
  code = code:gsub("cocos2d::luaPushPointer%(tolua_S,static_cast<([^\n>]+)%*>%(self%), \"",
                   "cocos2d::luaPushBaseView(tolua_S,self,static_cast<%1*>(self),\"")
  -- Fields and reference results are views that keep their owner alive; a
  -- getter's reference is asked for again at each read.
  code = code:gsub("cocos2d::luaPushPointer%(tolua_S,&self%->", "cocos2d::luaPushFieldView(tolua_S,self,&self->")
  code = code:gsub("(tolua_ret = %([^\n]-%)%s*self%->([%w_]+)%(%);\n%s*)cocos2d::luaPushPointer%(tolua_S,&tolua_ret,",
                   "%1cocos2d::luaPushResultView(tolua_S,self,&tolua_ret,"
                     .. "+[](decltype(self) self) -> const void* { return &self->%2(); },")
  code = code:gsub("(tolua_ret = %([^\n]-%)%s*self%->[^\n]*\n%s*)cocos2d::luaPushPointer%(tolua_S,&tolua_ret,",
                   "%1cocos2d::luaPushFieldView(tolua_S,self,&tolua_ret,")
  -- A variable's getter and setter (and an array's) take only an object that
  -- passes as the class (its const form, which every object of it passes
  -- as): the accessor tables sit in the class metatable, where any script
  -- reaches them.
  code = code:gsub("(static int tolua_[gs]et_[%w_]+%(lua_State%* tolua_S%)\n{\n)(%s*([%w_:]+)%* self = %(%3%*%)%s*"
                     .. "tolua_tousertype%(tolua_S,1,0%);\n#ifndef TOLUA_RELEASE\n[^#]-if %(!self%) tolua_error%(tolua_S,"
                     .. "(\"[^\"\n]*\"),NULL%);)", function(head, body, type_name, message)
    return head .. "  {\n   tolua_Error tolua_err;\n   if (!tolua_isusertype(tolua_S,1,\"const " .. type_name ..
           "\",0,&tolua_err)) tolua_error(tolua_S," .. message .. ",NULL);\n  }\n" .. body
  end)
  code = code:gsub('(\n(%s*)tolua_cclass%(tolua_S,"[^"]*","([^"]+)","[^"]*",[%w_]+%);)',
                   '%1\n%2cocos2d::luaRecordClassLayout<%3>("%3");')
  code = code:gsub("(tolua_function%(tolua_S,\"[^\"]*\",)([%w_]+)%);", "%1cocos2d::luaGuarded<%2,false>);")
  code = code:gsub("(tolua_variable%(tolua_S,\"[^\"]*\",)([%w_]+),([%w_]+)%);", function(head, get, set)
    if set ~= "NULL" then set = "cocos2d::luaGuarded<" .. set .. ",false>" end
    return head .. "cocos2d::luaGuarded<" .. get .. ",false>," .. set .. ");"
  end)
  -- A value argument is copied out of its userdata; one that delete emptied
  -- raises an error instead of being read through a null pointer.
  code = code:gsub("%*%(%(([%w_:%s]-)%*%)%s*tolua_tousertype%(tolua_S,(%d+),0%)%)",
                   "*((%1*) cocos2d::luaValueArgument(tolua_S,%2))")
  -- delete leaves no dangling pointer behind in the userdata; on an engine
  -- object it gives back the script's reference only, as a collector does;
  -- a value held in its userdata is only emptied. A view into another value
  -- is not its own to delete.
  code = code:gsub("(invalid 'self' in function 'delete'[^\n]*\n#endif\n%s*)Mtolua_delete%(self%);",
                   "%1if (tolua_isview(tolua_S,1)) tolua_error(tolua_S,\"a field of another value cannot be deleted\",NULL);\n  cocos2d::luaDelete(tolua_S,1,self);")
  return code
end

-- Of a function's forms, tried from the last declared, only the first
-- declared reports an argument error, which named that form's view alone:
-- "'[no object]' expected" where it takes no more arguments but the form the
-- script meant takes an object. Before the checks are reordered, each chain
-- gets a function that runs every form's checks in the order of the
-- arguments, and the first form's error names what the forms take where the
-- call went furthest (tolua_overload_error).
local function overload_errors(code)
  local checks, falls_to, later = {}, {}, {}
  for name, body in code:gmatch("static int ([%w_]+)%(lua_State%* tolua_S%)\n(%b{})") do
    checks[name] = body:match("\n if %(\n(.-)\n %)\n  goto tolua_lerror;")
    falls_to[name] = body:match("\ntolua_lerror:\n return ([%w_]+)%(tolua_S%);\n}$")
    if falls_to[name] then later[falls_to[name]] = name end
  end
  local reporters = {}
  for name in pairs(later) do
    local chain = {name}
    while later[chain[#chain]] do chain[#chain + 1] = later[chain[#chain]] end
    local complete = not falls_to[name]
    for _, form in ipairs(chain) do complete = complete and checks[form] ~= nil end
    if complete then reporters[name] = chain end
  end
  return (code:gsub("(static int ([%w_]+)%(lua_State%* tolua_S%)\n)(%b{})", function(header, name, body)
    local chain = reporters[name]
    if not chain then return nil end
    local lines = {"static void " .. name .. "_forms(lua_State* tolua_S,tolua_Error* tolua_said)\n{\n",
                   " tolua_Error tolua_err;\n tolua_Error tolua_forms[" .. #chain .. "] = {};\n"}
    for index, form in ipairs(chain) do
      lines[#lines + 1] = " if (\n" .. checks[form] .. "\n )\n  tolua_forms[" .. (index - 1) .. "] = tolua_err;\n"
    end
    lines[#lines + 1] = " tolua_overload_error(tolua_S,tolua_said,tolua_forms," .. #chain .. ");\n}\n\n"
    body = body:gsub("(\n tolua_lerror:\n)( tolua_error%(tolua_S,\"#f)", "%1 " .. name .. "_forms(tolua_S,&tolua_err);\n%2", 1)
    return table.concat(lines) .. header .. body
  end))
end

-- An overload that falls through to the next one on a mismatch reports no
-- error of its own, so its checks may run in any order: the argument count
-- first, then the arguments by their Lua type, and self (or the class) last.
-- The overload that reports keeps the generator's order, and so its error.
local function reorder_checks(header, body)
  if not body:find("\ntolua_lerror:\n return [%w_]+%(tolua_S%);\n}$") then
    return header .. body
  end
  body = body:gsub("( if %(\n)(.-)(\n %)\n  goto tolua_lerror;)", function(open, list, close)
    local checks = {}
    for check in (list .. " ||\n"):gmatch("%s*(.-) ||\n") do
      checks[#checks + 1] = check
    end
    local count, plain, typed, first = {}, {}, {}, {}
    for _, check in ipairs(checks) do
      if check:find("^!tolua_isnoobj%(") then
        count[#count + 1] = check
      elseif check:find("%(tolua_S,1,") then
        first[#first + 1] = check
      elseif check:find("usertype") then
        typed[#typed + 1] = check
      else
        plain[#plain + 1] = check
      end
    end
    local ordered = {}
    for _, group in ipairs({count, plain, typed, first}) do
      for _, check in ipairs(group) do
        ordered[#ordered + 1] = "     " .. check
      end
    end
    return open .. table.concat(ordered, " ||\n") .. close
  end, 1)
  return header .. body
end

-- Each user-type check and value push in generated code asks by the type's
-- interned number, taken once per unit; an argument that passed its check is read without
-- checking it again; numbers take one interpreter call where they pass.
local function fast_checks(code)
  local ids, names = {}, {}
  code = code:gsub('tolua_isusertype%(tolua_S,(%d+),"([^"]+)",(%d),&tolua_err%)', function(index, name, def)
    if not ids[name] then
      names[#names + 1] = name
      ids[name] = #names - 1
    end
    return "tolua_isusertype_id(tolua_S," .. index .. ',"' .. name .. '",tolua_class_ids[' .. ids[name] .. "]," ..
           def .. ",&tolua_err)"
  end)
  code = code:gsub('tolua_class_id%("([^"]+)"%)', function(name)
    if not ids[name] then
      names[#names + 1] = name
      ids[name] = #names - 1
    end
    return "tolua_class_ids[" .. ids[name] .. "]"
  end)
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", function(header, body)
    local checked = {}
    for index in body:gmatch("!tolua_isusertype_id%(tolua_S,(%d+),") do checked[index] = true end
    body = body:gsub("tolua_tousertype%(tolua_S,(%d+),0%)", function(index)
      if checked[index] then return "tolua_tousertype_checked(tolua_S," .. index .. ")" end
    end)
    return header .. body
  end)
  code = code:gsub("tolua_isnumber%(tolua_S,(%d+),0,&tolua_err%)", "tolua_isnumber_present(tolua_S,%1,&tolua_err)")
  code = code:gsub("tolua_isnoobj%(tolua_S,", "tolua_isnoobj_inline(tolua_S,")
  code = code:gsub("tolua_tonumber%(tolua_S,(%d+),0%)", "lua_tonumber(tolua_S,%1)")
  -- A number that passed its check keeps the value the check read.
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", function(header, body)
    local declared = {}
    for index in body:gmatch("!tolua_isnumber_present%(tolua_S,(%d+),&tolua_err%)") do
      if not declared[index] and body:find("lua_tonumber(tolua_S," .. index .. ")", 1, true) then
        declared[index] = true
        declared[#declared + 1] = " lua_Number tolua_number_" .. index .. " = 0;\n"
        body = body:gsub("!tolua_isnumber_present%(tolua_S," .. index .. ",&tolua_err%)",
                         "!tolua_number_present(tolua_S," .. index .. ",&tolua_number_" .. index .. ",&tolua_err)")
        body = body:gsub("lua_tonumber%(tolua_S," .. index .. "%)", "tolua_number_" .. index)
      end
    end
    return header .. "{\n" .. table.concat(declared) .. body:sub(3)
  end)
  local head = '#include "tolua++.h"\n#include "scripting/lua/tolua/tolua_additions.h"\n' ..
               '#include "scripting/lua/bindings/LuaTextArguments.h"\n'
  if #names > 0 then
    local list = {}
    for i, name in ipairs(names) do list[i] = 'tolua_class_id("' .. name .. '")' end
    head = head .. "static const int tolua_class_ids[] = {" .. table.concat(list, ",") .. "};\n"
  end
  return (code:gsub('#include "tolua%+%+%.h"\n', function() return head end, 1))
end

-- A null self is refused before any argument is converted: the Lua error
-- jumps over C++ destructors, so a string object or a stored handler made
-- for the call would be lost, and a range error would hide the self error.
local function self_check_first(header, body)
  body = body:gsub("(\n[^\n]-%* self = [^\n]*\n)(.-)(#ifndef TOLUA_RELEASE\n%s*if %(!self%) tolua_error%([^\n]*\n#endif\n)",
                   "%1%3%2", 1)
  return header .. body
end

-- A value parameter, by value or by reference, and a parameter that refuses
-- nil must not read as null: a userdata that delete emptied, or whose engine
-- object died, raises the dead value's error. All of them are tested before
-- anything is converted, for the same reason as self.
local function live_values_first(header, body)
  local seen, checks = {}, {}
  for index in body:gmatch("tolua_isvaluenil%(tolua_S,(%d+),&tolua_err%) || !tolua_isusertype%(") do
    if not seen[index] then
      seen[index] = true
      checks[#checks + 1] = "  cocos2d::luaRequireLiveArgument(tolua_S," .. index .. ");\n"
    end
  end
  if #checks == 0 then return header .. body end
  local _, stop = body:find("\n%s*if %(!self%) tolua_error%([^\n]*\n#endif\n")
  if not stop then _, stop = body:find("\n else\n#endif\n {\n", 1, true) end
  if not stop then _, stop = body:find("\n else\n {\n", 1, true) end
  if not stop then return header .. body end
  return header .. body:sub(1, stop) .. table.concat(checks) .. body:sub(stop + 1)
end

-- A method holds its object once its checks passed, until it returns (the
-- wrapper lets go), so a call that lets go of the object's last holder never
-- runs on in freed memory; a wrong argument leaves nothing held. What cannot
-- let go holds nothing: fields (plain reads and writes), const methods
-- (luaHold passes them over), delete, whose last step lets go, and the
-- readers of the reference count, which a hold would change.
local unheld = {delete = true, retainCount = true, isSingleReference = true}
local function hold_self(header, body)
  local _, stop, name = body:find("\n%s*if %(!self%) tolua_error%(tolua_S,\"invalid 'self' in function '([^']*)'[^\n]*\n#endif\n")
  if not stop or unheld[name] then return header .. body end
  while true do
    local _, live = body:find("^%s*cocos2d::luaRequireLiveArgument%(tolua_S,%d+%);\n", stop + 1)
    if not live then break end
    stop = live
  end
  return header .. body:sub(1, stop) .. "  cocos2d::luaHold(self);\n" .. body:sub(stop + 1)
end

-- A self error names the function as self_error_names says.
local function self_error_name(header, body)
  local cname = header:match("^static int ([%w_]+)%(")
  local name = cname and self_error_names[cname]
  if not name then return header .. body end
  return header .. body:gsub("(invalid 'self' in function ')[^']*'", "%1" .. name .. "'", 1)
end

function post_output_hook(package)
  local code = overload_errors(customise(table.concat(collected)))
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", self_error_name)
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", self_check_first)
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", live_values_first)
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", hold_self)
  code = code:gsub("(static int [%w_]+%(lua_State%* tolua_S%)\n)(%b{})", reorder_checks)
  code = fast_checks(code)
  collected = nil
  self_error_names = {}
  plain_write(code)
end

-- For the scripts that read packages themselves (tolua_modules.lua and
-- tolua_reference.lua, run as -L without a package): sets up the string types
-- as tolua++ does before it parses a package (without -S), and answers the
-- function that ends the script with a message naming it.
function start_package_reader(script)
  _basic["string"] = "cppstring"
  _basic["std::string"] = "cppstring"
  _basic_ctype.cppstring = "const char*"
  return function(message)
    io.stderr:write(script, ": ", message, "\n")
    os.exit(1)
  end
end
