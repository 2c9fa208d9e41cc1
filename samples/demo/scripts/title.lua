-- Title scene: a dark sky, a row of stars that bob, a ball that bounces
-- around the screen and a ship that flies to wherever the screen is touched.
local display = require("framework.display")
local scheduler = require("framework.scheduler")

local title = {}

local STAR_COUNT = 5

function title.newScene()
  local scene = display.newScene()
  local sky = display.newColorLayer(20, 24, 60)
  scene:addChild(sky)

  local stars = {}
  for i = 1, STAR_COUNT do
    local x = display.width * i / (STAR_COUNT + 1)
    local star = display.newSprite("res/images/star.png", x, display.height * 0.75)
    if star then
      sky:addChild(star)
      stars[#stars + 1] = {sprite = star, x = x, phase = i * 0.9}
    end
  end

  local ball = display.newSprite("res/images/ball.png", display.cx, display.cy)
  local ballVelocity = {x = 140, y = 110}
  if ball then sky:addChild(ball) end

  local ship = display.newSprite("res/images/ship.png", display.cx, display.height * 0.2)
  local shipTarget = nil
  if ship then sky:addChild(ship, 1) end

  local clock = 0
  local entry = scheduler.everyFrame(function(dt)
    clock = clock + dt
    for _, star in ipairs(stars) do
      star.sprite:setPosition(star.x, display.height * 0.75 + 20 * math.sin(clock * 2 + star.phase))
      star.sprite:setRotation(clock * 45)
    end
    if ball then
      local x, y = ball:getPositionX() + ballVelocity.x * dt, ball:getPositionY() + ballVelocity.y * dt
      if x < 24 or x > display.width - 24 then ballVelocity.x = -ballVelocity.x end
      if y < 24 or y > display.height - 24 then ballVelocity.y = -ballVelocity.y end
      ball:setPosition(math.max(24, math.min(display.width - 24, x)), math.max(24, math.min(display.height - 24, y)))
    end
    if ship and shipTarget then
      local x, y = ship:getPositionX(), ship:getPositionY()
      local dx, dy = shipTarget.x - x, shipTarget.y - y
      local step = 300 * dt
      local distance = math.sqrt(dx * dx + dy * dy)
      if distance <= step then
        ship:setPosition(shipTarget.x, shipTarget.y)
        shipTarget = nil
      else
        ship:setPosition(x + dx / distance * step, y + dy / distance * step)
      end
    end
  end)

  -- A touch sends the ship there and flashes the sky while the finger is down.
  sky:setTouchEnabled(true)
  sky:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
    if event.name == "began" then
      shipTarget = {x = event.x, y = event.y}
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
