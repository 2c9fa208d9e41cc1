-- Every bound function that takes a Lua function (every form of the list with
-- a function argument: listeners, observers, call-funcs, scheduled functions,
-- callbacks of loads and alerts), each the row of a sweep: 1,000 functions
-- registered on one holder, each replacing the one before, unregistered
-- where the holder's class has a function that undoes it, and the holder
-- dropped; the registry then holds as many functions as before, and none of
-- the 1,000 is reachable. Run as a chunk with `bound`, the list and the
-- makers. A form that this cannot drive needs a recipe below; one that has
-- none fails its row, so that a binding added later is swept too.

local bound, list, makers = ...

local registering = {}

-- Registrations a row makes.
registering.count = 1000

local function registry() return debug.getregistry()["toluafix_refid_function_mapping"] end

-- How many functions the registry keeps under handler ids.
function registering.stored()
  local stored = 0
  for _ in pairs(registry()) do stored = stored + 1 end
  return stored
end

-- What differs from the plain way of driving a form, by its title. holder:
-- makes the object registered on; given: arguments by position, in place of
-- plain ones (a function makes one); remove(holder, answers, arguments):
-- undoes every registration, given what each answered; adds: registrations
-- are kept side by side (until they are delivered or unregistered) rather
-- than replacing one another.
local recipes = {
  -- A plain node lets the function go at once: a control keeps it under
  -- each event given, those of one call sharing it.
  ["CCBProxy:setCallback"] = {given = {[1] = function() return CCControlButton:create() end, [3] = 3}},
  -- Its entries are ids, which unscheduleScriptEntry takes; the shared
  -- scheduler lets an entry go at its next update.
  ["CCScheduler:scheduleScriptFunc"] = {
    remove = function(holder, answers)
      for _, entry in ipairs(answers) do holder:unscheduleScriptEntry(entry) end
    end,
  },
  -- Each load is pending until a later frame delivers it.
  ["CCTextureCache:addImageAsync"] = {adds = true},
  -- A request that starts needs a peer that refuses it at once, where a host
  -- name would wait for a name server.
  ["CCNetwork:createHTTPRequest"] = {given = {[2] = "http://127.0.0.1:1/"}},
  -- An alert shown keeps its listener, one replacing the other, until it
  -- ends; without an alert (one may be left from before) none is kept.
  ["CCNative:showAlert"] = {
    holder = function()
      CCNative:createAlert("sweep", "", "cancel")
      return CCNative
    end,
    remove = function() CCNative:cancelAlert() end,
  },
  -- A socket needs an address to open; one that refuses it closes by itself.
  ["WebSocket:registerScriptHandler"] = {holder = function() return WebSocket:create("ws://127.0.0.1:1/") end},
}

-- Every form with a function argument: one row each.
registering.cases = {}
for _, form in ipairs(list.forms) do
  for position, argument in ipairs(form.arguments) do
    if argument.type == "function" then
      table.insert(registering.cases, {form = form, position = position, recipe = recipes[bound.title(form)]})
    end
  end
end

function registering.title(case)
  return bound.title(case.form) .. " (form of " .. #case.form.arguments .. ")"
end

