-- Title scene: a dark sky, a row of stars that bob and spin, a ball that
-- bounces around the screen and a ship that flies to wherever the screen is
-- touched. The stars and the ship move by actions; the ball by the frame clock.
-- At the top a spinning coin (a frame animation) beside the title, and a menu:
-- "Restart" fades to a fresh title scene, the toggle hides or shows the stars.
local display = require("framework.display")
local scheduler = require("framework.scheduler")

local title = {}

local STAR_COUNT = 5
local SHIP_SPEED = 300
local COIN_FRAMES = 4
local FADE_SECONDS = 0.6

-- An action that runs the given actions one after the other.
local function sequence(...)
  local actions = CCArray:create()
  for _, action in ipairs({...}) do actions:addObject(action) end
  return CCSequence:create(actions)
end

-- A coin turning on the spot: the frames of coin.png, side by side, played
-- over and over; nil (with a printed reason) when the image cannot be read.
local function newSpinningCoin(x, y)
  local texture = CCTextureCache:sharedTextureCache():addImage("res/images/coin.png")
  if not texture then
    print("title: cannot load res/images/coin.png")
    return nil
  end
  local size = texture:getContentSize()
  local width = size.width / COIN_FRAMES
  local frames = CCArray:create()
  for i = 0, COIN_FRAMES - 1 do
    frames:addObject(CCSpriteFrame:createWithTexture(texture, CCRect(i * width, 0, width, size.height)))
  end
  local coin = CCSprite:createWithSpriteFrame(frames:objectAtIndex(0))
  coin:setPosition(x, y)
  coin:runAction(CCRepeatForever:create(CCAnimate:create(CCAnimation:createWithSpriteFrames(frames, 0.1))))
  return coin
end

-- The menu: "Restart" and the stars' toggle, side by side.
local function newMenu(stars)
  CCMenuItemFont:setFontSize(22)
  local restart = CCMenuItemFont:create("Restart")
  restart:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function()
    display.director:replaceScene(CCTransitionFade:create(FADE_SECONDS, title.newScene()))
  end)

  local toggle = CCMenuItemToggle:create(CCMenuItemFont:create("Stars: on"))
  toggle:addSubItem(CCMenuItemFont:create("Stars: off"))
  toggle:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function()
    -- The toggle has already moved on to the item it shows now.
    local visible = toggle:getSelectedIndex() == 0
    for _, star in ipairs(stars) do star:setVisible(visible) end
  end)

  local items = CCArray:create()
  items:addObject(restart)
  items:addObject(toggle)
  local menu = CCMenu:createWithArray(items)
  menu:alignItemsHorizontallyWithPadding(40)
  menu:setPosition(display.cx, display.height - 90)
  return menu
end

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
      stars[#stars + 1] = star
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

  local name = CCLabelTTF:create("Varnowe", "DejaVu Sans", 34)
  name:setPosition(display.cx + 20, display.height - 40)
  sky:addChild(name)
  local coin = newSpinningCoin(display.cx - name:getContentSize().width / 2 - 10, display.height - 40)
  if coin then
    coin:setScale(1.5)
    sky:addChild(coin)
  end
  sky:addChild(newMenu(stars))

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
