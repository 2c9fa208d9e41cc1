-- Title scene: a dark sky, a row of stars that bob and spin, a ball that
-- bounces around the screen and a ship that flies to wherever the screen is
-- touched. The stars and the ship move by actions; the ball by the frame clock.
local display = require("framework.display")
local scheduler = require("framework.scheduler")

local title = {}

local STAR_COUNT = 5
local SHIP_SPEED = 300

-- An action that runs the given actions one after the other.
local function sequence(...)
  local actions = CCArray:create()
  for _, action in ipairs({...}) do actions:addObject(action) end
  return CCSequence:create(actions)
end

function title.newScene()
  local scene = display.newScene()
  local sky = display.newColorLayer(20, 24, 60)
  scene:addChild(sky)

  for i = 1, STAR_COUNT do
    local x = display.width * i / (STAR_COUNT + 1)
    local star = display.newSprite("res/images/star.png", x, display.height * 0.75)
    if star then
      sky:addChild(star)
      -- Each star starts its swing at its own height, then bobs 20 up and down.
      star:setPositionY(display.height * 0.75 + 20 * math.sin(i * 0.9))
      local down = CCEaseSineInOut:create(CCMoveTo:create(0.8, ccp(x, display.height * 0.75 - 20)))
      local up = CCEaseSineInOut:create(CCMoveTo:create(0.8, ccp(x, display.height * 0.75 + 20)))
      star:runAction(CCRepeatForever:create(sequence(down, up)))
      star:runAction(CCRepeatForever:create(CCRotateBy:create(1, 45)))
    end
  end

  local ball = display.newSprite("res/images/ball.png", display.cx, display.cy)
  local ballVelocity = {x = 140, y = 110}
  if ball then sky:addChild(ball) end

  local ship = display.newSprite("res/images/ship.png", display.cx, display.height * 0.2)
  if ship then sky:addChild(ship, 1) end

  -- The ship flies straight to the spot at a steady speed.
  local function flyShipTo(x, y)
    if not ship then return end
    local dx, dy = x - ship:getPositionX(), y - ship:getPositionY()
    ship:stopAllActions()
    ship:runAction(CCMoveTo:create(math.sqrt(dx * dx + dy * dy) / SHIP_SPEED, ccp(x, y)))
  end

  local entry = scheduler.everyFrame(function(dt)
    if ball then
      local x, y = ball:getPositionX() + ballVelocity.x * dt, ball:getPositionY() + ballVelocity.y * dt
      if x < 24 or x > display.width - 24 then ballVelocity.x = -ballVelocity.x end
      if y < 24 or y > display.height - 24 then ballVelocity.y = -ballVelocity.y end
      ball:setPosition(math.max(24, math.min(display.width - 24, x)), math.max(24, math.min(display.height - 24, y)))
    end
  end)

  -- A touch sends the ship there and flashes the sky while the finger is down.
  sky:setTouchEnabled(true)
  sky:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
    if event.name == "began" then
      flyShipTo(event.x, event.y)
      sky:setColor(ccc3(60, 30, 90))
    elseif event.name == "ended" or event.name == "cancelled" then
      sky:setColor(ccc3(20, 24, 60))
    end
    return true
  end)

  scene:addNodeEventListener(NODE_EVENT, function(event)
    if event.name == "exit" then scheduler.unschedule(entry) end
  end)
  return scene
end

return title
