-- The title scene: a sky, the game's name, a menu, a rocket flying from side
-- to side, and a spark and a sound wherever a finger touches the screen.
local title = {}

local director = CCDirector:sharedDirector()
local audio = SimpleAudioEngine:sharedEngine()

local SKY = ccc3(16, 24, 64)
local FLASH = ccc3(60, 40, 110)
local BLIP = "res/sounds/blip.wav"

-- The game's name near the top, in an installed font.
local function newTitle(size)
  local label = CCLabelTTF:create("First Game", "DejaVu Sans", 40)
  label:setPosition(size.width / 2, size.height - 60)
  return label
end

-- A rocket that flies to the right and back for ever, easing in and out at
-- each end and turning round there; nil when its image cannot be read (the
-- log says why).
local function newRocket(size)
  local rocket = CCSprite:create("res/images/rocket.png")
  if not rocket then return nil end
  local y = size.height / 2
  rocket:setPosition(60, y)
  local trip = CCArray:create()
  trip:addObject(CCEaseSineInOut:create(CCMoveTo:create(1.5, ccp(size.width - 60, y))))
  trip:addObject(CCFlipX:create(true))
  trip:addObject(CCEaseSineInOut:create(CCMoveTo:create(1.5, ccp(60, y))))
  trip:addObject(CCFlipX:create(false))
  rocket:runAction(CCRepeatForever:create(CCSequence:create(trip)))
  return rocket
end

-- The menu: a toggle that turns the sound off and on, and "Again", which
-- starts the scene over.
local function newMenu(size, game)
  CCMenuItemFont:setFontName("DejaVu Sans")
  CCMenuItemFont:setFontSize(24)
  local sound = CCMenuItemToggle:create(CCMenuItemFont:create("Sound: on"))
  sound:addSubItem(CCMenuItemFont:create("Sound: off"))
  sound:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function()
    -- The toggle has already moved on to the item it shows now.
    game.soundOn = sound:getSelectedIndex() == 0
  end)
  local again = CCMenuItemFont:create("Again")
  again:addNodeEventListener(MENU_ITEM_CLICKED_EVENT, function()
    director:replaceScene(title.newScene())
  end)

  local items = CCArray:create()
  items:addObject(sound)
  items:addObject(again)
  local menu = CCMenu:createWithArray(items)
  menu:alignItemsHorizontallyWithPadding(30)
  menu:setPosition(size.width / 2, size.height - 130)
  return menu
end

-- A touch flashes the sky, shows the spark under the finger and plays the
-- blip. Answering true to "began" asks for the rest of that touch.
local function listenToTouches(sky, game)
  sky:setTouchEnabled(true)
  sky:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
    if event.name == "began" then
      sky:setColor(FLASH)
      game.spark:setPosition(event.x, event.y)
      game.spark:setVisible(true)
      game.taps = game.taps + 1
      game.tapsLabel:setString("Taps: " .. game.taps)
      if game.soundOn then audio:playEffect(BLIP) end
    elseif event.name == "moved" then
      game.spark:setPosition(event.x, event.y)
    else -- "ended" or "cancelled"
      sky:setColor(SKY)
      game.spark:setVisible(false)
    end
    return true
  end)
end

-- The back key ends the game; the menu key pauses it and goes on again.
local function listenToKeys(sky)
  sky:setKeypadEnabled(true)
  sky:addNodeEventListener(KEYPAD_EVENT, function(event)
    if event.key == "back" then
      director:endToLua()
    elseif director:isPaused() then
      director:resume()
    else
      director:pause()
    end
  end)
end

-- Once a second the clock counts up. The entry is unscheduled when the scene
-- leaves the screen: it would otherwise go on calling into a label that is gone.
local function startClock(scene, label)
  local scheduler = director:getScheduler()
  local seconds = 0
  local entry = scheduler:scheduleScriptFunc(function()
    seconds = seconds + 1
    label:setString("Time: " .. seconds)
  end, 1, false)
  scene:addNodeEventListener(NODE_EVENT, function(event)
    if event.name == "exit" then scheduler:unscheduleScriptEntry(entry) end
  end)
end

-- A label in the bottom corner on the given side (0: left, 1: right).
local function newCornerLabel(size, text, side)
  local label = CCLabelTTF:create(text, "DejaVu Sans", 20)
  label:setAnchorPoint(ccp(side, 0))
  label:setPosition(side == 0 and 16 or size.width - 16, 16)
  return label
end

function title.newScene()
  local size = director:getWinSize() -- 320 x 568: the design size main set
  local scene = CCScene:create()
  local sky = CCLayerColor:create(ccc4(SKY.r, SKY.g, SKY.b, 255))
  scene:addChild(sky)

  local game = {soundOn = true, taps = 0}
  game.tapsLabel = newCornerLabel(size, "Taps: 0", 0)
  sky:addChild(game.tapsLabel)
  local clock = newCornerLabel(size, "Time: 0", 1)
  sky:addChild(clock)
  sky:addChild(newTitle(size))
  sky:addChild(newMenu(size, game))
  local rocket = newRocket(size)
  if rocket then sky:addChild(rocket) end
  game.spark = CCSprite:create("res/images/spark.png")
  game.spark:setVisible(false)
  sky:addChild(game.spark, 1) -- z-order 1: drawn above the rocket

  audio:preloadEffect(BLIP)
  listenToTouches(sky, game)
  listenToKeys(sky)
  startClock(scene, clock)
  return scene
end

return title