-- A recipe no form needs any more is said, so that the table stays true.
function registering.unusedRecipes()
  local used, unused = {}, {}
  for _, case in ipairs(registering.cases) do used[bound.title(case.form)] = true end
  for title in pairs(recipes) do
    if not used[title] then unused[#unused + 1] = title end
  end
  table.sort(unused)
  return table.concat(unused, ", ")
end

local formsOf = {}
for _, form in ipairs(list.forms) do
  if form.class then
    formsOf[form.class] = formsOf[form.class] or {}
    table.insert(formsOf[form.class], form)
  end
end

-- The forms of the name on the class or, failing that, on its bases.
local function formsNamed(class, name)
  while class do
    local found = {}
    for _, form in ipairs(formsOf[class] or {}) do
      if form.name == name and not form.on_class then found[#found + 1] = form end
    end
    if #found > 0 then return found end
    class = list.bases[class]
  end
  return {}
end

local function sameTypes(arguments, others)
  if #arguments ~= #others then return false end
  for index, argument in ipairs(arguments) do
    if argument.type ~= others[index].type or argument.class ~= others[index].class then return false end
  end
  return true
end

-- How to undo the form's registrations with a function of its class named
-- the other way round (register / unregister, add / remove, set / clear,
-- schedule / unschedule): given the same arguments but the function, or the
-- id each registration answered. nil where its class has none.
local function removerOf(case)
  local form = case.form
  if case.recipe and case.recipe.remove then return case.recipe.remove end
  if not form.class or form.on_class then return nil end
  local kept = {}
  for index, argument in ipairs(form.arguments) do
    if index ~= case.position then kept[#kept + 1] = argument end
  end
  for _, pair in ipairs({{"^register", "unregister"}, {"^add", "remove"}, {"^set", "clear"},
                         {"^schedule", "unschedule"}}) do
    local name, changed = form.name:gsub(pair[1], pair[2])
    for _, remover in ipairs(changed > 0 and formsNamed(form.class, name) or {}) do
      if sameTypes(remover.arguments, kept) then
        return function(holder, answers, arguments)
          local rest = {}
          for index = 2, arguments.n do
            if index - 1 ~= case.position then rest[#rest + 1] = arguments[index] end
          end
          holder[name](holder, unpack(rest, 1, #kept))
        end
      end
      if #remover.arguments == 1 and remover.arguments[1].type == "number" then
        return function(holder, answers)
          for _, id in ipairs(answers) do holder[name](holder, id) end
        end
      end
    end
  end
  return nil
end

-- The state of the row being run.
local now = {}

-- Step one: the holder and the arguments, nil at nilPosition where given.
-- Answers "" or why the row cannot be made.
function registering.prepare(case, nilPosition)
  now = {case = case, base = registering.stored(), made = setmetatable({}, {__mode = "k"})}
  local recipe = case.recipe or {}
  local form = case.form
  local holder = recipe.holder and recipe.holder()
  if recipe.holder and not (bound.live(holder) or type(holder) == "table") then
    return "the recipe made no holder"
  end
  local arguments, why = bound.arguments(form, case.position, function() end, true)
  if not arguments then return why end
  local offset = form.class and 1 or 0
  if holder then arguments[1] = holder end
  for position, value in pairs(recipe.given or {}) do
    if type(value) == "function" then value = value() end
    arguments[position + offset] = value
  end
  if nilPosition then arguments[nilPosition + offset] = nil end
  now.holder = (holder or (form.class and not form.on_class)) and arguments[1] or nil
  now.arguments = arguments
  now.offset = offset
  return ""
end

-- Step two: the registrations, each with a new function. Answers "" or the
-- error of the first call that raised one.
function registering.register()
  local answers, counted = {}, true
  for i = 1, registering.count do
    local listener = function() return i end
    now.made[listener] = true
    now.arguments[now.case.position + now.offset] = listener
    local ok, answer = pcall(bound.callRaw, now.case.form, now.arguments)
    if not ok then return "registration " .. i .. " raised: " .. tostring(answer) end
    if type(answer) == "number" then answers[#answers + 1] = answer else counted = false end
  end
  now.arguments[now.case.position + now.offset] = nil
  now.answers = answers
  -- Registrations that each answer an id are kept side by side.
  now.adds = (now.case.recipe and now.case.recipe.adds) or (counted and #answers > 0) or now.case.form.on_class
  now.afterRegistering = registering.stored() - now.base
  return ""
end

-- Step three: every registration undone, where the holder's class can.
-- Answers "" (also where there is nothing to call) or the error raised.
function registering.unregister()
  local remove = removerOf(now.case)
  now.removed = remove ~= nil and now.holder ~= nil
  if not now.removed then return "" end
  local ok, message = pcall(remove, now.holder, now.answers, now.arguments)
  if not ok then return "unregistering raised: " .. tostring(message) end
  return ""
end

-- Whether the registry holds no more functions than before the row.
function registering.settled() return registering.stored() == now.base end

-- Whether none of the row's functions is reachable any more.
function registering.released()
  return next(now.made) == nil
end

function registering.afterUnregistering() now.afterUnregistering = registering.stored() - now.base end

-- Step four: the holder and everything the row made are dropped.
function registering.drop()
  now.holder, now.arguments, now.answers = nil, nil, nil
end

-- What the row left behind: "" when nothing.
function registering.report()
  local said = {}
  if not now.adds and now.afterRegistering > 1 then
    said[#said + 1] = now.afterRegistering .. " functions kept after " .. registering.count ..
                      " registrations replacing one another"
  end
  if now.removed and now.afterUnregistering ~= 0 then
    said[#said + 1] = now.afterUnregistering .. " kept after unregistering"
  end
  local kept = registering.stored() - now.base
  if kept ~= 0 then said[#said + 1] = kept .. " kept once the holder was dropped" end
  local reachable = 0
  for _ in pairs(now.made) do reachable = reachable + 1 end
  if reachable ~= 0 then said[#said + 1] = reachable .. " of the row's functions still reachable" end
  return table.concat(said, "; ")
end

-- Every argument of a registering form that, given nil, ends the call unrun
-- with a line: a second row each, whose calls must keep no function either.
registering.nilCases = {}
for _, case in ipairs(registering.cases) do
  for position, argument in ipairs(case.form.arguments) do
    local saidText = argument.nil_kind == "said" and not argument.takes_default
    local saidObject = argument.nil_object == "said" and argument.object_nil_reaches
    if position ~= case.position and (saidText or saidObject) then
      table.insert(registering.nilCases, {case = case, position = position, name = argument.name})
    end
  end
end

return registering
