-- Calls any form of a bound function that the reference's list of forms
-- (lua_api_calls.lua, written from the packages) holds, with arguments its
-- declaration takes, so that a test can call every binding without a case
-- written for it. Run as a chunk with the list and a table of makers: per
-- class name, a function making an object of the class where its own
-- creators or those of a class below it make none, or false for a class
-- scripts cannot make.

local list, makers = ...
local forms = list.forms

local bound = {}

local function lookUp(path)
  local value = _G
  for part in path:gmatch("[^.]+") do
    if type(value) ~= "table" then return nil end
    value = value[part]
  end
  return value
end

local formsOf, below = {}, {}
for _, form in ipairs(forms) do
  if form.class then
    formsOf[form.class] = formsOf[form.class] or {}
    table.insert(formsOf[form.class], form)
  end
end
for class, base in pairs(list.bases) do
  below[base] = below[base] or {}
  table.insert(below[base], class)
end
for _, classes in pairs(below) do table.sort(classes) end

local function takesNothing(form)
  for _, argument in ipairs(form.arguments) do
    if not argument.optional then return false end
  end
  return true
end

local function live(value)
  return type(value) == "userdata" and not tolua.isnull(value)
end

local plainValue

-- The creators tried, each on the class and then on the classes below it:
-- the shared object, a creator without arguments, one given plain arguments,
-- and last a bare new object.
local creators = {
  function(form) return form.name:find("^shared") or form.name == "getInstance" end,
  function(form) return form.name == "create" and takesNothing(form) end,
  function(form) return form.name:find("^create") end,
  function(form) return form.name == "new" and takesNothing(form) end,
}

