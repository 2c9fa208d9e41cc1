-- Every function the list of forms (lua_api_calls.lua) declares more than
-- once under one name, called with a thread, which no form takes, at each
-- place where a form takes an object, and with what that form takes before
-- it. Run as a chunk with `bound`, the list of forms and the makers; answers
-- the table of cases and the calls that make them.

local bound, list, makers = ...

local overloads = {cases = {}}

local formsOf, names = {}, {}
for _, form in ipairs(list.forms) do
  local name = bound.title(form)
  if not formsOf[name] then
    formsOf[name] = {}
    names[#names + 1] = name
  end
  table.insert(formsOf[name], form)
end

-- A function with a form written by hand reports its own errors.
local function generated(forms)
  for _, form in ipairs(forms) do
    if form.by_hand then return false end
  end
  return true
end

for _, name in ipairs(names) do
  local forms = formsOf[name]
  if #forms > 1 and generated(forms) then
    local taken = {}
    for _, form in ipairs(forms) do
      for position, argument in ipairs(form.arguments) do
        if argument.type == "class" and not taken[position] and
           (form.class == nil or form.on_class or makers[form.class] ~= false) then
          taken[position] = true
          table.insert(overloads.cases, {name = name, form = form, position = position, class = argument.class})
        end
      end
    end
  end
end

-- "Class:function #n": what a failure names.
function overloads.title(index)
  local case = overloads.cases[index]
  return case.name .. " #" .. case.position
end

-- The argument number the error names: self (or the class) counts first.
function overloads.argument(index)
  local case = overloads.cases[index]
  return case.position + (case.form.class and 1 or 0)
end

-- Makes the case's arguments; "" or why they cannot be made.
function overloads.prepare(index)
  local case = overloads.cases[index]
  local arguments, why = bound.arguments(case.form, case.position, coroutine.create(function() end))
  overloads.prepared = arguments
  return arguments and "" or why
end

-- The error of the call with the prepared arguments, or "no error".
function overloads.call(index)
  local ok, message = pcall(bound.callRaw, overloads.cases[index].form, overloads.prepared)
  overloads.prepared = nil
  return ok and "no error" or tostring(message)
end

return overloads
