-- A seeded churn of actions shared between nodes of a tree, made and ended as
-- games make and end them. The action tests run it for a few seeds; by hand,
-- a game whose main.lua sets CHURN_SEED and does this file runs it through
-- the player for as many as wanted.
--
-- startActionChurn(seed) works on the running scene from the next frame on,
-- a few random operations a frame, until stopActionChurn(), which lets go of
-- everything the churn holds and answers how many nodes it made and how many
-- Lua errors its operations raised. livingChurnNodes() counts the nodes it
-- made that still live.

local churn = nil

function startActionChurn(seed)
  local state = seed % 2147483646 + 1
  -- Park and Miller's generator: every product stays exact in a double.
  local function random(n)
    state = (state * 16807) % 2147483647
    return state % n + 1
  end
  local function chance(percent) return random(100) <= percent end
  local function pick(list) return list[random(#list)] end

  local director = CCDirector:sharedDirector()
  local manager = director:getActionManager()
  local made = {}     -- every node the churn made, alive or not
  local held = {}     -- nodes the churn retains, as a game keeps some in variables
  local kept = {}     -- actions the churn retains to run again
  local paused = nil  -- a set from pauseAllRunningActions, until it is resumed
  local errors = 0
  local operate       -- one random operation; call-funcs run it too

  local function live(node) return node ~= nil and not tolua.isnull(node) end
  local function someNode()
    local node = pick(made)
    if live(node) then return node end
    return nil
  end
  local function keptAction()
    local action = pick(kept)
    if action ~= nil and not tolua.isnull(action) then return action end
    return nil
  end

  local function point() return ccp(random(41) - 21, random(41) - 21) end
  local function seconds() return random(8) / 8 end

  local leaves = {
    function() return CCMoveBy:create(seconds(), point()) end,
    function() return CCMoveTo:create(seconds(), point()) end,
    function() return CCRotateBy:create(seconds(), random(360)) end,
    function() return CCRotateTo:create(seconds(), random(360)) end,
    function() return CCScaleTo:create(seconds(), random(4) / 2) end,
    function() return CCSkewBy:create(seconds(), random(20), random(20)) end,
    function() return CCJumpBy:create(seconds(), point(), random(20), random(3)) end,
    function() return CCFadeTo:create(seconds(), random(255)) end,
    function() return CCTintBy:create(seconds(), random(50), random(50), random(50)) end,
    function() return CCBlink:create(seconds(), random(4)) end,
    function() return CCDelayTime:create(seconds()) end,
    function() return CCShow:create() end,
    function() return CCToggleVisibility:create() end,
    function() return CCPlace:create(point()) end,
    function()
      return CCCallFunc:create(function() operate("call-func") end)
    end,
    function()
      return CCCallFuncN:create(function(node)
        if live(node) and chance(40) then
          node:removeFromParentAndCleanup(chance(50))
        else
          operate("call-func")
        end
      end)
    end,
    function() return CCRemoveSelf:create(chance(50)) end,
  }

  local eases = {
    function(a) return CCActionEase:create(a) end,
    function(a) return CCEaseRateAction:create(a, 2) end,
    function(a) return CCEaseIn:create(a, 2) end,
    function(a) return CCEaseOut:create(a, 2) end,
    function(a) return CCEaseInOut:create(a, 2) end,
    function(a) return CCEaseExponentialIn:create(a) end,
    function(a) return CCEaseExponentialOut:create(a) end,
    function(a) return CCEaseExponentialInOut:create(a) end,
    function(a) return CCEaseSineIn:create(a) end,
    function(a) return CCEaseSineOut:create(a) end,
    function(a) return CCEaseSineInOut:create(a) end,
    function(a) return CCEaseElastic:create(a) end,
    function(a) return CCEaseElasticIn:create(a) end,
    function(a) return CCEaseElasticOut:create(a, 0.4) end,
    function(a) return CCEaseElasticInOut:create(a) end,
    function(a) return CCEaseBounce:create(a) end,
    function(a) return CCEaseBounceIn:create(a) end,
    function(a) return CCEaseBounceOut:create(a) end,
    function(a) return CCEaseBounceInOut:create(a) end,
    function(a) return CCEaseBackIn:create(a) end,
    function(a) return CCEaseBackOut:create(a) end,
    function(a) return CCEaseBackInOut:create(a) end,
    function(a) return CCAccelDeccelAmplitude:create(a, a:getDuration()) end,
    function(a) return CCAccelAmplitude:create(a, a:getDuration()) end,
    function(a) return CCDeccelAmplitude:create(a, a:getDuration()) end,
  }

  -- A finite action, nested up to depth levels; kept actions come back as
  -- parts, so one inner action ends up in several wrappers.
  local function finite(depth)
    local kind = depth > 0 and random(12) or 1
    if kind == 1 then
      local action = keptAction()
      if action ~= nil and chance(30) and tolua.type(action) ~= "CCSpeed" and tolua.type(action) ~= "CCFollow" then
        return action
      end
      return pick(leaves)()
    elseif kind == 2 then
      return CCSequence:createWithTwoActions(finite(depth - 1), finite(depth - 1))
    elseif kind == 3 then
      local list = CCArray:create()
      for _ = 1, random(4) do list:addObject(finite(depth - 1)) end
      return CCSequence:create(list)
    elseif kind == 4 then
      return CCSpawn:createWithTwoActions(finite(depth - 1), finite(depth - 1))
    elseif kind == 5 then
      return CCRepeat:create(finite(depth - 1), random(3))
    elseif kind == 6 then
      return CCReverseTime:create(finite(depth - 1))
    elseif kind == 7 then
      local target = someNode()
      if target ~= nil then return CCTargetedAction:create(target, finite(depth - 1)) end
      return finite(depth - 1)
    elseif kind == 8 then
      local inner = finite(depth - 1)
      local reversed = inner:reverse()
      if reversed ~= nil then return reversed end
      return inner
    elseif kind == 9 then
      local copy = finite(depth - 1):copy()
      copy:autorelease()
      return copy
    else
      return pick(eases)(CCSequence:createWithTwoActions(finite(depth - 1), CCDelayTime:create(seconds())))
    end
  end

  -- An action to run: finite, or one of those that never end by themselves.
  local function runnable()
    local kind = random(10)
    if kind == 1 then
      return CCRepeatForever:create(CCSequence:createWithTwoActions(finite(2), CCDelayTime:create(0.1)))
    elseif kind == 2 then
      return CCSpeed:create(CCSequence:createWithTwoActions(finite(2), CCDelayTime:create(0.1)), random(4) / 2)
    elseif kind == 3 then
      local followed = someNode()
      if followed ~= nil then return CCFollow:create(followed) end
    end
    return finite(3)
  end

  local function makeNode()
    if #made >= 40 then return end
    local node = CCNode:create()
    made[#made + 1] = node
    local parent = someNode()
    if parent ~= nil and chance(80) then
      parent:addChild(node)
    elseif chance(70) then
      director:getRunningScene():addChild(node)
    end
    if chance(60) then
      node:retain()
      held[#held + 1] = node
    end
  end

  local function run(node)
    local action = keptAction()
    if action == nil or chance(40) then
      action = runnable()
      if chance(50) then
        action:retain()
        kept[#kept + 1] = action
      end
    end
    if live(node) then node:runAction(action) end
  end

  local operations = {
    {30, makeNode},
    {60, function() local node = someNode() if node then run(node) end end},
    {10, function()
      local node, action = someNode(), keptAction()
      if node and action then node:stopAction(action) end
    end},
    {6, function() local node = someNode() if node then node:stopAllActions() end end},
    {4, function()
      local node = someNode()
      if node then node:stopActionByTag(random(3)) end
    end},
    {4, function()
      local action = keptAction()
      if action then action:setTag(random(3)) end
    end},
    {6, function() local node = someNode() if node then node:pauseSchedulerAndActions() end end},
    {6, function() local node = someNode() if node then node:resumeSchedulerAndActions() end end},
    {2, function()
      if paused == nil then
        paused = manager:pauseAllRunningActions()
        paused:retain()
      end
    end},
    {6, function()
      if paused ~= nil then
        manager:resumeTargets(paused)
        paused:release()
        paused = nil
      end
    end},
    {12, function()
      local node = someNode()
      if node then node:removeFromParentAndCleanup(chance(60)) end
    end},
    {10, function()
      -- Moved to another parent within the frame, cleaned up on the way or not.
      local node, parent = someNode(), someNode()
      if node == nil then return end
      node:retain()
      node:removeFromParentAndCleanup(chance(50))
      if live(parent) and parent ~= node then
        parent:addChild(node)
      else
        director:getRunningScene():addChild(node)
      end
      node:release()
    end},
    {4, function()
      local node = someNode()
      if node then
        -- The call lets go of the node's record, maybe its last holder.
        node:cleanup()
        if live(node) and chance(50) then run(node) end
      end
    end},
    {3, function()
      local node = someNode()
      if node then node:removeAllChildrenWithCleanup(chance(50)) end
    end},
    {10, function()
      if #held > 0 then
        local at = random(#held)
        local node = table.remove(held, at)
        if live(node) then node:release() end
      end
    end},
    {10, function()
      if #kept > 0 then
        local action = table.remove(kept, random(#kept))
        if not tolua.isnull(action) then action:release() end
      end
    end},
    {6, function() collectgarbage("collect") end},
    {1, function()
      local scene = CCScene:create()
      director:replaceScene(scene)
    end},
  }
  local total = 0
  for _, operation in ipairs(operations) do total = total + operation[1] end

  local stopped = false
  operate = function(from)
    -- Call-funcs still running once the churn stops take nothing more.
    if stopped then return end
    local roll = random(total)
    for _, operation in ipairs(operations) do
      roll = roll - operation[1]
      if roll <= 0 then
        local ok, message = pcall(operation[2])
        if not ok then
          errors = errors + 1
          print("action churn: " .. from .. ": " .. tostring(message))
        end
        return
      end
    end
  end

  local entry = director:getScheduler():scheduleScriptFunc(function()
    for _ = 1, random(4) do operate("frame") end
  end, 0, false)

  churn = {
    stop = function()
      stopped = true
      director:getScheduler():unscheduleScriptEntry(entry)
      if paused ~= nil then paused:release() end
      for _, action in ipairs(kept) do
        if not tolua.isnull(action) then action:release() end
      end
      for _, node in ipairs(held) do
        if live(node) then node:release() end
      end
      kept, held, paused = {}, {}, nil
      return #made, errors
    end,
    living = function()
      local living = 0
      for _, node in ipairs(made) do
        if live(node) then living = living + 1 end
      end
      return living
    end,
  }
end

function stopActionChurn() return churn.stop() end

function livingChurnNodes() return churn.living() end