local function createdBy(className, creator)
  local class = lookUp(className)
  for _, form in ipairs(formsOf[className] or {}) do
    if form.on_class and type(class) == "table" and creator(form) then
      local arguments = {class}
      for index, argument in ipairs(form.arguments) do arguments[index + 1] = plainValue(argument, className) end
      local ok, made = pcall(class[form.name == "new" and "new_local" or form.name], unpack(arguments, 1,
                                                                                        #form.arguments + 1))
      if ok and live(made) then return made end
    end
  end
  for _, other in ipairs(below[className] or {}) do
    if makers[other] ~= false then
      local made = createdBy(other, creator)
      if made then return made end
    end
  end
  return nil
end

-- A new object of the class (or the one its class shares), or nil. A class
-- whose making needs an object of itself, even through others, is made
-- without that object.
local making = {}
local function make(className)
  if makers[className] ~= nil then return makers[className] and makers[className]() end
  if making[className] then return nil end
  making[className] = true
  local made = nil
  for _, creator in ipairs(creators) do
    made = createdBy(className, creator)
    if made then break end
  end
  making[className] = nil
  return made
end

local values = {
  CCPoint = function() return ccp(1, 1) end,
  CCSize = function() return CCSizeMake(1, 1) end,
  CCRect = function() return CCRectMake(0, 0, 1, 1) end,
  ccColor3B = function() return ccc3(1, 2, 3) end,
}

-- What a call passes for an argument it does not test; no object of the
-- class being made (a creator that takes one of its own class).
function plainValue(argument, makingNow)
  local kind = argument.type
  if kind == "number" then return 1 end
  if kind == "boolean" then return false end
  if kind == "string" then return "x" end
  if kind == "function" then return function() end end
  if kind == "table" then return {} end
  if kind == "class" and argument.required and argument.class ~= makingNow then
    if values[argument.class] then return values[argument.class]() end
    return make(argument.class)
  end
  return nil
end

-- The functions of a form as a script reaches them.
local function functionOf(form)
  if not form.class then return lookUp(form.name) end
  local class = lookUp(form.class)
  if type(class) ~= "table" then return nil end
  return class[form.name == "new" and "new_local" or form.name]
end

-- Whether a call of the form with nil at the position reaches another form
-- of its name: one of as many arguments, declared later (so tried first),
-- that takes nil there and the form's own arguments elsewhere.
local function reachesAnother(form, position)
  for _, other in ipairs(formsOf[form.class] or {}) do
    if other ~= form and other.name == form.name and #other.arguments == #form.arguments then
      local later, takes = false, true
      for _, candidate in ipairs(formsOf[form.class]) do
        if candidate == form then later = true elseif candidate == other then break end
      end
      for index, argument in ipairs(other.arguments) do
        local own = form.arguments[index]
        if index == position then
          takes = takes and (argument.nil_kind ~= nil or (argument.type == "class" and not argument.required))
        else
          takes = takes and argument.type == own.type and argument.class == own.class
        end
      end
      if later and takes then return true end
    end
  end
  return false
end

-- Every form with a text argument, once per such argument that a call can
-- reach with nil, or whose nil the list says another form takes as an
-- object, where scripts can make the form's object.
bound.texts = {}
for _, form in ipairs(forms) do
  for position, argument in ipairs(form.arguments) do
    if argument.nil_kind and (form.on_class or makers[form.class] ~= false) and
       (argument.object_form_outcome or not (form.class and reachesAnother(form, position))) then
      table.insert(bound.texts, {form = form, position = position, argument = argument})
    end
  end
end

-- Every form with an object argument that a call given nil there reaches,
-- once per such argument, where scripts can make the form's object; an
-- argument with a default (nil as left out) is not one.
bound.objects = {}
for _, form in ipairs(forms) do
  for position, argument in ipairs(form.arguments) do
    if argument.nil_object and argument.nil_object ~= "default" and argument.object_nil_reaches and
       (form.on_class or makers[form.class] ~= false) then
      table.insert(bound.objects, {form = form, position = position, argument = argument})
    end
  end
end

-- An object of the class, or nil when none can be made.
function bound.make(className) return make(className) end

-- Every form whose Lua name is not the name of what it calls.
bound.renamed = {}
for _, form in ipairs(forms) do
  if form.class and form.name ~= form.engine_name and form.name ~= "new" then table.insert(bound.renamed, form) end
end

-- The name a line or an error gives the form: "Class:function" or "function".
function bound.title(form)
  return form.class and (form.class:match("[^.]+$") .. ":" .. form.name) or form.name
end

-- Given in place of an argument: the call leaves it out, and those after it.
bound.leftOut = {}

-- The arguments of a call of the form, self (or the class) first, with given
-- at the position; n counts them, nils included. Where the tested argument is
-- an image the function does without (nil_kind "none"), its other such
-- images are nil; with withObjects every other object is one of its class
-- where one can be made (nil would be said of its own), else nil. nil and a
-- reason when an argument the call needs cannot be made.
function bound.arguments(form, position, given, withObjects)
  local tested = form.arguments[position]
  local noImages = tested ~= nil and tested.nil_kind == "none"
  local arguments, n = {}, 0
  if form.class then
    n = 1
    if form.on_class then
      arguments[1] = lookUp(form.class)
    else
      arguments[1] = make(form.class)
      if not live(arguments[1]) then return nil, "no object of " .. form.class .. " could be made" end
    end
  end
  for index, argument in ipairs(form.arguments) do
    n = n + 1
    if index == position then
      arguments[n] = given
      if given == bound.leftOut then
        arguments[n] = nil
        n = n - 1
        break
      end
    elseif noImages and argument.nil_kind == "none" then
      arguments[n] = nil
    elseif withObjects and argument.type == "class" and not argument.required and argument.nil_object ~= "default" then
      arguments[n] = values[argument.class] and values[argument.class]() or make(argument.class)
    else
      arguments[n] = plainValue(argument)
      if argument.type == "class" and argument.required and arguments[n] == nil then
        return nil, "no " .. argument.class .. " could be made for " .. argument.name
      end
    end
  end
  arguments.n = n
  return arguments
end

-- A new object of the class, as the calls' own arguments are made, or nil.
bound.make = make
-- Whether a value is an object that has not been freed.
bound.live = live

local function describe(value)
  if type(value) == "userdata" then return "a " .. tostring(tolua.type(value)) end
  if type(value) == "string" then return string.format("%q", value) end
  return tostring(value)
end

local function pack(...) return {n = select("#", ...), ...} end

-- Calls the form with the arguments: its first result, or an error.
function bound.callRaw(form, arguments)
  return functionOf(form)(unpack(arguments, 1, arguments.n))
end

-- Calls the form with the arguments: its results ("none" for none), or
-- "error: " and the message.
function bound.call(form, arguments)
  local results = pack(pcall(functionOf(form), unpack(arguments, 1, arguments.n)))
  if not results[1] then return "error: " .. tostring(results[2]) end
  local shown = {}
  for index = 2, results.n do shown[#shown + 1] = describe(results[index]) end
  return #shown > 0 and table.concat(shown, ", ") or "none"
end

return bound
