-- The scene of the sprite-scene benchmark and of compare-peer.sh: COUNT
-- sprites of one 16 x 16 image bouncing over the screen. Runs under the engine
-- and under the peer (which defines the global love).
-- Options, from the global arg (the peer's command line; the benchmark sets
-- it) or else the environment variable SPRITE_SCENE_ARGS:
--   --size WxH          screen size (default 960x640); the sprites move over
--                       960 x 640 whatever the screen, so a small screen leaves
--                       out the rasterising and not the engine's work
--   --count N           number of sprites (default 10000)
--   --mode lua|actions|static|step
--                       moved by a Lua update each frame, by the engine's
--                       actions (the peer has none: moved from Lua), or not at
--                       all; step (engine only) runs the Lua update's arithmetic
--                       but tells no sprite, which leaves the bound calls out
--   --frames N          the peer quits after N frames and prints its time (default 600)

local options = {width = 960, height = 640, count = 10000, mode = "lua", frames = 600}

local function readOptions(list)
  local i = 1
  while i <= #list do
    local name, value = list[i], list[i + 1]
    if name == "--size" and value then
      local w, h = value:match("^(%d+)x(%d+)$")
      if w then options.width, options.height = tonumber(w), tonumber(h) end
      i = i + 1
    elseif name == "--count" and tonumber(value) then
      options.count = math.floor(tonumber(value))
      i = i + 1
    elseif name == "--mode" and (value == "lua" or value == "actions" or value == "static" or value == "step") then
      options.mode = value
      i = i + 1
    elseif name == "--frames" and tonumber(value) then
      options.frames = math.floor(tonumber(value))
      i = i + 1
    end
    i = i + 1
  end
end

if type(arg) == "table" then
  readOptions(arg)
else
  local list = {}
  for word in (os.getenv("SPRITE_SCENE_ARGS") or ""):gmatch("%S+") do list[#list + 1] = word end
  readOptions(list)
end

-- Positions and speeds from a fixed sequence, so both hosts move the same sprites.
local seed = 12345
local function random()
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed / 2147483648
end

local kWorldWidth, kWorldHeight = 960, 640
local xs, ys, dxs, dys = {}, {}, {}, {}
for i = 1, options.count do
  xs[i] = random() * kWorldWidth
  ys[i] = random() * kWorldHeight
  dxs[i] = (random() - 0.5) * 240
  dys[i] = (random() - 0.5) * 240
end

local function step(dt)
  local w, h = kWorldWidth, kWorldHeight
  for i = 1, options.count do
    local x, y = xs[i] + dxs[i] * dt, ys[i] + dys[i] * dt
    if x < 0 or x > w then dxs[i] = -dxs[i] end
    if y < 0 or y > h then dys[i] = -dys[i] end
    xs[i], ys[i] = x, y
  end
end

local here = (debug.getinfo(1, "S").source:match("^@(.*[/\\])") or "")

if love then
  local image, batch, frames, started
  function love.load()
    love.window.setMode(options.width, options.height, {vsync = 0})
    image = love.graphics.newImage("sprite.png")
    batch = love.graphics.newSpriteBatch(image, options.count, options.mode == "static" and "static" or "stream")
    started = love.timer.getTime()
    frames = 0
  end
  function love.update(dt)
    if options.mode ~= "static" then step(1 / 60) end
    frames = frames + 1
    if frames >= options.frames then
      print(string.format("frames %d seconds %.6f", frames, love.timer.getTime() - started))
      love.event.quit()
    end
  end
  function love.draw()
    batch:clear()
    for i = 1, options.count do batch:add(xs[i], ys[i]) end
    love.graphics.draw(batch)
  end
  return
end

-- The engine.
local texture = CCTextureCache:sharedTextureCache():addImage(here .. "sprite.png")
local batch = CCSpriteBatchNode:createWithTexture(texture, options.count)
local sprites = {}
for i = 1, options.count do
  local sprite = CCSprite:createWithTexture(texture)
  sprite:setPosition(xs[i], ys[i])
  batch:addChild(sprite)
  sprites[i] = sprite
  if options.mode == "actions" then
    local there = CCMoveBy:create(1, ccp(dxs[i], dys[i]))
    local back = CCMoveBy:create(1, ccp(-dxs[i], -dys[i]))
    sprite:runAction(CCRepeatForever:create(CCSequence:createWithTwoActions(there, back)))
  end
end
local scene = CCScene:create()
scene:addChild(batch)

if options.mode == "lua" then
  CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function()
    step(1 / 60)
    for i = 1, options.count do sprites[i]:setPosition(xs[i], ys[i]) end
  end, 0, false)
elseif options.mode == "step" then
  CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() step(1 / 60) end, 0, false)
end

local director = CCDirector:sharedDirector()
if director:getRunningScene() then
  director:replaceScene(scene)
else
  director:runWithScene(scene)
end
