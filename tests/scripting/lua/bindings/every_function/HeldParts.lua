-- Every place where a bound function hands an object something that can be
-- or hold a node (a node, any object, an array, a dictionary, a set): the
-- cases of the held-parts sweep, and the steps that make each one hold the
-- node that then holds it. Run as a chunk with `bound` and the list.

local bound, list, makers = ...
local bases = list.bases

-- Parts that show a picture are made with one, as games make them: a sprite
-- without a texture is refused by the controls that size themselves on it.
makers.CCSprite = function() return CCSprite:create("image.png") end
makers.CCScale9Sprite = function() return CCScale9Sprite:create("image.png") end
makers.CCProgressTimer = function() return CCProgressTimer:create(makers.CCSprite()) end

-- Objects that scripts cannot hand to a node (the bindings give their class no
-- base) are those a node makes and holds: the node that made each.
local madeBy = setmetatable({}, {__mode = "k"})
makers.CCArmatureAnimation = function()
  local armature = bound.make("CCArmature")
  if not armature then return nil end
  local animation = armature:getAnimation()
  madeBy[animation] = armature
  return animation
end

local held = {}

local function isa(class, base)
  while class do
    if class == base then return true end
    class = bases[class]
  end
  return false
end

local live = bound.live

-- Whether a value is an object of the class as the bindings' own checks see
-- it, through a call of the class that changes nothing: the list names no
-- base for some classes.
local function isA(value, class, method)
  return live(value) and (pcall(_G[class][method], value))
end
local function isNode(value) return isA(value, "CCNode", "getParent") end
local function isObject(value) return isA(value, "CCObject", "retainCount") end

-- Where a node can go in: a node of the class, or a container holding a node.
local containers = {CCObject = true, CCArray = true, CCDictionary = true, CCSet = true}
local function takesANode(argument)
  return argument.type == "class" and argument.class ~= nil and
         (isa(argument.class, "CCNode") or containers[argument.class] == true)
end

held.cases = {}
for _, form in ipairs(list.forms) do
  if form.class then
    for position, argument in ipairs(form.arguments) do
      if takesANode(argument) then
        table.insert(held.cases, {form = form, position = position, argument = argument})
      end
    end
  end
end

function held.title(case)
  return bound.title(case.form) .. " (" .. case.argument.name .. ", form of " .. #case.form.arguments .. ")"
end

-- The node to be held, H, and what the call is given for it: H, or a
-- container holding H.
local function holderFor(argument)
  local node
  if isa(argument.class, "CCNode") then node = bound.make(argument.class) else node = CCNode:create() end
  if not isNode(node) then return nil end
  local given = node
  if argument.class == "CCArray" then
    given = CCArray:createWithObject(node)
  elseif argument.class == "CCDictionary" then
    given = CCDictionary:create()
    given:setObject(node, "part")
  elseif argument.class == "CCSet" then
    given = CCSet:create()
    given:addObject(node)
  end
  return node, given
end

-- Whether the case can make a node hold the object.
local function canHold(object)
  return isObject(object) or madeBy[object] ~= nil
end

-- A node that holds the object: the object itself, the node that made it, or
-- a carrier whose user object it is.
local function nodeHolding(object)
  if isNode(object) then return object end
  if madeBy[object] then return madeBy[object] end
  local carrier = CCNode:create()
  carrier:setUserObject(object)
  return carrier
end

-- The state of the case being run.
local now = {}

-- Step one: H and the call. "hold first" calls the function, then hangs what
-- holds its result (or its object) below H; "hang first" hangs the object
-- below H, then calls the function on it. Answers "" or why the case cannot
-- be made.
function held.prepare(case, order)
  now = {}
  -- A container keeps whatever its own calls give it, itself included.
  local class = case.form.class
  if order == "hang first" and (isa(class, "CCArray") or isa(class, "CCDictionary") or isa(class, "CCSet")) then
    return "a container's own call"
  end
  local node, given = holderFor(case.argument)
  if not node then return "no " .. case.argument.class .. " could be made" end
  now.node = node
  local arguments, why = bound.arguments(case.form, case.position, given)
  if not arguments then return why end
  -- Every other object the call takes is given too: the parts it would hold
  -- beside H, which a call may need (a slider needs all three sprites).
  local offset = case.form.class and 1 or 0
  for index, argument in ipairs(case.form.arguments) do
    if index ~= case.position and argument.type == "class" and arguments[index + offset] == nil then
      arguments[index + offset] = bound.make(argument.class)
    end
  end
  if order == "hang first" then
    if case.form.on_class then return "a creator has no object before the call" end
    if not canHold(arguments[1]) then return "no object is called" end
    now.holder = nodeHolding(arguments[1])
    if now.holder == node then return "the object is H" end
    now.arguments = arguments
    return ""
  end
  local ok, result = pcall(bound.callRaw, case.form, arguments)
  if not ok then return "the call failed: " .. tostring(result) end
  local object = case.form.on_class and result or arguments[1]
  if not canHold(object) then return "the call made no object" end
  if object == node then return "the object is H" end
  now.holder = nodeHolding(object)
  return ""
end

-- Step two: closes the loop, or for the control ("hold first" alone) hangs
-- nothing. Both nodes are then cleaned up, as a scene that ends cleans up
-- its tree: what runs on them (actions, timers) lets go of them. Answers
-- "refused" where the node that holds the object was not hung below H.
function held.close(case, order, closing)
  local refused = false
  if order == "hang first" then
    now.node:addChild(now.holder)
    pcall(bound.callRaw, case.form, now.arguments)
    now.arguments = nil
  elseif closing then
    now.node:addChild(now.holder)
    -- Some nodes hang what they are given below a node of theirs (a scroll view in its container).
    local above = now.holder:getParent()
    while above ~= nil and above ~= now.node do above = above:getParent() end
    refused = above == nil
  end
  now.node:cleanup()
  now.holder:cleanup()
  now.holder = nil
  return refused and "refused" or ""
end

-- Whether H still lives, once the pool is drained and the objects that only
-- scripts held are collected.
function held.lives()
  local lives = live(now.node)
  now = {}
  return lives
end

return held
