-- Every mistake a script can make with each argument of every bound form
-- (BoundCalls.lua's `bound`): nil, "", a name the caches lack, a name of any
-- length, an index past the end, a number out of range and an object of the
-- wrong class, by what the argument takes. Run as a chunk with `bound`, the
-- list of forms and the makers; answers the table of cases and the calls that
-- make them.

local bound, list, makers = ...

local mistakes = {cases = {}}

-- Objects of two unrelated classes, kept for the whole walk: the one an
-- argument does not take is the wrong class for it.
local wrong = {CCArray = CCArray:create(), CCNode = CCNode:create()}
for _, object in pairs(wrong) do object:retain() end

local function isA(class, ancestor)
  while class do
    if class == ancestor then return true end
    class = list.bases[class]
  end
  return false
end

local function wrongFor(argument)
  if argument.class == "CCObject" then return nil end
  if isA("CCNode", argument.class) then return wrong.CCArray end
  return wrong.CCNode
end

-- A name far past what a line quotes whole.
local longName = string.rep("n", 1000) .. ".png"

-- What each kind of argument can be given by mistake.
local function mistakesFor(argument)
  local kind = argument.type
  if kind == "string" then
    local given = {{"nil", nil}, {'""', ""}, {"a name the caches lack", "missing.png"}}
    -- A URL is named whole in every line, as its pages say.
    if not string.find(string.lower(argument.name), "url", 1, true) then
      given[#given + 1] = {"a name of 1,004 characters", longName}
    end
    return given
  elseif kind == "number" then
    return {{"an index past the end", 1000}, {"a number out of range", -1}}
  elseif kind == "class" then
    local other = wrongFor(argument)
    local given = {}
    if not argument.required then given[#given + 1] = {"nil", nil} end
    if other then given[#given + 1] = {"an object of the wrong class", other} end
    return given
  elseif kind == "function" or kind == "table" then
    return {{"nil", nil}}
  end
  return {}
end

for _, form in ipairs(list.forms) do
  if form.class == nil or form.on_class or makers[form.class] ~= false then
    for position, argument in ipairs(form.arguments) do
      for _, mistake in ipairs(mistakesFor(argument)) do
        table.insert(mistakes.cases, {form = form, position = position, argument = argument, kind = mistake[1],
                                      given = mistake[2]})
      end
    end
  end
end

-- "Class:function (argument, kind)": what a failure names.
function mistakes.title(index)
  local case = mistakes.cases[index]
  return bound.title(case.form) .. " (" .. case.argument.name .. " of " .. #case.form.arguments .. ", " ..
         case.kind .. ")"
end

-- Makes the case's arguments, its object first; "" or why they cannot be made.
function mistakes.prepare(index)
  local case = mistakes.cases[index]
  local arguments, why = bound.arguments(case.form, case.position, case.given)
  mistakes.prepared = arguments
  return arguments and "" or why
end

-- The forms whose result holds a reference the script owns and gives back
-- with release, as their rows say.
local owned = {["CCArray:createWithContentsOfFileThreadSafe"] = true,
               ["CCDictionary:createWithContentsOfFileThreadSafe"] = true,
               ["CCSet:copy"] = true, ["CCSet:mutableCopy"] = true}

-- One call with the prepared arguments; what it makes for the script to own
-- is given back.
function mistakes.call(index)
  local form = mistakes.cases[index].form
  if not owned[bound.title(form)] then return bound.call(form, mistakes.prepared) end
  local function give(ok, made)
    if ok and type(made) == "userdata" and not tolua.isnull(made) then made:release() end
  end
  local class = form.class and _G[form.class]
  give(pcall(class[form.name], unpack(mistakes.prepared, 1, mistakes.prepared.n)))
end

function mistakes.finish()
  for _, object in pairs(wrong) do object:release() end
end

return mistakes
